// The generator's mapping to [0, n), which list an order's target names, and the functions that
// keep stored positions honest when entries are removed or the battlefield is emptied.
#include "world/world.h"

#include <limits>

namespace skirmish {

uint32_t Rng::below(uint32_t n) {
    if (n <= 1) return 0;
    // Reject the top partial bucket so every value of [0, n) is equally likely.
    constexpr uint64_t kSpan = uint64_t{std::numeric_limits<uint32_t>::max()} + 1;
    const uint64_t limit = kSpan - kSpan % n;
    uint64_t v;
    do {
        v = engine_();
        ++draws_;
    } while (v >= limit);
    return static_cast<uint32_t>(v % n);
}

TargetList targetListOf(Order order) {
    switch (order) {
        case Order::uldoz:
        case Order::harcol:
        case Order::visszalo:
            return TargetList::units;
        case Order::megyepiteni:
        case Order::epit:
        case Order::megybontani:
        case Order::lebont:
            return TargetList::buildings;
        default:
            return TargetList::none;
    }
}

namespace {

// Moves a stored position to follow a removal at `removed`: behind it moves down, on it clears.
void follow(int32_t& ref, int32_t removed) {
    if (ref == removed)
        ref = -1;
    else if (ref > removed)
        --ref;
}

}  // namespace

void removeUnit(World& w, int32_t index) {
    if (index < 0 || index >= w.unitCount) return;
    const uint8_t side = w.units[static_cast<std::size_t>(index)].side;
    w.units.erase(w.units.begin() + index);
    --w.unitCount;
    w.index.unitRemoved(index, side);
    for (Tpuffancsok& u : w.units)
        if (targetListOf(u.order) == TargetList::units) follow(u.target, index);
    follow(w.builderIndex, index);
    for (std::vector<int32_t>& g : w.view.groups) {  // a dead member drops out
        std::erase(g, index);
        for (int32_t& member : g)
            if (member > index) --member;
    }
}

void removeBuilding(World& w, int32_t index) {
    if (index < 0 || index >= w.buildingCount) return;
    w.buildings.erase(w.buildings.begin() + index);
    --w.buildingCount;
    w.index.buildingRemoved(index);
    for (Tpuffancsok& u : w.units)
        if (targetListOf(u.order) == TargetList::buildings) follow(u.target, index);
    for (int k = 0; k < w.buttonCount; ++k)
        if (w.buttons[static_cast<std::size_t>(k)].owner >= 0)
            follow(w.buttons[static_cast<std::size_t>(k)].owner, index);
}

void clearBattlefield(World& w) {
    w.units.clear();
    w.buildings.clear();
    w.unitCount = w.buildingCount = 0;
    clearButtons(w);
    w.builderIndex = -1;
    w.placement.reset();
    for (std::vector<int32_t>& g : w.view.groups)
        g.clear();
}

}  // namespace skirmish
