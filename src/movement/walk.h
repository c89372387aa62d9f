// Orders and stepping: the per-unit dispatch of the tick and the walking orders.
#pragma once

#include "world/world.h"

namespace skirmish {

// Carries out unit i's order for one tick. True tells the unit phase to end at once.
bool moveUnit(World& w, Host& host, int32_t i);
// Turns unit i towards (nx, ny), moves it there and shows the frame of the new heading.
void stepTo(World& w, int32_t i, int32_t nx, int32_t ny);

}  // namespace skirmish
