// Separation: an idle unit standing on another walks out ("kijon") to a random free spot of the
// nearest ring that has one.
#include "movement/separation.h"

#include <array>

#include "world/spatial.h"

namespace skirmish {

void separateUnit(World& w, Host& host, int32_t i) {
    if (!overlapsAnotherUnit(w, i)) return;
    const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    const Size s = w.size(u.sprite);
    relocateUnit(w, host, i, u.x - half(s.w), u.y - half(s.h), s.w, s.h);
}

void relocateUnit(World& w, Host& host, int32_t i, int32_t px, int32_t py, int32_t width,
                  int32_t height) {
    if (width <= 0 || height <= 0) return;
    // A unit of a side whose start is turned looks for its spot the same way turned about the
    // unit: the ring's corner and order turned with it.
    const Tpuffancsok& me = w.units[static_cast<std::size_t>(i)];
    const int64_t sign = startTurned(w.rules, me.side) ? -1 : 1;
    const int64_t ox = sign < 0 ? 2 * int64_t{me.x} - px : px,
                  oy = sign < 0 ? 2 * int64_t{me.y} - py : py;
    const int64_t mapW = w.mapSize().w;
    const int64_t mapBottom = w.mapSize().h - w.size(Pic::panel).h;
    // Ring k holds the eight points k sizes away; its order is fixed.
    constexpr std::array<std::array<int, 2>, 8> kRing{
        {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};
    for (int64_t k = 1;; ++k) {
        const int64_t kw = k * width, kh = k * height;
        // Once the ring's square encloses the playable map, every point of it and of all later
        // rings lies outside: there is no free spot.
        if (ox - kw <= 0 && ox + kw >= mapW && oy - kh <= 0 && oy + kh >= mapBottom) return;
        std::array<Point, 8> found{};
        uint32_t n = 0;
        for (const auto& d : kRing) {
            const int64_t cx64 = ox + sign * d[0] * kw, cy64 = oy + sign * d[1] * kh;
            if (cx64 < INT32_MIN || cx64 > INT32_MAX || cy64 < INT32_MIN || cy64 > INT32_MAX)
                continue;
            const auto cx = static_cast<int32_t>(cx64), cy = static_cast<int32_t>(cy64);
            // All three tests must pass and none changes anything, so the cheap one goes first:
            // a unit far off the map walks through thousands of rings that lie wholly outside.
            if (insideMap(w, cx, cy) && !hitsUnit(w, cx, cy, width, height) &&
                clearOfBuildings(w, cx, cy, width, height))
                found[n++] = {cx, cy};
        }
        if (n > 0) {
            Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
            const Point p = found[host.random(n)];
            u.destX = p.x;
            u.destY = p.y;
            u.order = Order::kijon;
            return;
        }
    }
}

}  // namespace skirmish
