// The computer weighs nothing: 1 in 50 per tick it acts, and it takes each enemy in list order
// with a chance of 1 in 5. The draw comes before the flag is read.
#include "sim/opponent.h"

namespace skirmish {

inline constexpr uint32_t kActChance = 50;
inline constexpr uint32_t kPickChance = 5;

void ellvezerles(World& w) {
    w.aiActive = !w.aiActive;
}

void productionOrderRule(World& w, Host& host, int32_t buildingIndex) {
    if (host.random(kActChance) != 0) return;
    if (!w.aiActive) return;
    Tepuletek& b = w.buildings[static_cast<std::size_t>(buildingIndex)];
    if (b.kind == BuildingKind::ellfoepulet)
        b.production = Production::ellpuffancs;
    else if (b.kind == BuildingKind::elllaktanya)
        b.production = Production::ellkozkatona;
}

void initiativeRule(World& w, Host& host, int32_t unitIndex) {
    if (host.random(kActChance) != 0) return;
    if (!w.aiActive) return;
    Tpuffancsok& u = w.units[static_cast<std::size_t>(unitIndex)];
    if (u.kind == UnitKind::ellpuffancs) return;
    for (int32_t j = 0; j < w.unitCount; ++j) {
        const Tpuffancsok& e = w.units[static_cast<std::size_t>(j)];
        if (e.side == u.side || host.random(kPickChance) != 0) continue;
        u.destX = e.x;
        u.destY = e.y;
        u.target = j;
        u.order = Order::uldoz;
        return;
    }
    for (int32_t j = 0; j < w.buildingCount; ++j) {
        const Tepuletek& e = w.buildings[static_cast<std::size_t>(j)];
        if (e.side == u.side || host.random(kPickChance) != 0) continue;
        u.destX = e.x;
        u.destY = e.y;
        u.target = j;
        u.order = Order::megybontani;
        return;
    }
}

}  // namespace skirmish
