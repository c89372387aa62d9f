// The arrow keys' steps and limits, and the jumps that keep to them.
#include "ui/camera.h"

#include <algorithm>

#include "ui/keyboard.h"

namespace skirmish {

namespace {

// How far down the view reaches: the window's bottom edge, or with the full view the panel's top
// edge, so that the battlefield's last rows can be seen above the panel.
int32_t viewBottom(const World& w) {
    return w.rules.fullView ? w.screenH - kPanelHeight : w.screenH;
}

}  // namespace

void scrollView(World& w, int32_t key) {
    const Size map = w.mapSize();
    View& v = w.view;
    if (key == kKeyRight && v.camX + map.w + kScrollStep > w.screenW) v.camX -= kScrollStep;
    if (key == kKeyLeft && v.camX < 0) v.camX += kScrollStep;
    if (key == kKeyDown && v.camY + map.h + kScrollStep > viewBottom(w)) v.camY -= kScrollStep;
    if (key == kKeyUp && v.camY < 0) v.camY += kScrollStep;
}

uint8_t heldBit(int32_t key) {
    return key >= kKeyLeft && key <= kKeyDown ? static_cast<uint8_t>(1u << (key - kKeyLeft)) : 0;
}

bool holdScrollKey(World& w, int32_t key) {
    const uint8_t bit = heldBit(key);
    if (bit == 0) return false;
    // A repeat of a key already held adds nothing: the ticks scroll while it is down.
    if ((w.view.scrolling & bit) == 0) scrollView(w, key);
    w.view.scrolling = static_cast<uint8_t>(w.view.scrolling | bit);
    return true;
}

void releaseScrollKey(World& w, int32_t key) {
    w.view.scrolling = static_cast<uint8_t>(w.view.scrolling & ~heldBit(key));
}

uint8_t edgeBits(const World& w, Point p) {
    if (p.x < 0 || p.y < 0 || p.x >= w.screenW || p.y >= w.screenH) return 0;
    uint8_t bits = 0;
    if (p.x < kEdgeZone) bits |= heldBit(kKeyLeft);
    if (p.y < kEdgeZone) bits |= heldBit(kKeyUp);
    if (p.x >= w.screenW - kEdgeZone) bits |= heldBit(kKeyRight);
    if (p.y >= w.screenH - kEdgeZone) bits |= heldBit(kKeyDown);
    return bits;
}

void scrollHeld(World& w, Point pointer) {
    // Behind the exit box the pointer answers the box alone.
    const uint8_t edge = w.view.exitPrompt ? 0 : edgeBits(w, pointer);
    for (int32_t key = kKeyLeft; key <= kKeyDown; ++key)
        if (((w.view.scrolling | edge) & heldBit(key)) != 0)
            for (int32_t k = 0; k < kHeldSteps; ++k)
                scrollView(w, key);
}

Point lowestCamera(const World& w) {
    // The keys step by kScrollStep while the map's far edge is still beyond the window's.
    auto lowest = [](int64_t mapSide, int64_t screenSide) {
        const int64_t excess = mapSide + kScrollStep - screenSide;
        return excess <= 0 ? 0
                           : static_cast<int32_t>(-kScrollStep *
                                                  ((excess + kScrollStep - 1) / kScrollStep));
    };
    return {lowest(w.mapSize().w, w.screenW), lowest(w.mapSize().h, viewBottom(w))};
}

void centreView(World& w, int32_t mapX, int32_t mapY) {
    const Point low = lowestCamera(w);
    const int64_t viewH = std::max(1, w.screenH - kPanelHeight);
    // On the arrow keys' own steps (the limits are on them too): a view between two steps would
    // let a key push the camera past the map's edge.
    auto onStep = [](int64_t v, int32_t lowest) {
        const int64_t c = std::clamp<int64_t>(v, lowest, 0);
        return static_cast<int32_t>(-((-c) / kScrollStep) * kScrollStep);
    };
    w.view.camX = onStep(w.screenW / 2 - int64_t{mapX}, low.x);
    w.view.camY = onStep(viewH / 2 - int64_t{mapY}, low.y);
}

void homeKey(World& w) {
    for (const Tepuletek& b : w.buildings)
        if (isKind(w, b.kind, BuildingKind::foepulet) && b.side == w.view.side) {
            centreView(w, b.x, b.y);
            return;
        }
}

void alertKey(World& w) {
    if (w.view.latestAlert) centreView(w, w.view.latestAlert->x, w.view.latestAlert->y);
}

bool hasMainBuilding(const World& w) {
    for (const Tepuletek& b : w.buildings)
        if (isKind(w, b.kind, BuildingKind::foepulet) && b.side == w.view.side) return true;
    return false;
}

}  // namespace skirmish
