// The computer weighs nothing: at its chance per tick it acts, and it takes each enemy in list
// order with a chance of 1 in 5. The draw comes before the flag is read. The difficulty sets
// its levers; `normal` is the default level.
#include "sim/opponent.h"
#include "sim/tick.h"

namespace skirmish {

inline constexpr uint32_t kPickChance = 5;

// Measured with the reference player (docs/difficulty.md). Version 1 had three levels: on easy
// the computer waits three minutes before its first raid, acts a quarter as often and trains
// privates more slowly; on hard it never rests, acts at once and trains them half again as fast.
// From version 2 the levels are a ladder, each placed by the reaction time at which the
// reference player wins about half its matches: beginner (8 s), easy (3 s), normal (as it
// always was), hard (won now and then at 0.3 s). On beginner and easy the player's idle
// privates also go for a nearby enemy by themselves (guardStep), which the levers allow for:
// easy's computer trains faster than normal's, and is held back by its quiet start.
//
// From version 3 easy's computer never rests after a longer quiet start (36 s): with its rests,
// the first raid could only set out in the last seconds of an active period, and whether it did
// decided the match (won 39 % at 3 s on a 1280 x 720 screen, 98 % on 1920 x 1080, whatever the
// other levers); without them the raid sets out when the quiet start ends, and both screens are
// won about half the time at 3 s.
OpponentLevers opponentLevers(const Rules& rules) {
    const bool ladder = rules.has(Change::levelLadder);
    switch (rules.difficulty) {
        case Difficulty::beginner:
            return {100, 100, 110 * kTicksPerSecond, true, 180};
        case Difficulty::easy:
            if (rules.has(Change::easyNeverRests))
                return {45, 45, 36 * kTicksPerSecond, false, 130};
            if (ladder) return {45, 45, 28 * kTicksPerSecond, true, 130};
            return {200, 200, 180 * kTicksPerSecond, true, 200};
        case Difficulty::hard:
            if (ladder) return {2, 2, 30 * kTicksPerSecond, false, 100};
            return {2, 2, 0, false, 100};
        case Difficulty::normal:
            break;
    }
    return {50, 50, 0, true, kPrivateTraining};
}

void ellvezerles(World& w) {
    w.aiActive = !w.aiActive;
}

namespace {

// Whether the computer acts now: its draw first, then its quiet time and its rest.
bool acts(const World& w, Host& host, bool initiative) {
    const OpponentLevers l = opponentLevers(w.rules);
    if (host.random(initiative ? l.initiativeChance : l.trainChance) != 0) return false;
    if (initiative && w.tick < l.quietTicks) return false;
    return w.aiActive || !l.rests;
}

}  // namespace

void productionOrderRule(World& w, Host& host, int32_t buildingIndex) {
    if (!acts(w, host, false)) return;
    Tepuletek& b = w.buildings[static_cast<std::size_t>(buildingIndex)];
    if (b.kind == BuildingKind::ellfoepulet)
        b.production = Production::ellpuffancs;
    else if (b.kind == BuildingKind::elllaktanya)
        b.production = Production::ellkozkatona;
    // From rules version 4 the computer may play side 0, in its plain kinds.
    else if (w.rules.has(Change::sides) && b.kind == BuildingKind::foepulet)
        b.production = Production::puffancs;
    else if (w.rules.has(Change::sides) && b.kind == BuildingKind::laktanya)
        b.production = Production::kozkatona;
}

void initiativeRule(World& w, Host& host, int32_t unitIndex) {
    if (!acts(w, host, true)) return;
    Tpuffancsok& u = w.units[static_cast<std::size_t>(unitIndex)];
    if (w.rules.has(Change::sides) ? isWorker(u.kind) : u.kind == UnitKind::ellpuffancs) {
        // From version 6 a side handed to the computer may hold a foundation its person began:
        // the first in the list is built up (the computer's own side never has one).
        if (!w.rules.has(Change::handover)) return;
        for (int32_t j = 0; j < w.buildingCount; ++j) {
            const Tepuletek& b = w.buildings[static_cast<std::size_t>(j)];
            if (b.side != u.side || !b.alive || b.complete) continue;
            u.destX = b.x;
            u.destY = b.y;
            u.target = j;
            u.order = Order::megyepiteni;
            return;
        }
        return;
    }
    // Only an enemy is drawn for: where every unit is of its side (the idle army of a match the
    // computer has won) the walk through the list would draw nothing and find nothing.
    const bool noEnemyUnit = w.index.live() && w.index.onlySide(u.side);
    for (int32_t j = 0; j < w.unitCount && !noEnemyUnit; ++j) {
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
