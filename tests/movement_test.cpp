// Walking, headings, detours round buildings, separation and the free-spot search.
#include "fixture.h"
#include "movement/detour.h"
#include "movement/separation.h"
#include "movement/walk.h"
#include "sim/dispatch.h"
#include "world/create.h"
#include "world/spatial.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// A world with one unit of `kind` at (x, y) walking to (dx, dy).
World walker(UnitKind kind, int32_t x, int32_t y, int32_t dx, int32_t dy) {
    World w = emptyWorld();
    addUnit(w, kind, x, y, 0);
    w.units[0].order = Order::megy;
    w.units[0].destX = dx;
    w.units[0].destY = dy;
    return w;
}

TEST(Walk, StopsUpToSpeedShortOfTheDestination) {
    FakeHost host;
    World w = walker(UnitKind::puffancs, 100, 100, 102, 100);
    moveUnit(w, host, 0);
    EXPECT_EQ(w.units[0].order, Order::semmit);
    EXPECT_EQ(w.units[0].x, 100);

    World v = walker(UnitKind::puffancs, 100, 100, 103, 100);
    moveUnit(v, host, 0);
    EXPECT_EQ(v.units[0].x, 102);
    EXPECT_EQ(v.units[0].order, Order::megy);
    moveUnit(v, host, 0);
    EXPECT_EQ(v.units[0].x, 102);
    EXPECT_EQ(v.units[0].order, Order::semmit);
}

TEST(Walk, StepsAndHeadings) {
    struct Row {
        int32_t dx, dy;  // destination offset
        int32_t sx, sy;  // expected step
        double heading;
        int octant;
    };
    const Row rows[] = {{40, -40, 4, -4, 45, 1},  {40, 0, 4, 0, 360, 0},   {40, -20, 4, -4, 45, 1},
                        {1, 40, 1, 4, 0, 6},      {-40, 0, -4, 0, 180, 4}, {0, 40, 0, 4, 270, 6},
                        {-40, 40, -4, 4, 225, 5}, {40, 40, 4, 4, 315, 7},  {0, -40, 0, -4, 90, 2}};
    FakeHost host;
    for (const Row& r : rows) {
        World w = walker(UnitKind::kozkatona, 1000, 1000, 1000 + r.dx, 1000 + r.dy);
        moveUnit(w, host, 0);
        const Tpuffancsok& u = w.units[0];
        EXPECT_EQ(u.x, 1000 + r.sx) << r.dx << "," << r.dy;
        EXPECT_EQ(u.y, 1000 + r.sy) << r.dx << "," << r.dy;
        if (r.heading != 0) {
            EXPECT_DOUBLE_EQ(u.heading, r.heading);
        }
        EXPECT_EQ(u.sprite, frameOf(Pic::kozkat0, r.octant)) << r.dx << "," << r.dy;
    }
    // A step of (+4, -2) is about 26.6 degrees: octant 0.
    World w = emptyWorld();
    addUnit(w, UnitKind::kozkatona, 0, 0, 0);
    stepTo(w, 0, 4, -2);
    EXPECT_EQ(w.units[0].sprite, Pic::kozkat0);
    stepTo(w, 0, 4, -2);  // standing still faces right
    EXPECT_DOUBLE_EQ(w.units[0].heading, 360);
}

TEST(Walk, UnitsPassThroughUnitsButNotBuildings) {
    FakeHost host;
    World w = walker(UnitKind::puffancs, 100, 100, 200, 100);
    addUnit(w, UnitKind::ellpuffancs, 110, 100, 1);
    moveUnit(w, host, 0);
    EXPECT_EQ(w.units[0].x, 102);

    // A building of the computer under construction blocks just as well.
    World b = walker(UnitKind::puffancs, 100, 100, 400, 100);
    addBuilding(b, BuildingKind::elllakohaz, 161, 100, 1,
                1);  // left edge 111: the step to 102 overlaps
    moveUnit(b, host, 0);
    EXPECT_EQ(b.units[0].x, 100);
    EXPECT_NE(b.units[0].detourDir, 0);
}

TEST(Walk, ChaseFollowsAndReachSwitchesToWork) {
    FakeHost host;
    World w = emptyWorld();
    addUnit(w, UnitKind::kozkatona, 100, 100, 0);
    addUnit(w, UnitKind::ellpuffancs, 400, 100, 1);
    w.units[0].order = Order::uldoz;
    w.units[0].target = 1;
    moveUnit(w, host, 0);
    EXPECT_EQ(w.units[0].destX, 400);
    EXPECT_EQ(w.units[0].x, 104);
    w.units[0].x = 330;  // the gap is now 400 - 360 = 40, within reach 85
    moveUnit(w, host, 0);
    EXPECT_EQ(w.units[0].order, Order::harcol);
    EXPECT_EQ(w.units[0].x, 330);

    // A chaser whose target comes within speed centre to centre becomes idle, not a fighter.
    w.units[0].order = Order::uldoz;
    w.units[0].x = 397;
    moveUnit(w, host, 0);
    EXPECT_EQ(w.units[0].order, Order::semmit);

    // A chaser whose target left the list becomes idle.
    w.units[0].order = Order::uldoz;
    w.units[0].target = -1;
    moveUnit(w, host, 0);
    EXPECT_EQ(w.units[0].order, Order::semmit);

    World b = emptyWorld();
    addUnit(b, UnitKind::puffancs, 100, 100, 0);
    addBuilding(b, BuildingKind::lakohaz, 220, 100, 1, 0);
    b.units[0].x = 160;  // gap 220 - (160 + 20) = 40, within reach 57
    b.units[0].order = Order::megyepiteni;
    b.units[0].target = 0;
    b.units[0].destX = 220, b.units[0].destY = 100;
    moveUnit(b, host, 0);
    EXPECT_EQ(b.units[0].order, Order::epit);
    b.units[0].order = Order::megybontani;
    moveUnit(b, host, 0);
    EXPECT_EQ(b.units[0].order, Order::lebont);
}

// A 20 x 20 worker (speed 2) at (1000, 1000) walking right, and 100 x 80 houses as walls.
struct DetourCase : ::testing::Test {
    FakeHost host;
    World w = walker(UnitKind::puffancs, 1000, 1000, 2000, 1000);
    void wall(int32_t x, int32_t y) { addBuilding(w, BuildingKind::lakohaz, x, y, 150, 1); }
    Tpuffancsok& u() { return w.units[0]; }
};

TEST_F(DetourCase, StartPicksAmongTheOpenProbes) {
    wall(1060, 1000);  // blocks the step and the right probe (centre 1022)
    host.draws = {2};
    moveUnit(w, host, 0);
    ASSERT_EQ(host.asked, (std::vector<uint32_t>{3}));  // up, down, left are open
    EXPECT_EQ(u().detourDir, kDirLeft);                 // third in the list
    EXPECT_EQ(u().x, 1000);                             // no step this tick
    EXPECT_EQ(u().y, 1000);
}

TEST_F(DetourCase, WalledInWalksOutToAFreeSpot) {
    wall(1060, 1000);
    wall(940, 1000);
    wall(1000, 940);
    wall(1000, 1060);
    // Nothing open: the free-spot search sends it out ("kijon"); every ring-1 point is blocked.
    moveUnit(w, host, 0);
    EXPECT_EQ(u().order, Order::kijon);
    EXPECT_EQ(u().detourDir, 0);
    EXPECT_TRUE(clearOfBuildings(w, u().destX, u().destY, 20, 20));
}

TEST_F(DetourCase, BlockedAheadAndOnBothSidesEndsFacingItsWay) {
    u().detourDir = kDirRight;
    u().detourTurns = 3;
    wall(1000, 940);   // up probe (centre 978) blocked
    wall(1000, 1060);  // down probe (centre 1022) blocked
    wall(1080, 1000);  // right probe (centre 1022) blocked
    moveUnit(w, host, 0);
    EXPECT_EQ(u().detourDir, 0);
    EXPECT_EQ(u().detourTurns, 3);  // kept
    EXPECT_EQ(u().sprite, Pic::puff0);
    EXPECT_DOUBLE_EQ(u().heading, 360);
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(DetourCase, GoesOnBesideTheWallAndRechecksAwayFromTheAnchor) {
    u().detourDir = kDirRight;
    wall(1000, 940);  // up blocked, down open but destY = y: neither probe's truth equals
    u().destY = 1000;
    // Down probe open and stepping down does not approach: clear (true) != approach (false).
    moveUnit(w, host, 0);
    EXPECT_EQ(u().x, 1002);
    EXPECT_EQ(u().detourTurns, 0);
    EXPECT_EQ(u().detourX, 1000);  // anchored: the unit stood farther than 20 from (0, 0)

    // Down probe blocked too: both truth values are false, which counts as a re-check hit.
    World v = walker(UnitKind::puffancs, 1000, 1000, 2000, 1000);
    v.units[0].detourDir = kDirRight;
    addBuilding(v, BuildingKind::lakohaz, 1000, 940, 150, 1);
    addBuilding(v, BuildingKind::lakohaz, 1000, 1060, 150, 1);
    moveUnit(v, host, 0);
    EXPECT_EQ(v.units[0].x, 1002);
    EXPECT_EQ(v.units[0].detourTurns, 1);
    // Close to the anchor there is no re-check.
    moveUnit(v, host, 0);
    EXPECT_EQ(v.units[0].detourTurns, 1);
    EXPECT_EQ(v.units[0].detourX, 1000);
}

TEST_F(DetourCase, OpenOnBothSidesTurnsOrEndsByTheDraw) {
    u().detourDir = kDirRight;
    host.draws = {0, 1};  // end test: 0 >= turns 0, so turn; side draw 1 turns up
    moveUnit(w, host, 0);
    EXPECT_EQ(u().detourDir, kDirUp);
    EXPECT_EQ(u().y, 998);
    EXPECT_EQ(u().detourTurns, 1);
    EXPECT_EQ(u().detourX, 1000);
    EXPECT_EQ(host.asked, (std::vector<uint32_t>{2, 2}));

    // Going up, both sides (left, right) are open: with one turn behind it, a 0 ends the detour.
    host.asked.clear();
    host.draws = {0};
    moveUnit(w, host, 0);
    EXPECT_EQ(u().detourDir, 0);
    EXPECT_EQ(u().detourTurns, 0);
    EXPECT_EQ(host.asked, (std::vector<uint32_t>{2}));
    EXPECT_EQ(u().y, 998);  // ended in place

    // The counter wraps from 255 to 0.
    u().detourDir = kDirRight;
    u().detourTurns = 255;
    host.draws = {1, 0};  // 255 > 1 ends it at once
    moveUnit(w, host, 0);
    EXPECT_EQ(u().detourDir, 0);
    World z = walker(UnitKind::puffancs, 1000, 1000, 2000, 1000);
    z.units[0].detourDir = kDirDown;
    z.units[0].detourTurns = 255;
    addBuilding(z, BuildingKind::lakohaz, 1080, 1000, 150, 1);  // right side blocked, left open
    moveUnit(z, host, 0);  // one side open and turns > 0 ends it and clears the counter
    EXPECT_EQ(z.units[0].detourDir, 0);
    EXPECT_EQ(z.units[0].detourTurns, 0);
}

TEST_F(DetourCase, TurnCounterWrapsFrom255To0) {
    u().detourDir = kDirRight;
    u().detourTurns = 255;
    wall(1000, 940);  // both sides blocked: the re-check counts on
    wall(1000, 1060);
    moveUnit(w, host, 0);
    EXPECT_EQ(u().detourTurns, 0);
    EXPECT_EQ(u().detourDir, kDirRight);
    EXPECT_EQ(u().x, 1002);
}

TEST(Separation, LonelyUnitsStayAndTouchingOnesToo) {
    FakeHost host;
    World w = emptyWorld();
    addUnit(w, UnitKind::puffancs, 500, 500, 0);
    addUnit(w, UnitKind::puffancs, 520, 500, 0);  // edge on edge
    addBuilding(w, BuildingKind::lakohaz, 500, 560, 150, 0);
    separateUnit(w, host, 0);
    separateUnit(w, host, 1);
    EXPECT_EQ(w.units[0].order, Order::semmit);
    EXPECT_EQ(w.units[1].order, Order::semmit);
    EXPECT_TRUE(host.asked.empty());
}

TEST(Separation, RingOneNeverOffersRightLowerRightOrBelow) {
    FakeHost host;
    World w = emptyWorld();
    addUnit(w, UnitKind::puffancs, 500, 500, 0);
    addUnit(w, UnitKind::puffancs, 500, 500, 0);
    // Corner (490, 490): the five open ring-1 points, in order.
    const Point expected[] = {{490, 470}, {510, 470}, {470, 510}, {470, 490}, {470, 470}};
    for (uint32_t pick = 0; pick < 5; ++pick) {
        World v = w;
        host.draws = {pick};
        host.asked.clear();
        separateUnit(v, host, 0);
        EXPECT_EQ(host.asked, (std::vector<uint32_t>{5}));
        EXPECT_EQ(v.units[0].order, Order::kijon);
        EXPECT_EQ((Point{v.units[0].destX, v.units[0].destY}), expected[pick]);
    }
}

TEST(Separation, FullRingGoesToTheNextAndTheEdgeCounts) {
    FakeHost host;
    World w = emptyWorld();
    addUnit(w, UnitKind::puffancs, 500, 500, 0);
    addUnit(w, UnitKind::puffancs, 500, 500, 0);
    // Block the five open ring-1 spots with buildings of the unit's size.
    w.pictures[static_cast<size_t>(Pic::lakohaz)] = {20, 20};
    for (Point p :
         {Point{490, 470}, Point{510, 470}, Point{470, 510}, Point{470, 490}, Point{470, 470}})
        addBuilding(w, BuildingKind::lakohaz, p.x, p.y, 150, 0);
    relocateUnit(w, host, 0, 490, 490, 20, 20);
    EXPECT_EQ(w.units[0].order, Order::kijon);
    const int32_t dx = std::abs(w.units[0].destX - 490), dy = std::abs(w.units[0].destY - 490);
    EXPECT_TRUE(dx == 40 || dy == 40);  // a ring-2 point

    // Near the top-left corner of the map the points left of and above x, y = 0 are refused.
    World c = emptyWorld();
    addUnit(c, UnitKind::puffancs, 10, 10, 0);
    addUnit(c, UnitKind::puffancs, 10, 10, 0);
    c.view.camX = -400;  // scrolling does not open the space left of the map
    c.view.camY = -400;
    host.draws = {0};
    relocateUnit(c, host, 0, 0, 0, 20, 20);
    EXPECT_GT(c.units[0].destX, 0);
    EXPECT_GT(c.units[0].destY, 0);
}

TEST(Separation, RingTwoOffersItsPointsInTheirFixedOrder) {
    // Ring 1 round corner (490, 490) is walled in by 20 x 20 buildings on all eight points, so
    // every ring-2 point is open and the draw picks it by its place in the fixed order.
    World w = emptyWorld();
    w.pictures[static_cast<size_t>(Pic::lakohaz)] = {20, 20};
    for (Point p : {Point{490, 470}, Point{510, 470}, Point{510, 490}, Point{510, 510},
                    Point{490, 510}, Point{470, 510}, Point{470, 490}, Point{470, 470}})
        addBuilding(w, BuildingKind::lakohaz, p.x, p.y, 150, 0);
    addUnit(w, UnitKind::puffancs, 500, 500, 0);
    const Point expected[] = {{490, 450}, {530, 450}, {530, 490}, {530, 530},
                              {490, 530}, {450, 530}, {450, 490}, {450, 450}};
    for (uint32_t pick = 0; pick < 8; ++pick) {
        World v = w;
        FakeHost host;
        host.draws = {pick};
        relocateUnit(v, host, 0, 490, 490, 20, 20);
        EXPECT_EQ(host.asked, (std::vector<uint32_t>{8}));
        EXPECT_EQ((Point{v.units[0].destX, v.units[0].destY}), expected[pick]) << pick;
    }
}

TEST(Separation, ATurnedStartLooksRoundItsTurnedCorner) {
    // The same draw picks the point turned about the unit for a side whose start is turned
    // (from version 4, people on side 1): round its bottom-right corner, the ring's first point
    // below it where side 0's is above.
    for (const uint8_t version : {kRulesVersion, kLatestRulesVersion})
        for (const uint8_t side : {0, 1}) {
            World w = emptyWorld();
            w.rules.version = version;
            w.rules.players = 2;
            w.rules.playerSides = {0, 1};
            addUnit(w, UnitKind::kozkatona, 500, 500, side);
            FakeHost host;
            host.draws = {0};
            relocateUnit(w, host, 0, 490, 490, 20, 20);
            const bool turned = version >= 4 && side == 1;
            EXPECT_EQ((Point{w.units[0].destX, w.units[0].destY}),
                      (turned ? Point{510, 530} : Point{490, 470}))
                << int{version} << " " << int{side};
        }
}

TEST(Separation, FarOffTheMapTheRingsReachBackOrEnd) {
    // Found by the fuzzer: units dropped far below the map search thousands of rings.
    World w = emptyWorld(640, 480);  // map 1920 x 1920, units may stand above y 1792
    addUnit(w, UnitKind::kozkatona, 300, 138026, 1);
    addUnit(w, UnitKind::kozkatona, 300, 138026, 1);
    FakeHost host;
    separateUnit(w, host, 0);  // corner (285, 138011): ring 4541 is the first to reach the map
    EXPECT_EQ(host.asked, (std::vector<uint32_t>{1}));
    EXPECT_EQ(w.units[0].order, Order::kijon);
    EXPECT_EQ((Point{w.units[0].destX, w.units[0].destY}), (Point{285, 1781}));

    // Left of the map's edge as well: no ring ever holds a spot inside, and the search ends.
    World v = emptyWorld(640, 480);
    addUnit(v, UnitKind::kozkatona, 3, 138026, 1);
    addUnit(v, UnitKind::kozkatona, 3, 138026, 1);
    FakeHost none;
    separateUnit(v, none, 0);
    EXPECT_TRUE(none.asked.empty());
    EXPECT_EQ(v.units[0].order, Order::semmit);
}

TEST(Separation, NoFreeSpotAnywhereLeavesTheOrder) {
    FakeHost host;
    World w = emptyWorld(100, 200);  // map 300 x 800
    w.pictures[static_cast<size_t>(Pic::lakohaz)] = {300, 800};
    addBuilding(w, BuildingKind::lakohaz, 150, 400, 150, 0);
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    w.units[0].order = Order::megy;
    w.units[0].destX = 7;
    relocateUnit(w, host, 0, 90, 90, 20, 20);
    EXPECT_EQ(w.units[0].order, Order::megy);
    EXPECT_EQ(w.units[0].destX, 7);
    EXPECT_TRUE(host.asked.empty());
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
