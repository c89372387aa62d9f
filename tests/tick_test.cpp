// The tick: building phase, tower cadence, training, the unit phase's three endings.
#include "sim/tick.h"
#include "fixture.h"
#include "world/create.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

TEST(Tick, EmptyWorldDoesNothing) {
    FakeHost host;
    World w = emptyWorld();
    const World before = w;
    palyafrissites(w, host);
    EXPECT_EQ(w.units, before.units);
    EXPECT_TRUE(w.beams.empty());
    EXPECT_TRUE(host.asked.empty());
}

TEST(Tick, DestroyedBuildingsLeaveTogetherWithAnOutcomeCheckEach) {
    FakeHost host;
    World w = emptyWorld();
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    addBuilding(w, BuildingKind::elllakohaz, 1000, 1000, 150, 1);
    addBuilding(w, BuildingKind::elllakohaz, 1200, 1000, 150, 1);
    w.buildings[0].alive = w.buildings[1].alive = false;
    palyafrissites(w, host);
    EXPECT_EQ(w.buildingCount, 0);
    ASSERT_TRUE(w.endButton);
    EXPECT_EQ(w.endButton->outcome, Outcome::won);
}

// A computer tower at (1000, 1000), 50 x 60, range 312; a player worker 20 x 20.
struct TowerCase : ::testing::Test {
    FakeHost host;
    World w = emptyWorld();
    void SetUp() override {
        addBuilding(w, BuildingKind::elllezertorony, 1000, 1000, 200, 1);
        w.buildings[0].production = Production::ellpuffancs;  // keep the computer from drawing
        w.buildings[0].progress = 0;
    }
    Tepuletek& tower() { return w.buildings[0]; }
    void tick() {
        w.beams.clear();
        palyafrissites(w, host);
        w.buildings[0].progress = 0;
    }
};

TEST_F(TowerCase, SearchesOnceEvery102TicksWithNoEnemy) {
    addUnit(w, UnitKind::ellpuffancs, 1030, 1000, 1);  // its own side is never a victim
    w.units[0].order = Order::megy;                    // keep it from reacting
    w.units[0].destX = 1030, w.units[0].destY = 1000;
    std::vector<int> firingTicks;
    for (int t = 1; t <= 310; ++t) {
        tick();
        if (tower().firing) firingTicks.push_back(t);
    }
    EXPECT_EQ(firingTicks, (std::vector<int>{102, 204, 306}));
}

TEST_F(TowerCase, HitsEvery100TicksAndNeverBelowFive) {
    addUnit(w, UnitKind::puffancs, 1100, 1000, 0);
    Tpuffancsok& u = w.units[0];
    u.order = Order::lebont;  // stands still: not in reach of anything
    u.target = 5;
    std::vector<int> hits;
    int beams = 0;
    uint8_t last = u.hp;
    for (int t = 1; t <= 400; ++t) {
        tick();
        beams += static_cast<int>(w.beams.size());
        if (w.units[0].hp != last) hits.push_back(t), last = w.units[0].hp;
    }
    EXPECT_EQ(hits, (std::vector<int>{102, 202, 302}));
    EXPECT_EQ(w.units[0].hp, 85);
    EXPECT_EQ(beams, 299);  // every tick from the first firing tick on
    // The beam runs from the tower's top centre to the victim's centre, on the map, wherever
    // the camera is.
    w.view.camX = -100;
    tick();
    ASSERT_EQ(w.beams.size(), 1u);
    EXPECT_EQ(w.beams[0], (Beam{1000, 970, 1100, 1000}));

    w.units[0].hp = 4;
    for (int t = 0; t < 250; ++t)
        tick();
    EXPECT_EQ(w.units[0].hp, 4);
    EXPECT_TRUE(w.units[0].alive);
}

// A hit takes five hit points and is made only when five are left: a unit with exactly five
// goes to zero, one with four is never hit.
TEST_F(TowerCase, AUnitWithExactlyItsDamageLeftIsHit) {
    const struct { uint8_t before, after; } rows[] = {{6, 1}, {5, 0}, {4, 4}};
    for (const auto& r : rows) {
        SCOPED_TRACE(int{r.before});
        w = emptyWorld();
        SetUp();
        addUnit(w, UnitKind::puffancs, 1100, 1000, 0);
        w.units[0].order = Order::lebont;
        w.units[0].target = 5;
        w.units[0].hp = r.before;
        for (int t = 1; t <= 102; ++t)
            tick();
        ASSERT_EQ(w.unitCount, 1);
        EXPECT_EQ(w.units[0].hp, r.after);
    }
}

TEST_F(TowerCase, KillsAtZeroAndResetsOnlyUnitChasers) {
    addUnit(w, UnitKind::puffancs, 1100, 1000, 0);      // 0: the victim
    addUnit(w, UnitKind::puffancs, 3000, 3000, 0);      // 1: builds building 0
    addUnit(w, UnitKind::ellkozkatona, 3100, 3000, 1);  // 2: chases unit 0
    w.units[0].hp = 0;
    w.units[0].order = Order::lebont;
    w.units[0].target = 9;
    w.units[1].order = Order::lebont;  // out of reach: keeps its order
    w.units[1].target = 0;
    w.aiActive = false;
    w.units[2].order = Order::visszalo;
    w.units[2].target = 0;
    tower().firing = false;  // switches on this tick
    tick();
    // The victim is marked dead in the building phase and removed in the unit phase.
    EXPECT_EQ(w.unitCount, 2);
    EXPECT_EQ(w.units[0].order, Order::lebont);  // a building reference is left alone
    EXPECT_EQ(w.units[1].order, Order::semmit);
}

TEST_F(TowerCase, RangeIsMeasuredFromTheRightEdgeToTheTopLeftCorner) {
    // P = (1025, 1000). A unit left of the tower at centre distance 300 is out of range
    // (its top-left corner is 335 from P); one right of it at 330 is in (corner at 295).
    addUnit(w, UnitKind::puffancs, 700, 1000, 0);
    addUnit(w, UnitKind::puffancs, 1330, 1010, 0);
    for (Tpuffancsok& u : w.units)
        u.order = Order::lebont, u.target = 9;
    tower().firing = false;
    tick();
    ASSERT_EQ(w.beams.size(), 1u);
    EXPECT_EQ(w.beams[0].x2, 1330);
    EXPECT_EQ(w.units[1].hp, 95);
    EXPECT_EQ(w.units[0].hp, 100);
}

TEST_F(TowerCase, TowerUnderConstructionFires) {
    tower().hp = 1;
    tower().complete = false;
    addUnit(w, UnitKind::puffancs, 1100, 1000, 0);
    w.units[0].order = Order::lebont;
    w.units[0].target = 9;
    tower().firing = false;
    tick();
    EXPECT_EQ(w.units[0].hp, 95);
}

struct TrainingCase : ::testing::Test {
    FakeHost host;
    World w = emptyWorld();
};

TEST_F(TrainingCase, ThreeWorkersOneHundredAndOneTicksApart) {
    addBuilding(w, BuildingKind::foepulet, 800, 800, 255, 0);
    w.buildings[0].workerQueue = 3;
    w.buildings[0].production = Production::puffancs;
    std::vector<int> born;
    std::vector<Point> at;
    for (int t = 1; t <= 400; ++t) {
        const int32_t before = w.unitCount;
        palyafrissites(w, host);
        if (w.unitCount != before)
            born.push_back(t), at.push_back({w.units.back().x, w.units.back().y});
    }
    EXPECT_EQ(born, (std::vector<int>{101, 202, 303}));
    EXPECT_EQ(w.buildings[0].workerQueue, 0);
    EXPECT_EQ(w.buildings[0].production, Production::semmit);
    // Each is born right below the building: 800 + 80 + 4.
    EXPECT_EQ(at, (std::vector<Point>(3, Point{800, 884})));
    EXPECT_EQ(w.units[0].kind, UnitKind::puffancs);
}

TEST_F(TrainingCase, QueueLoweredToZeroStillDeliversTheOneInTraining) {
    addBuilding(w, BuildingKind::laktanya, 800, 800, 250, 0);
    w.buildings[0].privateQueue = 1;
    w.buildings[0].production = Production::kozkatona;
    for (int t = 0; t < 50; ++t)
        palyafrissites(w, host);
    w.buildings[0].privateQueue = 0;
    for (int t = 0; t < 101; ++t)
        palyafrissites(w, host);
    EXPECT_EQ(w.unitCount, 1);
    EXPECT_EQ(w.units[0].kind, UnitKind::kozkatona);
    EXPECT_EQ(w.buildings[0].privateQueue, 0);
    EXPECT_EQ(w.buildings[0].production, Production::semmit);
}

TEST_F(TrainingCase, ComputerOrderTrainsExactlyOne) {
    addBuilding(w, BuildingKind::elllaktanya, 800, 800, 250, 1);
    w.buildings[0].production = Production::ellkozkatona;
    w.aiActive = false;  // no new orders afterwards
    for (int t = 0; t < 400; ++t)
        palyafrissites(w, host);
    ASSERT_EQ(w.unitCount, 1);
    EXPECT_EQ(w.units[0].kind, UnitKind::ellkozkatona);
    EXPECT_EQ(w.units[0].side, 1);
    EXPECT_EQ(w.buildings[0].production, Production::semmit);
}

TEST(Tick, UnitPhaseEndsEarlyAfterAKill) {
    FakeHost host;
    World w = emptyWorld();
    addUnit(w, UnitKind::kozkatona, 1000, 1000, 0);    // 0 kills 1
    addUnit(w, UnitKind::ellpuffancs, 1025, 1000, 1);  // 1: at 0 hp
    addUnit(w, UnitKind::puffancs, 2000, 2000, 0);     // 2: walking, must not move this tick
    w.units[0].order = Order::harcol;
    w.units[0].target = 1;
    w.units[1].hp = 0;
    w.units[1].order = Order::megy, w.units[1].destX = 1500, w.units[1].destY = 1000;
    w.units[2].order = Order::megy, w.units[2].destX = 2100, w.units[2].destY = 2000;
    palyafrissites(w, host);
    EXPECT_FALSE(w.units[1].alive);
    EXPECT_EQ(w.units[1].x, 1025);
    EXPECT_EQ(w.units[2].x, 2000);
    // Next tick: the dead unit is removed and the unit that slides into its place acts.
    palyafrissites(w, host);
    EXPECT_EQ(w.unitCount, 2);
    EXPECT_EQ(w.units[1].x, 2002);
}

TEST(Tick, ComputerTimerFlipsEveryThousandTicks) {
    FakeHost host;
    World w = emptyWorld();
    for (int t = 0; t < 999; ++t)
        advance(w, host);
    EXPECT_TRUE(w.aiActive);
    advance(w, host);
    EXPECT_FALSE(w.aiActive);
    for (int t = 0; t < 1000; ++t)
        advance(w, host);
    EXPECT_TRUE(w.aiActive);
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
