// The walking orders: one step towards the destination, arrival, reach, or a detour.
#pragma once

#include "world/world.h"

namespace skirmish {

// True for the orders that walk: "megy", "kijon", "megybontani", "megyepiteni", "uldoz".
bool isWalking(Order o);
// One tick of walking for unit i, whose order is a walking one and whose target exists.
void walk(World& w, Host& host, int32_t i);
// Turns unit i towards (nx, ny), moves it there and shows the frame of the new heading.
void stepTo(World& w, int32_t i, int32_t nx, int32_t ny);

}  // namespace skirmish
