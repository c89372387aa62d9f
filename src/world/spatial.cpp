// Spatial queries. They change nothing; during a tick the grid narrows their search.
#include "world/spatial.h"

namespace skirmish {

// Where a unit may stand must not depend on where the player has scrolled, so the lower bounds
// are the map's own edge; the strip as high as the panel at the bottom counts as outside.
bool insideMap(const World& w, int32_t x, int32_t y) {
    const Size map = w.mapSize();
    return 0 < x && x < map.w && 0 < y && y < map.h - w.size(Pic::panel).h;
}

namespace {

// Whether the grid is worth asking: it is live, the list is long, and the block of cells around
// the query holds fewer cells than the list has entries.
bool gridPays(const World& w, int32_t count, const SpatialIndex::Cells& cells) {
    return w.index.live() && count > SpatialIndex::kShortList && cells.count() < count;
}

// The cells in which a sprite centre must lie for its rectangle to share interior with `r`.
SpatialIndex::Cells cellsTouching(const SpatialIndex& index, const Rect& r,
                                  const SpatialIndex::Spread& s) {
    return index.cellsOf(int64_t{r.left} - s.right, int64_t{r.top} - s.down,
                         int64_t{r.right} + s.left, int64_t{r.bottom} + s.up);
}

}  // namespace

bool clearOfBuildings(const World& w, int32_t cx, int32_t cy, int32_t width, int32_t height) {
    const Rect r = rectAround(cx, cy, width, height);
    auto blocks = [&](int32_t i) {
        const Tepuletek& b = w.buildings[static_cast<std::size_t>(i)];
        const Size s = w.size(b.sprite);
        return overlaps(rectAround(b.x, b.y, s.w, s.h), r);
    };
    const auto cells = cellsTouching(w.index, r, w.index.buildingSpread());
    if (gridPays(w, w.buildingCount, cells))
        return w.index.eachBuilding(cells, cx, cy, [&](int32_t i) { return !blocks(i); });
    for (int32_t i = 0; i < w.buildingCount; ++i)
        if (blocks(i)) return false;
    return true;
}

namespace {

// Some unit other than `skip` (-1: none) shares interior with `r`.
bool unitOverlaps(const World& w, const Rect& r, int32_t skip) {
    auto hits = [&](int32_t j) {
        if (j == skip) return false;
        const Tpuffancsok& u = w.units[static_cast<std::size_t>(j)];
        const Size s = w.size(u.sprite);
        return overlaps(rectAround(u.x, u.y, s.w, s.h), r);
    };
    const auto cells = cellsTouching(w.index, r, w.index.unitSpread());
    if (gridPays(w, w.unitCount, cells))
        return !w.index.eachUnit(cells, (int64_t{r.left} + r.right) / 2,
                                 (int64_t{r.top} + r.bottom) / 2,
                                 [&](int32_t j) { return !hits(j); });
    for (int32_t j = 0; j < w.unitCount; ++j)
        if (hits(j)) return true;
    return false;
}

}  // namespace

bool hitsUnit(const World& w, int32_t cx, int32_t cy, int32_t width, int32_t height) {
    return unitOverlaps(w, rectAround(cx, cy, width, height), -1);
}

bool overlapsAnotherUnit(const World& w, int32_t i) {
    const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    const Size s = w.size(u.sprite);
    return unitOverlaps(w, rectAround(u.x, u.y, s.w, s.h), i);
}

int32_t lastEnemyWithinReach(const World& w, int32_t i) {
    const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    auto within = [&](int32_t j) {
        const Tpuffancsok& e = w.units[static_cast<std::size_t>(j)];
        return e.side != u.side && distance(u.x, u.y, e.x, e.y) <= u.reach;
    };
    int32_t last = -1;
    if (u.reach < 0) return last;                                 // no distance is that short
    if (w.index.live() && w.index.onlySide(u.side)) return last;  // no enemy anywhere
    const auto cells = w.index.cellsOf(int64_t{u.x} - u.reach, int64_t{u.y} - u.reach,
                                       int64_t{u.x} + u.reach, int64_t{u.y} + u.reach);
    if (gridPays(w, w.unitCount, cells)) {
        w.index.eachUnit(cells, u.x, u.y, [&](int32_t j) {
            if (j > last && within(j)) last = j;
            return true;
        });
        return last;
    }
    for (int32_t j = 0; j < w.unitCount; ++j)
        if (within(j)) last = j;
    return last;
}

int32_t nearestEnemyWithin(const World& w, int32_t i, double sight) {
    const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    int32_t nearest = -1;
    double best = sight;
    auto consider = [&](int32_t j) {
        const Tpuffancsok& e = w.units[static_cast<std::size_t>(j)];
        if (e.side == u.side || !e.alive) return;
        const double d = distance(u.x, u.y, e.x, e.y);
        if (d > best) return;
        if (nearest < 0 || d < best || j < nearest) best = d, nearest = j;
    };
    if (w.index.live() && w.index.onlySide(u.side)) return -1;  // no enemy anywhere
    const auto reach = static_cast<int64_t>(sight) + 1;
    const auto cells = w.index.cellsOf(int64_t{u.x} - reach, int64_t{u.y} - reach,
                                       int64_t{u.x} + reach, int64_t{u.y} + reach);
    if (gridPays(w, w.unitCount, cells)) {
        w.index.eachUnit(cells, u.x, u.y, [&](int32_t j) {
            consider(j);
            return true;
        });
        return nearest;
    }
    for (int32_t j = 0; j < w.unitCount; ++j)
        consider(j);
    return nearest;
}

int32_t firstVictimInRange(const World& w, int32_t towerIndex) {
    const Tepuletek& b = w.buildings[static_cast<std::size_t>(towerIndex)];
    const int32_t px = b.x + half(w.size(b.sprite).w), py = b.y;  // middle of the right edge
    auto inRange = [&](int32_t j) {
        const Tpuffancsok& u = w.units[static_cast<std::size_t>(j)];
        if (u.side == b.side) return false;
        const Size us = w.size(u.sprite);
        return distance(px, py, u.x - half(us.w), u.y - half(us.h)) <= b.range;
    };
    if (b.range < 0 || (w.index.live() && w.index.onlySide(b.side))) return -1;
    // The unit's corner lies within the range of P, its centre up to a half size right and down.
    const int64_t range = b.range;
    const SpatialIndex::Spread& s = w.index.unitSpread();
    const auto cells =
        w.index.cellsOf(px - range, py - range, px + range + s.left, py + range + s.up);
    if (gridPays(w, w.unitCount, cells)) {
        int32_t first = -1;
        w.index.eachUnit(cells, px, py, [&](int32_t j) {
            if ((first < 0 || j < first) && inRange(j)) first = j;
            return true;
        });
        return first;
    }
    for (int32_t j = 0; j < w.unitCount; ++j)
        if (inRange(j)) return j;
    return -1;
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
