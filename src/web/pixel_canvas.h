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
    // The text's size on the game's screen.
    virtual Size size(std::string_view text) = 0;
    // Draws `text` `scale` times its size, with its top-left corner at (x, y) of the w x h
    // buffer, clipped to it: at a scale above 1 its letters are drawn on the buffer's own pixels,
    // not as blocks.
    virtual void paint(uint32_t* pixels, int32_t w, int32_t h, int32_t x, int32_t y,
                       std::string_view text, Color c, int32_t scale) = 0;
};

// The game's w x h screen drawn `scale` times its size (1 to kMostScale): each of the game's
// pixels is scale x scale of the buffer's, but text is drawn at the buffer's own size, so that a
// screen shown on a display of twice the pixels has sharp letters. A screen larger than the page
// draws is drawn `shrink` times smaller instead (at scale 1): each of the buffer's pixels is the
// game's pixel at its top left corner, and text is drawn at its own size where it begins.
class PixelCanvas final : public Canvas {
  public:
    static constexpr int32_t kMostScale = 4;

    PixelCanvas(int32_t w, int32_t h, const std::array<Picture, kLoadedPictureCount>& pictures,
                TextPainter& text, int32_t scale = 1, int32_t shrink = 1);

    // The game's screen.
    int32_t width() const { return w_; }
    int32_t height() const { return h_; }
    int32_t scale() const { return s_; }
    int32_t shrink() const { return d_; }
    // The buffer: bufferWidth() x bufferHeight() pixels.
    int32_t bufferWidth() const { return bw_; }
    int32_t bufferHeight() const { return bh_; }
    const uint32_t* pixels() const { return px_.get(); }
    // The buffer's pixel at (x, y).
    uint32_t at(int32_t x, int32_t y) const {
        return px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(bw_) +
                   static_cast<std::size_t>(x)];
    }
    // The whole buffer in one colour: a new frame, whose texts are recorded from now on.
    void clear(Color c);

    // A text drawn since the last clear, where it is on the game's screen.
    struct DrawnText {
        int32_t x, y, w, h;
        std::string text;
    };
    const std::vector<DrawnText>& texts() const { return texts_; }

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
    // One of the game's pixels.
    void plot(int64_t x, int64_t y, uint32_t p) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        if (d_ > 1) {
            if (x % d_ == 0 && y % d_ == 0)
                px_[static_cast<std::size_t>(y / d_) * static_cast<std::size_t>(bw_) +
                    static_cast<std::size_t>(x / d_)] = p;
            return;
        }
        if (s_ == 1) {
            px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(bw_) +
                static_cast<std::size_t>(x)] = p;
            return;
        }
        fillPixelsAt(x * s_, y * s_, s_, s_, p);
    }
    // A rectangle of the buffer's pixels, already within it.
    void fillPixelsAt(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t p);
    void thinLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t p);
    // The first of the buffer's columns (or rows) at or after the game's `v` (0 <= v).
    int64_t onBuffer(int64_t v) const { return d_ > 1 ? (v + d_ - 1) / d_ : v * s_; }
    void drawShrunk(const Picture& p, int32_t x, int32_t y);

    int32_t w_, h_, s_, d_, bw_, bh_;
    std::unique_ptr<uint32_t[]> px_;  // bw_ x bh_, row by row
    const std::array<Picture, kLoadedPictureCount>& pictures_;
    TextPainter& text_;
    std::vector<DrawnText> texts_;
    Color pen_ = kBlack, brush_ = kWhite;
    int32_t penWidth_ = 1;
};

}  // namespace skirmish
