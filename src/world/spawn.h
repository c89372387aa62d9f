// Finding a free spot next to a building for a freshly trained unit.
#pragma once

#include "world/world.h"

namespace skirmish {

// Walks a widening clockwise spiral around the box from (startX, startY) and adds the unit at
// the first candidate inside the map and clear of buildings. Returns false, adding nothing,
// once a whole lap of the walk lies outside the map.
bool spawnUnit(World& w, int32_t startX, int32_t startY, UnitKind kind, int32_t boxX, int32_t boxY,
               int32_t boxW, int32_t boxH, uint8_t side);

}  // namespace skirmish
