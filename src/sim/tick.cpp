// palyafrissites: buildings in list order (removal, tower, production), then units in list order
// (removal or their order). The frame drawn after it shows the result.
#include "sim/tick.h"

#include "sim/actions.h"
#include "sim/alerts.h"
#include "sim/dispatch.h"
#include "sim/opponent.h"
#include "sim/outcome.h"
#include "world/spatial.h"
#include "world/spawn.h"

namespace skirmish {
namespace {

void buildingPhase(World& w, Host& host) {
    int32_t i = 0;
    while (i < w.buildingCount) {
        if (!w.buildings[static_cast<std::size_t>(i)].alive) {
            ++w.stats.buildingsLost[w.buildings[static_cast<std::size_t>(i)].side == 0 ? 0 : 1];
            removeBuilding(w, i);
            checkOutcome(w);
            continue;
        }
        const BuildingKind kind = w.buildings[static_cast<std::size_t>(i)].kind;
        if (kind == BuildingKind::lezertorony || kind == BuildingKind::elllezertorony)
            towerStep(w, i);
        productionStep(w, host, i);
        ++i;
    }
}

void unitPhase(World& w, Host& host) {
    int32_t i = 0;
    while (i < w.unitCount) {
        if (!w.units[static_cast<std::size_t>(i)].alive) {
            removeDeadUnit(w, i);
            continue;
        }
        if (moveUnit(w, host, i)) return;
        ++i;
    }
}

// A unit just trained by a building with a rally point goes there: a private on an attack-move,
// a worker on a walk.
void goToRally(Tpuffancsok& u, const Tepuletek& b) {
    if (u.kind == UnitKind::kozkatona) {
        sendAttacking(u, b.rallyX, b.rallyY);
        return;
    }
    u.destX = b.rallyX;
    u.destY = b.rallyY;
    u.order = Order::megy;
}

// Trains one unit of `kind`; `queue` (if any) counts the units still to train.
void train(World& w, int32_t bi, uint8_t threshold, UnitKind kind, uint8_t Tepuletek::*queue) {
    Tepuletek& b = w.buildings[static_cast<std::size_t>(bi)];
    if (b.progress < threshold) {
        ++b.progress;
        return;
    }
    b.progress = 0;
    const Size s = w.size(b.sprite);
    ++w.stats.trained[b.side == 0 ? 0 : 1];
    const bool born = spawnUnit(w, b.x, b.y + s.h + kSpawnGap, kind, b.x, b.y, s.w, s.h,
                                b.side);  // adds to units only
    if (born && b.rally) goToRally(w.units.back(), b);
    if (queue == nullptr) {
        b.production = Production::semmit;
        return;
    }
    if (b.*queue > 0) --(b.*queue);
    if (b.*queue == 0) b.production = Production::semmit;
}

// Whether the computer trains what the building trains: the `ell` kinds always did, whoever
// stood the building up; from rules version 4 the computer trains for the sides it plays (from
// version 6 a side handed to it too), and a person's side trains as side 0 does, with its queues.
bool byComputer(const World& w, int32_t bi) {
    const Tepuletek& b = w.buildings[static_cast<std::size_t>(bi)];
    if (!w.rules.has(Change::sides))
        return b.production == Production::ellpuffancs || b.production == Production::ellkozkatona;
    return computerPlays(w, b.side);
}

}  // namespace

void towerStep(World& w, int32_t bi) {
    Tepuletek& b = w.buildings[static_cast<std::size_t>(bi)];
    if (b.cooldown > 0) {
        --b.cooldown;
    } else {
        b.firing = !b.firing;
        if (!b.firing) b.cooldown = kTowerWait;
    }
    if (!b.firing) return;

    const int32_t j = firstVictimInRange(w, bi);  // one victim per tower per tick
    if (j < 0) return;
    Tpuffancsok& u = w.units[static_cast<std::size_t>(j)];
    addBeam(w, b.x, b.y - half(w.size(b.sprite).h), u.x, u.y);
    if (u.hp >= kTowerDamage && b.cooldown == 0) {
        u.hp = static_cast<uint8_t>(u.hp - kTowerDamage);
        b.cooldown = kTowerWait;
        noteHit(w, u.x, u.y, u.side);
    } else if (u.hp == 0) {
        resetTargeting(w, TargetList::units, j);
        u.alive = false;
    }
}

void productionStep(World& w, Host& host, int32_t bi) {
    switch (w.buildings[static_cast<std::size_t>(bi)].production) {
        case Production::semmit:
            if (computerPlays(w, w.buildings[static_cast<std::size_t>(bi)].side))
                productionOrderRule(w, host, bi);
            break;
        case Production::puffancs:
            train(w, bi, kWorkerTraining, UnitKind::puffancs, &Tepuletek::workerQueue);
            break;
        case Production::kozkatona:
            train(w, bi,
                  byComputer(w, bi) ? opponentLevers(w.rules).privateTraining : kPrivateTraining,
                  UnitKind::kozkatona, &Tepuletek::privateQueue);
            break;
        case Production::ellpuffancs:
            train(w, bi, kWorkerTraining, UnitKind::ellpuffancs,
                  byComputer(w, bi) ? nullptr : &Tepuletek::workerQueue);
            break;
        case Production::ellkozkatona:
            if (byComputer(w, bi))
                train(w, bi, opponentLevers(w.rules).privateTraining, UnitKind::ellkozkatona,
                      nullptr);
            else
                train(w, bi, kPrivateTraining, UnitKind::ellkozkatona, &Tepuletek::privateQueue);
            break;
    }
}

void palyafrissites(World& w, Host& host) {
    // The grid is built from the lists as they stand now, whoever wrote them since the last tick,
    // and follows every step, birth and removal of this tick; short lists are scanned whole.
    const bool worthIt =
        w.unitCount > SpatialIndex::kShortList || w.buildingCount > SpatialIndex::kShortList;
    if (!w.plainScans && worthIt) w.index.rebuild(w);
    buildingPhase(w, host);
    unitPhase(w, host);
    w.index.drop();
}

void advance(World& w, Host& host) {
    palyafrissites(w, host);
    ageAlerts(w);
    if (w.view.refusalTicks > 0 && --w.view.refusalTicks == 0) w.view.refusal.reset();
    ++w.tick;
    if (w.tick % kAiPeriodTicks == 0) ellvezerles(w);
}

}  // namespace skirmish
