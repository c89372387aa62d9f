// Spatial queries. They keep no state and change nothing.
#include "world/spatial.h"

#include <cmath>
#include <cstdlib>

namespace skirmish {

// Where a unit may stand must not depend on where the player has scrolled, so the lower bounds
// are the map's own edge; the strip as high as the panel at the bottom counts as outside.
bool insideMap(const World& w, int32_t x, int32_t y) {
    const Size map = w.mapSize();
    return 0 < x && x < map.w && 0 < y && y < map.h - w.size(Pic::panel).h;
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
