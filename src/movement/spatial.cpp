// Spatial queries. They keep no state and change nothing.
#include "movement/spatial.h"

#include <cmath>
#include <cstdlib>

namespace skirmish {

// Answers geometric questions about points and centred rectangles, taking each object's size from
// its sprite. The two scans, clearOfBuildings and hitsUnit, build the asked-for rectangle with
// rectAround and stop at the first entry that overlaps it. The reach test looks up a unit's target
// and compares their rectGap with the unit's reach.
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kPi = 3.141592653589793;

// Where a unit may stand must not depend on where the player has scrolled, so the lower bounds
// are the map's own edge; the strip as high as the panel at the bottom counts as outside.
bool insideMap(const World& w, int32_t x, int32_t y) {
    const Size map = w.mapSize();
    // Both ends are exclusive: on a map 1000 high with a panel 100 high, y may run from 1 to 899.
    return 0 < x && x < map.w && 0 < y && y < map.h - w.size(Pic::panel).h;
}

// Exact integer squares: each fits 64 bits unsigned, their sum needs up to 65.
__extension__ typedef unsigned __int128 Wide;

double distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // One operand is widened before subtracting, since the extremes of int32_t lie 4294967295
    // apart.
    const uint64_t dx = static_cast<uint64_t>(std::llabs(int64_t{x2} - x1));
    const uint64_t dy = static_cast<uint64_t>(std::llabs(int64_t{y2} - y1));
    return std::sqrt(static_cast<double>(Wide{dx * dx} + Wide{dy * dy}));
}

double rectGap(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2,
               int32_t h2) {
    const int64_t dx = std::llabs(int64_t{x1} - x2);
    const int64_t dy = std::llabs(int64_t{y1} - y2);
    // This test reads the points as centres. Doubling the distance avoids halving odd sizes:
    // widths of 10 with centres 9 apart give 18 < 20, an overlap on that axis.
    if (2 * dx < int64_t{w1} + w2 && 2 * dy < int64_t{h1} + h2) return 0;
    // Separation reads the two points as top-left corners.
    int64_t gx = 0;
    if (int64_t{x2} - (int64_t{x1} + w1) > 0)
        gx = int64_t{x2} - (int64_t{x1} + w1);
    else if (int64_t{x1} - (int64_t{x2} + w2) > 0)
        gx = int64_t{x1} - (int64_t{x2} + w2);
    int64_t gy = 0;
    if (int64_t{y2} - (int64_t{y1} + h1) > 0)
        gy = int64_t{y2} - (int64_t{y1} + h1);
    else if (int64_t{y1} - (int64_t{y2} + h2) > 0)
        gy = int64_t{y1} - (int64_t{y2} + h2);
    // With no gap on one axis, the other axis's gap is the whole distance. Otherwise it is the
    // diagonal between corners: gaps of 3 and 4 give 5.
    if (gy == 0) return static_cast<double>(gx);
    if (gx == 0) return static_cast<double>(gy);
    const auto ugx = static_cast<uint64_t>(gx), ugy = static_cast<uint64_t>(gy);
    return std::sqrt(static_cast<double>(Wide{ugx * ugx} + Wide{ugy * ugy}));
}

double headingTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    double a =
        std::atan2(static_cast<double>(int64_t{y2} - y1), static_cast<double>(int64_t{x2} - x1));
    // Screen y grows downwards, so the angle is mirrored to count anticlockwise: up gives 90, left
    // 180, down 270. Right gives 360, not 0, and so do two equal points.
    if (a < 0) a += kTwoPi;
    return 360 - (a * 180) / kPi;
}

Rect rectAround(int32_t cx, int32_t cy, int32_t width, int32_t height) {
    const int32_t left = cx - half(width);
    const int32_t top = cy - half(height);
    // The far edges are built from the near ones, so an odd size keeps its full extent whichever
    // way half rounds.
    return {left, top, left + width, top + height};
}

bool overlaps(const Rect& a, const Rect& b) {
    return !(a.right <= b.left || a.left >= b.right || a.bottom <= b.top || a.top >= b.bottom);
}

bool clearOfBuildings(const World& w, int32_t cx, int32_t cy, int32_t width, int32_t height) {
    const Rect r = rectAround(cx, cy, width, height);
    for (int32_t i = 0; i < w.buildingCount; ++i) {
        const Tepuletek& b = w.buildings[static_cast<std::size_t>(i)];
        const Size s = w.size(b.sprite);
        if (overlaps(rectAround(b.x, b.y, s.w, s.h), r)) return false;
    }
    return true;
}

bool hitsUnit(const World& w, int32_t cx, int32_t cy, int32_t width, int32_t height) {
    const Rect r = rectAround(cx, cy, width, height);
    // No unit is left out, so a unit asked about at its own place counts as a hit.
    for (int32_t i = 0; i < w.unitCount; ++i) {
        const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        const Size s = w.size(u.sprite);
        if (overlaps(rectAround(u.x, u.y, s.w, s.h), r)) return true;
    }
    return false;
}

bool inReach(const World& w, int32_t unitIndex, uint8_t targetKind) {
    if (unitIndex < 0 || unitIndex >= w.unitCount || targetKind > 1) return false;
    const Tpuffancsok& u = w.units[static_cast<std::size_t>(unitIndex)];
    const int32_t count = targetKind == 0 ? w.buildingCount : w.unitCount;
    // The target is an index into the list that targetKind picks, so it is checked against that
    // list's count before any read.
    if (u.target < 0 || u.target >= count) return false;
    int32_t tx, ty;
    Size ts;
    if (targetKind == 0) {
        const Tepuletek& t = w.buildings[static_cast<std::size_t>(u.target)];
        tx = t.x, ty = t.y, ts = w.size(t.sprite);
    } else {
        const Tpuffancsok& t = w.units[static_cast<std::size_t>(u.target)];
        tx = t.x, ty = t.y, ts = w.size(t.sprite);
    }
    const Size us = w.size(u.sprite);
    return rectGap(u.x, u.y, us.w, us.h, tx, ty, ts.w, ts.h) <= u.reach;
}

}  // namespace skirmish
