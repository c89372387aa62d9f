// The drawing surface a frame is painted on. The window's canvas keeps its pen and brush from
// one frame to the next, as a real window canvas does.
#pragma once

#include <cstdint>
#include <string_view>

#include "world/world.h"

namespace skirmish {

// 24-bit colours written $BBGGRR.
using Color = uint32_t;
inline constexpr Color kRed = 0x0000FF, kYellow = 0x00FFFF, kGrey = 0x808080, kDarkGreen = 0x008000,
                       kBlue = 0xFF0000, kBlack = 0x000000, kWhite = 0xFFFFFF;

// A line in a pen `width` pixels wide: the line itself, then parallel ones beside it across its
// main direction, each drawn by `thin(x1, y1, x2, y2)`. Every canvas widens its lines so.
template <typename Thin>
void widePenLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, Thin&& thin) {
    thin(x1, y1, x2, y2);
    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    const bool steep = (dy < 0 ? -dy : dy) > (dx < 0 ? -dx : dx);
    for (int32_t k = 1; k < width; ++k) {
        if (steep)
            thin(x1 + k, y1, x2 + k, y2);
        else
            thin(x1, y1 + k, x2, y2 + k);
    }
}

class Canvas {
  public:
    virtual ~Canvas() = default;
    // A picture with its top-left corner at (x, y); transparent ones leave out their key colour.
    virtual void draw(Pic pic, int32_t x, int32_t y) = 0;
    // A solid picture (battlefield, panel) of one colour.
    virtual void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, Color c) = 0;
    // Dotted outline that inverts what is under it; columns left..right-1, rows top..bottom-1.
    virtual void focusRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // Outline in the pen, inside in the brush; columns x1..x2-1, rows y1..y2-1.
    virtual void rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    // Text with its top-left corner at (x, y) on a box of the brush colour.
    virtual void textOut(int32_t x, int32_t y, std::string_view text) = 0;
    // Text in a colour with no box behind it (the game's own controls).
    virtual void text(int32_t x, int32_t y, std::string_view text, Color c) = 0;
    virtual Size textSize(std::string_view text) = 0;
    // A line in the pen.
    virtual void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void setPen(Color c, int32_t width) = 0;
    virtual void setBrush(Color c) = 0;
};

}  // namespace skirmish
