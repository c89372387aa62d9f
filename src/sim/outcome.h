// Victory and defeat.
#pragma once

#include "world/world.h"

namespace skirmish {

// After every removal: a side with no unit and no building left has lost (the player first).
// Shows the end button in the middle of the window, replacing any earlier one.
void checkOutcome(World& w);

}  // namespace skirmish
