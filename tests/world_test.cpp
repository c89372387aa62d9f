// Start-up, entity creation, rounding, the generator and the removal functions.
#include <set>

#include "fixture.h"
#include "world/create.h"
#include "world/spatial.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// An exact half goes to the even neighbour in either direction. half(33) is 16.5 and gives 16,
// while half(35) is 17.5 and gives 18; half(75) is 37.5 and gives 38, half(73) is 36.5 and gives
// 36. Rounding halves up would turn 33 into 17 and 73 into 37, so the odd inputs are what tell the
// two rules apart.
TEST(Rounding, HalvesGoToEven) {
    EXPECT_EQ(roundHalfEven(16.5), 16);
    EXPECT_EQ(roundHalfEven(17.5), 18);
    EXPECT_EQ(roundHalfEven(-0.5), 0);
    EXPECT_EQ(half(33), 16);
    EXPECT_EQ(half(35), 18);
    EXPECT_EQ(half(75), 38);
    EXPECT_EQ(half(73), 36);
}

TEST(Rng, StaysInRangeAndReplaysFromItsSeed) {
    Rng a(42), b(42), c(43);
    bool differs = false;
    for (int k = 0; k < 1000; ++k) {
        // The bound runs from 1 to 7. It must not be 0, since no result is below 0, and at 1 the
        // sole possible result is 0, so such a step cannot show a difference between seeds.
        const uint32_t n = static_cast<uint32_t>(k % 7 + 1);
        const uint32_t va = a.below(n);
        EXPECT_LT(va, n);
        EXPECT_EQ(va, b.below(n));
        // The || stops drawing from c after the first mismatch. From then on c lags behind a and
        // b, which does no harm because one difference is enough.
        differs = differs || va != c.below(n);
    }
    EXPECT_TRUE(differs);
    // Fixed values of the standard engine: the mapping must never change between builds.
    Rng d(5489);
    // 3499211612 is the first output of std::mt19937 for seed 5489, so the expected draw is 612.
    // This pins the plain remainder as the mapping; a standard distribution may map the same
    // engine output differently in another library.
    EXPECT_EQ(d.below(1000), 3499211612u % 1000);
}

TEST(StartUp, BuildsTheStartingWorld) {
    FakeHost host;
    // Four different draws, so that swapping x with y or one worker with the other shows up: 10
    // and 20 place the first worker at y 11, x 21, and 499 and 0 place the second at y 500, x 1.
    host.draws = {10, 20, 499, 0};
    const World w = startedWorld(host);
    EXPECT_EQ(w.unitCount, 2);
    EXPECT_EQ(w.buildingCount, 3);
    EXPECT_EQ(w.buttonCount, 0);
    EXPECT_FALSE(w.placement);
    EXPECT_EQ(w.builderIndex, -1);
    EXPECT_EQ(w.view.camX, 0);
    EXPECT_EQ(w.view.camY, 0);
    EXPECT_EQ(w.language, 0);
    EXPECT_TRUE(w.aiActive);
    EXPECT_EQ(w.mode, Mode::nincs);
    EXPECT_EQ(w.view.dragX1, -1);
    EXPECT_EQ(w.view.dragY1, -1);
    // Each worker draws y first, then x, both in [0, 500), and stands one pixel further on.
    EXPECT_EQ(host.asked, (std::vector<uint32_t>{500, 500, 500, 500}));
    EXPECT_EQ(w.units[0].x, 21);
    EXPECT_EQ(w.units[0].y, 11);
    EXPECT_EQ(w.units[1].x, 1);
    EXPECT_EQ(w.units[1].y, 500);
    for (const Tpuffancsok& u : w.units) {
        EXPECT_EQ(u.kind, UnitKind::puffancs);
        EXPECT_EQ(u.side, 0);
    }

    const Tepuletek& main = w.buildings[0];
    EXPECT_EQ(main.kind, BuildingKind::foepulet);
    EXPECT_EQ(main.x, 800);
    EXPECT_EQ(main.y, 800);
    // The main building starts as a site with 1 of 255 hit points and is therefore not complete,
    // unlike the two buildings checked after it.
    EXPECT_EQ(main.hp, 1);
    EXPECT_EQ(main.maxHp, 255);
    EXPECT_FALSE(main.complete);
    // A typical start: 1920 x 1080, barracks 100 x 80, tower 50 x 60.
    EXPECT_EQ(w.mapSize(), (Size{5760, 4320}));
    EXPECT_EQ(w.size(Pic::panel), (Size{1920, 128}));
    EXPECT_EQ(w.buildings[1].kind, BuildingKind::elllaktanya);
    // The position is measured back from the far map corner: 5760 - 2 * 100 = 5560 and 4320 - 2 *
    // 80 = 4160. The tower below stands twice its own size further in: 5560 - 2 * 50 = 5460 and
    // 4160 - 2 * 60 = 4040.
    EXPECT_EQ(w.buildings[1].x, 5560);
    EXPECT_EQ(w.buildings[1].y, 4160);
    EXPECT_TRUE(w.buildings[1].complete);
    EXPECT_EQ(w.buildings[2].kind, BuildingKind::elllezertorony);
    EXPECT_EQ(w.buildings[2].x, 5460);
    EXPECT_EQ(w.buildings[2].y, 4040);
    EXPECT_EQ(w.buildings[2].hp, 200);
    EXPECT_TRUE(w.buildings[2].complete);
    EXPECT_EQ(w.exitButton.left, 1);
    EXPECT_EQ(w.exitButton.top, 953);
    EXPECT_EQ(w.exitButton.width, kButtonWidth);
}

TEST(StartUp, SmallScreenAndDifferentSeeds) {
    FakeHost host;
    const World w = startedWorld(host, 1280, 720);
    // The map is three screens wide and four high: 3 * 1280 = 3840 and 4 * 720 = 2880. The
    // button's top keeps its distance from the bottom of the screen: 720 - 593 = 127, as 1080 -
    // 953 is on the larger one.
    EXPECT_EQ(w.mapSize(), (Size{3840, 2880}));
    EXPECT_EQ(w.exitButton.top, 593);
    EXPECT_EQ(w.exitButton.width, 75);
    EXPECT_EQ(w.exitButton.height, 25);

    // Real generators: workers always land in [1, 500], and seeds place them differently.
    std::set<std::pair<int, int>> places;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        Rng rng(seed);
        FakeHost h;
        // Start-up takes four draws, y and x for two workers, so the host is given exactly that
        // many before the world is built.
        for (int k = 0; k < 4; ++k)
            h.draws.push_back(rng.below(500));
        const World s = startedWorld(h);
        for (const Tpuffancsok& u : s.units) {
            EXPECT_GE(u.x, 1);
            EXPECT_LE(u.x, 500);
            EXPECT_GE(u.y, 1);
            EXPECT_LE(u.y, 500);
        }
        places.insert({s.units[0].x, s.units[0].y});
    }
    // At least 16 of the 20 first workers must stand in different places. Up to four repeats are
    // allowed because two seeds may land on the same spot; with fixed seeds the outcome does not
    // vary from run to run.
    EXPECT_GT(places.size(), 15u);
}

struct UnitRow {
    UnitKind kind;
    Pic frame0;
    // The rows below are filled by position, so the order of these fields must match theirs.
    uint8_t speed, damage, maxHp;
};

TEST(Creation, UnitsCarryTheirKindsStatistics) {
    const UnitRow rows[] = {{UnitKind::puffancs, Pic::puff0, 2, 1, 100},
                            {UnitKind::kozkatona, Pic::kozkat0, 4, 2, 150},
                            {UnitKind::ellpuffancs, Pic::ellpuff0, 2, 1, 100},
                            {UnitKind::ellkozkatona, Pic::ellkozkat0, 4, 2, 150}};
    for (const UnitRow& r : rows) {
        // A fresh world for each row keeps the new unit at index 0. Side 1 is passed even for the
        // kinds of the other side, which shows that the side comes from the argument and not from
        // the kind.
        World w = emptyWorld();
        addUnit(w, r.kind, 10, 20, 1);
        ASSERT_EQ(w.unitCount, 1);
        const Tpuffancsok& u = w.units[0];
        EXPECT_EQ(u.x, 10);
        EXPECT_EQ(u.y, 20);
        EXPECT_EQ(u.sprite, r.frame0);
        EXPECT_EQ(u.speed, r.speed);
        EXPECT_EQ(u.damage, r.damage);
        EXPECT_EQ(u.maxHp, r.maxHp);
        EXPECT_EQ(u.hp, r.maxHp);
        EXPECT_EQ(u.order, Order::semmit);
        EXPECT_EQ(u.heading, 0);
        EXPECT_EQ(u.side, 1);
        EXPECT_TRUE(u.alive);
        EXPECT_FALSE(u.selected);
        EXPECT_EQ(u.target, 0);
        EXPECT_EQ(u.detourDir, 0);
    }
}

TEST(Creation, ReachAndRangeRoundHalvesToEven) {
    World w = emptyWorld();
    // Sizes are set before the units are added because reach is stored in the unit at creation.
    // The expected values are twice the picture's diagonal: 40 x 30 has diagonal 50 and gives 100;
    // 32 x 32 has about 45.25 and gives 90.51, rounded to 91.
    w.pictures[static_cast<size_t>(Pic::puff0)] = {40, 30};
    w.pictures[static_cast<size_t>(Pic::kozkat0)] = {32, 32};
    addUnit(w, UnitKind::puffancs, 0, 0, 0);
    addUnit(w, UnitKind::kozkatona, 0, 0, 0);
    EXPECT_EQ(w.units[0].reach, 100);
    EXPECT_EQ(w.units[1].reach, 91);

    addBuilding(w, BuildingKind::elllezertorony, 100, 100, 200, 1);  // 50 x 60
    // Four times the diagonal of a 50 x 60 picture, about 78.10, is 312.4, which rounds to 312.
    EXPECT_EQ(w.buildings[0].range, 312);
    EXPECT_TRUE(w.buildings[0].firing);
    EXPECT_EQ(w.buildings[0].cooldown, 0);
}

TEST(Creation, BuildingsAreCompleteOnlyAtFullHitPoints) {
    struct Row {
        BuildingKind kind;
        uint8_t maxHp;
    };
    const Row rows[] = {{BuildingKind::foepulet, 255},    {BuildingKind::lakohaz, 150},
                        {BuildingKind::laktanya, 250},    {BuildingKind::lezertorony, 200},
                        {BuildingKind::ellfoepulet, 255}, {BuildingKind::elllakohaz, 150},
                        {BuildingKind::elllaktanya, 250}, {BuildingKind::elllezertorony, 200}};
    for (const Row& r : rows) {
        World w = emptyWorld();
        // Both buildings go to the same spot, so addBuilding does not refuse an overlap. They
        // differ only in hit points, 1 against the maximum, which leaves those as the cause of the
        // different complete flags.
        addBuilding(w, r.kind, 900, 900, 1, 0);
        addBuilding(w, r.kind, 900, 900, r.maxHp, 0);
        EXPECT_EQ(w.buildings[0].maxHp, r.maxHp);
        EXPECT_FALSE(w.buildings[0].complete);
        EXPECT_TRUE(w.buildings[1].complete);
        EXPECT_EQ(w.buildings[0].sprite, buildingPicture(r.kind));
        EXPECT_EQ(w.buildings[0].production, Production::semmit);
        const bool tower =
            r.kind == BuildingKind::lezertorony || r.kind == BuildingKind::elllezertorony;
        // Comparing two truth values checks both directions: a tower must have a range, and any
        // other kind must have none.
        EXPECT_EQ(w.buildings[0].range != 0, tower);
    }
}

TEST(Frames, HeadingPicksTheOctant) {
    EXPECT_EQ(frameForHeading(UnitKind::kozkatona, 0), Pic::kozkat0);
    // 360 / 45 is 8, one past the last frame, so a full turn has to wrap to frame 0. Elsewhere the
    // division is cut down, not rounded: 44.99 stays in frame 0 and 359.9 in frame 7.
    EXPECT_EQ(frameForHeading(UnitKind::kozkatona, 360), Pic::kozkat0);
    EXPECT_EQ(frameForHeading(UnitKind::kozkatona, 44.99), Pic::kozkat0);
    EXPECT_EQ(frameForHeading(UnitKind::kozkatona, 45), frameOf(Pic::kozkat0, 1));
    EXPECT_EQ(frameForHeading(UnitKind::ellpuffancs, 270), frameOf(Pic::ellpuff0, 6));
    EXPECT_EQ(frameForHeading(UnitKind::ellkozkatona, 359.9), frameOf(Pic::ellkozkat0, 7));
}

TEST(Removal, LaterEntriesAndReferencesMoveDown) {
    World w = emptyWorld();
    for (int k = 0; k < 5; ++k)
        addUnit(w, UnitKind::puffancs, k * 100, 0, 0);
    addBuilding(w, BuildingKind::lakohaz, 0, 0, 1, 0);
    addBuilding(w, BuildingKind::lakohaz, 500, 0, 1, 0);
    addBuilding(w, BuildingKind::foepulet, 900, 0, 255, 0);
    // Unit 0 chases unit 4, unit 1 chases unit 2, unit 3 builds building 2.
    w.units[0].order = Order::uldoz, w.units[0].target = 4;
    w.units[1].order = Order::harcol, w.units[1].target = 2;
    w.units[3].order = Order::epit, w.units[3].target = 2;
    w.units[4].order = Order::megy, w.units[4].target = 3;  // not a reference while walking
    w.builderIndex = 3;

    // Indices above the removed one drop by one, an index equal to it becomes -1, and lower ones
    // stay. The x values, 100 times the original index, show which unit ended up in which slot.
    removeUnit(w, 2);
    ASSERT_EQ(w.unitCount, 4);
    EXPECT_EQ(w.units.size(), 4u);
    EXPECT_EQ(w.units[2].x, 300);
    EXPECT_EQ(w.units[3].x, 400);
    EXPECT_EQ(w.units[0].target, 3);   // followed its unit
    EXPECT_EQ(w.units[1].target, -1);  // its unit is gone
    EXPECT_EQ(w.units[2].target, 2);   // a building reference is not touched by a unit removal
    // This is the walking unit, formerly number 4. Its 3 would have become 2 if the removal had
    // taken it for a unit index, so the order decides whether a target is adjusted.
    EXPECT_EQ(w.units[3].target, 3);
    EXPECT_EQ(w.builderIndex, 2);

    // The main building's training icon follows it when an earlier building goes.
    w.buttons.resize(1);
    // The third value is the owner, here building 2, the same one that the building worker
    // targets. Both must follow it from 2 to 1 and then turn to -1 when it is removed itself.
    w.buttons[0] = {79, 953, 2, Pic::puffIcon, Command::puffancs};
    w.buttonCount = 1;
    removeBuilding(w, 0);
    EXPECT_EQ(w.buildingCount, 2);
    EXPECT_EQ(w.buttons[0].owner, 1);
    EXPECT_EQ(w.units[2].target, 1);
    removeBuilding(w, 1);
    EXPECT_EQ(w.buttons[0].owner, -1);
    EXPECT_EQ(w.units[2].target, -1);
    removeBuilding(w, 7);  // nothing there: nothing happens
    EXPECT_EQ(w.buildingCount, 1);
}

// Every value from the first to `last` has a name that reads back as it (so no two share one),
// and past the last there is no name.
template <typename E>
void roundTrips(E last, std::optional<E> (*from)(std::string_view)) {
    // This relies on the enumerators being numbered from 0 without gaps. If a named value is added
    // after `last`, the final check finds a name where it expects "?" and fails until the caller
    // passes the new last value.
    const int n = static_cast<int>(last) + 1;
    for (int k = 0; k < n; ++k) {
        const auto v = static_cast<E>(k);
        EXPECT_NE(toString(v), "?") << k;
        EXPECT_EQ(from(toString(v)), v) << toString(v);
    }
    EXPECT_EQ(toString(static_cast<E>(n)), "?");
}

TEST(Names, EveryEnumRoundTrips) {
    roundTrips(UnitKind::ellkozkatona, unitKindFrom);
    roundTrips(BuildingKind::elllezertorony, buildingKindFrom);
    roundTrips(Order::tamadva, orderFrom);
    roundTrips(Production::ellkozkatona, productionFrom);
    roundTrips(Command::kozkatona, commandFrom);
    roundTrips(Mode::tamad, modeFrom);
    // Spellings are pinned here because the round trip would still pass if a name changed in both
    // directions at once.
    EXPECT_EQ(toString(Order::visszalo), "visszalo");
    EXPECT_EQ(toString(Order::tamadva), "tamadva");
    EXPECT_EQ(toString(BuildingKind::elllezertorony), "elllezertorony");
    EXPECT_FALSE(orderFrom("Semmit"));
}

TEST(Assets, FortyEightFilesWithTheirNames) {
    const auto order = loadOrder();
    std::set<std::string> paths;
    for (Pic p : order)
        paths.insert(assetPath(p));
    // The set drops duplicates, so two pictures sharing a path would bring the count below the
    // number loaded.
    EXPECT_EQ(paths.size(), 48u);
    EXPECT_EQ(assetPath(order[0]), "egysegek/puffancs/puff0.bmp");
    EXPECT_EQ(assetPath(order[1]), "egysegek/kozkatona/kozkat0.bmp");
    EXPECT_EQ(assetPath(order[2]), "egysegek/ellpuffancs/ellpuff0.bmp");
    EXPECT_EQ(assetPath(order[3]), "egysegek/ellkozkatona/ellkozkat0.bmp");
    // Unit frames are interleaved by kind: frame 0 of the four kinds, then the next frame. Index
    // 31 is 7 * 4 + 3, the last kind's frame 7. Buildings follow from 32 and icons from 40.
    EXPECT_EQ(assetPath(order[31]), "egysegek/ellkozkatona/ellkozkat7.bmp");
    EXPECT_EQ(assetPath(order[32]), "epuletek/foepulet.bmp");
    EXPECT_EQ(assetPath(order[39]), "epuletek/elllezertorony.bmp");
    EXPECT_EQ(assetPath(order[40]), "ikonok/epitikon.bmp");
    EXPECT_EQ(assetPath(order[47]), "ikonok/kozkatikon.bmp");
    EXPECT_TRUE(isTransparent(Pic::elllezertorony));
    EXPECT_FALSE(isTransparent(Pic::epitIcon));
}

// The first language from a desktop's locale or a browser's language tag.
TEST(Languages, TheLocaleNamesTheFirstLanguage) {
    // An empty result means that the locale names no language, which differs from 1, given for a
    // language other than Hungarian. The row "hun" shows that the whole language part is compared
    // and not just its first two letters, and "HU-hu" that case is ignored.
    const struct {
        const char* locale;
        std::optional<uint8_t> language;
    } rows[] = {{"hu_HU.UTF-8", 0},
                {"hu", 0},
                {"HU-hu", 0},
                {"en_GB.UTF-8", 1},
                {"en-US", 1},
                {"de_DE", 1},
                {"pt-BR", 1},
                {"C", std::nullopt},
                {"C.UTF-8", std::nullopt},
                {"POSIX", std::nullopt},
                {"", std::nullopt},
                {"hun", 1}};
    for (const auto& r : rows)
        EXPECT_EQ(languageOfLocale(r.locale), r.language) << r.locale;
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
