// Where things are on the screen: sprite rectangles with the camera applied, and panel icons.
// Drawing and the mouse share these so that what is hit is exactly what is shown.
#pragma once

#include <algorithm>

#include "world/world.h"

namespace skirmish {

// left/top = centre + camera - Round(size x 0.5); right/bottom = centre + camera + Round(size x
// 0.5).
struct ScreenRect {
    int32_t left, top, right, bottom;
    // Every edge inclusive, as clicks test it.
    bool contains(int32_t x, int32_t y) const {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
};

inline ScreenRect spriteOnScreen(const World& w, int32_t x, int32_t y, Pic sprite) {
    const Size s = w.size(sprite);
    return {x + w.view.camX - half(s.w), y + w.view.camY - half(s.h), x + w.view.camX + half(s.w),
            y + w.view.camY + half(s.h)};
}

// The icon's rectangle, right and bottom edges included.
inline bool iconUnder(const World& w, const Tgombok& b, int32_t x, int32_t y) {
    const Size s = w.size(b.icon);
    return b.x <= x && x <= b.x + s.w && b.y <= y && y <= b.y + s.h;
}

// The largest size in `inner`'s proportions that fits in `room`, at least 1 x 1: how a screen
// larger than the display is shown whole.
inline Size fitInside(Size inner, Size room) {
    const int64_t w = inner.w, h = inner.h;
    if (w <= 0 || h <= 0) return {std::max<int32_t>(1, room.w), std::max<int32_t>(1, room.h)};
    const bool heightBound =
        w * room.h <= h * room.w;  // the room is as wide as the screen, or wider
    const int64_t fw = heightBound ? w * room.h / h : room.w,
                  fh = heightBound ? room.h : h * room.w / w;
    return {static_cast<int32_t>(std::max<int64_t>(1, fw)),
            static_cast<int32_t>(std::max<int64_t>(1, fh))};
}

}  // namespace skirmish
