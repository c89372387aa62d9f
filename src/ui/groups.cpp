// Keeping and selecting groups.
#include "ui/groups.h"

#include "ui/camera.h"
#include "ui/panel.h"

namespace skirmish {
namespace {

bool validGroup(int32_t n) {
    return n >= 1 && n <= 9;
}

}  // namespace

void keepGroup(World& w, int32_t n) {
    if (!validGroup(n)) return;
    std::vector<int32_t>& g = w.view.groups[static_cast<std::size_t>(n)];
    g.clear();
    for (int32_t i = 0; i < w.unitCount; ++i) {
        const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        if (u.selected && u.side == 0) g.push_back(i);
    }
}

void selectGroup(World& w, int32_t n, bool centre) {
    if (!validGroup(n)) return;
    const std::vector<int32_t>& g = w.view.groups[static_cast<std::size_t>(n)];
    if (g.empty()) return;
    // A right click on empty ground first: nothing selected, the panel empty, no demolition
    // armed, no building being placed.
    w.mode = Mode::nincs;
    for (Tpuffancsok& u : w.units)
        u.selected = false;
    for (Tepuletek& b : w.buildings)
        b.selected = false;
    clearButtons(w);
    w.placement.reset();
    // Then a click on each member: a worker opens its menu and becomes the builder.
    int64_t sx = 0, sy = 0;
    for (int32_t i : g) {
        Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        u.selected = true;
        if (u.kind == UnitKind::puffancs) {
            showButtons(w, kWorkerMenu, -1);
            w.builderIndex = i;
        }
        sx += u.x, sy += u.y;
    }
    const auto count = static_cast<int64_t>(g.size());
    if (centre) centreView(w, static_cast<int32_t>(sx / count), static_cast<int32_t>(sy / count));
}

}  // namespace skirmish
