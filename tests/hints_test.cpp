// The first-match hints: the plan that wins, read from what exists and what is selected, the
// raid's hint until it is answered or over, none once the match is decided; their words in both
// languages, by pointer and by touch; and a whole match the reference player plays through them.
#include <algorithm>
#include <functional>

#include "fixture.h"
#include "players/reference_player.h"
#include "session/session.h"
#include "ui/keyboard.h"
#include "ui/panel.h"
#include "world/create.h"
#include "world/texts.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// A match of seed 1 on a 1280 x 720 screen.
Match matchOn(Rules rules) {
    MatchStart start{1, {1280, 720}, std::nullopt};
    start.rules = rules;
    return Match(start, fixtureSizes());
}

// The player's town hall (0) and barracks (1), two workers (0 and 1) and the computer's barracks
// far away, to be changed by each row.
struct Home {
    World w = emptyWorld();
    Home() {
        addBuilding(w, BuildingKind::foepulet, 400, 400, 1, 0);
        addBuilding(w, BuildingKind::laktanya, 700, 400, 1, 0);
        addBuilding(w, BuildingKind::elllaktanya, 3000, 3000, 250, 1);
        addUnit(w, UnitKind::puffancs, 300, 600, 0);
        addUnit(w, UnitKind::puffancs, 340, 600, 0);
    }
    Tepuletek& hall() { return w.buildings[0]; }
    Tepuletek& barracks() { return w.buildings[1]; }
    void finish(Tepuletek& b) { b.hp = b.maxHp, b.complete = true; }
    void noBarracks() { w.buildings.erase(w.buildings.begin() + 1), --w.buildingCount; }
    void noWorkers() {
        w.units.erase(w.units.begin(), w.units.begin() + 2);
        w.unitCount -= 2;
    }
    void selectWorker() {
        w.units[0].selected = true;
        showButtons(w, kWorkerMenu, -1);
    }
    void builds(int32_t worker, int32_t building) {
        w.units[static_cast<std::size_t>(worker)].order = Order::megyepiteni;
        w.units[static_cast<std::size_t>(worker)].target = building;
    }
    void privates(int n) {
        for (int k = 0; k < n; ++k)
            addUnit(w, UnitKind::kozkatona, 500 + 30 * k, 700, 0);
    }
    void placing(BuildingKind kind) { w.placement = Tepitendo{0, 0, buildingPicture(kind), kind}; }
    // A computer's private at (x, y) going for the player's first worker.
    void raider(int32_t x, int32_t y) {
        addUnit(w, UnitKind::ellkozkatona, x, y, 1);
        w.units.back().order = Order::uldoz, w.units.back().target = 0;
    }
};

// One row: a small world and the hint it calls for, the steps of the plan in order first.
TEST(Hints, ReadWhatTheMatchHasComeTo) {
    struct Row {
        const char* world;
        std::function<void(Home&)> make;
        Hint hint;
    };
    const auto built = [](Home& h) { h.finish(h.barracks()), h.builds(0, 0); };
    const Row rows[] = {
        // The barracks first, where the workers stand.
        {"the start", [](Home& h) { h.noBarracks(); }, {HintStep::selectWorkers}},
        {"a worker selected",
         [](Home& h) { h.noBarracks(), h.selectWorker(); },
         {HintStep::openBuildMenu}},
        {"the build menu",
         [](Home& h) { h.noBarracks(), h.selectWorker(), showButtons(h.w, kBuildMenu, -1); },
         {HintStep::chooseBarracks}},
        {"the barracks' ghost",
         [](Home& h) { h.noBarracks(), h.selectWorker(), h.placing(BuildingKind::laktanya); },
         {HintStep::placeBarracks}},
        {"a house's ghost",
         [](Home& h) { h.noBarracks(), h.selectWorker(), h.placing(BuildingKind::lakohaz); },
         {HintStep::letGo}},
        {"a worker selected, no menu",
         [](Home& h) { h.noBarracks(), h.w.units[0].selected = true; },
         {HintStep::letGo}},
        // Its foundation built up.
        {"its foundation, nobody at it", [](Home&) {}, {HintStep::selectWorkers}},
        {"its foundation, a worker selected",
         [](Home& h) { h.selectWorker(); },
         {HintStep::buildBarracks}},
        {"its foundation selected too",
         [](Home& h) { h.selectWorker(), h.barracks().selected = true; },
         {HintStep::buildBarracks, false, true}},
        {"its foundation, a worker at it",
         [](Home& h) { h.builds(1, 1); },
         {HintStep::buildBarracks, true}},
        {"its foundation, a worker at the town hall's",
         [](Home& h) { h.builds(1, 0); },
         {HintStep::selectWorkers}},
        // The town hall's foundation next.
        {"the barracks stands", [](Home& h) { h.finish(h.barracks()); }, {HintStep::selectWorkers}},
        {"the barracks stands, a worker selected",
         [](Home& h) { h.finish(h.barracks()), h.selectWorker(); },
         {HintStep::buildTownHall}},
        {"the barracks stands, the foundation selected",
         [](Home& h) { h.finish(h.barracks()), h.selectWorker(), h.hall().selected = true; },
         {HintStep::buildTownHall, false, true}},
        // Privates while the workers build, until the army is big enough.
        {"the town hall under way", built, {HintStep::openBarracks}},
        {"the barracks selected, no menu",
         [&](Home& h) { built(h), h.barracks().selected = true; },
         {HintStep::openBarracks, false, true}},
        {"the barracks' menu",
         [&](Home& h) { built(h), showButtons(h.w, kBarracksMenu, 1); },
         {HintStep::trainPrivates}},
        {"a private queued, three trained",
         [&](Home& h) { built(h), h.barracks().privateQueue = 1, h.privates(3); },
         {HintStep::trainPrivates, true, false, 3}},
        {"the army",
         [&](Home& h) { built(h), h.privates(kHintArmy); },
         {HintStep::attack, false, false, kHintArmy}},
        // The army sent: more privates while it fights (the barracks' menu is not open).
        {"the army at the computer's barracks",
         [&](Home& h) {
             built(h), h.privates(kHintArmy);
             h.w.units.back().order = Order::megybontani, h.w.units.back().target = 2;
         },
         {HintStep::openBarracks, false, false, kHintArmy}},
        {"the town hall stands too",
         [](Home& h) { h.finish(h.barracks()), h.finish(h.hall()); },
         {HintStep::openBarracks}},
        // No worker left: the town hall trains one, when it stands.
        {"no worker, no barracks",
         [](Home& h) { h.noBarracks(), h.noWorkers(); },
         {HintStep::done}},
        {"no worker, the barracks stands",
         [](Home& h) { h.finish(h.barracks()), h.noWorkers(); },
         {HintStep::openBarracks}},
        {"no worker, the town hall stands",
         [](Home& h) { h.finish(h.hall()), h.noWorkers(); },
         {HintStep::openTownHall}},
        {"no worker, the town hall selected",
         [](Home& h) { h.finish(h.hall()), h.noWorkers(), h.hall().selected = true; },
         {HintStep::openTownHall, false, true}},
        {"no worker, the town hall's menu",
         [](Home& h) { h.finish(h.hall()), h.noWorkers(), showButtons(h.w, kMainBuildingMenu, 0); },
         {HintStep::trainWorker}},
        {"no worker, one queued",
         [](Home& h) { h.finish(h.hall()), h.noWorkers(), h.hall().workerQueue = 1; },
         {HintStep::trainWorker, true}},
        // A raid near home, with an army or without; far away it is no raid.
        {"a raid", [](Home& h) { h.raider(360, 650); }, {HintStep::raid}},
        {"a raid, an army",
         [&](Home& h) { built(h), h.privates(2), h.raider(360, 650); },
         {HintStep::raidArmy}},
        {"a raid far away", [](Home& h) { h.raider(1500, 1500); }, {HintStep::selectWorkers}},
        // Decided: no hint, whoever won.
        {"lost",
         [](Home& h) {
             h.w.buildings.erase(h.w.buildings.begin(), h.w.buildings.begin() + 2);
             h.w.buildingCount = 1;
             h.noWorkers();
         },
         {HintStep::done}},
        {"won", [](Home& h) { h.w.buildings.pop_back(), --h.w.buildingCount; }, {HintStep::done}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.world);
        Home h;
        r.make(h);
        HintWatch watch;
        EXPECT_EQ(hintFor(h.w, watch), r.hint);
    }
}

// The raid's hint stays until the raid is answered (the army sent, the game slowed) or over,
// then the plan's next step; a later raid is told again.
TEST(Hints, TheRaidsHintLastsUntilItIsAnsweredOrOver) {
    Home h;
    h.finish(h.barracks()), h.builds(0, 0), h.privates(2);
    HintWatch watch;
    EXPECT_EQ(hintFor(h.w, watch).step, HintStep::openBarracks);
    h.raider(1000, 650);  // set out, still far
    const auto raiderAt = [&](int32_t x) { h.w.units.back().x = x; };
    EXPECT_EQ(hintFor(h.w, watch).step, HintStep::openBarracks);
    raiderAt(700);  // near home
    EXPECT_EQ(hintFor(h.w, watch).step, HintStep::raidArmy);
    raiderAt(950);  // a little back: still the raid
    EXPECT_EQ(hintFor(h.w, watch).step, HintStep::raidArmy);
    // Its victim fallen, the raider stands near for the next: still the raid.
    const Order set = h.w.units.back().order;
    h.w.units.back().order = Order::semmit;
    EXPECT_EQ(hintFor(h.w, watch).step, HintStep::raidArmy);
    h.w.units.back().order = set;
    raiderAt(1300);  // gone: the next step
    EXPECT_EQ(hintFor(h.w, watch).step, HintStep::openBarracks);
    raiderAt(700);  // back: told again
    EXPECT_EQ(hintFor(h.w, watch).step, HintStep::raidArmy);
    // The army sent: answered, and so until the raid is over, even when the army stands again.
    Tpuffancsok& privateOne = h.w.units[2];
    privateOne.order = Order::uldoz, privateOne.target = h.w.unitCount - 1;
    EXPECT_EQ(hintFor(h.w, watch).step, HintStep::openBarracks);
    privateOne.order = Order::semmit;
    EXPECT_EQ(hintFor(h.w, watch).step, HintStep::openBarracks);
    raiderAt(1300);
    hintFor(h.w, watch);
    raiderAt(700);
    EXPECT_EQ(hintFor(h.w, watch).step, HintStep::raidArmy);
    // The game slowed or paused: answered too.
    watch.slowed = true;
    EXPECT_EQ(hintFor(h.w, watch).step, HintStep::openBarracks);
    watch.slowed = false;
    EXPECT_EQ(hintFor(h.w, watch).step, HintStep::openBarracks);
}

// Every hint in both languages, by pointer and by touch: all its words filled in, a click's
// words only by pointer and a tap's only by touch, H named only by pointer.
TEST(Hints, SpeakBothLanguagesByPointerAndByTouch) {
    for (int step = 0; step < static_cast<int>(HintStep::done); ++step)
        for (const bool underWay : {false, true})
            for (const bool twice : {false, true})
                for (const uint8_t language : {0, 1})
                    for (const bool touch : {false, true}) {
                        const Hint hint{static_cast<HintStep>(step), underWay, twice, 3};
                        const std::string said = hintText(hint, language, touch);
                        SCOPED_TRACE(said);
                        EXPECT_FALSE(said.empty());
                        EXPECT_EQ(said.find('{'), std::string::npos);
                        const char* click = language == 0 ? "attints" : "lick";
                        const char* tap = language == 0 ? "oppints" : "tap";
                        EXPECT_EQ(said.find(touch ? click : tap), std::string::npos);
                        EXPECT_EQ(said.find("H:") != std::string::npos, !touch);
                        if (twice) {
                            EXPECT_NE(said.find(language == 0 ? "kétszer" : "twice"),
                                      std::string::npos);
                        }
                    }
    EXPECT_EQ(hintText({HintStep::done}, 1, false), "");
    EXPECT_NE(hintText({HintStep::openBuildMenu}, 1, false).find("A barracks first"),
              std::string::npos);
    EXPECT_NE(hintText({HintStep::trainPrivates, true, false, 3}, 1, false).find("(3 of 8)"),
              std::string::npos);
    EXPECT_EQ(
        hintText({HintStep::openBarracks}, 0, true).rfind("Képezz közlegényeket: koppints", 0), 0u);
}

// The hints through a whole match the reference player plays (the plan they teach): each step
// shown once the step before it is done, in the plan's order, each in a world that calls for it;
// none once the match is won. H hides and shows them and, after a won match, brings them back
// (the help says so).
TEST(Hints, FollowTheMatchAndComeBackWithH) {
    Session s(matchOn({}), nullptr);
    EXPECT_EQ(s.hint(), HintStep::selectWorkers);
    EXPECT_NE(s.frame(false).hint.find("Jelöld ki a munkásaidat"), std::string::npos);
    s.input({Input::key, MouseButton::left, 0, 0, kKeyL});
    EXPECT_NE(s.frame(false).hint.find("Select your workers"), std::string::npos);
    EXPECT_NE(s.frame(false).hint.find("L: magyarul"), std::string::npos);
    s.useTouch(true);
    EXPECT_NE(s.frame(false).hint.find("tap"), std::string::npos) << s.frame(false).hint;
    EXPECT_EQ(s.frame(false).hint.find("H:"), std::string::npos);
    s.useTouch(false);
    s.key(PlayerKey::hints);
    EXPECT_EQ(s.hint(), HintStep::done);
    EXPECT_EQ(s.frame(false).hint, "");
    s.key(PlayerKey::hints);
    std::vector<HintStep> seen{s.hint()};
    ReferencePlayer player(300);
    while (s.world().tick < 30000 && s.outcome() == Outcome::undecided) {
        for (const Input& in : player.act(s.world()))
            s.input(in);
        s.advance(10);
        const HintStep h = s.hint();
        if (h == seen.back()) continue;
        seen.push_back(h);
        const World& w = s.world();
        const auto has = [&](BuildingKind k) {
            return std::any_of(w.buildings.begin(), w.buildings.end(), [&](const Tepuletek& b) {
                return b.side == 0 && b.kind == k && b.complete;
            });
        };
        const auto privates = std::count_if(w.units.begin(), w.units.end(), [](const auto& u) {
            return u.side == 0 && u.kind == UnitKind::kozkatona;
        });
        if (h == HintStep::buildTownHall || h == HintStep::openBarracks ||
            h == HintStep::trainPrivates) {
            EXPECT_TRUE(has(BuildingKind::laktanya)) << int(h);
        }
        if (h == HintStep::attack) {
            EXPECT_GE(privates, kHintArmy);
        }
    }
    EXPECT_EQ(s.outcome(), Outcome::won);
    EXPECT_EQ(seen.back(), HintStep::done);
    // The plan's steps each came, in its order (the raid's or a right click's in between).
    const HintStep plan[] = {HintStep::selectWorkers,  HintStep::openBuildMenu,
                             HintStep::chooseBarracks, HintStep::placeBarracks,
                             HintStep::buildBarracks,  HintStep::trainPrivates,
                             HintStep::attack,         HintStep::done};
    auto from = seen.begin();
    for (HintStep step : plan) {
        from = std::find(from, seen.end(), step);
        ASSERT_NE(from, seen.end()) << "step " << int(step) << " not seen in its turn: " << [&] {
            std::string all;
            for (HintStep k : seen)
                all += std::to_string(int(k)) + " ";
            return all;
        }();
    }

    // After a won match: no hints until H, and the help says H brings them back.
    Session quiet(matchOn({}), nullptr, {100, false, false});
    EXPECT_EQ(quiet.hint(), HintStep::done);
    quiet.key(PlayerKey::help);
    const std::vector<std::string> help = quiet.frame(false).help;
    EXPECT_NE(std::find(help.begin(), help.end(), std::string(text(Text::helpHintsBack, 0))),
              help.end());
    quiet.key(PlayerKey::help);
    EXPECT_FALSE(quiet.hintsBroughtBack());
    quiet.key(PlayerKey::hints);
    EXPECT_EQ(quiet.hint(), HintStep::selectWorkers);
    EXPECT_TRUE(quiet.hintsBroughtBack());
}

// A raid's hint in a real match: shown when the computer comes near home (not when it sets out)
// and until the game is slowed, then the plan's next step; a lost match shows none.
TEST(Hints, ARaidInAMatchIsToldUntilTheGameIsSlowed) {
    Session s(matchOn({Difficulty::hard, false}), nullptr);
    while (s.hint() != HintStep::raid && s.outcome() == Outcome::undecided &&
           s.world().tick < 20000)
        s.advance(10);
    ASSERT_EQ(s.hint(), HintStep::raid);
    s.advance(15000);  // unanswered, it stays while the raid is near
    if (s.outcome() == Outcome::undecided) {
        EXPECT_EQ(s.hint(), HintStep::raid);
    }
    s.key(PlayerKey::slower);
    EXPECT_NE(s.hint(), HintStep::raid);
    while (s.outcome() == Outcome::undecided && s.world().tick < 200000)
        s.advance(1000);
    ASSERT_EQ(s.outcome(), Outcome::lost);
    EXPECT_EQ(s.hint(), HintStep::done);
    EXPECT_EQ(s.frame(false).hint, "");
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
