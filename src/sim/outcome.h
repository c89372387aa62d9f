// Victory and defeat.
#pragma once

#include "world/world.h"

namespace skirmish {

// Who has won (Outcome): a side with nothing left (no unit, no building) has lost; the player
// first.
Outcome outcomeOf(const World& w);

// After every removal: a side with no unit and no building left has lost (the player first).
// Shows the end button in the middle of the window, replacing any earlier one.
void checkOutcome(World& w);

}  // namespace skirmish
