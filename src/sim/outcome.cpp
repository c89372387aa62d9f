// checkOutcome. Entries count whatever their `alive` flag: a side is empty only once removed.
#include "sim/outcome.h"

namespace skirmish {

inline constexpr int32_t kEndButtonWidth = 150;
inline constexpr int32_t kEndButtonHeight = 40;

Outcome outcomeFor(const World& w, uint8_t side) {
    // A side that gave up has lost, and the other has won, whatever stands on the field.
    if (w.conceded & (1u << side)) return Outcome::lost;
    if (w.conceded) return Outcome::won;
    bool mine = false, others = false;
    for (const Tpuffancsok& u : w.units)
        (u.side == side ? mine : others) = true;
    for (const Tepuletek& b : w.buildings)
        (b.side == side ? mine : others) = true;
    if (!mine) return Outcome::lost;
    if (!others) return Outcome::won;
    return Outcome::undecided;
}

Outcome outcomeOf(const World& w) {
    return outcomeFor(w, w.view.side);
}

std::optional<uint8_t> winner(const World& w) {
    for (uint8_t side = 0; side < kSides; ++side)
        if (outcomeFor(w, side) == Outcome::won) return side;
    return std::nullopt;
}

void checkOutcome(World& w) {
    const Outcome o = outcomeOf(w);
    if (o == Outcome::undecided) return;
    if (!w.decided || w.decided->outcome != o) w.decided = World::Decided{w.tick, w.stats, o};
    // One end button: the newest outcome replaces the one shown before.
    w.endButton = EndButton{roundHalfEven(w.screenW * 0.5),
                            roundHalfEven(w.screenH * 0.5),
                            kEndButtonWidth,
                            kEndButtonHeight,
                            o,
                            w.language};
}

}  // namespace skirmish
