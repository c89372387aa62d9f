// A canvas that writes down every call, for checking draw order and coordinates.
#pragma once

#include <string>
#include <vector>

#include "ui/canvas.h"

namespace skirmish::test {

// One flat shape for every op, so whole calls compare with ==; fields an op has no use for stay 0
// or empty.
struct Call {
    std::string op;  // draw, fill, focus, rect, textOut, text, line, pen, brush
    // Meaning goes by op: fill keeps x, y, width, height; focus, rect and line keep two points;
    // draw puts the picture's number in c.
    int32_t a = 0, b = 0, c = 0, d = 0;
    Color color =
        0;  // brush for rect and textOut, pen for line, the colour for fill/text/pen/brush
    std::string text;
    bool operator==(const Call&) const = default;
};

class RecordingCanvas final : public Canvas {
  public:
    std::vector<Call> calls;
    // Rectangles, textOut and lines copy the colour current at the call, so a later change leaves
    // earlier entries alone.
    Color brush = kWhite, pen = kBlack;
    // Not copied into a line's entry; read it here.
    int32_t penWidth = 1;

    void draw(Pic pic, int32_t x, int32_t y) override {
        calls.push_back({"draw", x, y, static_cast<int32_t>(pic), 0, 0, {}});
    }
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, Color c) override {
        calls.push_back({"fill", x, y, w, h, c, {}});
    }
    void focusRect(int32_t l, int32_t t, int32_t r, int32_t b) override {
        calls.push_back({"focus", l, t, r, b, 0, {}});
    }
    void rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        calls.push_back({"rect", x1, y1, x2, y2, brush, {}});
    }
    void textOut(int32_t x, int32_t y, std::string_view t) override {
        calls.push_back({"textOut", x, y, 0, 0, brush, std::string(t)});
    }
    void text(int32_t x, int32_t y, std::string_view t, Color c) override {
        calls.push_back({"text", x, y, 0, 0, c, std::string(t)});
    }
    // Counts bytes, not letters, and needs no font: "abc" measures 21 by 15.
    Size textSize(std::string_view t) override { return {static_cast<int32_t>(t.size()) * 7, 15}; }
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        calls.push_back({"line", x1, y1, x2, y2, pen, {}});
    }
    void setPen(Color c, int32_t width) override { pen = c, penWidth = width; }
    void setBrush(Color c) override { brush = c; }

    // Copies in call order; the match is exact, so "text" leaves out "textOut", and an unknown op
    // gives an empty list.
    std::vector<Call> only(const std::string& op) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
};

}  // namespace skirmish::test
