// The walk: chase update, one step on each axis at most `speed`, arrival, reach, straight step
// or detour. Both sides walk by the same rules; only buildings block.
#include "movement/walk.h"

#include <algorithm>

#include "movement/detour.h"
#include "world/create.h"
#include "world/spatial.h"

namespace skirmish {
namespace {

// One axis of the candidate step: towards `dest` by `speed`, never past it.
int32_t approach(int32_t from, int32_t dest, int32_t speed) {
    if (dest > from)
        return from + static_cast<int32_t>(std::min<int64_t>(speed, int64_t{dest} - from));
    if (dest < from)
        return from - static_cast<int32_t>(std::min<int64_t>(speed, int64_t{from} - dest));
    return from;
}

}  // namespace

bool isWalking(Order o) {
    return o == Order::megy || o == Order::kijon || o == Order::megybontani ||
           o == Order::megyepiteni || o == Order::uldoz;
}

void walk(World& w, Host& host, int32_t i) {
    Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    if (u.order == Order::uldoz) {
        const Tpuffancsok& t = w.units[static_cast<std::size_t>(u.target)];
        u.destX = t.x;
        u.destY = t.y;
    }
    const int32_t nx = approach(u.x, u.destX, u.speed);
    const int32_t ny = approach(u.y, u.destY, u.speed);

    if (u.speed >= distance(u.x, u.y, u.destX, u.destY)) {
        u.order = Order::semmit;
        return;
    }
    if (u.order == Order::megybontani && inReach(w, i, 0)) {
        u.order = Order::lebont;
        return;
    }
    if (u.order == Order::megyepiteni && inReach(w, i, 0)) {
        u.order = Order::epit;
        return;
    }
    if (u.order == Order::uldoz && inReach(w, i, 1)) {
        u.order = Order::harcol;
        return;
    }
    const Size s = w.size(u.sprite);
    if (u.detourDir == 0 && clearOfBuildings(w, nx, ny, s.w, s.h)) {
        stepTo(w, i, nx, ny);
    } else if (u.detourDir == 0) {
        startDetour(w, host, i);
    } else {
        detourStep(w, host, i);
    }
}

void stepTo(World& w, int32_t i, int32_t nx, int32_t ny) {
    Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    u.heading = headingTo(u.x, u.y, nx, ny);
    u.x = nx;
    u.y = ny;
    u.sprite = frameForHeading(u.kind, u.heading);
    w.index.unitMoved(i, nx, ny);
}

}  // namespace skirmish
