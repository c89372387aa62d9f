// Creating units and buildings with the fixed statistics of their kinds.
#pragma once

#include "world/world.h"

namespace skirmish {

// First frame of a unit kind's eight heading frames.
Pic firstFrame(UnitKind kind);
// The frame showing a heading: octant = trunc(heading x 8 / 360), 8 counting as 0.
Pic frameForHeading(UnitKind kind, double heading);
Pic buildingPicture(BuildingKind kind);

void addUnit(World& w, UnitKind kind, int32_t x, int32_t y, uint8_t side);
void addBuilding(World& w, BuildingKind kind, int32_t x, int32_t y, uint8_t hp, uint8_t side);

}  // namespace skirmish
