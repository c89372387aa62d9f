// The grid against the plain scans. Every query must give the plain scan's answer, so two
// worlds fed the same seed and the same input, one with the grid and one without, must hash
// the same after every tick: crowds, battles, buildings, kills and removals, on both sides.
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>

#include "fixture.h"
#include "geometry/arctan.h"
#include "match/hash.h"
#include "match/match.h"
#include "movement/walk.h"
#include "sim/tick.h"
#include "world/create.h"
#include "world/spatial.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

TEST(Geometry, IntegerHalfIsRoundHalfEvenOfTheDouble) {
    for (int32_t v = -5000; v <= 5000; ++v)
        ASSERT_EQ(half(v), roundHalfEven(v * 0.5)) << v;
    for (int32_t v : {INT32_MAX, INT32_MAX - 1, INT32_MIN, INT32_MIN + 1})
        EXPECT_EQ(half(v), roundHalfEven(v * 0.5)) << v;
}

// The arc tangent behind every heading: correctly rounded (the expected values were computed to
// 70 digits), so the same on every platform, and, on every step the units' speeds can give, the
// same as the C library gave before (which is why no golden moved). Where glibc's atan2 is not
// correctly rounded (from steps of 17 pixels on, only reachable by scripts that set a unit's
// speed above 16) the heading now differs from the old build's in the last bit.
TEST(Geometry, PortableArcTangentIsCorrectlyRounded) {
    struct Row {
        double y, x, atan2;
    };
    const Row rows[] = {
        {-1024, -561, -0x1.0936ebe35e055p+1},  // glibc: ...056p+1, 0.5004 ulp away
        {-1023, 700, -0x1.f1010aa10ea17p-1},   // glibc: ...18p-1
        {-1017, 262, -0x1.5193995ac47a5p+0},   // glibc: ...a6p+0
        {-12, -8, -0x1.145385fa3af71p+1},      // a step that differed in a browser's C library
        {3, 4, 0x1.4978fa3269ee1p-1},
        {1, 1, 0x1.921fb54442d18p-1},
        {-1, -1, -0x1.2d97c7f3321d2p+1},
        {5, -12, 0x1.5f97315254857p+1},
        {1000000, 1, 0x1.921fa47d4b30dp+0},
        {-7, 1000000, -0x1.d5c31593c5072p-18},
        {0, 1, 0x0.0p+0},
        {0, -1, 0x1.921fb54442d18p+1},
        {1, 0, 0x1.921fb54442d18p+0},
        {-1, 0, -0x1.921fb54442d18p+0},
        {255, -254, 0x1.2d576767c6747p+1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(portableAtan2(r.y, r.x), r.atan2) << r.y << ", " << r.x;
#ifdef __GLIBC__
    for (int dy = -16; dy <= 16; ++dy)
        for (int dx = -16; dx <= 16; ++dx)
            ASSERT_EQ(portableAtan2(dy, dx), std::atan2(double(dy), double(dx)))
                << dy << ", " << dx;
#endif
}

// The fast path decides almost every call by its error bound and must never decide one
// differently from the exact path. Every integer vector up to 1,024 pixels each way, then random
// doubles of every size from 2^-100 to 2^100 and of plain battlefield sizes. The sanitizer build
// (many times slower) checks a sixteenth of each. In four shards that ctest runs side by side:
// each checks every fourth row and every fourth random pair (all of them drawn in each shard, so
// that the pairs are the same however the work is shared).
class FastArcTangent : public testing::TestWithParam<int> {};
constexpr int kArcTangentShards = 4;

TEST_P(FastArcTangent, AgreesWithTheExactPath) {
#ifdef NDEBUG
    constexpr int reach = 1024;
    constexpr long randomPairs = 10'000'000;
#else
    constexpr int reach = 256;
    constexpr long randomPairs = 625'000;
#endif
    const int shard = GetParam();
    long checked = 0;
    for (int y = -reach + shard; y <= reach; y += kArcTangentShards)
        for (int x = -reach; x <= reach; ++x, ++checked)
            ASSERT_EQ(portableAtan2(y, x), exactAtan2(y, x)) << y << ", " << x;
    std::mt19937_64 bits(20261214);
    const auto randomDouble = [&](bool anySize) {
        const uint64_t b = bits();
        const double unit = static_cast<double>(b >> 11) * 0x1p-53;  // [0, 1)
        const double sign = (b >> 10) & 1 ? -1 : 1;
        return sign * (anySize ? std::ldexp(unit, static_cast<int>(b % 201) - 100) : unit * 5000);
    };
    for (long i = 0; i < randomPairs; ++i) {
        const double y = randomDouble(i % 2 == 0), x = randomDouble(i % 2 == 0);
        if (i % kArcTangentShards != shard) continue;
        ++checked;
        ASSERT_EQ(portableAtan2(y, x), exactAtan2(y, x)) << std::hexfloat << y << ", " << x;
    }
    std::printf("shard %d: fast and exact arc tangents agree on %ld pairs\n", shard, checked);
}
INSTANTIATE_TEST_SUITE_P(Shards, FastArcTangent, testing::Range(0, kArcTangentShards));

// Headings of single steps come from a table: each must be the heading the arc tangent gives,
// for every step on both sides of the table's edge.
TEST(Geometry, StepHeadingsAreTheComputedOnes) {
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -20; dx <= 20; ++dx) {
            double a = exactAtan2(dy, dx);
            if (a < 0) a += 6.283185307179586;
            const double expected = 360 - (a * 180) / 3.141592653589793;
            ASSERT_EQ(headingTo(100, -50, 100 + dx, -50 + dy), expected) << dx << ", " << dy;
        }
}

// Every query, asked of every unit (and tower), with the grid and without.
void expectSameAnswers(World& w) {
    ASSERT_TRUE(w.index.live());
    World plain = w;
    plain.index.drop();
    for (int32_t i = 0; i < w.unitCount; ++i) {
        ASSERT_EQ(lastEnemyWithinReach(w, i), lastEnemyWithinReach(plain, i)) << i;
        ASSERT_EQ(overlapsAnotherUnit(w, i), overlapsAnotherUnit(plain, i)) << i;
        const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        for (int32_t d : {-40, 0, 25}) {
            ASSERT_EQ(hitsUnit(w, u.x + d, u.y - d, 30, 20),
                      hitsUnit(plain, u.x + d, u.y - d, 30, 20));
            ASSERT_EQ(clearOfBuildings(w, u.x + d, u.y, 21, 33),
                      clearOfBuildings(plain, u.x + d, u.y, 21, 33));
        }
    }
    for (int32_t b = 0; b < w.buildingCount; ++b)
        ASSERT_EQ(firstVictimInRange(w, b), firstVictimInRange(plain, b)) << b;
}

TEST(SpatialIndex, AnswersAsThePlainScanThroughStepsBirthsAndRemovals) {
    World w = emptyWorld(640, 480);  // map 1920 x 1920, 30 x 30 cells
    // A crowd of both sides on one spot, a second one across a cell corner, units off the map,
    // towers of both sides: order-dependent answers everywhere.
    for (int k = 0; k < 40; ++k) {
        addUnit(w, k % 3 ? UnitKind::kozkatona : UnitKind::ellpuffancs, 300 + k % 5, 300 + k % 7,
                static_cast<uint8_t>(k % 2));
        addUnit(w, UnitKind::ellkozkatona, 512 + (k % 9) * 7 - 28, 640 + (k % 4) * 9 - 18, 1);
    }
    addUnit(w, UnitKind::puffancs, -500, 700, 0);
    addUnit(w, UnitKind::puffancs, 2500, 5000, 0);
    addBuilding(w, BuildingKind::lezertorony, 420, 380, 200, 0);
    addBuilding(w, BuildingKind::elllezertorony, 600, 560, 200, 1);
    addBuilding(w, BuildingKind::lakohaz, -60, 700, 150, 0);
    for (int k = 0; k < 20; ++k)
        addBuilding(w, BuildingKind::lakohaz, 100 * k, 1500, 150, 0);
    w.units[5].alive = false;  // dead but still listed: still counts
    w.index.rebuild(w);
    expectSameAnswers(w);

    // Units step one after another, across cells and off the map.
    for (int32_t i = 0; i < w.unitCount; i += 3)
        stepTo(w, i, w.units[static_cast<std::size_t>(i)].x + 70 - i,
               w.units[static_cast<std::size_t>(i)].y - 40);
    stepTo(w, 1, -3000, -3000);
    expectSameAnswers(w);

    // Removals renumber the buckets as they renumber the lists; a birth is found at once.
    removeUnit(w, 0);
    removeUnit(w, 37);
    removeUnit(w, w.unitCount - 1);
    removeBuilding(w, 2);
    addUnit(w, UnitKind::ellkozkatona, 301, 302, 1);
    addBuilding(w, BuildingKind::lakohaz, 305, 300, 150, 0);
    expectSameAnswers(w);

    // Once one side has no unit left, nobody of the other looks further.
    for (int32_t i = w.unitCount - 1; i >= 0; --i)
        if (w.units[static_cast<std::size_t>(i)].side == 0) removeUnit(w, i);
    EXPECT_TRUE(w.index.onlySide(1));
    expectSameAnswers(w);
    addUnit(w, UnitKind::puffancs, 512, 640, 0);
    EXPECT_FALSE(w.index.onlySide(1));
    expectSameAnswers(w);
}

// The grid's edges. Every query that widens its block of cells (by the sprites' spread, the reach
// or the range) is asked about a thing whose rectangle or corner lies just inside the query while
// its centre lies just outside, for every alignment of the query with the cells, for every unit
// (and building) size the pictures give, the fixture's and odd ones: the grid must find it as
// the plain scan does. A widening left out on any side fails here.
LoadedSizes oddSizes() {
    LoadedSizes s = fixtureSizes();
    for (int k = 0; k < 8; ++k) {
        s[static_cast<size_t>(frameOf(Pic::puff0, k))] = {21, 19};
        s[static_cast<size_t>(frameOf(Pic::ellpuff0, k))] = {23, 17};
        s[static_cast<size_t>(frameOf(Pic::kozkat0, k))] = {33, 35};
        s[static_cast<size_t>(frameOf(Pic::ellkozkat0, k))] = {31, 37};
    }
    s[static_cast<size_t>(Pic::lezertorony)] = {51, 61};
    s[static_cast<size_t>(Pic::elllaktanya)] = {101, 79};
    return s;
}

// A world of 120 units and 24 buildings far from the queries, so that the grid pays.
World crowdedElsewhere(const LoadedSizes& sizes) {
    FakeHost host;
    World w;
    FormCreate(w, 640, 480, sizes, host);
    w.units.clear(), w.buildings.clear();
    w.unitCount = w.buildingCount = 0;
    for (int k = 0; k < 120; ++k)
        addUnit(w, UnitKind::puffancs, 1400 + (k % 12) * 30, 1400 + (k / 12) * 30, 0);
    for (int k = 0; k < 24; ++k)
        addBuilding(w, BuildingKind::lakohaz, 1200 + (k % 6) * 110, 100 + (k / 6) * 90, 150, 0);
    return w;
}

struct Probe {
    const char* query;
    std::function<int32_t(const World&)> ask;
};

// Asks with the grid and with plain scans; both answers and whether the probe was found at all.
void expectFound(World& w, const Probe& p, const std::string& where) {
    w.index.rebuild(w);
    const World plain = w;  // a copy has no grid: plain scans
    const int32_t grid = p.ask(w), scan = p.ask(plain);
    ASSERT_EQ(grid, scan) << p.query << " " << where;
}

TEST(SpatialIndex, FindsWhatLiesJustAcrossACellEdge) {
    const UnitKind unitKinds[] = {UnitKind::puffancs, UnitKind::kozkatona, UnitKind::ellpuffancs,
                                  UnitKind::ellkozkatona};
    const BuildingKind buildingKinds[] = {BuildingKind::lakohaz, BuildingKind::lezertorony,
                                          BuildingKind::elllaktanya};
    int found = 0;
    for (const LoadedSizes& sizes : {fixtureSizes(), oddSizes()}) {
        const World start = crowdedElsewhere(sizes);
        for (int32_t t = 0; t < SpatialIndex::kCell; ++t) {
            const int32_t qx = 400 + t, qy = 500 + t;  // the query's centre, at every alignment
            const Rect r = rectAround(qx, qy, 30, 20);
            for (UnitKind kind : unitKinds) {
                const Size us = start.size(firstFrame(kind));
                const std::string where = std::string(toString(kind)) + " t " + std::to_string(t);
                // A unit overlapping the query rectangle by one pixel on each side.
                const Point overlap[] = {{r.right - 1 + half(us.w), qy},
                                         {r.left + 1 - (us.w - half(us.w)), qy},
                                         {qx, r.bottom - 1 + half(us.h)},
                                         {qx, r.top + 1 - (us.h - half(us.h))}};
                for (Point at : overlap) {
                    World w = start;
                    addUnit(w, kind, at.x, at.y, 1);
                    expectFound(
                        w,
                        {"hitsUnit",
                         [&](const World& v) { return int32_t{hitsUnit(v, qx, qy, 30, 20)}; }},
                        where);
                    addUnit(w, UnitKind::puffancs, qx, qy, 0);  // the unit the rectangle is
                    expectFound(w,
                                {"overlapsAnotherUnit",
                                 [&](const World& v) {
                                     return int32_t{overlapsAnotherUnit(v, v.unitCount - 1)};
                                 }},
                                where);
                    found += hitsUnit(w, qx, qy, 30, 20);
                }
                // An enemy whose centre is exactly at the reach, in every direction.
                const int32_t reach = 100;
                for (Point d : {Point{reach, 0}, Point{-reach, 0}, Point{0, reach},
                                Point{0, -reach}, Point{60, 80}, Point{-80, -60}}) {
                    World w = start;
                    addUnit(w, UnitKind::kozkatona, qx, qy, 0);
                    w.units.back().reach = reach;
                    addUnit(w, kind, qx + d.x, qy + d.y, 1);
                    const int32_t asker = w.unitCount - 2;
                    expectFound(w,
                                {"lastEnemyWithinReach",
                                 [&](const World& v) { return lastEnemyWithinReach(v, asker); }},
                                where);
                    found += lastEnemyWithinReach(w, asker) >= 0;
                }
                // A victim whose corner is exactly at the tower's range right of and below the
                // middle of its right edge (its centre further on), and left of and above it.
                World base = start;
                addBuilding(base, BuildingKind::lezertorony, qx, qy, 150, 0);
                const int32_t tower = base.buildingCount - 1;
                Tepuletek& b = base.buildings[static_cast<std::size_t>(tower)];
                b.range = 150;
                const int32_t px = b.x + half(base.size(b.sprite).w), py = b.y;
                for (Point corner : {Point{px + 150, py}, Point{px, py + 150}, Point{px - 150, py},
                                     Point{px, py - 150}, Point{px + 90, py + 120}}) {
                    World w = base;
                    addUnit(w, kind, corner.x + half(us.w), corner.y + half(us.h), 1);
                    expectFound(w,
                                {"firstVictimInRange",
                                 [&](const World& v) { return firstVictimInRange(v, tower); }},
                                where);
                    found += firstVictimInRange(w, tower) >= 0;
                }
            }
            // A building overlapping a walker's rectangle by one pixel on each side.
            for (BuildingKind kind : buildingKinds) {
                const Size bs = start.size(buildingPicture(kind));
                const std::string where = std::string(toString(kind)) + " t " + std::to_string(t);
                for (Point at : {Point{r.right - 1 + half(bs.w), qy},
                                 Point{r.left + 1 - (bs.w - half(bs.w)), qy},
                                 Point{qx, r.bottom - 1 + half(bs.h)},
                                 Point{qx, r.top + 1 - (bs.h - half(bs.h))}}) {
                    World w = start;
                    addBuilding(w, kind, at.x, at.y, 150, 0);
                    expectFound(w,
                                {"clearOfBuildings",
                                 [&](const World& v) {
                                     return int32_t{clearOfBuildings(v, qx, qy, 30, 20)};
                                 }},
                                where);
                    found += !clearOfBuildings(w, qx, qy, 30, 20);
                }
            }
        }
    }
    // Every probe is really there to be found: the plain scans find each one.
    EXPECT_EQ(found, 2 * 64 * (4 * (4 + 6 + 5) + 3 * 4));
}

// Random input, chosen by looking at world `a` and applied to both worlds alike.
class RandomPlay {
  public:
    explicit RandomPlay(uint32_t seed) : r_(seed) {}

    void act(World& a, MatchHost& ha, World& b, MatchHost& hb) {
        for (const auto& words : next(a)) {
            const ScriptEvent e{a.tick, 0, words, std::nullopt};
            // A second order may name a unit the first has killed: both worlds refuse it alike.
            std::string errorA, errorB;
            ASSERT_EQ(applyEvent(a, ha, e, errorA), applyEvent(b, hb, e, errorB));
            ASSERT_EQ(errorA, errorB);
        }
    }

  private:
    using Words = std::vector<std::string>;

    int32_t coord(int32_t max) {
        return static_cast<int32_t>(r_.below(static_cast<uint32_t>(max)));
    }
    std::string anyOf(int32_t count) {
        return std::to_string(r_.below(static_cast<uint32_t>(count)));
    }

    std::vector<Words> next(const World& w) {
        const Size map = w.mapSize();
        static const char* units[] = {"puffancs", "kozkatona", "ellpuffancs", "ellkozkatona"};
        static const char* buildings[] = {"foepulet",      "lakohaz",     "laktanya",
                                          "lezertorony",   "ellfoepulet", "elllaktanya",
                                          "elllezertorony"};
        const std::string x = std::to_string(coord(map.w + 100) - 50);
        const std::string y = std::to_string(coord(map.h + 100) - 50);
        const std::string sx = std::to_string(coord(w.screenW));
        const std::string sy = std::to_string(coord(w.screenH - kPanelHeight));
        switch (r_.below(10)) {
            case 0: {  // a crowd of both sides dropped on one spot, or two blocks facing off
                std::vector<Words> crowd;
                const int32_t cx = coord(map.w), cy = coord(map.h);
                const bool battle = r_.below(2) == 0;
                for (uint32_t n = 10 + r_.below(50); n > 0; --n) {
                    const uint32_t side = r_.below(2);
                    const int32_t spread = battle ? 120 : 9;
                    const int32_t ux = cx + coord(spread) + (battle ? 140 * int32_t(side) : 0);
                    crowd.push_back({"unit", units[r_.below(2) + 2 * side], std::to_string(ux),
                                     std::to_string(cy + coord(spread)), std::to_string(side)});
                }
                return crowd;
            }
            case 1:
                return {{"building", buildings[r_.below(7)], x, y,
                         std::to_string(1 + r_.below(255)), std::to_string(r_.below(2))}};
            case 2:
            case 3: {  // walk somewhere
                if (w.unitCount == 0) return {};
                const std::string i = anyOf(w.unitCount);
                return {{"set", "unit", i, "destX", x},
                        {"set", "unit", i, "destY", y},
                        {"set", "unit", i, "order", "megy"}};
            }
            case 4: {  // chase or fight anybody, or build or pull down any building
                if (w.unitCount == 0 || w.buildingCount == 0) return {};
                const std::string i = anyOf(w.unitCount);
                if (r_.below(2))
                    return {{"set", "unit", i, "target", anyOf(w.unitCount)},
                            {"set", "unit", i, "order", r_.below(2) ? "uldoz" : "visszalo"}};
                return {{"set", "unit", i, "target", anyOf(w.buildingCount)},
                        {"set", "unit", i, "order", r_.below(2) ? "megybontani" : "megyepiteni"}};
            }
            case 5:
                if (w.unitCount == 0) return {};
                return {{"set", "unit", anyOf(w.unitCount), "alive", "0"}};
            case 6:
                if (w.buildingCount == 0) return {};
                return {
                    {"set", "building", anyOf(w.buildingCount), r_.below(2) ? "hp" : "alive", "0"}};
            case 7:  // the player drags a rectangle and sends what it caught
                return {{"down", "left", sx, sy},
                        {"move", std::to_string(coord(w.screenW)), sy},
                        {"up", "left", sx, sy},
                        {"down", "left", std::to_string(coord(w.screenW)), sy}};
            case 8:
                return {{"key", std::to_string(37 + r_.below(4))}};
            default:
                return {};
        }
    }

    Rng r_;
};

TEST(SpatialIndex, RandomMatchesHashTheSameWithAndWithoutTheGrid) {
    // Odd sprite sizes on some seeds, so every half is a rounded one.
    LoadedSizes odd = fixtureSizes();
    for (int k = 0; k < 8; ++k) {
        odd[static_cast<size_t>(frameOf(Pic::puff0, k))] = {21, 19 + k % 2};
        odd[static_cast<size_t>(frameOf(Pic::kozkat0, k))] = {33, 35};
    }
    odd[static_cast<size_t>(Pic::lezertorony)] = {51, 61};
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        const LoadedSizes sizes = seed % 2 ? odd : fixtureSizes();
        Match ma({seed, {640, 480}, std::nullopt}, sizes),
            mb({seed, {640, 480}, std::nullopt}, sizes);
        World &a = ma.arrange(), &b = mb.arrange();
        MatchHost &ha = ma.host(), &hb = mb.host();
        mb.usePlainScans(true);
        RandomPlay play(seed * 104729);
        int32_t most = 0, removed = 0;
        for (int t = 0; t < 2500; ++t) {
            const int32_t before = a.unitCount;
            if (t % 25 == 0) play.act(a, ha, b, hb);
            advance(a, ha);
            advance(b, hb);
            ASSERT_EQ(stateHash(a), stateHash(b)) << "seed " << seed << " tick " << a.tick;
            most = std::max(most, a.unitCount);
            removed += a.unitCount < before;
        }
        // The grid was asked in earnest: crowds far beyond the short lists, and units removed.
        EXPECT_GT(most, 50) << "seed " << seed;
        EXPECT_GT(removed, 5) << "seed " << seed;
    }
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
