// Unit actions and combat. Construction adds 1 hit point per worker per tick, demolition takes
// 1 per tick whatever the damage, a fight takes the attacker's damage every tick.
#include "sim/actions.h"

#include "movement/walk.h"
#include "sim/alerts.h"
#include "sim/opponent.h"
#include "sim/outcome.h"
#include "world/spatial.h"

namespace skirmish {

void resetTargeting(World& w, TargetList list, int32_t index) {
    for (Tpuffancsok& u : w.units)
        if (u.target == index && targetListOf(u.order) == list) u.order = Order::semmit;
}

void addBeam(World& w, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    w.beams.push_back({x1, y1, x2, y2});
    w.beamPen = true;
}

void removeDeadUnit(World& w, int32_t i) {
    if (w.builderIndex == i) {
        clearButtons(w);
        w.placement.reset();
        w.builderIndex = -1;
    }
    ++w.stats.unitsLost[w.units[static_cast<std::size_t>(i)].side == 0 ? 0 : 1];
    removeUnit(w, i);
    checkOutcome(w);
}

namespace {

void chase(Tpuffancsok& u, const Tpuffancsok& e, int32_t target) {
    u.destX = e.x;
    u.destY = e.y;
    u.target = target;
    u.order = Order::uldoz;
}

}  // namespace

// On the gentle levels (from rules version 2) an idle private of the player's goes for the
// nearest enemy unit within its sight, as a person would have sent it.
void guardStep(World& w, int32_t i) {
    Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    if (computerPlays(w, u.side)) return;
    if (w.rules.has(Change::sides) ? plainKind(u.kind) != UnitKind::kozkatona
                                   : u.kind != UnitKind::kozkatona)
        return;
    if (const int32_t j = nearestEnemyWithin(w, i, kGuardSight); j >= 0)
        chase(u, w.units[static_cast<std::size_t>(j)], j);
}

void attackMoveStep(World& w, Host& host, int32_t i) {
    Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    if (const int32_t j = nearestEnemyWithin(w, i, kGuardSight); j >= 0)
        chase(u, w.units[static_cast<std::size_t>(j)], j);
    walk(w, host, i);
    // At the goal the attack-move is over.
    if (w.units[static_cast<std::size_t>(i)].order == Order::semmit)
        w.units[static_cast<std::size_t>(i)].attacking = false;
}

void idleStep(World& w, Host& host, int32_t i) {
    // The last enemy in reach wins; dead ones still in the list count.
    if (const int32_t j = lastEnemyWithinReach(w, i); j >= 0) {
        Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        const Tpuffancsok& e = w.units[static_cast<std::size_t>(j)];
        u.destX = e.x;
        u.destY = e.y;
        u.target = j;
        u.order = Order::visszalo;
    } else if (Tpuffancsok& u = w.units[static_cast<std::size_t>(i)]; u.attacking) {
        // A fight on an attack-move is over: the walk to its goal goes on.
        u.destX = u.goalX;
        u.destY = u.goalY;
        u.order = Order::tamadva;
    } else if (guards(w.rules)) {
        guardStep(w, i);
    }
    if (computerPlays(w, w.units[static_cast<std::size_t>(i)].side)) initiativeRule(w, host, i);
}

bool constructStep(World& w, int32_t i) {
    Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    if (!inReach(w, i, 0)) {
        u.order = Order::megyepiteni;
        return false;
    }
    const int32_t bi = u.target;
    Tepuletek& b = w.buildings[static_cast<std::size_t>(bi)];
    if (b.hp < b.maxHp) {
        ++b.hp;
        addBeam(w, u.x, u.y, u.destX, u.destY);
        return false;
    }
    resetTargeting(w, TargetList::buildings, bi);
    if (!b.complete) {
        b.complete = true;
        ++w.stats.built[b.side == 0 ? 0 : 1];
    }
    return true;
}

void demolishStep(World& w, int32_t i) {
    if (!inReach(w, i, 0)) return;  // stands and waits
    const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    const int32_t bi = u.target;
    Tepuletek& b = w.buildings[static_cast<std::size_t>(bi)];
    if (b.hp > 0) {
        --b.hp;
        addBeam(w, u.x, u.y, u.destX, u.destY);
        noteHit(w, b.x, b.y, b.side);
        return;
    }
    resetTargeting(w, TargetList::buildings, bi);
    b.alive = false;
}

bool fightStep(World& w, int32_t i) {
    Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    if (!inReach(w, i, 1)) {
        if (u.order == Order::harcol) u.order = Order::uldoz;
        return false;
    }
    const int32_t ti = u.target;
    Tpuffancsok& t = w.units[static_cast<std::size_t>(ti)];
    if (t.hp > 0) {
        t.hp = t.hp > u.damage ? static_cast<uint8_t>(t.hp - u.damage) : uint8_t{0};
        addBeam(w, u.x, u.y, t.x, t.y);
        noteHit(w, t.x, t.y, t.side);
        return false;
    }
    resetTargeting(w, TargetList::units, ti);
    t.alive = false;
    return true;
}

}  // namespace skirmish
