// checkOutcome. Entries count whatever their `alive` flag: a side is empty only once removed.
#include "sim/outcome.h"

namespace skirmish {

inline constexpr int32_t kEndButtonWidth = 150;
inline constexpr int32_t kEndButtonHeight = 40;

void checkOutcome(World& w) {
    bool player = false, computer = false;
    for (const Tpuffancsok& u : w.units)
        (u.side == 0 ? player : computer) = true;
    for (const Tepuletek& b : w.buildings)
        (b.side == 0 ? player : computer) = true;

    const char* caption;
    if (!player)
        caption = w.language == 0 ? "Vesztettél..." : "You lost...";
    else if (!computer)
        caption = w.language == 0 ? "Győzelem!" : "Victory!";
    else
        return;
    if (w.language > 1) caption = "";
    // One end button: the newest outcome replaces the one shown before.
    w.endButton = PushButton{roundHalfEven(w.screenW * 0.5), roundHalfEven(w.screenH * 0.5),
                             kEndButtonWidth, kEndButtonHeight, caption};
}

}  // namespace skirmish
