// Distances, gaps and headings. Squares are exact integers summed in 128 bits, so even points at
// the ends of the 32-bit range cannot overflow.
#include "geometry/geometry.h"

#include "geometry/arctan.h"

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

double headingTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    double a =
        portableAtan2(static_cast<double>(int64_t{y2} - y1), static_cast<double>(int64_t{x2} - x1));
    if (a < 0) a += kTwoPi;
    return 360 - (a * 180) / kPi;
}

}  // namespace skirmish
