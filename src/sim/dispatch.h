// moveUnit: what each live unit does on its turn of the unit phase, by its order.
#pragma once

#include "world/world.h"

namespace skirmish {

// Carries out unit i's order for one tick. True tells the unit phase to end at once.
bool moveUnit(World& w, Host& host, int32_t i);

}  // namespace skirmish
