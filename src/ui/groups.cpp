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
        if (u.selected && u.side == w.view.side) g.push_back(i);
    }
}

namespace {

// Selects `units` (list positions) as clicks on each would; with `centre`, the view goes to the
// middle of them.
void selectUnits(World& w, const std::vector<int32_t>& units, bool centre) {
    if (units.empty()) return;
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
    for (int32_t i : units) {
        Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        u.selected = true;
        if (isKind(w, u.kind, UnitKind::puffancs) && u.side == w.view.side) {
            showButtons(w, kWorkerMenu, -1);
            w.builderIndex = i;
        }
        sx += u.x, sy += u.y;
    }
    const auto count = static_cast<int64_t>(units.size());
    if (centre) centreView(w, static_cast<int32_t>(sx / count), static_cast<int32_t>(sy / count));
}

}  // namespace

void selectGroup(World& w, int32_t n, bool centre) {
    if (!validGroup(n)) return;
    selectUnits(w, w.view.groups[static_cast<std::size_t>(n)], centre);
}

void selectArmy(World& w) {
    std::vector<int32_t> army;
    for (int32_t i = 0; i < w.unitCount; ++i) {
        const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        if (u.side == w.view.side && isKind(w, u.kind, UnitKind::kozkatona)) army.push_back(i);
    }
    selectUnits(w, army, false);
}

}  // namespace skirmish
