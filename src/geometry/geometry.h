// Plane geometry of the battlefield: rounding, distances, gaps between rectangles, headings and
// the centred rectangles every overlap test uses. Knows nothing of the world; everything above
// builds on it.
#pragma once

#include <cstdint>

namespace skirmish {

// Round to nearest, halves to the even neighbour (the default floating-point mode).
int32_t roundHalfEven(double v);

// Half a sprite size as every rectangle uses it: Round(v x 0.5), halves to even. Computed on
// integers: v x 0.5 is exact in a double, so this equals roundHalfEven(v * 0.5) for every int32.
constexpr int32_t half(int32_t v) {
    const int64_t wide = v;
    const int64_t floorHalf = wide >= 0 ? wide / 2 : -((-wide + 1) / 2);
    if (wide % 2 == 0) return static_cast<int32_t>(floorHalf);
    // An exact half: of floorHalf and floorHalf + 1, take the even one.
    return static_cast<int32_t>(floorHalf % 2 == 0 ? floorHalf : floorHalf + 1);
}

double distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
double rectGap(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2,
               int32_t h2);
double headingTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// A rectangle given by centre and size, spanning [cx - r(w), cx - r(w) + w) and likewise in y.
struct Rect {
    int32_t left, top, right, bottom;
};
constexpr Rect rectAround(int32_t cx, int32_t cy, int32_t width, int32_t height) {
    const int32_t left = cx - half(width);
    const int32_t top = cy - half(height);
    return {left, top, left + width, top + height};
}
// Shares interior: touching edges or corners do not count.
constexpr bool overlaps(const Rect& a, const Rect& b) {
    return !(a.right <= b.left || a.left >= b.right || a.bottom <= b.top || a.top >= b.bottom);
}

}  // namespace skirmish
