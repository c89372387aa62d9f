// One flash per place: a hit near a place that is already flashing adds nothing.
#include "sim/alerts.h"

#include <algorithm>

namespace skirmish {

void noteHit(World& w, int32_t x, int32_t y, uint8_t side) {
    if (side != w.view.side) return;  // the person's own side's hits only
    const int64_t left = -int64_t{w.view.camX}, top = -int64_t{w.view.camY};
    const bool inView =
        x >= left && x < left + w.screenW && y >= top && y < top + w.screenH - kPanelHeight;
    if (inView) return;
    for (const Alert& a : w.view.alerts)
        if (distance(a.x, a.y, x, y) <= kAlertRadius) return;
    w.view.alerts.push_back({x, y, kAlertTicks});
    w.view.latestAlert = Point{x, y};
}

void ageAlerts(World& w) {
    for (Alert& a : w.view.alerts)
        --a.ticksLeft;
    std::erase_if(w.view.alerts, [](const Alert& a) { return a.ticksLeft <= 0; });
}

}  // namespace skirmish
