// Reading the cues off the world.
#include "session/cues.h"

#include "sim/alerts.h"
#include "sim/outcome.h"
#include "sim/tick.h"

namespace skirmish {

const char* cueSoundFile(Cue cue) {
    switch (cue) {
        case Cue::laser:
            return "hangok/lezer.wav";
        case Cue::alert:
            return "hangok/riasztas.wav";
        case Cue::trained:
            return "hangok/kikepzes.wav";
        case Cue::built:
            return "hangok/felepult.wav";
        case Cue::lost:
            return "hangok/elveszett.wav";
        case Cue::victory:
            return "hangok/gyozelem.wav";
        case Cue::defeat:
            return "hangok/vereseg.wav";
        case Cue::click:
            return "hangok/katt.wav";
    }
    return "";
}

CueWatch cueWatch(const World& w) {
    return cueWatch(w, w.view.side);
}

CueWatch cueWatch(const World& w, uint8_t side) {
    CueWatch c;
    for (const Tpuffancsok& u : w.units)
        c.ownUnits += u.side == side;
    for (const Tepuletek& b : w.buildings) {
        c.ownBuildings += b.side == side;
        c.ownFinished += b.side == side && b.complete;
    }
    c.ended = w.endButton.has_value();
    return c;
}

std::vector<Cue> cuesOf(const CueWatch& before, const World& w) {
    return cuesOf(before, w, w.view.side, w.view.alerts);
}

std::vector<Cue> cuesOf(const CueWatch& before, const World& w, uint8_t side,
                        const std::vector<Alert>& alerts) {
    std::vector<Cue> out;
    // A tower's cooldown is set to its full wait on the tick it hits (while still firing; the end
    // of a firing phase sets it too, with firing off), and counts down from the next tick on.
    for (const Tepuletek& b : w.buildings)
        if (b.firing && b.cooldown == kTowerWait) {
            out.push_back(Cue::laser);
            break;
        }
    // An alert is born with its full count and aged once in the same tick.
    for (const Alert& a : alerts)
        if (a.ticksLeft == kAlertTicks - 1) {
            out.push_back(Cue::alert);
            break;
        }
    const CueWatch now = cueWatch(w, side);
    if (now.ownUnits > before.ownUnits) out.push_back(Cue::trained);
    if (now.ownFinished > before.ownFinished) out.push_back(Cue::built);
    if (now.ownBuildings < before.ownBuildings) out.push_back(Cue::lost);
    if (now.ended && !before.ended)
        out.push_back(outcomeFor(w, side) == Outcome::won ? Cue::victory : Cue::defeat);
    return out;
}

}  // namespace skirmish
