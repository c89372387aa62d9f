// The geometric questions the whole game asks: inside the map, distances, gaps, headings,
// overlap with buildings or units, and whether a unit's target is within its reach.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace skirmish {

bool insideMap(const World& w, int32_t x, int32_t y);
bool clearOfBuildings(const World& w, int32_t cx, int32_t cy, int32_t width, int32_t height);
bool hitsUnit(const World& w, int32_t cx, int32_t cy, int32_t width, int32_t height);
// targetKind 0: the unit's target is a building; 1: a unit; anything else answers false.
bool inReach(const World& w, int32_t unitIndex, uint8_t targetKind);

}  // namespace skirmish
