// A canvas that draws into a 32-bit pixel buffer (red, green, blue, alpha in memory order, as a
// browser's image data): pictures with their colour key, fills, lines, outlines, the dotted focus
// rectangle, and text through a painter the platform gives (the browser's fonts on the page, a
// plain one in the tests). Plain C++: it is tested natively like the rest.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/canvas.h"
#include "world/pictures.h"

namespace skirmish {

// A decoded picture, pixels in the buffer's format, with its colour key when it has one.
struct Picture {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> px;
    bool keyed = false;
};

// Decodes a BMP of 24 or 32 bits a pixel without compression, the kind the game's pictures are.
// False with what is wrong. A transparent picture keys out its bottom-left pixel's colour.
bool decodeBmp(const uint8_t* data, std::size_t size, bool transparent, Picture& out,
               std::string& error);

// The buffer's pixel for a colour $BBGGRR: opaque, bytes R, G, B, A in memory.
constexpr uint32_t pixelOf(Color c) {
    return 0xFF000000u | (c & 0xFFFFFFu);
}

class TextPainter {
  public:
    virtual ~TextPainter() = default;
    virtual Size size(std::string_view text) = 0;
    // Draws `text` with its top-left corner at (x, y) into the w x h buffer, clipped to it.
    virtual void paint(uint32_t* pixels, int32_t w, int32_t h, int32_t x, int32_t y,
                       std::string_view text, Color c) = 0;
};

class PixelCanvas final : public Canvas {
  public:
    PixelCanvas(int32_t w, int32_t h, const std::array<Picture, kLoadedPictureCount>& pictures,
                TextPainter& text);

    int32_t width() const { return w_; }
    int32_t height() const { return h_; }
    const uint32_t* pixels() const { return px_.get(); }
    uint32_t at(int32_t x, int32_t y) const {
        return px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) +
                   static_cast<std::size_t>(x)];
    }
    void clear(Color c);

    void draw(Pic pic, int32_t x, int32_t y) override;
    void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, Color c) override;
    void focusRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void textOut(int32_t x, int32_t y, std::string_view text) override;
    void text(int32_t x, int32_t y, std::string_view text, Color c) override;
    Size textSize(std::string_view text) override;
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void setPen(Color c, int32_t width) override;
    void setBrush(Color c) override;

  private:
    void plot(int64_t x, int64_t y, uint32_t p) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_)
            px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) +
                static_cast<std::size_t>(x)] = p;
    }
    void thinLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t p);

    int32_t w_, h_;
    std::unique_ptr<uint32_t[]> px_;  // w_ x h_, row by row
    const std::array<Picture, kLoadedPictureCount>& pictures_;
    TextPainter& text_;
    Color pen_ = kBlack, brush_ = kWhite;
    int32_t penWidth_ = 1;
};

}  // namespace skirmish
