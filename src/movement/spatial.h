// The geometric questions the whole game asks: inside the map, distances, gaps, headings,
// overlap with buildings or units, and whether a unit's target is within its reach.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace skirmish {

bool insideMap(const World& w, int32_t x, int32_t y);
double distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
double rectGap(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2,
               int32_t h2);
double headingTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool clearOfBuildings(const World& w, int32_t cx, int32_t cy, int32_t width, int32_t height);
bool hitsUnit(const World& w, int32_t cx, int32_t cy, int32_t width, int32_t height);
// targetKind 0: the unit's target is a building; 1: a unit; anything else answers false.
bool inReach(const World& w, int32_t unitIndex, uint8_t targetKind);

// A rectangle given by centre and size, spanning [cx - r(w), cx - r(w) + w) and likewise in y.
struct Rect {
    int32_t left, top, right, bottom;
};
Rect rectAround(int32_t cx, int32_t cy, int32_t width, int32_t height);
// Shares interior: touching edges or corners do not count.
bool overlaps(const Rect& a, const Rect& b);

}  // namespace skirmish
