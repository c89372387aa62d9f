// Construction, demolition, fighting, the computer opponent and the match outcome.
#include "fixture.h"
#include "sim/actions.h"
#include "sim/opponent.h"
#include "sim/outcome.h"
#include "sim/tick.h"
#include "ui/panel.h"
#include "world/create.h"
#include "world/texts.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

struct Combat : ::testing::Test {
    FakeHost host;
    World w = emptyWorld();
    void SetUp() override { w.aiActive = false; }
    Tpuffancsok& unit(int i) { return w.units[static_cast<size_t>(i)]; }
    Tepuletek& building(int i) { return w.buildings[static_cast<size_t>(i)]; }
    // A unit standing at (x, y) working on `target` with `order`.
    void worker(UnitKind kind, int32_t x, int32_t y, uint8_t side, Order order, int32_t target) {
        addUnit(w, kind, x, y, side);
        w.units.back().order = order;
        w.units.back().target = target;
    }
};

TEST_F(Combat, TwoWorkersBuildTwoPointsATickAndTheFinishEndsThePhase) {
    addBuilding(w, BuildingKind::laktanya, 1000, 1000, 240, 0);  // 100 x 80
    worker(UnitKind::puffancs, 930, 1000, 0, Order::epit, 0);
    worker(UnitKind::puffancs, 1070, 1000, 0, Order::epit, 0);
    worker(UnitKind::puffancs, 2000, 2000, 0, Order::megy, 0);  // walks after them in the list
    unit(0).destX = unit(1).destX = 1000;
    unit(0).destY = unit(1).destY = 1000;
    unit(2).destX = 2100, unit(2).destY = 2000;
    palyafrissites(w, host);
    EXPECT_EQ(building(0).hp, 242);
    EXPECT_EQ(w.beams.size(), 2u);
    EXPECT_EQ(w.beams[0], (Beam{930, 1000, 1000, 1000}));
    for (int t = 0; t < 4; ++t)
        palyafrissites(w, host);
    EXPECT_EQ(building(0).hp, 250);
    EXPECT_FALSE(building(0).complete);
    const int32_t walkerX = unit(2).x;
    palyafrissites(w, host);  // the first worker finds it full: complete, all turn idle
    EXPECT_TRUE(building(0).complete);
    EXPECT_EQ(unit(0).order, Order::semmit);
    EXPECT_EQ(unit(1).order, Order::semmit);
    EXPECT_EQ(unit(2).x, walkerX);  // the phase ended before it
}

TEST_F(Combat, RepairKeepsCompleteAndLeavingReachWalksBack) {
    addBuilding(w, BuildingKind::lakohaz, 1000, 1000, 149, 0);
    building(0).complete = true;
    worker(UnitKind::puffancs, 930, 1000, 0, Order::epit, 0);
    palyafrissites(w, host);
    EXPECT_EQ(building(0).hp, 150);
    EXPECT_TRUE(building(0).complete);
    unit(0).x = 500;
    unit(0).order = Order::epit;
    constructStep(w, 0);
    EXPECT_EQ(unit(0).order, Order::megyepiteni);
}

TEST_F(Combat, DemolitionIsOnePerTickAndFlagsTheBuildingAtZero) {
    addBuilding(w, BuildingKind::elllaktanya, 1000, 1000, 2, 1);
    worker(UnitKind::kozkatona, 930, 1000, 0, Order::lebont, 0);   // damage 2, still 1 per tick
    worker(UnitKind::kozkatona, 2930, 1000, 0, Order::lebont, 0);  // out of reach: waits
    palyafrissites(w, host);
    EXPECT_EQ(building(0).hp, 1);
    palyafrissites(w, host);
    EXPECT_EQ(building(0).hp, 0);
    EXPECT_EQ(unit(1).x, 2930);
    EXPECT_EQ(unit(1).order, Order::lebont);
    palyafrissites(w, host);
    EXPECT_FALSE(building(0).alive);
    EXPECT_EQ(w.buildingCount, 1);  // removed at the next building phase
    EXPECT_EQ(unit(0).order, Order::semmit);
    EXPECT_EQ(unit(1).order, Order::semmit);
    palyafrissites(w, host);
    EXPECT_EQ(w.buildingCount, 0);
}

TEST_F(Combat, FightClampsAtZeroAndKillsOnTheNextHit) {
    worker(UnitKind::kozkatona, 1000, 1000, 0, Order::harcol, 1);
    addUnit(w, UnitKind::ellpuffancs, 1040, 1000, 1);
    unit(1).hp = 1;
    unit(1).order = Order::lebont;  // stands
    unit(1).target = 7;
    EXPECT_FALSE(fightStep(w, 0));
    EXPECT_EQ(unit(1).hp, 0);
    EXPECT_EQ(w.beams.back(), (Beam{1000, 1000, 1040, 1000}));
    EXPECT_TRUE(fightStep(w, 0));
    EXPECT_FALSE(unit(1).alive);
    EXPECT_EQ(unit(0).order, Order::semmit);
}

TEST_F(Combat, OutOfReachFighterChasesButAFightBackStands) {
    worker(UnitKind::kozkatona, 1000, 1000, 0, Order::harcol, 2);
    worker(UnitKind::kozkatona, 1000, 1100, 0, Order::visszalo, 2);
    addUnit(w, UnitKind::ellpuffancs, 3000, 1000, 1);
    fightStep(w, 0);
    fightStep(w, 1);
    EXPECT_EQ(unit(0).order, Order::uldoz);
    EXPECT_EQ(unit(1).order, Order::visszalo);
}

TEST_F(Combat, IdleFightsBackAtTheLastEnemyInReach) {
    addUnit(w, UnitKind::puffancs, 1000, 1000, 0);  // reach 57
    addUnit(w, UnitKind::ellpuffancs, 1040, 1000, 1);
    addUnit(w, UnitKind::ellpuffancs, 1000, 1050, 1);
    addUnit(w, UnitKind::ellpuffancs, 1100, 1000, 1);  // too far
    idleStep(w, host, 0);
    EXPECT_EQ(unit(0).order, Order::visszalo);
    EXPECT_EQ(unit(0).target, 2);
    EXPECT_EQ(unit(0).destY, 1050);
    EXPECT_TRUE(host.asked.empty());  // a player unit takes no initiative
}

TEST_F(Combat, DeadBuilderClosesThePanelAndTheGhost) {
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    addUnit(w, UnitKind::puffancs, 300, 100, 0);
    addUnit(w, UnitKind::ellpuffancs, 3000, 3000, 1);
    showButtons(w, kBuildMenu, -1);
    w.builderIndex = 1;
    host.at = {500, 500};
    beginPlacement(w, host, BuildingKind::laktanya);
    unit(0).alive = false;  // two dead neighbours leave in one pass
    unit(1).alive = false;
    palyafrissites(w, host);
    EXPECT_EQ(w.unitCount, 1);
    EXPECT_EQ(w.buttonCount, 0);
    EXPECT_FALSE(w.placement);
    EXPECT_EQ(w.builderIndex, -1);
    ASSERT_TRUE(w.endButton);
    EXPECT_EQ(w.endButton->outcome, Outcome::lost);
}

TEST_F(Combat, ResetsByTargetNumberKeepToTheirList) {
    addBuilding(w, BuildingKind::lakohaz, 5000, 3000, 10, 0);
    addBuilding(w, BuildingKind::lakohaz, 5300, 3000, 10, 0);
    worker(UnitKind::puffancs, 100, 100, 0, Order::lebont, 1);   // 0: demolishes building 1
    worker(UnitKind::kozkatona, 200, 100, 0, Order::harcol, 2);  // 1: fights unit 2
    addUnit(w, UnitKind::ellpuffancs, 230, 100, 1);              // 2: at 0 hp
    unit(2).hp = 0;
    unit(2).order = Order::lebont, unit(2).target = 9;
    worker(UnitKind::kozkatona, 3000, 100, 0, Order::lebont, 2);  // 3: demolishes building 2? none
    resetTargeting(w, TargetList::units, 1);
    EXPECT_EQ(unit(0).order, Order::lebont);  // building 1, not unit 1
    fightStep(w, 1);                          // kill unit 2: only unit orders aimed at 2 turn idle
    EXPECT_EQ(unit(1).order, Order::semmit);
    EXPECT_EQ(unit(3).order, Order::lebont);
}

TEST_F(Combat, ProductionOrderDrawsBeforeReadingTheFlag) {
    addBuilding(w, BuildingKind::elllaktanya, 1000, 1000, 250, 1);
    addBuilding(w, BuildingKind::elllezertorony, 2000, 1000, 200, 1);
    addBuilding(w, BuildingKind::ellfoepulet, 3000, 1000, 255, 1);
    addBuilding(w, BuildingKind::laktanya, 4000, 1000, 250, 0);
    building(1).cooldown = 50;  // keep the tower quiet
    w.aiActive = false;
    palyafrissites(w, host);
    EXPECT_EQ(host.asked, (std::vector<uint32_t>{50, 50, 50}));  // one per computer building
    EXPECT_EQ(building(0).production, Production::semmit);

    w.aiActive = true;
    host.asked.clear();
    host.draws = {0, 0, 1};
    palyafrissites(w, host);
    EXPECT_EQ(building(0).production, Production::ellkozkatona);
    EXPECT_EQ(building(1).production, Production::semmit);  // a tower never trains
    EXPECT_EQ(building(2).production, Production::semmit);  // its draw was 1
    EXPECT_EQ(building(3).production, Production::semmit);
}

TEST_F(Combat, InitiativePicksEnemiesInListOrderUnitsFirst) {
    addBuilding(w, BuildingKind::foepulet, 4000, 3000, 255, 0);
    addUnit(w, UnitKind::ellkozkatona, 100, 100, 1);  // 0: takes the initiative
    addUnit(w, UnitKind::ellpuffancs, 200, 100, 1);   // 1: no draw for its own side
    addUnit(w, UnitKind::puffancs, 3000, 2000, 0);    // 2
    addUnit(w, UnitKind::puffancs, 3500, 2000, 0);    // 3
    w.aiActive = true;
    host.draws = {0, 3, 0};
    initiativeRule(w, host, 0);
    EXPECT_EQ(host.asked, (std::vector<uint32_t>{50, 5, 5}));
    EXPECT_EQ(unit(0).order, Order::uldoz);
    EXPECT_EQ(unit(0).target, 3);
    EXPECT_EQ(unit(0).destX, 3500);

    // Every unit passed over: the building comes next.
    host.asked.clear();
    host.draws = {0, 1, 1, 0};
    unit(0).order = Order::semmit;
    initiativeRule(w, host, 0);
    EXPECT_EQ(unit(0).order, Order::megybontani);
    EXPECT_EQ(unit(0).target, 0);
    EXPECT_EQ(unit(0).destX, 4000);

    // Workers never take the initiative; resting blocks everyone; the draw always comes first.
    host.asked.clear();
    initiativeRule(w, host, 1);
    EXPECT_EQ(host.asked, (std::vector<uint32_t>{50}));
    EXPECT_EQ(unit(1).order, Order::semmit);
    w.aiActive = false;
    unit(0).order = Order::semmit;
    host.asked.clear();
    initiativeRule(w, host, 0);
    EXPECT_EQ(host.asked, (std::vector<uint32_t>{50}));
    EXPECT_EQ(unit(0).order, Order::semmit);
}

TEST_F(Combat, InitiativeReplacesAFightBackAndNeedsAnEnemy) {
    addUnit(w, UnitKind::ellkozkatona, 1000, 1000, 1);
    addUnit(w, UnitKind::puffancs, 1030, 1000, 0);
    w.aiActive = true;
    host.draws = {0, 1};  // initiative acts, but passes over the only enemy unit; no buildings
    idleStep(w, host, 0);
    EXPECT_EQ(unit(0).order, Order::visszalo);
    host.draws = {0, 0};
    idleStep(w, host, 0);
    EXPECT_EQ(unit(0).order, Order::uldoz);
}

TEST_F(Combat, OutcomeCountsEntriesStillInTheList) {
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    addBuilding(w, BuildingKind::elllaktanya, 1000, 1000, 250, 1);
    addUnit(w, UnitKind::ellpuffancs, 2000, 2000, 1);
    checkOutcome(w);
    EXPECT_FALSE(w.endButton);
    building(0).alive = false;
    unit(1).alive = false;  // killed but not removed: still present
    removeBuilding(w, 0);
    checkOutcome(w);
    EXPECT_FALSE(w.endButton);
    removeUnit(w, 1);
    checkOutcome(w);
    ASSERT_TRUE(w.endButton);
    EXPECT_EQ(w.endButton->outcome, Outcome::won);
    EXPECT_EQ(decidedCaption(w.endButton->outcome, w.endButton->language), "Győzelem!");
    EXPECT_EQ(w.endButton->left, 960);
    EXPECT_EQ(w.endButton->top, 540);

    // Later removals replace the button; defeat is tested first, and the language the match was
    // decided in stays with it (the hash reads its words in that language).
    w.language = 1;
    removeUnit(w, 0);
    checkOutcome(w);
    EXPECT_EQ(w.endButton->outcome, Outcome::lost);
    w.language = 0;
    EXPECT_EQ(decidedCaption(w.endButton->outcome, w.endButton->language), "You lost...");
}

TEST(Outcome, MiddleOfAnOddWindowRoundsHalvesToEven) {
    World w = emptyWorld(1025, 769);
    checkOutcome(w);
    ASSERT_TRUE(w.endButton);
    EXPECT_EQ(w.endButton->outcome, Outcome::lost);
    EXPECT_EQ(w.endButton->left, 512);
    EXPECT_EQ(w.endButton->top, 384);
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
