// Spatial queries and the spawn walk.
#include "world/spatial.h"

#include <algorithm>
#include <vector>

#include "fixture.h"
#include "world/create.h"
#include "world/spawn.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

TEST(Spatial, DistanceAndHeading) {
    EXPECT_EQ(distance(0, 0, 3, 4), 5.0);
    // Squares in 64 bits: no overflow across the whole int32 range.
    EXPECT_NEAR(distance(-2000000000, 0, 2000000000, 0), 4e9, 1);
    struct Row {
        int x, y;
        double heading;
    };
    for (Row r : {Row{10, 0, 360}, Row{0, -10, 90}, Row{-10, 0, 180}, Row{0, 10, 270},
                  Row{10, -10, 45}, Row{0, 0, 360}})
        EXPECT_DOUBLE_EQ(headingTo(0, 0, r.x, r.y), r.heading) << r.x << "," << r.y;
}

TEST(Spatial, RectGapCases) {
    struct Row {
        int x2, y2;
        double gap;
    };
    for (Row r : {Row{5, 5, 0}, Row{30, 0, 20}, Row{10, 0, 0}, Row{-30, 0, 20}, Row{0, 25, 15},
                  Row{0, -25, 15}})
        EXPECT_DOUBLE_EQ(rectGap(0, 0, 10, 10, r.x2, r.y2, 10, 10), r.gap) << r.x2 << "," << r.y2;
    EXPECT_NEAR(rectGap(0, 0, 10, 10, 30, 40, 10, 10), 36.0555, 1e-4);
}

TEST(Spatial, RectanglesOfOddSizesAndTouchingEdges) {
    const Rect a = rectAround(100, 0, 33, 10);
    EXPECT_EQ(a.left, 84);
    EXPECT_EQ(a.right - 1, 116);
    const Rect b = rectAround(100, 0, 35, 10);
    EXPECT_EQ(b.left, 82);
    EXPECT_EQ(b.right - 1, 116);

    World w = emptyWorld();
    EXPECT_TRUE(clearOfBuildings(w, 0, 0, 5000, 5000));
    EXPECT_FALSE(hitsUnit(w, 0, 0, 5000, 5000));
    w.pictures[static_cast<size_t>(Pic::lakohaz)] = {32, 32};
    w.pictures[static_cast<size_t>(Pic::puff0)] = {32, 32};
    addBuilding(w, BuildingKind::lakohaz, 500, 500, 1, 1);
    EXPECT_TRUE(clearOfBuildings(w, 532, 500, 32, 32));   // touches the edge
    EXPECT_FALSE(clearOfBuildings(w, 531, 500, 32, 32));  // overlaps by one column
    EXPECT_TRUE(clearOfBuildings(w, 532, 532, 32, 32));   // touches a corner
    w.buildings[0].alive = false;                         // still in the list: still counts
    EXPECT_FALSE(clearOfBuildings(w, 531, 500, 32, 32));

    addUnit(w, UnitKind::puffancs, 100, 100, 1);
    EXPECT_TRUE(hitsUnit(w, 131, 100, 32, 32));
    EXPECT_FALSE(hitsUnit(w, 132, 100, 32, 32));
}

TEST(Spatial, InsideMapDoesNotFollowTheCamera) {
    World w = emptyWorld();  // map 5760 x 4320, panel 128
    w.view.camX = -400;
    w.view.camY = -400;
    EXPECT_TRUE(insideMap(w, 1, 1));
    EXPECT_FALSE(insideMap(w, 0, 100));
    EXPECT_FALSE(insideMap(w, -399, 100));  // where a unit may walk is no longer up to the camera
    EXPECT_TRUE(insideMap(w, 5759, 100));
    EXPECT_FALSE(insideMap(w, 5760, 100));
    EXPECT_TRUE(insideMap(w, 100, 4320 - 128 - 1));
    EXPECT_FALSE(insideMap(w, 100, 4320 - 128));
}

TEST(Spatial, InReachGuardsItsIndices) {
    World w = emptyWorld();
    addUnit(w, UnitKind::puffancs, 100, 100, 0);  // 20 x 20, reach Round(2 * 28.28) = 57
    addUnit(w, UnitKind::ellpuffancs, 150, 100, 1);
    addBuilding(w, BuildingKind::lakohaz, 300, 100, 1, 0);
    EXPECT_EQ(w.units[0].reach, 57);
    w.units[0].target = 1;
    EXPECT_TRUE(inReach(w, 0, 1));
    EXPECT_FALSE(inReach(w, 0, 2));
    w.units[0].target = 0;  // the building: gap 300 - (100 + 20) = 180 > 57
    EXPECT_FALSE(inReach(w, 0, 0));
    w.units[0].x = 230;  // gap 300 - 250 = 50
    EXPECT_TRUE(inReach(w, 0, 0));
    for (int32_t bad : {-1, 1, 2, 1000}) {
        w.units[0].target = bad;
        EXPECT_FALSE(inReach(w, 0, 0)) << bad;
    }
    w.units[0].target = 2;
    EXPECT_FALSE(inReach(w, 0, 1));
    EXPECT_FALSE(inReach(w, 5, 1));
}

TEST(Spawn, CandidatesOfTheExampleOneByOne) {
    SpawnWalk walk(800, 884, {20, 20}, 800, 800, 100, 80);
    std::vector<Point> got;
    for (int k = 0; k < 200; ++k) {
        const Point now{static_cast<int32_t>(walk.x()), static_cast<int32_t>(walk.y())};
        if (!got.empty()) {
            // One unit size on one axis; the drop to the next lap also goes one row down.
            const int moved = std::abs(now.x - got.back().x) + std::abs(now.y - got.back().y);
            EXPECT_TRUE(moved == 20 || (moved == 40 && now.y > got.back().y)) << k;
        }
        got.push_back(now);
        walk.noteInside();
        walk.next();
    }
    auto indexOf = [&](Point p) {
        for (size_t k = 0; k < got.size(); ++k)
            if (got[k] == p) return static_cast<int>(k);
        return -1;
    };
    // Lap 0: west 2 steps, north 9, east 8, south 9, west 7 to (780, 884), dropping a row.
    EXPECT_EQ(indexOf({760, 884}), 2);
    EXPECT_EQ(indexOf({760, 704}), 11);
    EXPECT_EQ(indexOf({920, 704}), 19);
    EXPECT_EQ(indexOf({920, 884}), 28);
    EXPECT_EQ(indexOf({780, 904}), 35);  // lap 1 starts one row lower
    EXPECT_EQ(got[34], (Point{800, 884}));
    EXPECT_EQ(indexOf({660, 904}), 41);
    EXPECT_EQ(indexOf({660, 624}), 55);
    EXPECT_EQ(indexOf({1020, 624}), 73);
    EXPECT_EQ(indexOf({1020, 964}), 90);
    EXPECT_EQ(indexOf({780, 984}), 102);
}

TEST(Spawn, PlacesBelowTheBuildingOrWalksOn) {
    World w = emptyWorld();
    addBuilding(w, BuildingKind::foepulet, 800, 800, 255, 0);  // 100 x 80
    ASSERT_TRUE(spawnUnit(w, 800, 884, UnitKind::puffancs, 800, 800, 100, 80, 0));
    EXPECT_EQ(w.units[0].x, 800);
    EXPECT_EQ(w.units[0].y, 884);

    // At the bottom edge the first candidates are outside; the walk goes west and north.
    World e = emptyWorld();
    const int32_t bottom = e.mapSize().h;
    addBuilding(e, BuildingKind::foepulet, 800, bottom - 40, 255, 0);
    ASSERT_TRUE(
        spawnUnit(e, 800, bottom - 40 + 84, UnitKind::kozkatona, 800, bottom - 40, 100, 80, 1));
    const Tpuffancsok& u = e.units[0];
    EXPECT_LT(u.y + 30, bottom - 2);
    EXPECT_TRUE(clearOfBuildings(e, u.x, u.y, 30, 30));
    EXPECT_EQ(u.kind, UnitKind::kozkatona);
    EXPECT_EQ(u.side, 1);
}

TEST(Spawn, ATurnedStartWalksTheSpiralTurned) {
    // From version 4 a side whose start is its players' usual one turned (people on side 1, the
    // computer on side 0) walks the spiral turned about the building: above it first.
    struct Row {
        uint8_t version;
        std::vector<uint8_t> peoplesSides;
        uint8_t side;
        bool turned;
    };
    for (const Row& r : {Row{3, {0}, 1, false}, Row{4, {0, 1}, 1, true}, Row{4, {0, 1}, 0, false},
                         Row{4, {0}, 1, false}, Row{4, {1}, 0, true}}) {
        World w = emptyWorld();
        w.rules.version = r.version;
        w.rules.players = static_cast<uint8_t>(r.peoplesSides.size());
        std::copy(r.peoplesSides.begin(), r.peoplesSides.end(), w.rules.playerSides.begin());
        addBuilding(w, BuildingKind::foepulet, 800, 800, 255, 0);  // 100 x 80
        ASSERT_TRUE(spawnUnit(w, 800, 884, UnitKind::kozkatona, 800, 800, 100, 80, r.side));
        EXPECT_EQ((Point{w.units[0].x, w.units[0].y}), (Point{800, r.turned ? 716 : 884}))
            << int{r.version} << " side " << int{r.side};
    }
}

TEST(Spawn, GivesUpWhenNoLapTouchesTheMap) {
    // A map too small for any unit: every candidate is outside, so the walk stops after a lap.
    World w = emptyWorld(40, 40);  // map 120 x 160
    w.pictures[static_cast<size_t>(Pic::puff0)] = {200, 200};
    EXPECT_FALSE(spawnUnit(w, 60, 60, UnitKind::puffancs, 60, 60, 10, 10, 0));
    EXPECT_EQ(w.unitCount, 0);

    // A map covered by one building: inside candidates exist but none is clear.
    World c = emptyWorld(200, 200);  // map 600 x 800
    c.pictures[static_cast<size_t>(Pic::lakohaz)] = {600, 800};
    addBuilding(c, BuildingKind::lakohaz, 300, 400, 150, 0);
    EXPECT_FALSE(spawnUnit(c, 300, 400, UnitKind::puffancs, 300, 400, 600, 800, 0));
    EXPECT_EQ(c.unitCount, 0);
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
