// The questions the whole game asks of the world: inside the map, overlap with buildings or
// units, who is within reach or range, and whether a unit's target is within its reach.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace skirmish {

bool insideMap(const World& w, int32_t x, int32_t y);
bool clearOfBuildings(const World& w, int32_t cx, int32_t cy, int32_t width, int32_t height);
bool hitsUnit(const World& w, int32_t cx, int32_t cy, int32_t width, int32_t height);
// Unit i's rectangle shares interior with another unit's (dead ones still listed count).
bool overlapsAnotherUnit(const World& w, int32_t i);
// The last unit in list order of another side whose centre is within unit i's reach of its
// centre, or -1.
int32_t lastEnemyWithinReach(const World& w, int32_t i);
// The nearest living unit of another side within `sight` of unit i's centre, the first of the
// nearest by list order, or -1.
int32_t nearestEnemyWithin(const World& w, int32_t i, double sight);
// The first unit in list order of another side than tower b whose sprite's top-left corner is
// within b's range of the middle of b's right edge, or -1.
int32_t firstVictimInRange(const World& w, int32_t towerIndex);
// targetKind 0: the unit's target is a building; 1: a unit; anything else answers false.
bool inReach(const World& w, int32_t unitIndex, uint8_t targetKind);

}  // namespace skirmish
