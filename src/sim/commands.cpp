// The commands' checks and what each does: the same as the clicks of the rules before version 4
// did at once, now at the tick the command runs, on what is still there then.
#include "sim/commands.h"

#include "sim/outcome.h"
#include "world/create.h"
#include "world/spatial.h"
#include "world/texts.h"

namespace skirmish {
namespace {

uint8_t sideOf(const World& w, const PlayerCommand& c) {
    return w.rules.playerSides[c.player < kMaxPlayers ? c.player : 0];
}

// The positions of the command's units (rally: buildings) that are still alive; a subject of
// another side refuses the whole command, and none left refuses it too.
template <bool units>
std::optional<Text> subjects(const World& w, const PlayerCommand& c, std::vector<int32_t>* out) {
    const uint8_t side = sideOf(w, c);
    bool any = false;
    for (uint32_t id : c.ids) {
        const int32_t i = units ? unitById(w, id) : buildingById(w, id);
        if (i < 0) continue;
        const bool alive = units ? w.units[static_cast<std::size_t>(i)].alive
                                 : w.buildings[static_cast<std::size_t>(i)].alive;
        const uint8_t owner = units ? w.units[static_cast<std::size_t>(i)].side
                                    : w.buildings[static_cast<std::size_t>(i)].side;
        if (owner != side) return Text::refusedNotYours;
        if (!alive) continue;
        any = true;
        if (out) out->push_back(i);
    }
    if (!any) return Text::refusedGone;
    return std::nullopt;
}

bool onMap(const World& w, int32_t x, int32_t y) {
    const Size m = w.mapSize();
    return x >= 0 && y >= 0 && x < m.w && y < m.h;
}

// The live unit or building a command aims at, or -1.
int32_t liveUnit(const World& w, uint32_t id) {
    const int32_t i = unitById(w, id);
    return i >= 0 && w.units[static_cast<std::size_t>(i)].alive ? i : -1;
}
int32_t liveBuilding(const World& w, uint32_t id) {
    const int32_t i = buildingById(w, id);
    return i >= 0 && w.buildings[static_cast<std::size_t>(i)].alive ? i : -1;
}

// ---- walk and attack: to a map point
std::optional<Text> checkToPoint(const World& w, const PlayerCommand& c) {
    if (!onMap(w, c.x, c.y)) return Text::refusedOffMap;
    return subjects<true>(w, c, nullptr);
}
void applyWalk(World& w, const PlayerCommand& c) {
    std::vector<int32_t> us;
    subjects<true>(w, c, &us);
    for (int32_t i : us) {
        Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        u.destX = c.x;
        u.destY = c.y;
        u.order = Order::megy;
        u.attacking = false;
    }
}
void applyAttack(World& w, const PlayerCommand& c) {
    std::vector<int32_t> us;
    subjects<true>(w, c, &us);
    for (int32_t i : us)
        sendAttacking(w.units[static_cast<std::size_t>(i)], c.x, c.y);
}

// ---- chase, build, demolish: at a unit or a building
void order(World& w, const PlayerCommand& c, Order o, int32_t x, int32_t y, int32_t target) {
    std::vector<int32_t> us;
    subjects<true>(w, c, &us);
    for (int32_t i : us) {
        Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        u.destX = x;
        u.destY = y;
        u.target = target;
        u.order = o;
        u.attacking = false;
    }
}
std::optional<Text> checkChase(const World& w, const PlayerCommand& c) {
    const int32_t t = liveUnit(w, c.target);
    if (t < 0) return Text::refusedGone;
    if (w.units[static_cast<std::size_t>(t)].side == sideOf(w, c)) return Text::refusedYours;
    return subjects<true>(w, c, nullptr);
}
void applyChase(World& w, const PlayerCommand& c) {
    const int32_t t = liveUnit(w, c.target);
    const Tpuffancsok& e = w.units[static_cast<std::size_t>(t)];
    order(w, c, Order::uldoz, e.x, e.y, t);
}
std::optional<Text> checkBuild(const World& w, const PlayerCommand& c) {
    const int32_t t = liveBuilding(w, c.target);
    if (t < 0) return Text::refusedGone;
    if (w.buildings[static_cast<std::size_t>(t)].side != sideOf(w, c)) return Text::refusedNotYours;
    return subjects<true>(w, c, nullptr);
}
void applyBuild(World& w, const PlayerCommand& c) {
    const int32_t t = liveBuilding(w, c.target);
    const Tepuletek& b = w.buildings[static_cast<std::size_t>(t)];
    order(w, c, Order::megyepiteni, b.x, b.y, t);
}
// Any building may be pulled down: the enemy's, or one's own on purpose.
std::optional<Text> checkDemolish(const World& w, const PlayerCommand& c) {
    if (liveBuilding(w, c.target) < 0) return Text::refusedGone;
    return subjects<true>(w, c, nullptr);
}
void applyDemolish(World& w, const PlayerCommand& c) {
    const int32_t t = liveBuilding(w, c.target);
    const Tepuletek& b = w.buildings[static_cast<std::size_t>(t)];
    order(w, c, Order::megybontani, b.x, b.y, t);
}

// ---- place: a foundation of the side's kind
std::optional<Text> checkPlace(const World& w, const PlayerCommand& c) {
    if (!onMap(w, c.x, c.y)) return Text::refusedOffMap;
    // The builders may be gone (the foundation is dropped all the same), never another side's.
    if (!c.ids.empty())
        if (auto refused = subjects<true>(w, c, nullptr); refused == Text::refusedNotYours)
            return refused;
    const Size s = w.size(buildingPicture(kindOnSide(c.building, sideOf(w, c))));
    if (hitsUnit(w, c.x, c.y, s.w, s.h) || !clearOfBuildings(w, c.x, c.y, s.w, s.h))
        return Text::refusedPlaceTaken;
    return std::nullopt;
}
void applyPlace(World& w, const PlayerCommand& c) {
    const uint8_t side = sideOf(w, c);
    addBuilding(w, kindOnSide(c.building, side), c.x, c.y, 1, side);
    const int32_t j = w.buildingCount - 1;
    Tepuletek& b = w.buildings[static_cast<std::size_t>(j)];
    // The giver's view has it selected, as the click that dropped the ghost on it would.
    if (c.player == w.view.player) b.selected = true;
    if (!c.ids.empty()) order(w, c, Order::megyepiteni, b.x, b.y, j);
}

// ---- train and untrain: a finished town hall trains workers, a finished barracks privates
Production productionOf(UnitKind k) {
    return static_cast<Production>(static_cast<uint8_t>(k) + 1);
}
static_assert(static_cast<uint8_t>(Production::ellkozkatona) ==
              static_cast<uint8_t>(UnitKind::ellkozkatona) + 1);
bool trains(const Tepuletek& b, UnitKind plain) {
    const BuildingKind k = plainKind(b.kind);
    return plain == UnitKind::puffancs ? k == BuildingKind::foepulet : k == BuildingKind::laktanya;
}
std::optional<Text> checkTrain(const World& w, const PlayerCommand& c) {
    const int32_t t = liveBuilding(w, c.target);
    if (t < 0) return Text::refusedGone;
    const Tepuletek& b = w.buildings[static_cast<std::size_t>(t)];
    if (b.side != sideOf(w, c)) return Text::refusedNotYours;
    if (!b.complete || !trains(b, c.unit)) return Text::refusedCannotTrain;
    return std::nullopt;
}
uint8_t& queueOf(Tepuletek& b, UnitKind plain) {
    return plain == UnitKind::puffancs ? b.workerQueue : b.privateQueue;
}
void applyTrain(World& w, const PlayerCommand& c) {
    Tepuletek& b = w.buildings[static_cast<std::size_t>(liveBuilding(w, c.target))];
    uint8_t& queue = queueOf(b, c.unit);
    if (queue < 254) ++queue;
    b.production = productionOf(kindOnSide(c.unit, b.side));
}
void applyUntrain(World& w, const PlayerCommand& c) {
    Tepuletek& b = w.buildings[static_cast<std::size_t>(liveBuilding(w, c.target))];
    if (uint8_t& queue = queueOf(b, c.unit); queue > 0) --queue;
}

// ---- rally: the point the buildings' trained units go to
std::optional<Text> checkRally(const World& w, const PlayerCommand& c) {
    if (!onMap(w, c.x, c.y)) return Text::refusedOffMap;
    if (auto refused = subjects<false>(w, c, nullptr)) return refused;
    for (uint32_t id : c.ids)
        if (const int32_t j = liveBuilding(w, id);
            j >= 0 && !trains(w.buildings[static_cast<std::size_t>(j)], UnitKind::puffancs) &&
            !trains(w.buildings[static_cast<std::size_t>(j)], UnitKind::kozkatona))
            return Text::refusedCannotTrain;
    return std::nullopt;
}
void applyRally(World& w, const PlayerCommand& c) {
    std::vector<int32_t> bs;
    subjects<false>(w, c, &bs);
    for (int32_t j : bs) {
        Tepuletek& b = w.buildings[static_cast<std::size_t>(j)];
        b.rallyX = c.x;
        b.rallyY = c.y;
        b.rally = true;
    }
}

// ---- concede: the giver's side gives up
// A side gives up once: after a side has, the match is decided.
std::optional<Text> checkConcede(const World& w, const PlayerCommand&) {
    if (w.conceded) return Text::refusedDecided;
    return std::nullopt;
}
void applyConcede(World& w, const PlayerCommand& c) {
    w.conceded = static_cast<uint8_t>(w.conceded | (1u << sideOf(w, c)));
    checkOutcome(w);
}

// ---- handover: the computer plays the giver's side from now on
// Always taken (a second is refused before its check, as every command of a player who handed
// over is).
std::optional<Text> checkHandover(const World&, const PlayerCommand&) {
    return std::nullopt;
}
void applyHandover(World& w, const PlayerCommand& c) {
    w.handedOver = static_cast<uint8_t>(w.handedOver | (1u << c.player));
}

constexpr CommandRow kRows[] = {
    {CommandKind::walk, 4, false, 40, checkToPoint, applyWalk},
    {CommandKind::attack, 4, false, 20, checkToPoint, applyAttack},
    {CommandKind::chase, 4, false, 20, checkChase, applyChase},
    {CommandKind::build, 4, false, 20, checkBuild, applyBuild},
    {CommandKind::demolish, 4, false, 10, checkDemolish, applyDemolish},
    {CommandKind::place, 4, false, 10, checkPlace, applyPlace},
    {CommandKind::train, 4, false, 20, checkTrain, applyTrain},
    {CommandKind::untrain, 4, false, 5, checkTrain, applyUntrain},
    {CommandKind::rally, 4, false, 5, checkRally, applyRally},
    {CommandKind::concede, 5, false, 1, checkConcede, applyConcede},
    {CommandKind::handover, 6, false, 1, checkHandover, applyHandover},
};
consteval bool rowsInOrder() {
    for (std::size_t k = 0; k < std::size(kRows); ++k)
        if (static_cast<std::size_t>(kRows[k].kind) != k) return false;
    return std::size(kRows) == std::size(kCommandKinds);
}
static_assert(rowsInOrder());

}  // namespace

std::span<const CommandRow> commandRows() {
    return kRows;
}

const CommandRow& commandRow(CommandKind k) {
    return kRows[static_cast<std::size_t>(k)];
}

std::optional<Text> runCommand(World& w, const PlayerCommand& c) {
    const CommandRow& row = commandRow(c.kind);
    // A player who handed their side to the computer gives no more commands.
    std::optional<Text> refused =
        handedOver(w, c.player) ? Text::refusedHandedOver : row.check(w, c);
    if (!refused) {
        row.apply(w, c);
        return std::nullopt;
    }
    if (c.player == w.view.player) {
        w.view.refusal = refused;
        w.view.refusalTicks = kRefusalTicks;
    }
    return refused;
}

}  // namespace skirmish
