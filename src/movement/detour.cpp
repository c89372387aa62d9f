// Detours. Every test asks whether a unit-sized probe, one unit size plus `speed` away in one
// of the four axis directions, is clear of buildings.
#include "movement/detour.h"

#include <cstdlib>

#include "movement/separation.h"
#include "movement/walk.h"
#include "world/spatial.h"

namespace skirmish {
namespace {

struct Axis {
    int32_t dx, dy;  // unit step of the direction
};

Axis axisOf(uint8_t dir) {
    switch (dir) {
        case kDirRight:
            return {1, 0};
        case kDirUp:
            return {0, -1};
        case kDirLeft:
            return {-1, 0};
        default:
            return {0, 1};
    }
}

bool probeClear(const World& w, const Tpuffancsok& u, uint8_t dir) {
    const Size s = w.size(u.sprite);
    const Axis a = axisOf(dir);
    return clearOfBuildings(w, u.x + a.dx * (s.w + u.speed), u.y + a.dy * (s.h + u.speed), s.w,
                            s.h);
}

// Would a side step of `speed` towards `dir` bring the unit closer to its destination on that axis?
bool approaches(const Tpuffancsok& u, uint8_t dir) {
    const Axis a = axisOf(dir);
    if (a.dx != 0)
        return std::llabs(int64_t{u.x} + a.dx * u.speed - u.destX) <
               std::llabs(int64_t{u.x} - u.destX);
    return std::llabs(int64_t{u.y} + a.dy * u.speed - u.destY) < std::llabs(int64_t{u.y} - u.destY);
}

// The two side directions of a detour direction, first side first (the turn taken on a 1).
struct Sides {
    uint8_t first, second;
};

Sides sidesOf(uint8_t dir) {
    return (dir == kDirRight || dir == kDirLeft) ? Sides{kDirUp, kDirDown}
                                                 : Sides{kDirLeft, kDirRight};
}

}  // namespace

void startDetour(World& w, Host& host, int32_t i) {
    Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    uint8_t open[4];
    uint32_t n = 0;
    for (uint8_t dir : {kDirUp, kDirDown, kDirLeft, kDirRight})
        if (probeClear(w, u, dir)) open[n++] = dir;
    if (n > 0) {
        u.detourDir = open[host.random(n)];
        return;
    }
    const Size s = w.size(u.sprite);
    relocateUnit(w, host, i, u.x - half(s.w), u.y - half(s.h), s.w, s.h);
}

void detourStep(World& w, Host& host, int32_t i) {
    Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    const Size s = w.size(u.sprite);
    const uint8_t dir = u.detourDir;
    const Sides side = sidesOf(dir);
    int32_t nx = u.x, ny = u.y;

    const bool firstClear = probeClear(w, u, side.first);
    const bool secondClear = probeClear(w, u, side.second);
    if (firstClear && secondClear) {
        // Open on both sides: end the detour, or turn to a random side.
        if (u.detourTurns > host.random(2)) {
            u.detourDir = kDirNone;
            u.detourTurns = 0;
        } else {
            const uint8_t turn = host.random(2) == 1 ? side.first : side.second;
            const Axis a = axisOf(turn);
            u.detourDir = turn;
            nx = u.x + a.dx * u.speed;
            ny = u.y + a.dy * u.speed;
            ++u.detourTurns;  // counts on from 255 to 0
            u.detourX = u.x;
            u.detourY = u.y;
        }
    } else if ((firstClear || secondClear) && u.detourTurns > 0) {
        u.detourDir = kDirNone;
        u.detourTurns = 0;
    } else if (!probeClear(w, u, dir)) {
        u.detourDir = kDirNone;  // the counter is kept
    } else {
        const Axis a = axisOf(dir);
        nx = u.x + a.dx * u.speed;
        ny = u.y + a.dy * u.speed;
        const int32_t extent = a.dx != 0 ? s.w : s.h;
        if (distance(u.x, u.y, u.detourX, u.detourY) > extent) {
            if ((firstClear && approaches(u, side.first)) ||
                secondClear == approaches(u, side.second))
                ++u.detourTurns;
            u.detourX = u.x;
            u.detourY = u.y;
        }
    }
    stepTo(w, i, nx, ny);
}

}  // namespace skirmish
