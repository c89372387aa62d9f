// Finding a free spot next to a building for a freshly trained unit.
#pragma once

#include "world/world.h"

namespace skirmish {

// The spiral of spawn candidates: from (startX, startY) west, north, east and south around the
// box, one box size wider after each lap, stepping by the unit's size.
class SpawnWalk {
  public:
    SpawnWalk(int32_t startX, int32_t startY, Size unit, int32_t boxX, int32_t boxY, int32_t boxW,
              int32_t boxH);
    int64_t x() const { return cx_; }
    int64_t y() const { return cy_; }
    // Moves to the next candidate. Returns false when the lap just finished had no candidate
    // inside the map (`noteInside` tells the walk which ones were).
    bool next();
    void noteInside() { lapTouchedMap_ = true; }

  private:
    int64_t startX_, cx_, cy_, uw_, uh_, boxX_, boxY_, boxW_, boxH_;
    int walkHeading_ = 180;
    int64_t ring_ = 0;
    bool lapClosed_ = false;
    bool lapTouchedMap_ = false;
};

// Adds the unit at the first candidate inside the map and clear of buildings. Returns false,
// adding nothing, once a whole lap of the walk lies outside the map. A side whose start is
// turned (startTurned) takes the walk's candidates turned about the box's centre.
bool spawnUnit(World& w, int32_t startX, int32_t startY, UnitKind kind, int32_t boxX, int32_t boxY,
               int32_t boxW, int32_t boxH, uint8_t side);

}  // namespace skirmish
