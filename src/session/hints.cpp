// Which step of the plan the player has reached, read from the world.
#include "session/hints.h"

#include <algorithm>
#include <optional>

#include "sim/outcome.h"
#include "world/texts.h"

namespace skirmish {
namespace {

const Tpuffancsok* unitAt(const World& w, int32_t j) {
    return j >= 0 && j < w.unitCount ? &w.units[static_cast<std::size_t>(j)] : nullptr;
}
const Tepuletek* buildingAt(const World& w, int32_t j) {
    return j >= 0 && j < w.buildingCount ? &w.buildings[static_cast<std::size_t>(j)] : nullptr;
}

// The side of what `u`'s order is set on: a unit or a building; none for other orders.
std::optional<uint8_t> sideOfTarget(const World& w, const Tpuffancsok& u) {
    switch (u.order) {
        case Order::uldoz:
        case Order::harcol:
        case Order::visszalo:
            if (const Tpuffancsok* t = unitAt(w, u.target)) return t->side;
            return std::nullopt;
        case Order::megybontani:
        case Order::lebont:
            if (const Tepuletek* t = buildingAt(w, u.target)) return t->side;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// The square of the distance from (x, y) to the nearest of the player's buildings and workers.
int64_t toHome(const World& w, int32_t x, int32_t y) {
    int64_t best = INT64_MAX;
    const auto near = [&](int32_t hx, int32_t hy) {
        const int64_t dx = int64_t{hx} - x, dy = int64_t{hy} - y;
        best = std::min(best, dx * dx + dy * dy);
    };
    for (const Tepuletek& b : w.buildings)
        if (b.alive && b.side == w.view.side) near(b.x, b.y);
    for (const Tpuffancsok& u : w.units)
        if (u.alive && u.side == w.view.side && isKind(w, u.kind, UnitKind::puffancs))
            near(u.x, u.y);
    return best;
}

// Whether the raid near home goes on (or begins), read from the other side's units (the
// computer's, or an opponent's): it begins when one set on something of the player's comes
// near, and goes on while any stays near (one whose victim has just fallen is still there for
// the next).
bool raidGoesOn(const World& w, bool before) {
    const int64_t reach = before ? kRaidOver : kRaidNear;
    for (const Tpuffancsok& u : w.units)
        if (u.alive && u.side != w.view.side && (before || sideOfTarget(w, u) == w.view.side) &&
            toHome(w, u.x, u.y) < reach * reach)
            return true;
    return false;
}

// What of the player's there is, and what is selected and on the panel.
struct Seen {
    int32_t workers = 0, workersSelected = 0, army = 0;
    bool armySent = false;
    const Tepuletek *hall = nullptr, *barracks = nullptr;
    int32_t hallIndex = -1, barracksIndex = -1;
    bool hallBuilt = false, barracksBuilt = false;  // someone builds the foundation

    Seen(const World& w) {
        for (int32_t j = 0; j < w.buildingCount; ++j) {
            const Tepuletek& b = w.buildings[static_cast<std::size_t>(j)];
            if (!b.alive || b.side != w.view.side) continue;
            // A finished one before a foundation of the same kind.
            const auto take = [&](const Tepuletek*& kept, int32_t& at) {
                if (!kept || (!kept->complete && b.complete)) kept = &b, at = j;
            };
            if (isKind(w, b.kind, BuildingKind::foepulet)) take(hall, hallIndex);
            if (isKind(w, b.kind, BuildingKind::laktanya)) take(barracks, barracksIndex);
        }
        for (const Tpuffancsok& u : w.units) {
            if (!u.alive || u.side != w.view.side) continue;
            if (isKind(w, u.kind, UnitKind::puffancs)) {
                ++workers;
                workersSelected += u.selected;
                const bool building = u.order == Order::megyepiteni || u.order == Order::epit;
                hallBuilt |= building && u.target == hallIndex && hallIndex >= 0;
                barracksBuilt |= building && u.target == barracksIndex && barracksIndex >= 0;
            } else if (isKind(w, u.kind, UnitKind::kozkatona)) {
                ++army;
                const std::optional<uint8_t> side = sideOfTarget(w, u);
                armySent |= u.attacking || (side && *side != w.view.side);
            }
        }
    }
};

bool iconShown(const World& w, Command c, int32_t owner) {
    for (uint8_t k = 0; k < w.buttonCount; ++k)
        if (w.buttons[k].command == c && (owner < -1 || w.buttons[k].owner == owner)) return true;
    return false;
}

// The plan's next step, from what there is.
Hint stepFor(const World& w, const Seen& s) {
    // A worker wanted: select one, and click `target` (its foundation) or go on as `then`.
    const auto workers = [&](HintStep then, const Tepuletek* target) -> Hint {
        if (w.placement) return {HintStep::letGo};
        if (s.workersSelected == 0) return {HintStep::selectWorkers};
        return {then, false, target && target->selected};
    };
    // No worker left: the town hall trains one, if it stands.
    const auto noWorker = [&]() -> Hint {
        if (!s.hall || !s.hall->complete) return {HintStep::done};
        if (w.placement) return {HintStep::letGo};
        if (s.hall->workerQueue > 0) return {HintStep::trainWorker, true};
        if (iconShown(w, Command::puffancs, s.hallIndex)) return {HintStep::trainWorker};
        return {HintStep::openTownHall, false, s.hall->selected};
    };
    // 1. The barracks first, where the workers stand.
    if (!s.barracks) {
        if (s.workers == 0) return noWorker();
        if (w.placement)
            return {isKind(w, w.placement->kind, BuildingKind::laktanya) ? HintStep::placeBarracks
                                                                         : HintStep::letGo};
        if (iconShown(w, Command::laktanya, -2)) return {HintStep::chooseBarracks};
        if (s.workersSelected == 0) return {HintStep::selectWorkers};
        return {iconShown(w, Command::epit, -2) ? HintStep::openBuildMenu : HintStep::letGo};
    }
    // 2. Its foundation built up.
    if (!s.barracks->complete) {
        if (s.barracksBuilt) return {HintStep::buildBarracks, true};
        if (s.workers == 0) return noWorker();
        return workers(HintStep::buildBarracks, s.barracks);
    }
    // 3. The town hall's foundation built up too, while there are workers for it.
    if (s.hall && !s.hall->complete && !s.hallBuilt && s.workers > 0)
        return workers(HintStep::buildTownHall, s.hall);
    // 4. Privates, until the army is big enough; then the attack, and more privates while it
    // fights.
    if (s.army >= kHintArmy && !s.armySent) return {HintStep::attack, false, false, s.army};
    if (w.placement) return {HintStep::letGo};
    if (s.barracks->privateQueue > 0) return {HintStep::trainPrivates, true, false, s.army};
    if (iconShown(w, Command::kozkatona, s.barracksIndex))
        return {HintStep::trainPrivates, false, false, s.army};
    return {HintStep::openBarracks, false, s.barracks->selected, s.army};
}

}  // namespace

Hint hintFor(const World& w, HintWatch& watch) {
    if (w.decided || outcomeOf(w) != Outcome::undecided) return {HintStep::done};
    const Seen s(w);
    // A raid near home: its hint until it is answered or over.
    const bool raid = raidGoesOn(w, watch.raid);
    if (!raid) watch.answered = false;
    watch.raid = raid;
    if (raid && (watch.slowed || s.armySent)) watch.answered = true;
    if (raid && !watch.answered) return {s.army > 0 ? HintStep::raidArmy : HintStep::raid};
    return stepFor(w, s);
}

std::string hintText(Hint hint, uint8_t language, bool touch) {
    const auto pick = [&](Text pointer, Text finger) { return touch ? finger : pointer; };
    Text line;
    switch (hint.step) {
        case HintStep::selectWorkers:
            line = pick(Text::hintSelectWorkers, Text::hintSelectWorkersTouch);
            break;
        case HintStep::openBuildMenu:
            line = Text::hintOpenBuildMenu;
            break;
        case HintStep::chooseBarracks:
            line = Text::hintChooseBarracks;
            break;
        case HintStep::placeBarracks:
            line = Text::hintPlaceBarracks;
            break;
        case HintStep::buildBarracks:
            line = hint.underWay ? Text::hintBarracksGoing : Text::hintBuildBarracks;
            break;
        case HintStep::buildTownHall:
            line = pick(Text::hintBuildTownHall, Text::hintBuildTownHallTouch);
            break;
        case HintStep::openBarracks:
            line = Text::hintOpenBarracks;
            break;
        case HintStep::trainPrivates:
            line = hint.underWay ? Text::hintPrivatesTraining : Text::hintTrainPrivates;
            break;
        case HintStep::attack:
            line = pick(Text::hintAttack, Text::hintAttackTouch);
            break;
        case HintStep::openTownHall:
            line = Text::hintOpenTownHall;
            break;
        case HintStep::trainWorker:
            line = hint.underWay ? Text::hintWorkerTraining : Text::hintTrainWorker;
            break;
        case HintStep::letGo:
            line = pick(Text::hintLetGo, Text::hintLetGoTouch);
            break;
        case HintStep::raid:
            line = pick(Text::hintSlowDown, Text::hintSlowDownTouch);
            break;
        case HintStep::raidArmy:
            line = pick(Text::hintRaidArmy, Text::hintRaidArmyTouch);
            break;
        case HintStep::done:
        default:
            return {};
    }
    // A click or a tap, as the person plays; the line's first word with a capital.
    const std::string verb(text(touch ? Text::hintTap : Text::hintClick, language));
    std::string verbFirst = verb;
    if (!verbFirst.empty() && verbFirst[0] >= 'a' && verbFirst[0] <= 'z') verbFirst[0] -= 'a' - 'A';
    const auto fill = [&](Text t) {
        return filled(t, language,
                      {{"Click", verbFirst},
                       {"click", verb},
                       {"army", std::to_string(hint.army)},
                       {"wanted", std::to_string(kHintArmy)}});
    };
    std::string said = fill(line);
    if (hint.twice) said += fill(Text::hintTwice);
    // On a keyboard the line names H and L; the page's bar has a button for each.
    if (!touch) said += "   " + std::string(text(Text::hintHide, language));
    return said;
}

}  // namespace skirmish
