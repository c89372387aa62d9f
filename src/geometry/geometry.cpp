// Distances, gaps and headings. Squares are exact integers summed in 128 bits, so even points at
// the ends of the 32-bit range cannot overflow.
#include "geometry/geometry.h"

#include "geometry/arctan.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace skirmish {

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kPi = 3.141592653589793;

int32_t roundHalfEven(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

__extension__ typedef unsigned __int128 Wide;

double distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const uint64_t dx = static_cast<uint64_t>(std::llabs(int64_t{x2} - x1));
    const uint64_t dy = static_cast<uint64_t>(std::llabs(int64_t{y2} - y1));
    return std::sqrt(static_cast<double>(Wide{dx * dx} + Wide{dy * dy}));
}

double rectGap(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2,
               int32_t h2) {
    const int64_t dx = std::llabs(int64_t{x1} - x2);
    const int64_t dy = std::llabs(int64_t{y1} - y2);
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
    if (gy == 0) return static_cast<double>(gx);
    if (gx == 0) return static_cast<double>(gy);
    const auto ugx = static_cast<uint64_t>(gx), ugy = static_cast<uint64_t>(gy);
    return std::sqrt(static_cast<double>(Wide{ugx * ugx} + Wide{ugy * ugy}));
}

namespace {

double headingOf(int64_t dx, int64_t dy) {
    double a = portableAtan2(static_cast<double>(dy), static_cast<double>(dx));
    if (a < 0) a += kTwoPi;
    return 360 - (a * 180) / kPi;
}

// A step is at most a unit's speed on each axis, and speeds are small: the headings of every step
// up to kStepReach pixels each way are worked out once, by the same function, so a walking army
// looks its headings up instead of computing them.
constexpr int kStepReach = 16;
constexpr int kStepSide = 2 * kStepReach + 1;

const std::array<double, kStepSide * kStepSide>& stepHeadings() {
    static const auto table = [] {
        std::array<double, kStepSide * kStepSide> t{};
        for (int dy = -kStepReach; dy <= kStepReach; ++dy)
            for (int dx = -kStepReach; dx <= kStepReach; ++dx)
                t[static_cast<std::size_t>((dy + kStepReach) * kStepSide + dx + kStepReach)] =
                    headingOf(dx, dy);
        return t;
    }();
    return table;
}

}  // namespace

double headingTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    if (dx >= -kStepReach && dx <= kStepReach && dy >= -kStepReach && dy <= kStepReach)
        return stepHeadings()[static_cast<std::size_t>((dy + kStepReach) * kStepSide + dx +
                                                       kStepReach)];
    return headingOf(dx, dy);
}

}  // namespace skirmish
