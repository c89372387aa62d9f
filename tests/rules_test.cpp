// The rules a match is chosen with: the difficulty's levers, the full view, the recording's
// header that names them, and the reference player that measures the levels.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "fixture.h"
#include "match/hash.h"
#include "match/match.h"
#include "match/recording.h"
#include "players/reference_player.h"
#include "session/session.h"
#include "sim/outcome.h"
#include "sim/tick.h"
#include "ui/camera.h"
#include "ui/input.h"
#include "ui/keyboard.h"
#include "ui/minimap.h"
#include "world/create.h"
#include "world/texts.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

MatchStart startOn(Rules rules, uint32_t seed = 3) {
    MatchStart s{seed, {1280, 720}, std::nullopt};
    s.rules = rules;
    return s;
}

struct Computer {
    int32_t privates = 0;
    bool tookInitiative = false;  // a private went for something of the player's
};

Computer computerAt(Match& m, uint64_t tick) {
    Computer c;
    while (m.world().tick < tick) {
        m.step();
        for (const Tpuffancsok& u : m.world().units)
            c.tookInitiative |=
                u.side == 1 && (u.order == Order::uldoz || u.order == Order::megybontani);
    }
    for (const Tpuffancsok& u : m.world().units)
        c.privates += u.side == 1;
    return c;
}

// Left alone, the computer trains on every level, faster on normal than on beginner and on hard
// than on normal; on beginner it keeps quiet for its first 110 seconds and raids after them.
TEST(Difficulty, TheComputerTrainsAndRaidsByItsLevel) {
    Match beginner(startOn({Difficulty::beginner, true}), fixtureSizes());
    Match normal(startOn({}), fixtureSizes());
    Match hard(startOn({Difficulty::hard, false}), fixtureSizes());
    const Computer b = computerAt(beginner, 100 * kTicksPerSecond);
    const Computer n = computerAt(normal, 100 * kTicksPerSecond);
    const Computer h = computerAt(hard, 100 * kTicksPerSecond);
    EXPECT_GT(b.privates, 0);
    EXPECT_LT(b.privates, n.privates);
    EXPECT_LT(n.privates, h.privates);
    EXPECT_FALSE(b.tookInitiative) << "a raid in the quiet time";
    EXPECT_TRUE(n.tookInitiative && h.tookInitiative);
    EXPECT_TRUE(computerAt(beginner, 240 * kTicksPerSecond).tookInitiative)
        << "no raid after the quiet time";
}

// Each level's levers, one test each, every level in each: a lever two levels swapped fails its
// test. A computer barracks at (800, 800) and a computer private beside a player's worker.
struct Level {
    Difficulty difficulty;
    uint8_t version;            // the rules' version
    int privateBornAt;          // the tick a private ordered at tick 0 is born
    uint32_t trainChance;       // an idle building orders training 1 in this many ticks
    uint32_t initiativeChance;  // an idle unit takes the initiative 1 in this many ticks
    uint64_t quietTicks;        // no initiative before this tick
    bool rests;                 // it acts only while its timer lets it
};
constexpr Level kLevels[] = {
    // The ladder as it is now.
    {Difficulty::beginner, 3, 181, 100, 100, 110 * kTicksPerSecond, true},
    {Difficulty::easy, 3, 131, 45, 45, 36 * kTicksPerSecond, false},
    {Difficulty::normal, 3, 151, 50, 50, 0, true},
    {Difficulty::hard, 3, 101, 2, 2, 30 * kTicksPerSecond, false},
    // The ladder as version 2 had it, whose easy rests after a shorter quiet start.
    {Difficulty::beginner, 2, 181, 100, 100, 110 * kTicksPerSecond, true},
    {Difficulty::easy, 2, 131, 45, 45, 28 * kTicksPerSecond, true},
    {Difficulty::normal, 2, 151, 50, 50, 0, true},
    {Difficulty::hard, 2, 101, 2, 2, 30 * kTicksPerSecond, false},
    // The first version's three levels, as its recordings replay.
    {Difficulty::easy, 1, 201, 200, 200, 180 * kTicksPerSecond, true},
    {Difficulty::normal, 1, 151, 50, 50, 0, true},
    {Difficulty::hard, 1, 101, 2, 2, 0, false},
};

struct LevelWorld {
    FakeHost host;
    World w = emptyWorld();
    explicit LevelWorld(const Level& l, bool withBarracks, bool withPrivate) {
        w.rules.difficulty = l.difficulty;
        w.rules.version = l.version;
        if (withBarracks) addBuilding(w, BuildingKind::elllaktanya, 800, 800, 250, 1);
        if (withPrivate) {
            addUnit(w, UnitKind::ellkozkatona, 2000, 2000, 1);
            addUnit(w, UnitKind::puffancs, 2100, 2000, 0);
            w.units[1].order = Order::megy;  // the worker walks on the spot, out of reach
            w.units[1].destX = 2100, w.units[1].destY = 2000;
        }
    }
    // Whether the computer's private went for the worker this tick.
    bool raided() const { return w.units[0].target == 1; }
};

TEST(Levels, EachTrainsItsPrivatesAtItsOwnPace) {
    for (const Level& l : kLevels) {
        SCOPED_TRACE(std::string(difficultyName(l.difficulty)) + " v" + std::to_string(l.version));
        LevelWorld lw(l, true, false);
        lw.w.buildings[0].production = Production::ellkozkatona;
        lw.w.aiActive = false;
        int born = 0;
        for (int t = 1; t <= 400 && born == 0; ++t) {
            palyafrissites(lw.w, lw.host);
            if (lw.w.unitCount > 0) born = t;
        }
        EXPECT_EQ(born, l.privateBornAt);
    }
}

TEST(Levels, EachOrdersTrainingAtItsOwnChance) {
    for (const Level& l : kLevels) {
        SCOPED_TRACE(std::string(difficultyName(l.difficulty)) + " v" + std::to_string(l.version));
        LevelWorld lw(l, true, false);
        palyafrissites(lw.w, lw.host);  // every draw comes out 0: it acts
        ASSERT_FALSE(lw.host.asked.empty());
        EXPECT_EQ(lw.host.asked[0], l.trainChance);
        EXPECT_EQ(lw.w.buildings[0].production, Production::ellkozkatona);
    }
}

TEST(Levels, EachTakesTheInitiativeAtItsOwnChance) {
    for (const Level& l : kLevels) {
        SCOPED_TRACE(std::string(difficultyName(l.difficulty)) + " v" + std::to_string(l.version));
        LevelWorld lw(l, false, true);
        lw.w.tick = l.quietTicks;
        palyafrissites(lw.w, lw.host);
        ASSERT_FALSE(lw.host.asked.empty());
        EXPECT_EQ(lw.host.asked[0], l.initiativeChance);
        EXPECT_TRUE(lw.raided());
    }
}

TEST(Levels, EachKeepsQuietForItsOwnTime) {
    for (const Level& l : kLevels) {
        SCOPED_TRACE(std::string(difficultyName(l.difficulty)) + " v" + std::to_string(l.version));
        // Each level's probes are every level's quiet times and the tick before each.
        for (const Level& other : kLevels)
            for (const uint64_t tick :
                 {other.quietTicks, other.quietTicks - (other.quietTicks > 0)}) {
                LevelWorld lw(l, false, true);
                lw.w.tick = tick;
                palyafrissites(lw.w, lw.host);
                EXPECT_EQ(lw.raided(), tick >= l.quietTicks) << "at tick " << tick;
            }
    }
}

TEST(Levels, EachRestsOnlyIfItsLevelRests) {
    for (const Level& l : kLevels) {
        SCOPED_TRACE(std::string(difficultyName(l.difficulty)) + " v" + std::to_string(l.version));
        LevelWorld lw(l, true, true);
        lw.w.tick = l.quietTicks;
        lw.w.aiActive = false;  // its timer's resting period
        palyafrissites(lw.w, lw.host);
        EXPECT_EQ(lw.w.buildings[0].production == Production::ellkozkatona, !l.rests);
        EXPECT_EQ(lw.raided(), !l.rests);
    }
}

// The army key (from rules version 2) selects every private of the player's, as clicks on each
// would; a first-version match takes the key as it always did: nothing happens.
TEST(RulesVersion, TheArmyKeySelectsEveryPrivate) {
    for (const uint8_t version : {uint8_t{1}, uint8_t{2}}) {
        SCOPED_TRACE(int{version});
        FakeHost host;
        World w = emptyWorld();
        w.rules.version = version;
        addUnit(w, UnitKind::kozkatona, 300, 300, 0);
        addUnit(w, UnitKind::puffancs, 400, 300, 0);
        addUnit(w, UnitKind::kozkatona, 900, 900, 0);
        addUnit(w, UnitKind::ellkozkatona, 500, 300, 1);
        w.units[1].selected = true;
        onKeyDown(w, host, kKeyArmy);
        std::vector<bool> selected;
        for (const Tpuffancsok& u : w.units)
            selected.push_back(u.selected);
        EXPECT_EQ(selected, version >= 2 ? (std::vector<bool>{true, false, true, false})
                                         : (std::vector<bool>{false, true, false, false}));
    }
}

// On beginner and easy (from rules version 2) an idle private of the player's goes for the
// nearest enemy unit within its sight; on the other levels, and by the first version, it waits
// until one is in reach.
TEST(RulesVersion, OnTheGentleLevelsIdlePrivatesGoForANearbyEnemy) {
    const struct {
        Difficulty level;
        uint8_t version;
        int32_t enemyAt;  // its distance
        bool goes;
        bool option = false;  // the guard asked for on any level
    } rows[] = {
        {Difficulty::beginner, 2, 200, true},     {Difficulty::easy, 2, 200, true},
        {Difficulty::easy, 2, 300, false},        {Difficulty::normal, 2, 200, false},
        {Difficulty::hard, 2, 200, false},        {Difficulty::easy, 1, 200, false},
        {Difficulty::normal, 3, 200, true, true}, {Difficulty::hard, 3, 300, false, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(difficultyName(r.level)) + " v" + std::to_string(r.version) +
                     " at " + std::to_string(r.enemyAt));
        FakeHost host;
        World w = emptyWorld();
        w.rules = {r.level, false, r.version, r.option};
        addUnit(w, UnitKind::kozkatona, 1000, 1000, 0);
        addUnit(w, UnitKind::ellkozkatona, 1000 + r.enemyAt, 1000, 1);
        addUnit(w, UnitKind::ellkozkatona, 1000 + r.enemyAt + 20, 1000, 1);  // further off
        for (int k = 1; k < 3; ++k)
            w.units[k].order = Order::megy, w.units[k].destX = w.units[k].x,
            w.units[k].destY = w.units[k].y;
        w.aiActive = false;
        palyafrissites(w, host);
        EXPECT_EQ(w.units[0].order == Order::uldoz, r.goes);
        if (r.goes) {
            EXPECT_EQ(w.units[0].target, 1);
        }
    }
}

// From rules version 2 a barracks selected while it goes up shows its training icon the tick it
// is finished; by the first version the panel stays empty until it is clicked again.
TEST(RulesVersion, ASelectedBuildingShowsItsMenuWhenFinished) {
    for (const uint8_t version : {uint8_t{1}, uint8_t{2}}) {
        SCOPED_TRACE(int{version});
        MatchStart start = startOn({});
        start.rules.version = version;
        Match m(start, fixtureSizes());
        World& w = m.arrange();
        addBuilding(w, BuildingKind::laktanya, 900, 300, 240, 0);
        w.buildings.back().selected = true;
        w.units[0].order = Order::epit;
        w.units[0].target = w.buildingCount - 1;
        w.units[0].x = 900, w.units[0].y = 380;
        while (!m.world().buildings.back().complete && m.world().tick < 100)
            m.step();
        ASSERT_TRUE(m.world().buildings.back().complete);
        const bool icon =
            m.world().buttonCount == 1 && m.world().buttons[0].command == Command::kozkatona;
        EXPECT_EQ(icon, version >= 2);
        if (version < 2) {
            EXPECT_EQ(m.world().buttonCount, 0);
        }
    }
}

// From rules version 2: on the gentle levels a drag that starts on a unit draws a box too (by
// the first version, and on normal and hard, the press only takes the unit); and on every level
// a worker the box takes opens its menu, as a click on it would.
TEST(RulesVersion, BoxesFromAUnitAndTheBoxedWorkersMenu) {
    const struct {
        Difficulty level;
        uint8_t version;
        bool boxFromUnit, menu;
        bool option = false;  // boxes from units asked for on any level
    } rows[] = {{Difficulty::beginner, 2, true, true},  {Difficulty::easy, 2, true, true},
                {Difficulty::normal, 2, false, true},   {Difficulty::hard, 2, false, true},
                {Difficulty::easy, 1, false, false},    {Difficulty::normal, 1, false, false},
                {Difficulty::hard, 3, true, true, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(difficultyName(r.level)) + " v" + std::to_string(r.version));
        const auto world = [&] {
            World w = emptyWorld();
            w.rules = {r.level, false, r.version, false, r.option};
            addUnit(w, UnitKind::kozkatona, 300, 300, 0);
            addUnit(w, UnitKind::puffancs, 400, 300, 0);
            return w;
        };
        const auto drag = [](World& w, Point from, Point to) {
            FakeHost host;
            onMouseDown(w, host, MouseButton::left, from.x, from.y);
            onMouseMove(w, to.x, to.y);
            onMouseUp(w, host, MouseButton::left, to.x, to.y);
        };
        // From the private across the worker.
        World fromUnit = world();
        drag(fromUnit, {300, 300}, {420, 280});
        EXPECT_TRUE(fromUnit.units[0].selected);  // the press takes it, as ever
        EXPECT_EQ(fromUnit.units[1].selected, r.boxFromUnit);
        // From open ground round the worker.
        World fromGround = world();
        drag(fromGround, {370, 270}, {420, 320});
        EXPECT_TRUE(fromGround.units[1].selected);
        EXPECT_EQ(fromGround.buttonCount > 0, r.menu);
        if (r.menu) {
            EXPECT_EQ(fromGround.builderIndex, 1);
        }
    }
}

// From rules version 3, T and a click on the ground send the selected private on an
// attack-move: it goes for an enemy within sight of its way, and when that fight is over walks
// on to where it was sent. By version 2, T does nothing and the click is a plain walk, which
// passes the enemy by.
TEST(RulesVersion, AnAttackMoveFightsOnTheWayAndThenGoesOn) {
    for (const uint8_t version : {uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE(int{version});
        FakeHost host;
        World w = emptyWorld();
        w.rules.version = version;
        w.aiActive = false;
        addUnit(w, UnitKind::kozkatona, 300, 300, 0);
        addUnit(w, UnitKind::ellpuffancs, 700, 500, 1);  // 200 px off the way
        const auto screen = [&](int32_t mx, int32_t my) {
            return Point{mx + w.view.camX, my + w.view.camY};
        };
        const Point at = screen(300, 300), goal = screen(1200, 300);
        onMouseDown(w, host, MouseButton::left, at.x, at.y);
        onMouseUp(w, host, MouseButton::left, at.x, at.y);
        onKeyDown(w, host, kKeyAttack);
        EXPECT_EQ(w.mode == Mode::tamad, version >= 3);
        onMouseDown(w, host, MouseButton::left, goal.x, goal.y);
        onMouseUp(w, host, MouseButton::left, goal.x, goal.y);
        EXPECT_EQ(w.mode, Mode::nincs);  // one click uses the attack-move up
        ASSERT_EQ(w.units[0].order, version >= 3 ? Order::tamadva : Order::megy);
        bool fought = false;
        for (int t = 0; t < 3000 && !(w.units[0].order == Order::semmit && w.unitCount == 1); ++t) {
            palyafrissites(w, host);
            fought |= w.units[0].order == Order::harcol;
            if (w.units[0].order == Order::semmit && version < 3) break;
        }
        EXPECT_EQ(fought, version >= 3);
        EXPECT_EQ(w.unitCount, version >= 3 ? 1 : 2);  // the enemy fell or was passed by
        EXPECT_EQ(w.units[0].order, Order::semmit);
        EXPECT_NEAR(w.units[0].x, 1200, w.units[0].speed);
        EXPECT_NEAR(w.units[0].y, 300, w.units[0].speed);
        EXPECT_FALSE(w.units[0].attacking);
    }
}

// An attack-move sees an enemy within 250 px of it, top-left corner to top-left corner, and no
// farther: the enemy stands behind the private, who walks away from it, so it is seen on the
// first step or never.
TEST(RulesVersion, AnAttackMoveSeesEnemiesWithin250Pixels) {
    for (const auto& [behind, seen] : {std::pair{249, true}, {250, true}, {251, false}}) {
        SCOPED_TRACE(behind);
        FakeHost host;
        World w = emptyWorld();
        w.aiActive = false;
        addUnit(w, UnitKind::kozkatona, 600, 300, 0);
        addUnit(w, UnitKind::ellpuffancs, 600 - behind, 300, 1);
        const Point at{600 + w.view.camX, 300 + w.view.camY},
            goal{1200 + w.view.camX, 300 + w.view.camY};
        onMouseDown(w, host, MouseButton::left, at.x, at.y);
        onMouseUp(w, host, MouseButton::left, at.x, at.y);
        onKeyDown(w, host, kKeyAttack);
        onMouseDown(w, host, MouseButton::left, goal.x, goal.y);
        onMouseUp(w, host, MouseButton::left, goal.x, goal.y);
        ASSERT_EQ(w.units[0].order, Order::tamadva);
        palyafrissites(w, host);
        if (seen) {
            EXPECT_NE(w.units[0].order, Order::tamadva);
            EXPECT_EQ(w.units[0].target, 1);
        } else {
            EXPECT_EQ(w.units[0].order, Order::tamadva);
        }
    }
}

// From rules version 3 a click on the ground while the player's barracks or town hall is
// selected, and none of the player's units, is its rally point: a private it trains goes there on
// an attack-move, a worker on a walk, and the point is part of the state. By version 2 the click
// sets nothing and the hash never reads the point. A click that sends units somewhere leaves the
// rally point where it was.
TEST(RulesVersion, TrainedUnitsGoToTheirBuildingsRallyPoint) {
    for (const uint8_t version : {uint8_t{2}, uint8_t{3}}) {
        for (const BuildingKind kind : {BuildingKind::laktanya, BuildingKind::foepulet}) {
            SCOPED_TRACE(std::to_string(version) + " " + std::string(toString(kind)));
            FakeHost host;
            World w = emptyWorld();
            w.rules.version = version;
            w.aiActive = false;
            addBuilding(w, kind, 900, 300, 1, 0);
            Tepuletek& b = w.buildings[0];
            b.hp = b.maxHp, b.complete = true;
            const Point at{900 + w.view.camX, 300 + w.view.camY},
                ground{1500 + w.view.camX, 800 + w.view.camY};
            onMouseDown(w, host, MouseButton::left, at.x, at.y);
            onMouseUp(w, host, MouseButton::left, at.x, at.y);
            ASSERT_TRUE(w.buildings[0].selected);
            onMouseDown(w, host, MouseButton::left, ground.x, ground.y);
            onMouseUp(w, host, MouseButton::left, ground.x, ground.y);
            const Tepuletek& r = w.buildings[0];
            EXPECT_EQ(r.rally, version >= 3);
            if (version >= 3) {
                EXPECT_EQ(r.rallyX, 1500);
                EXPECT_EQ(r.rallyY, 800);
            }
            addUnit(w, UnitKind::kozkatona, 300, 300, 0);  // a walk order moves no rally point
            w.units[0].selected = true;
            onMouseDown(w, host, MouseButton::left, ground.x - 200, ground.y);
            onMouseUp(w, host, MouseButton::left, ground.x - 200, ground.y);
            EXPECT_EQ(w.units[0].order, Order::megy);
            EXPECT_EQ(r.rallyX, version >= 3 ? 1500 : 0);
            removeUnit(w, 0);
            const uint64_t before = stateHash(w);
            w.buildings[0].rallyX += 1;
            EXPECT_EQ(stateHash(w) != before, version >= 3);
            w.buildings[0].rallyX -= 1;

            const bool barracks = kind == BuildingKind::laktanya;
            w.buildings[0].production = barracks ? Production::kozkatona : Production::puffancs;
            (barracks ? w.buildings[0].privateQueue : w.buildings[0].workerQueue) = 1;
            for (int t = 0; t < 2000 && w.unitCount == 0; ++t)
                palyafrissites(w, host);
            ASSERT_EQ(w.unitCount, 1);
            const Tpuffancsok& u = w.units[0];
            const Order expected = version < 3 ? Order::semmit
                                   : barracks  ? Order::tamadva
                                               : Order::megy;
            EXPECT_EQ(u.order, expected);
            EXPECT_EQ(u.attacking, version >= 3 && barracks);
            if (version >= 3) {
                EXPECT_EQ(u.destX, 1500);
                EXPECT_EQ(u.destY, 800);
            }
        }
    }
}

// From rules version 3 the view scrolls for as long as an arrow key is held: the press takes one
// step at once, the desktop's repeats add nothing, every tick takes two more, and the release
// stops it (also while the help holds the game). By version 2 each key event is one step and the
// ticks take none.
TEST(RulesVersion, TheViewScrollsForAsLongAsAnArrowKeyIsHeld) {
    for (const uint8_t version : {uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE(int{version});
        MatchStart start = startOn({});
        start.rules.version = version;
        Match m(start, fixtureSizes());
        const auto key = [&](Input::Kind kind, int32_t code) {
            m.input({kind, MouseButton::left, 0, 0, code});
        };
        const int32_t x0 = m.world().view.camX;
        key(Input::key, kKeyRight);
        key(Input::key, kKeyRight);  // the desktop's repeat
        const int32_t pressed = x0 - m.world().view.camX;
        for (int t = 0; t < 10; ++t)
            m.step();
        const int32_t held = x0 - m.world().view.camX;
        key(Input::keyUp, kKeyRight);
        for (int t = 0; t < 10; ++t)
            m.step();
        const int32_t released = x0 - m.world().view.camX;
        if (version >= 3) {
            EXPECT_EQ(pressed, kScrollStep);
            EXPECT_EQ(held, kScrollStep + 10 * kHeldSteps * kScrollStep);
        } else {
            EXPECT_EQ(pressed, 2 * kScrollStep);
            EXPECT_EQ(held, 2 * kScrollStep);
        }
        EXPECT_EQ(released, held);
    }
}

// How far a held arrow key takes the view, from where the camera starts: 4 px at the press, 8 px
// every tick held after it, never past the top-left corner nor the map's far edge (the camera at
// -2564, -2164 on a 1280 x 720 screen). Every number is written out.
TEST(RulesVersion, AHeldArrowKeyTakesTwoStepsATick) {
    struct Row {
        int32_t key, camX, camY;
        int ticks;
        int32_t wantX, wantY;
    };
    const Row rows[] = {
        {kKeyRight, 0, 0, 0, -4, 0},       {kKeyRight, 0, 0, 1, -12, 0},
        {kKeyRight, 0, 0, 10, -84, 0},     {kKeyLeft, -100, -40, 3, -72, -40},
        {kKeyLeft, -8, 0, 5, 0, 0},        {kKeyDown, 0, 0, 2, 0, -20},
        {kKeyUp, -60, -4, 4, -60, 0},      {kKeyRight, -2552, 0, 3, -2564, 0},
        {kKeyDown, 0, -2160, 1, 0, -2164}, {kKeyRight, -2564, 0, 2, -2564, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.key) + " from " + std::to_string(r.camX) + ", " +
                     std::to_string(r.camY) + " for " + std::to_string(r.ticks));
        Script script;
        std::string error;
        ASSERT_TRUE(scriptFromText("rules 3\n0 set world camX " + std::to_string(r.camX) +
                                       "\n0 set world camY " + std::to_string(r.camY) + "\n",
                                   false, script, error))
            << error;
        MatchStart start = startOn({});
        start.rules.version = 3;
        Match m(start, fixtureSizes(), std::move(script));
        m.input({Input::move, MouseButton::left, 600, 300, 0});  // far from the window's edges
        ASSERT_TRUE(m.stepScripted(1));
        ASSERT_EQ(m.world().view.camX, r.camX);
        ASSERT_EQ(m.world().view.camY, r.camY);
        m.input({Input::key, MouseButton::left, 0, 0, r.key});
        for (int t = 0; t < r.ticks; ++t)
            m.step();
        m.input({Input::keyUp, MouseButton::left, 0, 0, r.key});
        m.step();
        EXPECT_EQ(m.world().view.camX, r.wantX);
        EXPECT_EQ(m.world().view.camY, r.wantY);
        const Point low = lowestCamera(m.world());
        EXPECT_EQ(low.x, -2564);
        EXPECT_EQ(low.y, -2164);
    }
}

// From rules version 3 the view scrolls while the pointer rests within four pixels of the
// window's edge, and stops when it moves away or leaves the window (a move to nowhere); behind
// the exit box it stays. By version 2 the pointer never scrolls.
TEST(RulesVersion, ThePointerAtTheWindowsEdgeScrollsTheView) {
    const int32_t W = 1280, H = 720;
    const struct {
        Point at;
        int32_t dx, dy;  // steps of the camera a tick, from rules version 3
    } rows[] = {
        {{0, 300}, 1, 0},   {{3, 300}, 1, 0},      {{4, 300}, 0, 0}, {{W - 1, 300}, -1, 0},
        {{640, 0}, 0, 1},   {{640, H - 1}, 0, -1}, {{0, 0}, 1, 1},   {{W - 4, H - 4}, -1, -1},
        {kNoPointer, 0, 0}, {{640, 300}, 0, 0},
    };
    for (const uint8_t version : {uint8_t{2}, uint8_t{3}}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(std::to_string(version) + " at " + std::to_string(r.at.x) + "," +
                         std::to_string(r.at.y));
            MatchStart start = startOn({});
            start.rules.version = version;
            Match m(start, fixtureSizes());
            centreView(m.arrange(), 1900, 1900);
            const Point cam0{m.world().view.camX, m.world().view.camY};
            m.input({Input::move, MouseButton::left, r.at.x, r.at.y, 0});
            for (int t = 0; t < 5; ++t)
                m.step();
            const int32_t per = version >= 3 ? 5 * kHeldSteps * kScrollStep : 0;
            EXPECT_EQ(m.world().view.camX - cam0.x, r.dx * per);
            EXPECT_EQ(m.world().view.camY - cam0.y, r.dy * per);
            // Moved away, or the exit box open: the view stays.
            const Point cam1{m.world().view.camX, m.world().view.camY};
            m.arrange().view.exitPrompt = ExitPrompt{};
            m.step();
            m.arrange().view.exitPrompt.reset();
            m.input({Input::move, MouseButton::left, kNoPointer.x, kNoPointer.y, 0});
            m.step();
            EXPECT_EQ(m.world().view.camX, cam1.x);
            EXPECT_EQ(m.world().view.camY, cam1.y);
        }
    }
}

// From rules version 3, on a screen whose panel has no room for the minimap, Tab shows it over
// the battlefield's corner, where a press moves the view as in the panel; Tab again hides it. A
// wide screen keeps it in the panel, and by version 2 Tab does nothing.
TEST(RulesVersion, TabShowsTheMinimapOverANarrowBattlefield) {
    for (const uint8_t version : {uint8_t{2}, uint8_t{3}}) {
        for (const Size screen : {Size{390, 844}, Size{1280, 720}}) {
            SCOPED_TRACE(std::to_string(version) + " " + std::to_string(screen.w));
            MatchStart start = startOn({});
            start.rules.version = version;
            start.screen = screen;
            Match m(start, fixtureSizes());
            const bool narrow = screen.w == 390;
            EXPECT_EQ(minimapBox(m.world()).has_value(), !narrow);
            m.input({Input::key, MouseButton::left, 0, 0, kKeyMap});
            const auto b = minimapBox(m.world());
            ASSERT_EQ(b.has_value(), !narrow || version >= 3);
            if (!b) continue;  // version 2 on the narrow screen: no map
            if (!narrow) {
                EXPECT_GE(b->y, screen.h - kPanelHeight);  // still in the panel
                continue;
            }
            EXPECT_TRUE(b->x >= 0 && b->x + b->w <= screen.w && b->y >= 0 &&
                        b->y + b->h <= screen.h - kPanelHeight);
            m.input({Input::press, MouseButton::left, b->x + b->w - 1, b->y + b->h - 1, 0});
            m.input({Input::release, MouseButton::left, b->x + b->w - 1, b->y + b->h - 1, 0});
            EXPECT_EQ(m.world().view.camX, lowestCamera(m.world()).x);
            EXPECT_EQ(m.world().view.camY, lowestCamera(m.world()).y);
            m.input({Input::key, MouseButton::left, 0, 0, kKeyMap});
            EXPECT_FALSE(minimapBox(m.world()).has_value());
        }
    }
}

// The full view lets the arrow keys and the minimap reach the battlefield's last row, which
// otherwise stays under the panel.
TEST(Difficulty, TheFullViewReachesTheLastRow) {
    for (const bool full : {false, true}) {
        Match m(startOn({Difficulty::normal, full}), fixtureSizes());
        m.input({Input::key, MouseButton::left, 0, 0, kKeyDown});  // held down to the foot
        for (int k = 0; k < 1000; ++k)
            m.step();
        const World& w = m.world();
        const int32_t lastRowOnScreen = w.mapSize().h - 1 + w.view.camY;
        if (full) {
            EXPECT_LT(lastRowOnScreen, w.screenH - kPanelHeight) << "the last row is not in view";
            EXPECT_GE(lastRowOnScreen, w.screenH - kPanelHeight - 1 - kScrollStep);
        } else {
            EXPECT_GE(lastRowOnScreen, w.screenH - kPanelHeight) << "the old limit moved";
            EXPECT_LT(lastRowOnScreen, w.screenH);
        }
        EXPECT_EQ(lowestCamera(w).y, w.view.camY);
        const Box b = *minimapBox(w);
        m.input({Input::press, MouseButton::left, b.x + b.w / 2, b.y + b.h - 1, 0});
        EXPECT_EQ(w.view.camY, lowestCamera(w).y) << "the minimap's foot";
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A reference match on each level, recorded: the header names the rules where they are not the
// game's own, and the recording replays to its hash by them.
TEST(Difficulty, RecordingsNameTheirRulesAndReplayByThem) {
    for (const Rules rules :
         {Rules{}, Rules{Difficulty::easy, true, kRulesVersion, true, true},
          Rules{Difficulty::hard, true}, Rules{.guard = true, .unitBoxes = true}}) {
        const std::string path = testing::TempDir() + "rules_" +
                                 std::string(difficultyName(rules.difficulty)) +
                                 (rules.guard ? "_guard" : "") + ".txt";
        const MatchStart start = startOn(rules, 11);
        Match m(start, fixtureSizes());
        Recorder rec;
        std::string error;
        ASSERT_TRUE(rec.open(path, start, m.world().language, error)) << error;
        ReferencePlayer player(300);
        while (m.world().tick < 3000) {
            for (const Input& in : player.act(m.world())) {
                rec.input(m.world().tick, in);
                m.input(in);
            }
            m.step();
        }
        rec.finish(m);
        const std::string text = readFile(path);
        EXPECT_EQ(text.find("\ndifficulty " + std::string(difficultyName(rules.difficulty)) +
                            "\n") != std::string::npos,
                  rules.difficulty != Difficulty::normal);
        EXPECT_EQ(text.find("\nfull-view on\n") != std::string::npos, rules.fullView);
        EXPECT_EQ(text.find("\nguard on\n") != std::string::npos, rules.guard);
        EXPECT_EQ(text.find("\nunit-boxes on\n") != std::string::npos, rules.unitBoxes);
        const Replayed back = replay(path);
        EXPECT_TRUE(back.check.ended && back.check.matches) << path;
        EXPECT_EQ(back.w.rules, rules);
        EXPECT_EQ(stateHash(back.w), stateHash(m.world()));
    }
    // The header's values are checked like every other line.
    const std::pair<const char*, const char*> bad[] = {
        {"difficulty brutal\n", "line 3: difficulty must be beginner, easy, normal or hard"},
        {"full-view maybe\n", "line 3: full-view must be on or off"},
        {"guard 1\n", "line 3: guard must be on or off"},
        {"unit-boxes on\nunit-boxes on\n", "line 4: \"unit-boxes\" is given twice"},
        {"difficulty easy\ndifficulty hard\n", "line 4: \"difficulty\" is given twice"}};
    for (const auto& [lines, said] : bad) {
        Script s;
        std::string error;
        EXPECT_FALSE(
            scriptFromText(std::string("seed 1\nscreen 800x600\n") + lines, true, s, error));
        EXPECT_NE(error.find(said), std::string::npos) << lines << ": " << error;
    }
}

// The yardstick: the quick player wins a normal match, and acts only at its moments.
TEST(ReferencePlayer, AQuickPlayerWinsANormalMatchThroughInputsAlone) {
    Match m(startOn({}, 1), fixtureSizes());
    ReferencePlayer player(300);
    uint64_t actions = 0;
    while (m.world().tick < 30000 && outcomeOf(m.world()) == Outcome::undecided) {
        const std::vector<Input> inputs = player.act(m.world());
        if (!inputs.empty()) {
            EXPECT_EQ(m.world().tick % 30, 0u) << "acted between its moments";
            ++actions;
        }
        for (const Input& in : inputs)
            m.input(in);
        m.step();
    }
    EXPECT_EQ(outcomeOf(m.world()), Outcome::won) << "at tick " << m.world().tick;
    EXPECT_GT(actions, 20u);
    // The summary's counts followed the match: the town hall and a barracks built, privates
    // trained, both of the computer's buildings lost.
    const MatchStats& s = m.world().stats;
    EXPECT_GE(s.built[0], 2u);
    EXPECT_EQ(s.built[1], 0u);
    EXPECT_GE(s.trained[0], static_cast<uint32_t>(kReferenceArmy));
    EXPECT_GT(s.unitsLost[1], 0u);
    EXPECT_EQ(s.buildingsLost[1], 2u);
}

// From rules version 4 the player plays either side against the computer through its own view:
// on side 1 from the bottom right corner, in that side's kinds, as on side 0 from the top left.
// Each command it gives orders its own side's units and buildings alone, and it wins about as
// often on either side.
TEST(ReferencePlayer, PlaysEitherSideOfAVersionFourMatch) {
    constexpr uint32_t kSeeds = 20;
    std::array<uint32_t, kSides> won{};
    for (uint8_t side = 0; side < kSides; ++side)
        for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
            MatchStart start = startOn({}, seed);
            start.screen = {1920, 1080};
            start.rules.version = 4;
            start.rules.players = 1;
            start.rules.playerSides[0] = side;
            Match m(start, fixtureSizes());
            m.seat(0);
            ReferencePlayer player(1000);
            const World& w = m.world();
            // A start whose workers all stand in the last rows, under the panel where the view
            // never reaches without the full view (side 1's corner), leaves it nothing to play.
            bool playable = false;
            for (const Tpuffancsok& u : w.units)
                playable |= u.side == side && u.y < w.screenH - kPanelHeight - lowestCamera(w).y;
            // Every unit's and building's side by its id, kept after it is gone.
            std::map<uint32_t, uint8_t> sideOf;
            bool hall = false, barracks = false;
            auto look = [&] {
                for (const Tpuffancsok& u : w.units)
                    sideOf.emplace(u.id, u.side);
                for (const Tepuletek& b : w.buildings) {
                    sideOf.emplace(b.id, b.side);
                    if (b.side != side || !b.complete) continue;
                    hall |= isKind(w, b.kind, BuildingKind::foepulet);
                    barracks |= isKind(w, b.kind, BuildingKind::laktanya);
                }
            };
            look();
            while (w.tick < kReferenceTickLimit && !winner(w)) {
                for (const Input& in : player.act(w))
                    m.input(in);
                m.step();
                for (const PlayerCommand& c : m.ranLastStep()) {
                    std::vector<uint32_t> subjects = c.ids;
                    if (c.kind == CommandKind::train || c.kind == CommandKind::untrain)
                        subjects.push_back(c.target);
                    for (uint32_t id : subjects) {
                        ASSERT_TRUE(sideOf.contains(id)) << commandText(c);
                        EXPECT_EQ(int{sideOf[id]}, int{side})
                            << "seed " << seed << ": " << commandText(c);
                    }
                }
                look();
            }
            won[side] += winner(w) == side;
            if (!playable) continue;
            EXPECT_TRUE(hall && barracks) << "side " << int{side} << ", seed " << seed;
            EXPECT_GT(w.stats.trained[side], 0u) << "side " << int{side} << ", seed " << seed;
        }
    for (uint8_t side = 0; side < kSides; ++side) {
        EXPECT_GE(4 * won[side], kSeeds) << "side " << int{side} << " won " << won[side];
        EXPECT_GE(4 * won[side], 3 * won[1 - side])
            << "side " << int{side} << " won " << won[side] << ", the other " << won[1 - side];
    }
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// Every new recording names the rules version it is played by, after its language and before
// its level; a header without the line is read as version 1, and the version travels with the
// level and the view into the match.
TEST(RulesVersion, RecordingsNameItAndOldOnesAreVersionOne) {
    MatchStart start = startOn({Difficulty::hard, true});
    EXPECT_EQ(headerLines(start, 1), "seed 3\nscreen 1280x720\nlanguage 1\nrules " +
                                         std::to_string(kRulesVersion) +
                                         "\ndifficulty hard\nfull-view on\n");
    EXPECT_EQ(headerLines(startOn({}), 0),
              "seed 3\nscreen 1280x720\nlanguage 0\nrules " + std::to_string(kRulesVersion) + "\n");
    for (const char* header : {"seed 3\nscreen 1280x720\n", "seed 3\nscreen 1280x720\nrules 1\n"}) {
        Script script;
        std::string error;
        ASSERT_TRUE(scriptFromText(std::string(header) + "0 key 76\n", true, script, error))
            << error;
        const MatchStart read = recordedStart(script.header());
        EXPECT_EQ(read.rules.version, kFirstRulesVersion) << header;
        Match m(read, fixtureSizes());
        EXPECT_EQ(m.world().rules.version, kFirstRulesVersion);
    }
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
