// Drawing into the pixel buffer, every call clipped to it.
#include "web/pixel_canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "match/picture_sizes.h"

namespace skirmish {

bool decodeBmp(const uint8_t* d, std::size_t n, bool transparent, Picture& out,
               std::string& error) {
    BmpHeader head;
    if (!checkBmpHeader(d, n, n, head, error)) return false;
    const uint32_t bits = head.bits;
    if ((bits != 24 && bits != 32) ||
        (head.compression != 0 && !(bits == 32 && head.compression == 3)))
        return error = "only 24- and 32-bit uncompressed BMP pictures are read here", false;
    const int32_t w = head.size.w, h = head.size.h;
    const std::size_t row = (static_cast<std::size_t>(w) * bits / 8 + 3) / 4 * 4;
    out.w = w, out.h = h;
    out.px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src =
            d + head.pixelsAt + row * static_cast<std::size_t>(head.topDown ? y : h - 1 - y);
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = src + static_cast<std::size_t>(x) * bits / 8;
            out.px[static_cast<std::size_t>(y * w + x)] =
                pixelOf((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
        }
    }
    out.keyed = transparent;
    if (transparent) {  // the bottom-left pixel's colour is the key
        const uint32_t key = out.px[static_cast<std::size_t>((h - 1) * w)];
        for (uint32_t& p : out.px)
            if (p == key) p = 0;
    }
    return true;
}

namespace {

// Fills n pixels with p: a short run by hand, then copies of what is already filled, doubling
// (a large copy is one block copy, a single instruction in the browser's module; there a loop of
// single stores over a whole screen costs tens of milliseconds on the way to the first frame).
void fillPixels(uint32_t* px, std::size_t n, uint32_t p) {
    // For n = 1000: 256 by hand, then copies of 256 and 488. A copy is never longer than what is
    // already filled, so source and target don't overlap.
    std::size_t done = std::min<std::size_t>(n, 256);
    std::fill_n(px, done, p);
    while (done < n) {
        const std::size_t more = std::min(done, n - done);
        std::memcpy(px + done, px, more * sizeof *px);
        done += more;
    }
}

}  // namespace

PixelCanvas::PixelCanvas(int32_t w, int32_t h,
                         const std::array<Picture, kLoadedPictureCount>& pictures,
                         TextPainter& text, int32_t scale, int32_t shrink)
    : w_(w),
      h_(h),
      s_(shrink > 1 ? 1 : std::clamp(scale, 1, kMostScale)),
      d_(std::max(1, shrink)),
      bw_(d_ > 1 ? (w + d_ - 1) / d_ : w * s_),
      bh_(d_ > 1 ? (h + d_ - 1) / d_ : h * s_),
      px_(new uint32_t[static_cast<std::size_t>(bw_) * static_cast<std::size_t>(bh_)]),
      pictures_(pictures),
      text_(text) {
    clear(0);
}

void PixelCanvas::clear(Color c) {
    texts_.clear();
    fillPixels(px_.get(), static_cast<std::size_t>(bw_) * static_cast<std::size_t>(bh_),
               pixelOf(c));
}

void PixelCanvas::draw(Pic pic, int32_t x, int32_t y) {
    const auto i = static_cast<std::size_t>(pic);
    if (i >= kLoadedPictureCount) return;
    const Picture& p = pictures_[i];
    const int32_t x0 = std::max(0, -x), y0 = std::max(0, -y);
    const int32_t x1 = std::min(p.w, w_ - x), y1 = std::min(p.h, h_ - y);
    if (x1 <= x0) return;
    if (d_ > 1) return drawShrunk(p, x, y);
    const auto run = static_cast<std::size_t>(x1 - x0);
    const auto s = static_cast<std::size_t>(s_);
    for (int32_t py = y0; py < y1; ++py) {
        // The row's first drawn pixel on both sides: a picture that starts left of the screen
        // never makes a pointer before the screen's first pixel.
        const uint32_t* src = p.px.data() + (static_cast<std::ptrdiff_t>(py) * p.w + x0);
        uint32_t* dst = px_.get() + (static_cast<std::ptrdiff_t>(y + py) * s_ * bw_ +
                                     static_cast<std::ptrdiff_t>(x + x0) * s_);
        if (s == 1) {
            if (!p.keyed) {
                std::memcpy(dst, src, run * sizeof *dst);
                continue;
            }
            for (std::size_t k = 0; k < run; ++k)
                if (src[k] != 0) dst[k] = src[k];
            continue;
        }
        // Each pixel s wide on the row's first line; the other lines are its copies where the
        // picture is solid, and drawn alike where it lets what is under it show.
        for (std::size_t line = 0; line < (p.keyed ? s : 1); ++line) {
            uint32_t* d = dst + static_cast<std::ptrdiff_t>(line) * bw_;
            for (std::size_t k = 0; k < run; ++k)
                if (!p.keyed || src[k] != 0) std::fill_n(d + k * s, s, src[k]);
        }
        if (!p.keyed)
            for (std::size_t line = 1; line < s; ++line)
                std::memcpy(dst + static_cast<std::ptrdiff_t>(line) * bw_, dst,
                            run * s * sizeof *dst);
    }
}

void PixelCanvas::drawShrunk(const Picture& p, int32_t x, int32_t y) {
    // The buffer's pixels whose game pixels the picture covers, each the picture's pixel there.
    const int64_t left = onBuffer(std::max(0, x)),
                  right = onBuffer(std::min<int64_t>(w_, x + int64_t{p.w}));
    const int64_t top = onBuffer(std::max(0, y)),
                  bottom = onBuffer(std::min<int64_t>(h_, y + int64_t{p.h}));
    for (int64_t by = top; by < bottom; ++by) {
        const uint32_t* src = p.px.data() + (by * d_ - y) * p.w;
        uint32_t* dst = px_.get() + by * bw_;
        for (int64_t bx = left; bx < right; ++bx)
            if (const uint32_t c = src[bx * d_ - x]; !p.keyed || c != 0) dst[bx] = c;
    }
}

void PixelCanvas::fillPixelsAt(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t p) {
    // The first row filled, the others copied from it.
    uint32_t* first = px_.get() + y * bw_ + x;
    const auto run = static_cast<std::size_t>(w);
    fillPixels(first, run, p);
    for (int64_t k = 1; k < h; ++k)
        std::memcpy(first + k * bw_, first, run * sizeof *first);
}

void PixelCanvas::fillRect(int32_t x, int32_t y, int32_t width, int32_t height, Color c) {
    const int64_t x1 = std::max<int64_t>(x, 0), y1 = std::max<int64_t>(y, 0);
    const int64_t x2 = std::min<int64_t>(int64_t{x} + width, w_),
                  y2 = std::min<int64_t>(int64_t{y} + height, h_);
    if (x2 <= x1 || y2 <= y1) return;
    const int64_t left = onBuffer(x1), top = onBuffer(y1);
    const int64_t right = onBuffer(x2), bottom = onBuffer(y2);
    if (right > left && bottom > top)
        fillPixelsAt(left, top, right - left, bottom - top, pixelOf(c));
}

void PixelCanvas::focusRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top) return;
    // Alternating black and white dots: visible on any background.
    auto dot = [&](int64_t x, int64_t y) {
        // The colour depends on the buffer's coordinates, not on the rectangle's corner.
        plot(x, y, pixelOf((x + y) % 2 == 0 ? kBlack : kWhite));
    };
    // Right and bottom are exclusive. The range is cut to just around the buffer to keep the loop
    // short, and `plot` drops what is still outside.
    for (int64_t x = std::max(left, -1); x < std::min(right, w_ + 1); ++x)
        dot(x, top), dot(x, bottom - 1);
    // The corners belong to the horizontal edges already drawn.
    for (int64_t y = std::max(top + 1, -1); y < std::min(bottom - 1, h_ + 1); ++y)
        dot(left, y), dot(right - 1, y);
}

void PixelCanvas::rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x2 <= x1 || y2 <= y1) return;
    fillRect(x1, y1, x2 - x1, y2 - y1, brush_);
    // The outline grows inwards, ring by ring, until the rings meet: 5 pixels wide with a pen of 4
    // draws rings 5, 3 and 1 wide, then stops.
    for (int32_t k = 0; k < penWidth_ && 2 * k < x2 - x1 && 2 * k < y2 - y1; ++k) {
        fillRect(x1 + k, y1 + k, x2 - x1 - 2 * k, 1, pen_);
        fillRect(x1 + k, y2 - 1 - k, x2 - x1 - 2 * k, 1, pen_);
        fillRect(x1 + k, y1 + k, 1, y2 - y1 - 2 * k, pen_);
        fillRect(x2 - 1 - k, y1 + k, 1, y2 - y1 - 2 * k, pen_);
    }
}

void PixelCanvas::textOut(int32_t x, int32_t y, std::string_view t) {
    const Size s = text_.size(t);
    fillRect(x, y, s.w, s.h, brush_);
    text(x, y, t, kBlack);
}

void PixelCanvas::text(int32_t x, int32_t y, std::string_view t, Color c) {
    const Size size = text_.size(t);
    texts_.push_back({x, y, size.w, size.h, std::string(t)});
    // Where it begins on the buffer (a shrunk one's pixel at or before it).
    const auto at = [&](int32_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(
            int64_t{v} * s_ / d_ - (v < 0 && v % d_ != 0), INT32_MIN, INT32_MAX));
    };
    text_.paint(px_.get(), bw_, bh_, at(x), at(y), t, c, s_);
}

Size PixelCanvas::textSize(std::string_view t) {
    return text_.size(t);
}

void PixelCanvas::thinLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t p) {
    // Bresenham, clipped point by point; a line far outside the buffer is skipped whole.
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= w_ && x2 >= w_) ||
        (y1 >= h_ && y2 >= h_))
        return;
    // Both ends are drawn, and equal ends give one point. From (0,0) to (3,1), err starts at 2 and
    // the points are (0,0), (1,0), (2,1), (3,1).
    const int64_t dx = std::llabs(x2 - x1), dy = -std::llabs(y2 - y1);
    const int64_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int64_t err = dx + dy;
    for (;;) {
        plot(x1, y1, p);
        if (x1 == x2 && y1 == y2) break;
        // Both tests use this one value, so a single step can move diagonally.
        const int64_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x1 += sx;
        if (e2 <= dx) err += dx, y1 += sy;
    }
}

void PixelCanvas::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The pen's colour is converted once for all the thin lines `widePenLine` asks for.
    const uint32_t p = pixelOf(pen_);
    widePenLine(x1, y1, x2, y2, penWidth_,
                [&](int64_t a, int64_t b, int64_t c, int64_t d) { thinLine(a, b, c, d, p); });
}

// Holds for later `line` and `rectangle` calls; with a width of 0 `rectangle` draws no outline.
void PixelCanvas::setPen(Color c, int32_t width) {
    pen_ = c;
    penWidth_ = width;
}

// Used by `rectangle` and `textOut`; `fillRect` takes its own colour.
void PixelCanvas::setBrush(Color c) {
    brush_ = c;
}

}  // namespace skirmish
