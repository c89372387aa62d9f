// Spreading idle units apart, and the free-spot search that also serves boxed-in walkers.
#pragma once

#include "world/world.h"

namespace skirmish {

void separateUnit(World& w, Host& host, int32_t i);
// (px, py) is the unit's top-left corner; rings of eight spots are built around it. A side whose
// start is turned (startTurned) has them turned about the unit, round its bottom-right corner.
// When every ring would lie outside the map, the unit's order and destination stay as they were.
void relocateUnit(World& w, Host& host, int32_t i, int32_t px, int32_t py, int32_t width,
                  int32_t height);

}  // namespace skirmish
