// Victory and defeat.
#pragma once

#include "world/world.h"

namespace skirmish {

// Who has won (Outcome): a side with nothing left (no unit, no building) has lost; the player
// first.
Outcome outcomeOf(const World& w);
// The same for the person whose view the world holds (side 0 before rules version 4), and for
// any side: lost with nothing left, won once every other side has nothing.
Outcome outcomeFor(const World& w, uint8_t side);
// The side that has won, if one has.
std::optional<uint8_t> winner(const World& w);

// After every removal: a side with no unit and no building left has lost (the player first).
// Shows the end button in the middle of the window, replacing any earlier one.
void checkOutcome(World& w);

}  // namespace skirmish
