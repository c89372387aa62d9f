// The generator's mapping to [0, n), which list an order's target names, and the functions that
// keep stored positions honest when entries are removed or the battlefield is emptied.
#include "world/world.h"

#include <limits>

namespace skirmish {

// Keeps a world's cross-references usable while its lists change. Records point at each other by
// list position, and a unit's order decides whether its target counts into the units or the
// buildings, so a removal asks the order before renumbering a target. Ids stay the same through
// removals and are turned back into positions by binary search. The kind functions map between a
// side's own kinds and the plain ones.
uint32_t Rng::below(uint32_t n) {
    if (n <= 1) return 0;
    // Reject the top partial bucket so every value of [0, n) is equally likely.
    constexpr uint64_t kSpan = uint64_t{std::numeric_limits<uint32_t>::max()} + 1;
    // For n = 10, 2^32 % 10 is 6, so the limit is 4294967290 and the six outputs from there up are
    // drawn again. When n is a power of two the limit is 2^32 itself, which needs the 64 bits.
    const uint64_t limit = kSpan - kSpan % n;
    uint64_t v;
    do {
        v = engine_();
        // Rejected outputs count too, so the count matches the engine's real position.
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

UnitKind plainKind(UnitKind k) {
    switch (k) {
        case UnitKind::ellpuffancs:
            return UnitKind::puffancs;
        case UnitKind::ellkozkatona:
            return UnitKind::kozkatona;
        default:
            return k;
    }
}

BuildingKind plainKind(BuildingKind k) {
    const auto n = static_cast<uint8_t>(k);
    // Relies on the enum's order: each building kind of side 1 stands four after its plain one.
    return n >= static_cast<uint8_t>(BuildingKind::ellfoepulet) ? static_cast<BuildingKind>(n - 4)
                                                                 : k;
}

UnitKind kindOnSide(UnitKind plain, uint8_t side) {
    if (side == 0) return plainKind(plain);
    return plainKind(plain) == UnitKind::puffancs ? UnitKind::ellpuffancs : UnitKind::ellkozkatona;
}

BuildingKind kindOnSide(BuildingKind plain, uint8_t side) {
    const BuildingKind p = plainKind(plain);
    // Going through the plain kind first keeps a side 1 kind from being shifted twice.
    return side == 0 ? p : static_cast<BuildingKind>(static_cast<uint8_t>(p) + 4);
}

namespace {

// Moves a stored position to follow a removal at `removed`: behind it moves down, on it clears.
void follow(int32_t& ref, int32_t removed) {
    // With 3 removed, 3 becomes -1, 5 becomes 4, and 2 or an unset -1 stays.
    if (ref == removed)
        ref = -1;
    else if (ref > removed)
        --ref;
}

}  // namespace

void removeUnit(World& w, int32_t index) {
    if (index < 0 || index >= w.unitCount) return;
    // Read before the erase, while the position still names this unit.
    const uint8_t side = w.units[static_cast<std::size_t>(index)].side;
    w.units.erase(w.units.begin() + index);
    --w.unitCount;
    w.index.unitRemoved(index, side);
    for (Tpuffancsok& u : w.units)
        if (targetListOf(u.order) == TargetList::units) follow(u.target, index);
    follow(w.builderIndex, index);
    for (std::vector<int32_t>& g : w.view.groups) {  // a dead member drops out
        // Erase before renumbering: otherwise the member at index + 1 would move down to index and
        // be dropped as well.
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

namespace {

template <typename R>
int32_t byId(const std::vector<R>& list, int32_t count, uint32_t id) {
    const auto end = list.begin() + count;
    // Needs ascending ids. Among ids 2, 5, 9, a search for 6 stops at 9, and the comparison below
    // turns that into -1.
    const auto at = std::lower_bound(list.begin(), end, id,
                                     [](const R& r, uint32_t want) { return r.id < want; });
    return at != end && at->id == id ? static_cast<int32_t>(at - list.begin()) : -1;
}

}  // namespace

int32_t unitById(const World& w, uint32_t id) {
    return byId(w.units, w.unitCount, id);
}

int32_t buildingById(const World& w, uint32_t id) {
    return byId(w.buildings, w.buildingCount, id);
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
