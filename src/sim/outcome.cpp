// checkOutcome. Entries count whatever their `alive` flag: a side is empty only once removed.
#include "sim/outcome.h"

namespace skirmish {

inline constexpr int32_t kEndButtonWidth = 150;
inline constexpr int32_t kEndButtonHeight = 40;

Outcome outcomeOf(const World& w) {
    bool player = false, computer = false;
    for (const Tpuffancsok& u : w.units)
        (u.side == 0 ? player : computer) = true;
    for (const Tepuletek& b : w.buildings)
        (b.side == 0 ? player : computer) = true;
    if (!player) return Outcome::lost;
    if (!computer) return Outcome::won;
    return Outcome::undecided;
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
