// The minimap: a scaled picture of the whole battlefield in the panel's free right end. Marks
// are gathered into minimap pixels first and drawn as runs, so thousands of units cost a few
// hundred rectangles.
#include "ui/minimap.h"

#include <algorithm>
#include <vector>

#include "ui/camera.h"

namespace skirmish {
namespace {

inline constexpr Color kMinimapGround = 0x600000;  // a darker blue than the battlefield
inline constexpr int32_t kAlertPulse = 30;         // ticks from the smallest ring to the largest

int64_t divFloor(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

int32_t alertRingRadius(const Alert& a) {
    const int32_t age = std::max(0, kAlertTicks - a.ticksLeft);
    return 5 + (age % kAlertPulse) / 5;  // 5 to 10 pixels
}

namespace {

// The minimap's place in the panel's right end, if the panel has room for it beyond the icons.
std::optional<Box> panelBox(const World& w) {
    const Size map = w.mapSize();
    if (map.w <= 0 || map.h <= 0) return std::nullopt;
    const auto width = static_cast<int32_t>(int64_t{kMinimapHeight} * map.w / map.h);
    const Box b{w.screenW - width - kMinimapMargin, w.screenH - kPanelHeight + kMinimapMargin,
                width, kMinimapHeight};
    if (width < 1 || b.x < kIconsEnd) return std::nullopt;
    return b;
}

}  // namespace

bool minimapInPanel(const World& w) {
    return panelBox(w).has_value();
}

std::optional<Box> minimapBox(const World& w) {
    if (const auto b = panelBox(w)) return b;
    const Size map = w.mapSize();
    if (map.w <= 0 || map.h <= 0) return std::nullopt;
    if (!w.view.mapOver) return std::nullopt;
    // No room in the panel: over the battlefield's bottom right corner while Tab shows it, half
    // the battlefield's height at most, and never wider than the screen.
    const int32_t fieldH = w.screenH - kPanelHeight;
    int32_t h = std::min(kMinimapOverHeight, fieldH / 2);
    int32_t wide = static_cast<int32_t>(int64_t{h} * map.w / map.h);
    if (wide > w.screenW - 2 * kMinimapMargin) {
        wide = w.screenW - 2 * kMinimapMargin;
        h = static_cast<int32_t>(int64_t{wide} * map.h / map.w);
    }
    if (wide < 1 || h < 1) return std::nullopt;
    return Box{w.screenW - wide - kMinimapMargin, fieldH - h - kMinimapMargin, wide, h};
}

namespace {

void viewAt(World& w, const Box& b, Point p) {
    const int32_t px = std::clamp(p.x - b.x, 0, b.w - 1), py = std::clamp(p.y - b.y, 0, b.h - 1);
    const Size map = w.mapSize();
    centreView(w, static_cast<int32_t>((int64_t{px} * map.w + map.w / 2) / b.w),
               static_cast<int32_t>((int64_t{py} * map.h + map.h / 2) / b.h));
}

}  // namespace

bool minimapPress(World& w, MouseButton button, Point p) {
    const auto b = minimapBox(w);
    if (!b || !b->contains(p)) return false;
    if (button == MouseButton::left) {
        w.view.minimapHeld = true;
        viewAt(w, *b, p);
    }
    return true;
}

bool minimapDrag(World& w, Point p) {
    const auto b = minimapBox(w);
    if (!w.view.minimapHeld || !b) return false;
    viewAt(w, *b, p);
    return true;
}

void drawMinimap(const World& w, Canvas& c) {
    const auto b = minimapBox(w);
    if (!b) return;
    const Size map = w.mapSize();
    c.fillRect(b->x, b->y, b->w, b->h, kMinimapGround);

    // One byte per minimap pixel: 0 nothing, 1 the view's side's, 2 the other side's.
    std::vector<uint8_t> marks(static_cast<std::size_t>(b->w) * static_cast<std::size_t>(b->h));
    auto mark = [&](int32_t x, int32_t y, uint8_t side, int32_t size) {
        const int64_t mx = divFloor(int64_t{x} * b->w, map.w),
                      my = divFloor(int64_t{y} * b->h, map.h);
        for (int64_t dy = 0; dy < size; ++dy)
            for (int64_t dx = 0; dx < size; ++dx) {
                const int64_t px = mx + dx - size / 2, py = my + dy - size / 2;
                if (px < 0 || py < 0 || px >= b->w || py >= b->h) continue;
                marks[static_cast<std::size_t>(py * b->w + px)] = side == w.view.side ? 1 : 2;
            }
    };
    for (const Tpuffancsok& u : w.units)
        mark(u.x, u.y, u.side, 2);
    for (const Tepuletek& bd : w.buildings)
        mark(bd.x, bd.y, bd.side, 4);
    for (int32_t y = 0; y < b->h; ++y)
        for (int32_t x = 0; x < b->w;) {
            const uint8_t m = marks[static_cast<std::size_t>(y * b->w + x)];
            int32_t end = x + 1;
            while (end < b->w && marks[static_cast<std::size_t>(y * b->w + end)] == m)
                ++end;
            if (m != 0) c.fillRect(b->x + x, b->y + y, end - x, 1, m == 1 ? kOwnMark : kEnemyMark);
            x = end;
        }

    // Alerts: a centre and a ring that widens and starts again, in a colour no side uses, kept
    // inside the minimap.
    for (const Alert& a : w.view.alerts) {
        const int64_t ax = int64_t{a.x} * b->w / map.w, ay = int64_t{a.y} * b->h / map.h;
        const int32_t cx = std::clamp(static_cast<int32_t>(ax), 0, b->w - 1);
        const int32_t cy = std::clamp(static_cast<int32_t>(ay), 0, b->h - 1);
        auto box = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {  // inclusive, clipped
            x0 = std::max(x0, 0), y0 = std::max(y0, 0);
            x1 = std::min(x1, b->w - 1), y1 = std::min(y1, b->h - 1);
            if (x0 <= x1 && y0 <= y1)
                c.fillRect(b->x + x0, b->y + y0, x1 - x0 + 1, y1 - y0 + 1, kAlertMark);
        };
        box(cx - 2, cy - 2, cx + 2, cy + 2);
        const int32_t r = alertRingRadius(a);
        box(cx - r, cy - r, cx + r, cy - r + 1);  // top
        box(cx - r, cy + r - 1, cx + r, cy + r);  // bottom
        box(cx - r, cy - r, cx - r + 1, cy + r);  // left
        box(cx + r - 1, cy - r, cx + r, cy + r);  // right
    }

    // The view: what the window shows above the panel.
    const int64_t vx = divFloor(int64_t{-w.view.camX} * b->w, map.w);
    const int64_t vy = divFloor(int64_t{-w.view.camY} * b->h, map.h);
    const int64_t vw = std::max<int64_t>(1, int64_t{w.screenW} * b->w / map.w);
    const int64_t vh = std::max<int64_t>(1, int64_t{w.screenH - kPanelHeight} * b->h / map.h);
    const auto x0 = static_cast<int32_t>(std::clamp<int64_t>(vx, 0, b->w - 1));
    const auto y0 = static_cast<int32_t>(std::clamp<int64_t>(vy, 0, b->h - 1));
    const auto x1 = static_cast<int32_t>(std::clamp<int64_t>(vx + vw, 1, b->w));
    const auto y1 = static_cast<int32_t>(std::clamp<int64_t>(vy + vh, 1, b->h));
    c.fillRect(b->x + x0, b->y + y0, x1 - x0, 1, kWhite);
    c.fillRect(b->x + x0, b->y + y1 - 1, x1 - x0, 1, kWhite);
    c.fillRect(b->x + x0, b->y + y0, 1, y1 - y0, kWhite);
    c.fillRect(b->x + x1 - 1, b->y + y0, 1, y1 - y0, kWhite);
}

}  // namespace skirmish
