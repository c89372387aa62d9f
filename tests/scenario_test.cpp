// Whole scenes through the headless runner: scripts, matches, golden hashes, the command line.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "fixture.h"
#include "match/hash.h"
#include "match/match.h"
#include "match/recording.h"
#include "platform/offscreen.h"
#include "platform/picture_files.h"
#include "recording_canvas.h"
#include "ui/render.h"
#include "world/spatial.h"
#include "world/texts.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// The pictures are loaded once per process, on the first call; later calls hand back the same
// sizes, so the matches in these tests share them. A load that fails is reported in whichever test
// happened to call first. The check is EXPECT because a fatal ASSERT can stand only in a function
// that returns void.
const LoadedSizes& assetSizes() {
    static const LoadedSizes sizes = [] {
        PictureFiles files;
        std::string error;
        EXPECT_TRUE(loadPictureFiles(SKIRMISH_ASSETS, files, error)) << error;
        return files.sizes();
    }();
    return sizes;
}

// What is left of a run once play() has returned. The world is a value of its own, since the Match
// that produced it dies with play().
struct Played {
    World w;
    RunResult result;
};

// Runs one script from the test data folder for at most `ticks` ticks and returns the last world.
// Seed and screen come from the arguments, while the rules come from the script's header. `onTick`
// sees the worlds as the run goes by, for checks that the final state cannot answer.
Played play(const std::string& name, uint32_t seed, uint64_t ticks, int32_t screenW = 1920,
            int32_t screenH = 1080, const std::function<void(const World&)>& onTick = {}) {
    Played p;
    Script s;
    std::string error;
    // Like assetSizes(), this function returns a value, so its checks are EXPECT: after a failure
    // here the run still goes on and the caller gets some world back.
    EXPECT_TRUE(openScript(std::string(SKIRMISH_TEST_DATA) + "/" + name, false, s, error)) << error;
    // By the rules the script names (version 1 without a line: every golden is).
    const Rules rules = recordedStart(s.header()).rules;
    // The script is moved into the match here, so anything wanted from its header has to be read
    // before this line, as the rules are.
    Match m({seed, {screenW, screenH}, std::nullopt, rules}, assetSizes(), std::move(s));
    p.result = m.run(ticks, [&](const World& w) {
        // The default `onTick` is empty, and calling an empty std::function throws, hence the test
        // before the call.
        if (onTick) onTick(w);
    });
    EXPECT_TRUE(p.result.ok) << p.result.error;
    p.w = m.world();
    return p;
}

// Counts units and buildings together, and splits them into side 0 and everybody else. Comparing
// the two truth values does it: with owners 0, 1 and 2, sideCount(w, 0) is 1 and sideCount(w, 1)
// is 2. A result of 0 for side 1 therefore means that no side but 0 has anything left.
int sideCount(const World& w, uint8_t side) {
    int n = 0;
    for (const Tpuffancsok& u : w.units)
        n += (u.side == 0) == (side == 0);
    for (const Tepuletek& b : w.buildings)
        n += (b.side == 0) == (side == 0);
    return n;
}

// Six ticks are enough for the order to be given and the worker to take its first step, which pins
// the exact numbers of a building just placed. The second run then checks how the same order ends.
TEST(Scenario, TypicalOrderPlacesABarracksAndSendsTheWorker) {
    const Played p = play("typical_order.txt", 7, 6, 1280, 720);
    const World& w = p.w;
    // Fatal, because index 3 is read next. The new building is the last of the four, and the same
    // index must turn up below as the worker's target.
    ASSERT_EQ(w.buildingCount, 4);
    const Tepuletek& b = w.buildings[3];
    EXPECT_EQ(b.kind, BuildingKind::laktanya);
    EXPECT_EQ(b.x, 700);
    EXPECT_EQ(b.y, 300);
    EXPECT_EQ(b.hp, 1);
    EXPECT_FALSE(b.complete);
    EXPECT_TRUE(b.selected);
    EXPECT_FALSE(w.placement);
    EXPECT_EQ(w.builderIndex, 0);
    const Tpuffancsok& worker = w.units[0];
    EXPECT_EQ(worker.order, Order::megyepiteni);
    EXPECT_EQ(worker.target, 3);
    EXPECT_EQ(worker.destX, 700);
    // The extra parentheses are for the macro: the preprocessor does not treat braces as grouping,
    // so the commas inside Point{...} would otherwise split the argument.
    EXPECT_EQ((Point{worker.x, worker.y}), (Point{395, 118}));  // one step towards it
    EXPECT_EQ(w.units[1].order, Order::semmit);

    // Carried on, the worker gets there and builds the barracks up, a beam each tick.
    const Played later = play("typical_order.txt", 7, 300, 1280, 720);
    // `later` is a second match played from the start with the same seed, not a continuation of
    // `p`. It stands for the same match later on because equal script, seed and screen give equal
    // play.
    EXPECT_EQ(later.w.units[0].order, Order::epit);
    // The barracks stood at 1 hp in the first run, so more than 100 can only come from the
    // building work since then.
    EXPECT_GT(later.w.buildings[3].hp, 100);
    EXPECT_EQ(later.w.beams.size(), 1u);
}

// The rule that a unit's picture stays clear of buildings is checked while it walks, not just at
// the end, since a walk straight through the barracks would finish in the same place.
TEST(Scenario, PrivateWalksRoundABarracksToTheFarSide) {
    int ticksInDetour = 0;
    const Played p = play("detour.txt", 3, 400, 1920, 1080, [&](const World& w) {
        const Tpuffancsok& u = w.units[0];
        // An ASSERT inside this lambda leaves the lambda alone, not the test. The run carries on
        // after a bad tick, and that tick is not counted as part of the detour.
        ASSERT_TRUE(clearOfBuildings(w, u.x, u.y, w.size(u.sprite).w, w.size(u.sprite).h))
            << "tick " << w.tick;
        // Adds 1 for a tick with either direction of detour, as the comparison yields 0 or 1
        // whatever the sign or size of detourDir.
        ticksInDetour += u.detourDir != 0;
    });
    const Tpuffancsok& u = p.w.units[0];
    EXPECT_EQ(u.order, Order::semmit);
    EXPECT_GE(u.x, 1146);
    EXPECT_NEAR(u.y, 500, 4);
    // Shows that the barracks really was in the way. Without this the test would also pass for a
    // path that met no obstacle.
    EXPECT_GT(ticksInDetour, 10);
}

// Settling is shown by playing the same match twice, to tick 2000 and to tick 2100, and finding
// the ten units in the same places. One run alone could not tell a unit at rest from one caught
// between two steps.
TEST(Scenario, CrowdOfTenSpreadsOutAndSettles) {
    const Played p = play("crowd.txt", 3, 2000);
    const Played q = play("crowd.txt", 3, 2100);
    ASSERT_EQ(p.w.unitCount, 10);
    for (int32_t i = 0; i < 10; ++i) {
        const Tpuffancsok& u = p.w.units[static_cast<size_t>(i)];
        EXPECT_EQ(u.order, Order::semmit);
        const Size s = p.w.size(u.sprite);
        // Starting at i + 1 compares each pair once, 45 pairs for ten units, and keeps a unit from
        // being tested against itself.
        for (int32_t j = i + 1; j < 10; ++j) {
            const Tpuffancsok& o = p.w.units[static_cast<size_t>(j)];
            // Both rectangles take their size from unit i's picture, so the check is exact for
            // units whose pictures are equally big.
            EXPECT_FALSE(overlaps(rectAround(u.x, u.y, s.w, s.h), rectAround(o.x, o.y, s.w, s.h)))
                << i << "," << j;
        }
        EXPECT_EQ(u.x, q.w.units[static_cast<size_t>(i)].x);  // settled: nobody moves any more
        EXPECT_EQ(u.y, q.w.units[static_cast<size_t>(i)].y);
    }
}

// The cap of 20000 ticks is far beyond the end on purpose: the run has to stop by itself when the
// game closes. The command line test expects the same script to close at tick 6300, so a change to
// the script or the rules that moves this tick moves it there too.
TEST(Scenario, PlayerWinsAMatchByScript) {
    const Played p = play("victory.txt", 7, 20000, 1280, 720);
    EXPECT_TRUE(p.result.closed);
    EXPECT_EQ(p.w.tick, 6300u);  // the end button was clicked
    // Fatal because the next line looks inside endButton, which is empty until the match has been
    // decided.
    ASSERT_TRUE(p.w.endButton);
    EXPECT_EQ(p.w.endButton->outcome, Outcome::won);
    EXPECT_EQ(sideCount(p.w, 1), 0);
    EXPECT_GT(sideCount(p.w, 0), 10);
}

// The counterpart of the scripted win. The match is decided well enough to offer the end button,
// but nobody clicks it, so the run goes on to its cap and `closed` stays false.
TEST(Scenario, PlayerWhoDoesNothingLoses) {
    const Played p = play("idle.txt", 7, 3000, 1280, 720);
    EXPECT_FALSE(p.result.closed);
    ASSERT_TRUE(p.w.endButton);
    EXPECT_EQ(p.w.endButton->outcome, Outcome::lost);
    EXPECT_EQ(sideCount(p.w, 0), 0);
    EXPECT_GT(sideCount(p.w, 1), 2);
}

// The golden runs, from their one table (tests/data/goldens.txt): a won and a lost match, the
// typical order, crowds relocating round buildings and each other, a battle of privates,
// workers and towers with its kills and removals, and a match left alone until the computer has
// won and its idle army keeps growing.
struct Golden {
    // The fields follow the order of the words in a row: name with a colon, script, seed, screen,
    // ticks, then the mode with its hashes.
    std::string name, script;
    uint32_t seed = 0;
    int32_t screenW = 0, screenH = 0;
    uint64_t ticks = 0, every = 0;  // every 0: only the final hash
    // One hash for a "final" row. For an "every" row they are in tick order, so index k belongs to
    // tick (k + 1) * every.
    std::vector<std::string> hashes;
};

// Reads rows of the form "name: script seed WxH ticks final hash" or "name: script seed WxH ticks
// every N hash hash ...". A row whose shape is wrong is reported with its text but still returned,
// so the tests that use it will fail on it as well.
std::vector<Golden> goldens() {
    std::ifstream in(std::string(SKIRMISH_TEST_DATA) + "/goldens.txt");
    EXPECT_TRUE(in);
    std::vector<Golden> out;
    for (std::string line; std::getline(in, line);) {
        // The test for an empty line has to come first, since line[0] is looked at next. A # marks
        // a comment only in the first column.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Golden g;
        std::string screen, mode;
        char x = 0;
        words >> g.name >> g.script >> g.seed >> screen >> g.ticks >> mode;
        // "1280x720" is read as 1280, then the one character x, then 720. The character is taken
        // just to get past it.
        std::istringstream(screen) >> g.screenW >> x >> g.screenH;
        // The interval stands before the hashes, so it must be taken off the stream first or it
        // would be stored as the first hash.
        if (mode == "every") words >> g.every;
        for (std::string h; words >> h;)
            g.hashes.push_back(h);
        // Reading by words leaves the colon on the name: "victory:" becomes "victory", which is
        // what later comparisons by name expect.
        g.name.pop_back();  // the colon
        // The number of hashes must fit the length of the run: 600 ticks with every 100 needs six.
        // `every > 0` is tested before the division so that a missing interval fails here instead
        // of dividing by zero.
        EXPECT_TRUE((mode == "final" && g.hashes.size() == 1) ||
                    (mode == "every" && g.every > 0 && g.hashes.size() == g.ticks / g.every))
            << line;
        out.push_back(g);
    }
    return out;
}

TEST(Scenario, GoldenHashes) {
    const std::vector<Golden> rows = goldens();
    EXPECT_EQ(rows.size(), 11u);
    for (const Golden& g : rows) {
        std::vector<std::string> seen;
        const Played p = play(g.script, g.seed, g.ticks, g.screenW, g.screenH, [&](const World& w) {
            if (g.every > 0 && w.tick % g.every == 0) seen.push_back(hex16(stateHash(w)));
        });
        if (g.every == 0) seen.push_back(hex16(stateHash(p.w)));
        if (seen == g.hashes) continue;
        // Where it first went astray, and how to find the tick and the fields.
        std::size_t k = 0;
        while (k < seen.size() && k < g.hashes.size() && seen[k] == g.hashes[k])
            ++k;
        const uint64_t at = g.every > 0 ? (k + 1) * g.every : p.w.tick;
        ADD_FAILURE() << "golden \"" << g.name << "\" (" << g.script << ", seed " << g.seed
                      << ") differs first at tick " << at
                      << (g.every > 0 && k > 0
                              ? " (it agreed at tick " + std::to_string(k * g.every) + ")"
                              : std::string())
                      << ": expected " << (k < g.hashes.size() ? g.hashes[k] : "nothing")
                      << ", got " << (k < seen.size() ? seen[k] : "nothing")
                      << "\n  the first tick and the fields that differ: tests/goldens.py diff "
                      << g.name << " (see docs/goldens.md)";
    }
}

// No text is a rule: with every row of the text table in both languages replaced (a translation
// fixed, a caption reworded), the won and the lost golden matches end on their golden hashes,
// while the frame shows the new words.
TEST(Scenario, TheTextTableMovesNoHash) {
    // Held by pointer in a vector of the test's own scope, so that the override objects live
    // through both the play and the painting below.
    std::vector<std::unique_ptr<TextOverride>> reworded;
    // Walks the enumeration by number, which relies on its values running from 0 without gaps and
    // on `count` staying last.
    for (int t = 0; t < static_cast<int>(Text::count); ++t)
        for (uint8_t language : {0, 1})
            reworded.push_back(
                std::make_unique<TextOverride>(static_cast<Text>(t), language, "(reworded)"));
    // Counts the goldens really compared. If one of the two names changed in the table, the loop
    // would skip it without a word; the check at the end turns that into a failure.
    int checked = 0;
    for (const Golden& g : goldens()) {
        if (g.name != "victory" && g.name != "lost") continue;
        const Played p = play(g.script, g.seed, g.ticks, g.screenW, g.screenH);
        // back() serves both kinds of row: a "final" row has a single hash, and in an "every" row
        // the last one is the end state as long as the run ends on a multiple of the interval.
        EXPECT_EQ(hex16(stateHash(p.w)), g.hashes.back()) << g.name;
        ASSERT_TRUE(p.w.endButton) << g.name;
        // The frame is painted into a canvas that keeps the calls, so the words can be looked for
        // as text instead of in pixels. One reworded text in the frame is enough.
        RecordingCanvas c;
        FormPaint(p.w, c, {0, 0});
        bool shown = false;
        for (const Call& k : c.only("text"))
            shown = shown || k.text == "(reworded)";
        EXPECT_TRUE(shown) << g.name;
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

// Recordings kept from earlier builds (made by the window, the page and the reference player, on
// every level) and the ones the fuzzer starts from replay to their own end, each by the rules
// version it names (1 when it names none); naming that version outright changes nothing. A
// stale corpus recording would only teach the fuzzer the "differs" path.
TEST(Scenario, KeptRecordingsReplayByTheirRulesVersion) {
    int replayed = 0;
    for (const char* sub : {"/recordings", "/../fuzz/corpus/recording"}) {
        const std::string folder = std::string(SKIRMISH_TEST_DATA) + sub;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".txt") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            std::string named = text.str();
            if (named.find("\nrules ") == std::string::npos) {
                const std::size_t screen = named.find("\nscreen ");
                ASSERT_NE(screen, std::string::npos) << entry.path();
                named.insert(named.find('\n', screen + 1) + 1, "rules 1\n");
            }
            std::vector<uint64_t> hashes;
            for (const std::string& t : {text.str(), named}) {
                Script script;
                std::string error;
                ASSERT_TRUE(scriptFromText(t, true, script, error)) << entry.path() << error;
                const MatchStart start = recordedStart(script.header());
                EXPECT_GE(start.rules.version, kFirstRulesVersion);
                EXPECT_LE(start.rules.version, kLatestRulesVersion);
                Match m(start, assetSizes(), std::move(script));
                m.run(kMaxTick);
                ASSERT_TRUE(m.drain()) << m.error();
                const ReplayCheck check = checkReplay(m.script().header(), m);
                EXPECT_TRUE(check.matches) << entry.path() << ": " << check.summary();
                hashes.push_back(check.hash);
            }
            EXPECT_EQ(hashes[0], hashes[1]) << entry.path();
            ++replayed;
        }
    }
    EXPECT_GE(replayed, 10);
}

TEST(Script, MalformedLinesAreNamed) {
    struct Row {
        const char* text;
        const char* error;
    };
    std::string ids;  // as many as a command takes
    // Appended, not added to a literal: g++'s optimiser warns of a false overlap (-Wrestrict).
    for (std::size_t k = 1; k <= kMaxCommandIds; ++k)
        ids.append(" ").append(std::to_string(k));
    const std::string tooManyIds =
        std::string("rules 4\n3 rally 0 400 300").append(ids).append(" 257");
    const Row rows[] = {
        {"0 move 1", "line 1: \"move\" takes 2 values"},
        {"# fine\n\n5 key 76\nx key 76", "line 4: \"x\" is not a tick number"},
        {"3 jump 1 2", "line 1: unknown event \"jump\""},
        {"3 down wheel 1 2", "line 1: button must be left, right or middle"},
        {"seed 5\nscreen 800x600\nlanguage 1\n0 key 76\nseed 6",
         "line 5: \"seed\" must come before the first event"},
        {"screen 800x60\n", "line 1: \"800x60\" is not a screen size such as 1920x1080"},
        {"0 key 76\nend 5 12ab\n", "line 2: \"12ab\" is not a 16-digit hexadecimal hash"},
        {"0 key 76\nend 5 0123456789abcdef\n6 key 76",
         "line 3: nothing may follow the end line but a resume at its tick"},
        {"0 key 76\nend 5 0123456789abcdef 0\n6 resume",
         "line 3: nothing may follow the end line but a resume at its tick"},
        {"0 key 76\nend 5 0123456789abcdef 0\nend 5 0123456789abcdef 0",
         "line 3: nothing may follow the end line but a resume at its tick"},
        {"0 key 76\n1 move 1\x01 2", "line 2: not text (a control character)"},
        {"3 unit tank 1 2 0", "line 1: unknown unit kind \"tank\""},
        {"3 building laktanya 1 2 300 0", "line 1: \"300\" is not a whole number from 0 to 255"},
        {"3 set unit 0 hp 256", "line 1: \"256\" is not a whole number from 0 to 255"},
        {"3 set unit 0 order fly", "line 1: unknown value \"fly\""},
        {"3 set world nothing 1", "line 1: unknown field \"nothing\""},
        {"3 confirm maybe", "line 1: answer must be yes or no"},
        {"5 key 76\n4 key 76", "line 2: tick 4 comes before the line above"},
        {"7", "line 1: no event after the tick number"},
        {"3 unit puffancs 2000000 0 0",
         "line 1: \"2000000\" is not a whole number from -1000000 to 1000000"},
        {"3 set unit 0 heading 400", "line 1: \"400\" is not a number from 0 to 360"},
        // No file can keep a replay running for ever.
        {"8640001 key 76",
         "line 1: tick 8640001 is beyond the longest match (8640000 ticks: one day)"},
        {"0 key 76\nend 9223372036854775807 0123456789abcdef",
         "line 2: tick 9223372036854775807 is beyond the longest match (8640000 ticks: one "
         "day)"},
        {"seed 5\nseed 5\n0 key 76", "line 2: \"seed\" is given twice"},
        {"rules 1\nrules 1\n", "line 2: \"rules\" is given twice"},
        {"rules 0\n", "line 1: \"0\" is not a rules version"},
        {"rules one\n", "line 1: \"one\" is not a rules version"},
        {"rules 7\n",
         "line 1: the match was played by rules 7, newer than this game's (it knows rules 1 to 6): "
         "a newer Skirmish replays it"},
        {"screen 800x600\nlanguage 1\nscreen 800x600", "line 3: \"screen\" is given twice"},
        {"0 key 76\n50 key 76\nend 40 0123456789abcdef",
         "line 3: the end tick 40 comes before the last event's tick 50"},
        {"0 key 76\n50 key 76\nend 0 0123456789abcdef 7",
         "line 3: the end tick 0 comes before the last event's tick 50"},
        // A field or an order of a later version than the file's (a script without a version
        // plays by the first).
        {"rules 1\n3 set unit 0 attacking true",
         "line 2: \"attacking\" came with rules 3: this match plays by rules 1"},
        {"rules 2\n3 set unit 0 order tamadva",
         "line 2: \"tamadva\" came with rules 3: this match plays by rules 2"},
        {"3 set world scrolling 255",
         "line 1: \"scrolling\" came with rules 3: this match plays by rules 1"},
        {"rules 2\n3 set building 0 rallyX 5",
         "line 2: \"rallyX\" came with rules 3: this match plays by rules 2"},
        // The commands and the players of rules version 4.
        {"rules 3\n3 walk 0 400 300 5",
         "line 2: \"walk\" came with rules 4: this match plays by rules 3"},
        {"3 train 0 5 puffancs",
         "line 1: \"train\" came with rules 4: this match plays by rules 1"},
        {"rules 4\n3 walk 0 400 300", "line 2: \"walk\" takes 4 values"},
        {"rules 4\n3 chase 0 7", "line 2: \"chase\" takes 3 values"},
        {"rules 4\n3 train 0 7", "line 2: \"train\" takes 3 values"},
        {tooManyIds.c_str(), "line 2: a command takes at most 256 ids"},
        {"rules 4\n3 walk 0 400 300 0", "line 2: \"0\" is not a whole number from 1 to 4294967295"},
        {"rules 4\n3 walk 4 400 300 5", "line 2: \"4\" is not a whole number from 0 to 3"},
        {"rules 4\n3 walk 0 -1 300 5", "line 2: \"-1\" is not a whole number from 0 to 1000000"},
        {"rules 4\n3 place 0 kaszarnya 400 300",
         "line 2: \"kaszarnya\" is not foepulet, lakohaz, laktanya or lezertorony"},
        {"rules 4\n3 place 0 elllaktanya 400 300",
         "line 2: \"elllaktanya\" is not foepulet, lakohaz, laktanya or lezertorony"},
        {"rules 4\n3 train 0 5 ellkozkatona",
         "line 2: \"ellkozkatona\" is not puffancs or kozkatona"},
        {"player 0 me\nrules 4\n",
         "line 1: \"player\" came with rules 4: this match plays by rules 1"},
        {"rules 3\nplayer 0 me\n",
         "line 2: \"player\" came with rules 4: this match plays by rules 3"},
        {"rules 4\nplayer 0 a\nplayer 1 b\nplayer 0 c\nplayer 1 d\nplayer 0 e\n",
         "line 6: a match takes at most 4 players"},
        {"rules 4\nplayer 2 a\n", "line 2: \"2\" is no side: it takes 0 or 1"},
        {"rules 4\nplayer 0 bad/name\n",
         "line 2: \"bad/name\" is no player's name: it takes 1 to 32 letters, digits and "
         ": + . _ -"},
        {"rules 4\nplayer 0 abcdefghijklmnopqrstuvwxyz0123456\n",
         "line 2: \"abcdefghijklmnopqrstuvwxyz0123456\" is no player's name: it takes 1 to 32 "
         "letters, digits and : + . _ -"},
        {"rules 4\nplayer 0\n", "line 2: \"player\" takes 2 values"},
        {"rules 4\n0 key 76\nplayer 0 a\n", "line 3: \"player\" must come before the first event"},
    };
    for (const Row& r : rows) {
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(parseScript(r.text, events, error)) << r.text;
        EXPECT_EQ(error, r.error);
        // Read for a Hungarian player, the same line is named in Hungarian, wholly: the file's
        // own words quoted, no English about them.
        std::string hu;
        EXPECT_FALSE(parseScript(r.text, events, hu, 0)) << r.text;
        const std::string english(r.error);
        EXPECT_EQ(hu.substr(0, hu.find(':')), english.substr(5, english.find(':') - 5) + ". sor");
        std::string bare = hu;  // without the file's words
        for (std::size_t open = bare.find("„"); open != std::string::npos; open = bare.find("„"))
            bare.erase(open, bare.find("”", open) + std::string("”").size() - open);
        for (const char* english : {"line", " is ", " not ", "takes", "must", "unknown", "beyond",
                                    "before", "given", "nothing", " the ", " or ", "after"})
            EXPECT_EQ(bare.find(english), std::string::npos) << hu;
    }
    // A few in full.
    for (const auto& [text, said] : std::initializer_list<std::pair<const char*, const char*>>{
             {"0 move 1", "1. sor: „move”: 2 érték kell utána"},
             {"3 down wheel 1 2", "1. sor: a gomb left, right vagy middle lehet"},
             {"3 unit tank 1 2 0", "1. sor: ismeretlen egységfajta: „tank”"},
             {"5 key 76\n4 key 76", "2. sor: a(z) 4. tick korábbi, mint a fölötte álló soré"},
             {"3 set unit 0 heading 400", "1. sor: „400” nem 0 és 360 közötti szám"}}) {
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(parseScript(text, events, error, 0)) << text;
        EXPECT_EQ(error, said);
    }
    // The same fields and order in a match of their version; the commands and the players in
    // one of version 4, a command with as many ids as it takes, a placement with none.
    {
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_TRUE(
            parseScript("rules 3\n3 set unit 0 attacking true\n3 set unit 0 order "
                        "tamadva\n3 set world scrolling 15\n",
                        events, error))
            << error;
        events.clear();
        EXPECT_TRUE(
            parseScript(std::string("rules 4\nplayer 0 a\nplayer 0 b.c\nplayer 1 d:1+e_f-g\n"
                                    "player 1 abcdefghijklmnopqrstuvwxyz012345\n3 rally 0 400 300")
                            .append(ids)
                            .append("\n3 place 3 lakohaz 0 0\n3 train 0 1 kozkatona\n"),
                        events, error))
            << error;
        EXPECT_EQ(events.size(), 3u);
    }
    // A line that reads well but names a player the match has not is refused when it is
    // applied, with its line, in the reader's language.
    for (const auto& [language, said] : std::initializer_list<std::pair<uint8_t, const char*>>{
             {kEnglish, "line 3: there is no player 1: the match has 1"},
             {0, "3. sor: nincs 1. játékos: a meccsnek 1 van"}}) {
        Script script;
        std::string error;
        ASSERT_TRUE(scriptFromText("rules 4\n2 walk 0 400 300 1\n3 walk 1 400 300 1\n", false,
                                   script, error, language))
            << error;
        const MatchStart start = recordedStart(script.header());
        Match m(start, fixtureSizes(), std::move(script));
        const RunResult r = m.run(10);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, said);
        EXPECT_EQ(m.world().tick, 3u);
        EXPECT_EQ(m.world().units[0].order, Order::megy);  // the line before it was played
    }
    const std::string good(
        "\xEF\xBB\xBF# comment, after a byte-order mark\n\n0 clear  # trailing\n10 set world "
        "mode lebont\n10 key 27\n");
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(parseScript(good, events, error)) << error;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].tick, 10u);
    EXPECT_EQ(events[2].line, 5);
}

// A script file is read a block at a time: one longer than a block, with lines straddling the
// blocks' edges and spaces, tabs and carriage returns between words, reads as the same text in
// memory.
TEST(ScriptFile, ReadsAcrossItsBlocksAsTheTextDoes) {
    std::string text = "seed 1\nscreen 800x600\n";
    // The tick doubles as the seed for the rest of the line, so event k can be worked out again
    // below. For t = 801 the line is "801", the wide form of move (801 divides by 3), then 1 and
    // 201, ended by a carriage return and newline because 801 does not divide by 5.
    for (int t = 0; text.size() < 200000; ++t)
        text += std::to_string(t) + (t % 3 ? " move\t" : "  move \t ") + std::to_string(t % 800) +
                " " + std::to_string(t % 600) + (t % 5 ? "\r\n" : "\n");
    const std::string path = testing::TempDir() + "/skirmish_long_script.txt";
    // The stream is a temporary: it is closed at the end of this statement, so the file is
    // complete before openScript() reads it. Binary mode keeps the line ends just as they were
    // built.
    std::ofstream(path, std::ios::binary) << text;
    std::vector<ScriptEvent> fromText;
    std::string error;
    ASSERT_TRUE(parseScript(text, fromText, error)) << error;
    Script file;
    ASSERT_TRUE(openScript(path, false, file, error)) << error;
    std::vector<ScriptEvent> fromFile;
    // take() gives false both at the end and on an error, so the message has to be looked at after
    // the loop to tell the two apart.
    for (ScriptEvent e; file.reader->take(e, error);)
        fromFile.push_back(e);
    EXPECT_EQ(error, "");
    ASSERT_EQ(fromFile.size(), fromText.size());
    ASSERT_GT(fromText.size(), 9000u);
    for (std::size_t k = 0; k < fromText.size(); ++k) {
        // Compares the two readers with each other; the comparison with computed words that
        // follows catches a mistake they might share. That the tick equals k also shows that no
        // event was dropped or doubled, and that the two header lines made none.
        ASSERT_EQ(fromFile[k].words, fromText[k].words) << "event " << k;
        ASSERT_EQ(fromFile[k].tick, k);
        ASSERT_EQ(fromFile[k].words, (std::vector<std::string>{"move", std::to_string(k % 800),
                                                               std::to_string(k % 600)}))
            << "event " << k;
    }
    EXPECT_EQ(file.reader->bytesRead(), text.size());
    std::remove(path.c_str());
}

// The command line, through the real binary.
// Runs a program with `args` in the pictures' folder; what it says on stderr, and on stdout
// unless `redirect` sends that elsewhere.
std::string run(const std::string& args, int& status, const char* program = SKIRMISH_SIM,
                const std::string& env = "", const std::string& redirect = "2>&1") {
    // The shell runs: cd 'pictures' && env 'program' args redirect. If the cd fails the program is
    // not started. `args` is passed unquoted so that it splits into words, which leaves callers to
    // quote paths that may hold spaces. `env` may end in a command, such as timeout, that then
    // runs the program.
    const std::string cmd = std::string("cd '") + SKIRMISH_ASSETS + "' && " + env + " '" + program +
                            "' " + args + " " + redirect;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    // popen() carries standard output alone, so stderr is seen only where `redirect` joins it.
    // Reading up to the end before pclose() matters: a program with more to say than a pipe holds
    // would otherwise be cut short.
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe))
        out.append(buf, n);
    status = WEXITSTATUS(::pclose(pipe));
    return out;
}

// The same promises as the tests above, but seen from outside: exit status and printed text of a
// separate process, with status 2 for scripts and options it cannot use.
TEST(Runner, CommandLineHashesJsonAndErrors) {
    const std::string data = SKIRMISH_TEST_DATA;
    int status = -1;
    const std::string a = run("--seed 5 --ticks 300 --hash-every 100", status);
    EXPECT_EQ(status, 0);
    const std::string b = run("--seed 5 --ticks 300 --hash-every 100", status);
    EXPECT_EQ(a, b);
    // 300 ticks hashed every 100 give three lines, each starting with its tick, so the first
    // begins with "100 ".
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 3);
    EXPECT_EQ(a.substr(0, 4), "100 ");

    // The keys are searched for together with their values and spacing, so a change in how the
    // JSON is laid out shows up here too.
    const std::string json = run(
        "--seed 7 --screen 1280x720 --ticks 6 --script '" + data + "/typical_order.txt' --json -",
        status);
    EXPECT_EQ(status, 0);
    for (const char* key : {"\"tick\": 6", "\"placement\": null", "\"kind\": \"laktanya\"",
                            "\"order\": \"megyepiteni\"", "\"exitPrompt\": null",
                            "\"closed\": false", "\"hash\": \"", "\"frame\": "})
        EXPECT_NE(json.find(key), std::string::npos) << key;

    const std::string closed =
        run("--seed 7 --screen 1280x720 --ticks 7000 --script '" + data + "/victory.txt'", status);
    EXPECT_EQ(status, 0);
    // Compared whole: the cap was 7000, and a match that closes earlier says so and prints nothing
    // else.
    EXPECT_EQ(closed, "game closed at tick 6300\n");

    // This script is well formed; it fails while being played, because after the clear at tick 0
    // there is no unit 3 at tick 1. The message still has to name the script's line. The next
    // script, by contrast, holds an event that does not exist.
    std::ofstream(testing::TempDir() + "bad.txt") << "0 clear\n1 set unit 3 hp 5\n";
    const std::string missing =
        run("--script '" + testing::TempDir() + "bad.txt' --ticks 5", status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(missing.find("line 2: there is no unit 3"), std::string::npos) << missing;

    std::ofstream(testing::TempDir() + "worse.txt") << "0 clear\n1 explode\n";
    const std::string bad = run("--script '" + testing::TempDir() + "worse.txt' --ticks 5", status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(bad.find("line 2: unknown event \"explode\""), std::string::npos) << bad;

    run("--ticks x", status);
    EXPECT_EQ(status, 2);
}

TEST(Runner, BadInputIsNamedWithAStatus) {
    const std::string tmp = testing::TempDir();
    std::ofstream(tmp + "binary.txt", std::ios::binary) << "0 key 76\n\x7f\x45LF\x01\x02\x00\x00";
    std::ofstream(tmp + "long.txt") << "0 key 76 #" << std::string(5000, 'x') << "\n";
    std::ofstream(tmp + "noseed.txt") << "screen 800x600\n0 key 76\n";
    std::ofstream(tmp + "cut.txt") << "seed 3\nscreen 800x600\nlanguage 0\n5 key 37\n9 key 3";
    std::ofstream(tmp + "far.txt")
        << "seed 3\nscreen 800x600\nlanguage 0\n5 key 37\nend 8000000 0123456789abcdef\n";
    struct Row {
        std::string args;
        int status;
        const char* said;
    };
    const Row rows[] = {
        {"--script " + tmp, 2, "not a regular file"},
        {"--script /dev/zero", 2, "/dev/zero: not a regular file"},
        {"--script " + tmp + "missing.txt", 2, "no such file"},
        {"--script " + tmp + "binary.txt", 2, "line 2: not text"},
        {"--script " + tmp + "long.txt", 2, "line 1: longer than 4096 characters"},
        {"--replay " + tmp + "noseed.txt", 2, "a recording starts with its seed and screen"},
        {"--replay " + tmp + "cut.txt --seed 4", 2, "--replay takes the seed"},
        // No output over the file being read, however it is named.
        {"--replay " + tmp + "cut.txt --json " + tmp + "cut.txt", 2, "cut.txt, the file it reads"},
        {"--replay " + tmp + "cut.txt --frame " + tmp + "./cut.txt", 2, "the file it reads"},
        {"--script " + tmp + "cut.txt --json " + tmp + "cut.txt", 2, "the file it reads"},
        // Nor two outputs onto one file.
        {"--player reference --record " + tmp + "out.txt --json " + tmp + "./out.txt", 2,
         "--json and --record name the same file"},
        {"--json " + tmp + "out.bmp --frame " + tmp + "out.bmp", 2,
         "--json and --frame name the same file"},
        {"--player reference --link 150,50", 2,
         "--link takes DELAY,JITTER,LOSS, 3 whole numbers from 0 to 10000, not \"150,50\""},
        {"--player reference --link 150,,5", 2, "--link takes DELAY,JITTER,LOSS"},
        {"--player reference --link 150,50,91", 2, "--link loses at most 90 % of the packets"},
        {"--link 150,50,5", 2, "--reaction, --record and --link go with --player"},
        {"--player reference --desync-at 50", 2, "--desync-at goes with --link"},
        // A room's seat: its player and its link, and nothing the server decides.
        {"--player someone", 2,
         "--player takes reference or reference:MS (MS from 10 to 60000), not \"someone\""},
        {"--player reference:5", 2, "--player takes reference or reference:MS"},
        {"--player reference:300 --reaction 300", 2,
         "--player reference:300 names its reaction itself: no --reaction"},
        {"--create http://127.0.0.1:1/", 2, "--create plays a seat with --player"},
        {"--create http://127.0.0.1:1/ --join http://127.0.0.1:1/?join=ab --player reference", 2,
         "--create and --join do not go together"},
        {"--join http://127.0.0.1:1/?join=ab --player reference --seed 3", 2,
         "--join plays the server's match, its seed, screen and turns the room's"},
        {"--join http://127.0.0.1:1/?join=ab --player reference --difficulty easy", 2,
         "a room is made with its level alone (--difficulty, with --create)"},
        {"--people 1,1", 2, "--people goes with --create"},
        {"--join http://127.0.0.1:1/?join=ab --player reference --after computer", 2,
         "--after goes with --create"},
        {"--create http://127.0.0.1:1/ --player reference --after lose", 2,
         "--after takes win or computer, not \"lose\""},
        {"--create http://127.0.0.1:1/ --player reference --people 3,2", 2,
         "--people names from 1 to 4 people in all"},
        {"--create http://127.0.0.1:1/ --player reference --people 0,0", 2,
         "--people names from 1 to 4 people in all"},
        {"--seed 1 --seed 2", 2, "--seed is given twice"},
        {"--plain-scans --plain-scans", 2, "--plain-scans is given twice"},
        {"--replay " + tmp + "cut.txt --replay " + tmp + "cut.txt", 2, "--replay is given twice"},
        {"--help", 0, "usage: skirmish-sim"},
        {"--seed -1", 2, "--seed takes a whole number from 0 to 4294967295, not \"-1\""},
        {"--seed 4294967296", 2, "--seed takes a whole number from 0 to 4294967295"},
        {"--ticks 8640001", 2, "--ticks takes a whole number from 0 to 8640000"},
        {"--screen 640x480junk", 2, "--screen takes WxH from 64x160 to 16384x16384"},
        {"--json --help", 2, "--json takes a file name, not \"--help\""},
        {"--frame -", 2, "--frame takes a file name, not \"-\""},
        {"--seed", 2, "--seed needs a value"},
        {"--ticks ''", 2, "--ticks takes a whole number"},
        {"--ticks 99999999999999999999999", 2, "--ticks takes a whole number"},
        {"--screen 63x600", 2, "--screen takes WxH"},
        {"--screen 800x159", 2, "--screen takes WxH"},
        {"--screen 16385x600", 2, "--screen takes WxH"},
        {"--screen 800x", 2, "--screen takes WxH"},
        {"--hash-every -3", 2, "--hash-every takes a whole number"},
        {"--bogus 1", 2, "unknown option \"--bogus\""},
        {"--assets /nonexistent --ticks 1", 1, "/nonexistent: no such folder of pictures"},
        {"--assets /dev/null --ticks 1", 1, "/dev/null: not a folder of pictures"},
        // Cut off in the middle of its last line: replayed to the last whole one.
        {"--replay " + tmp + "cut.txt", 0, "the last line was cut off"},
        // --ticks caps a replay too, and says it compared nothing.
        {"--replay " + tmp + "far.txt --ticks 100", 0,
         "replay stopped by --ticks at tick 100, before the recording's end at tick 8000000"},
    };
    for (const Row& r : rows) {
        int status = -1;
        const std::string out = run(r.args, status);
        EXPECT_EQ(status, r.status) << r.args << ": " << out;
        EXPECT_NE(out.find(r.said), std::string::npos) << r.args << ": " << out;
    }
}

// The other two programs' options: --help answers, an option given twice is refused. The game's
// own checks come before any window, so they need no display.
TEST(Runner, TheGameAndTheSoakTakeEachOptionOnce) {
    struct Row {
        const char* program;
        std::string args;
        int status;
        const char* said;
    };
    // The row about the last seed sits right on the edge: two seeds from 4294967295 would need
    // 4294967296, which does not fit.
    const Row rows[] = {
        {SKIRMISH_SOAK, "--help", 0, "usage: skirmish-soak"},
        {SKIRMISH_SOAK, "--seeds 1 --seeds 2", 2, "--seeds is given twice"},
        {SKIRMISH_SOAK, "--version", 0, "skirmish-soak "},
        {SKIRMISH_SOAK, "--screen 640x480junk", 2, "--screen takes WxH from 64x160"},
        // No seed past the last one, and none played twice.
        {SKIRMISH_SOAK, "--first-seed 4294967295 --seeds 2", 2,
         "--first-seed 4294967295 and --seeds 2 go past the last seed, 4294967295"},
        {SKIRMISH_GAME, "--version", 0, "skirmish "},
        // An option is never taken for a file name.
        {SKIRMISH_GAME, "--record --help", 2, "--record takes a file name, not \"--help\""},
        // The watcher has speed keys of their own.
        {SKIRMISH_GAME, "--replay a.txt --speed 50", 2, "--speed does not go with it"},
        {SKIRMISH_GAME, "--lang en --lang hu", 2, "--lang is given twice"},
        {SKIRMISH_GAME, "--help", 0, "usage: skirmish"},
        // A recording that cannot be written stops the game before it looks for a display.
        {SKIRMISH_GAME, "--record /nonexistent/match.txt", 2,
         "cannot write the recording /nonexistent/match.txt"},
    };
    for (const Row& r : rows) {
        int status = -1;
        // Both display variables are emptied so that on a desktop the game cannot open a window if
        // one of these checks lets it through.
        const std::string out = run(r.args, status, r.program, "DISPLAY= WAYLAND_DISPLAY=");
        EXPECT_EQ(status, r.status) << r.program << " " << r.args << ": " << out;
        EXPECT_NE(out.find(r.said), std::string::npos) << r.program << " " << r.args << ": " << out;
    }
}

// Every output is checked: a full device or a pipe that nobody reads ends each program with a
// message naming it and a non-zero status, at once.
TEST(Runner, OutputsThatCannotBeWrittenAreReported) {
    // A named pipe left by an earlier run is removed first, since mkfifo() fails when the name
    // exists.
    const std::string fifo = testing::TempDir() + "nobody_reads";
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string recording =
        std::string(SKIRMISH_TEST_DATA) + "/../fuzz/corpus/recording/window.txt";
    // The order counts, as the shell works from left to right: stderr is pointed at the pipe this
    // test reads, and only then is stdout sent to /dev/full, where writes fail for lack of space.
    // The other way round, the messages would go to the full device as well.
    const std::string full = "2>&1 >/dev/full";
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    // With the reading end closed, writes to the other end fail with a broken pipe. The programs
    // inherit that end by its number: if it is 5, this reads "2>&1 >&5". It must stay open until
    // the loop is done, or the number would mean nothing to the shell.
    const std::string closedPipe = "2>&1 >&" + std::to_string(pipeEnds[1]);
    struct Row {
        const char* program;
        std::string args, redirect;
        int status;
        std::string said;
    };
    // A failed write ends with 1. The game's --record to the unread pipe gives 2 instead, the same
    // status it gives for a recording path that cannot be made.
    const Row rows[] = {
        {SKIRMISH_SIM, "--seed 1 --ticks 10 --json -", full, 1,
         "cannot write to standard output: No space left on device"},
        {SKIRMISH_SIM, "--seed 1 --ticks 100 --hash-every 10", full, 1,
         "cannot write to standard output"},
        {SKIRMISH_SIM, "--replay '" + recording + "'", full, 1, "cannot write to standard output"},
        {SKIRMISH_SOAK, "--seeds 1 --ticks 100", full, 1, "cannot write to standard output"},
        {SKIRMISH_SIM, "--seed 1 --ticks 10 --json /dev/full", "2>&1", 1,
         "cannot write /dev/full: No space left on device"},
        {SKIRMISH_SIM, "--seed 1 --ticks 10 --frame /dev/full", "2>&1", 1,
         "cannot write /dev/full"},
        {SKIRMISH_SIM, "--seed 1 --ticks 10 --json '" + fifo + "'", "2>&1", 1,
         "cannot write " + fifo + ": nothing reads it"},
        {SKIRMISH_SIM, "--seed 1 --ticks 10 --frame '" + fifo + "'", "2>&1", 1,
         "cannot write " + fifo + ": nothing reads it"},
        {SKIRMISH_GAME, "--record '" + fifo + "'", "2>&1", 2,
         "cannot write the recording " + fifo + ": nothing reads it"},
        // A program's whole answer too.
        {SKIRMISH_GAME, "--help", full, 1, "skirmish: cannot write to standard output"},
        {SKIRMISH_GAME, "--version", full, 1, "skirmish: cannot write to standard output"},
        {SKIRMISH_SOAK, "--help", full, 1, "skirmish-soak: cannot write to standard output"},
        {SKIRMISH_SOAK, "--version", full, 1, "skirmish-soak: cannot write to standard output"},
        {SKIRMISH_SIM, "--version", full, 1, "skirmish-sim: cannot write to standard output"},
        // A pipe whose reader has gone: an error with a message, never the signal's silent end.
        {SKIRMISH_SIM, "--seed 1 --ticks 10 --json -", closedPipe, 1,
         "cannot write to standard output: Broken pipe"},
        {SKIRMISH_SIM, "--seed 1 --ticks 100 --hash-every 10", closedPipe, 1,
         "cannot write to standard output: Broken pipe"},
        {SKIRMISH_SIM, "--player reference --ticks 100 --record /dev/stdout", closedPipe, 1,
         "cannot write the recording /dev/stdout: Broken pipe"},
        {SKIRMISH_SOAK, "--seeds 1 --ticks 100", closedPipe, 1,
         "cannot write to standard output: Broken pipe"},
        {SKIRMISH_GAME, "--help", closedPipe, 1, "skirmish: cannot write to standard output"},
    };
    for (const Row& r : rows) {
        int status = -1;
        // Opening a named pipe for writing normally waits for a reader, so a program that did so
        // would hang here. timeout stops it after 10 seconds and returns 124, which fails the
        // status check with the row's name instead of blocking the tests.
        const std::string out =
            run(r.args, status, r.program, "DISPLAY= WAYLAND_DISPLAY= timeout 10", r.redirect);
        EXPECT_EQ(status, r.status) << r.args << ": " << out;
        EXPECT_NE(out.find(r.said), std::string::npos) << r.args << ": " << out;
    }
    ::close(pipeEnds[1]);
}

// A file that a game or runner is writing as a recording, or reading, is written by nobody else:
// each output of the runner refuses it at once and leaves it as it was.
TEST(Runner, NoOutputOverARecordingBeingWrittenOrRead) {
    const std::string path = testing::TempDir() + "being_written.txt";
    Match m({4, {800, 600}, std::nullopt}, fixtureSizes());
    struct Row {
        const char* option;
        std::string extra;
    };
    const Row rows[] = {{"--json", ""},
                        {"--frame", ""},
                        {"--record", "--player reference "},
                        {"--json", "--player reference "}};
    for (const bool writing : {true, false}) {
        std::string error;
        Recorder writer;
        Script reader;
        ::unlink(path.c_str());
        if (writing) {
            ASSERT_TRUE(writer.open(path, m.start(), 0, error)) << error;
        } else {
            ASSERT_TRUE(Recorder().open(path, m.start(), 0, error)) << error;
            ASSERT_TRUE(openScript(path, true, reader, error)) << error;
        }
        const std::string before = readFile(path);
        for (const Row& r : rows) {
            int status = -1;
            const std::string out =
                run(r.extra + "--seed 1 --ticks 10 " + r.option + " '" + path + "'", status);
            EXPECT_EQ(status, 1) << r.option << ": " << out;
            EXPECT_NE(
                out.find("cannot write " +
                         std::string(r.option == std::string("--record") ? "the recording " : "") +
                         path + ": another game or runner is " +
                         (writing ? "writing it" : "reading it")),
                std::string::npos)
                << r.option << ": " << out;
            EXPECT_EQ(readFile(path), before) << r.option;
        }
    }
}

// The reference player's match on two machines in lockstep turns through a bad link: it is
// decided, its recording replays to its end, and a desync planted in the second machine is named
// by the tick that ends its turn and the fields that differ.
TEST(Runner, TheReferencePlayersMatchOnTwoMachinesThroughABadLink) {
    for (const char* seed : {"3", "8", "11"}) {
        SCOPED_TRACE(seed);
        const std::string path = testing::TempDir() + "linked_" + seed + ".txt";
        int status = -1;
        const std::string out = run(std::string("--player reference --seed ") + seed +
                                        " --link 150,50,5 --record '" + path + "'",
                                    status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_NE(out.find("won at tick"), std::string::npos) << out;
        const std::string replayed = run("--replay '" + path + "'", status);
        EXPECT_EQ(status, 0) << replayed;
        EXPECT_NE(replayed.find("replay matches the recording"), std::string::npos) << replayed;
    }
    int status = -1;
    const std::string out =
        run("--player reference --seed 3 --link 150,50,5 --desync-at 2345", status);
    EXPECT_EQ(status, 3) << out;
    EXPECT_NE(out.find("desync at tick 2350: "), std::string::npos) << out;
    EXPECT_NE(out.find("units/"), std::string::npos) << out;
}

// Matches of several players (rules version 4), each on its own machine through the turns: two
// people, one a side; two people on one side against the computer; one person alone, whose
// commands run at the next tick. Every machine's recording is the same (the runner compares
// them), replays to its end hash and names its players; a planted desync is named within a turn
// with the fields that differ; what the interface refuses is said.
TEST(Runner, MatchesOfPlayersThroughTheTurns) {
    struct Row {
        const char* players;
        const char* link;
        std::vector<const char*> header;  // the recording's player lines
    };
    const Row rows[] = {
        {"reference:1000,reference:1000",
         " --link 150,50,5",
         {"player 0 reference:1000", "player 1 reference:1000"}},
        {"reference:300+reference:1000,computer",
         " --link 40,10,2",
         {"player 0 reference:300", "player 0 reference:1000"}},
        {"computer,reference", "", {"player 1 reference:300"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.players);
        const std::string path = testing::TempDir() + "players.txt";
        int status = -1;
        const std::string out = run(std::string("--players ") + r.players + r.link +
                                        " --seed 3 --ticks 20000 --record '" + path + "'",
                                    status);
        ASSERT_EQ(status, 0) << out;
        const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
        EXPECT_TRUE(last.rfind("side ", 0) == 0 || last.rfind("undecided at tick ", 0) == 0)
            << last;
        const std::string recording = readFile(path);
        EXPECT_NE(recording.find("rules 6\n"), std::string::npos);
        for (const char* line : r.header)
            EXPECT_NE(recording.find(std::string(line) + "\n"), std::string::npos) << line;
        const std::string replayed = run("--replay '" + path + "'", status);
        EXPECT_EQ(status, 0) << replayed;
        EXPECT_NE(replayed.find("replay matches the recording"), std::string::npos) << replayed;
    }
    int status = -1;
    const std::string out =
        run("--players reference,reference --seed 3 --link 150,50,5 --desync-at 2345", status);
    EXPECT_EQ(status, 3) << out;
    EXPECT_NE(out.find("desync at tick 2350: "), std::string::npos) << out;
    for (const auto& [given, said] : std::vector<std::pair<const char*, const char*>>{
             {"--players computer,computer", "a reference player plays one side at least"},
             {"--players reference", "it names the match's two sides"},
             {"--players reference:5,computer", "not \"reference:5\""},
             {"--players reference+reference+reference+reference+reference,computer",
              "at most 4 players"},
             {"--players reference,computer --player reference", "no --player or --reaction"}}) {
        const std::string refused = run(given, status);
        EXPECT_EQ(status, 2) << given;
        EXPECT_NE(refused.find(said), std::string::npos) << refused;
    }
}

// The reference player's match is written to --json and --frame as any other run's.
TEST(Runner, TheReferencePlayersMatchHasItsJsonAndFrame) {
    const std::string json = testing::TempDir() + "reference.json",
                      frame = testing::TempDir() + "reference.bmp";
    int status = -1;
    const std::string out =
        run("--player reference --seed 2 --ticks 120 --screen 800x600 --json '" + json +
                "' --frame '" + frame + "'",
            status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(readFile(json).find("\"tick\": 120"), std::string::npos) << readFile(json);
    EXPECT_EQ(readFile(frame).substr(0, 2), "BM");
    EXPECT_GT(readFile(frame).size(), 800u * 600u);
}

// Goes the whole way from script to picture file: the program writes the frame and the test counts
// the beam's pixels in it.
TEST(Runner, FrameOfATowerFiringShowsTheBeam) {
    const std::string path = testing::TempDir() + "tower.bmp";
    int status = -1;
    run("--seed 1 --ticks 102 --screen 800x600 --script '" + std::string(SKIRMISH_TEST_DATA) +
            "/tower.txt' --frame '" + path + "'",
        status);
    ASSERT_EQ(status, 0);
    SurfacePtr loaded(SDL_LoadBMP(path.c_str()));
    ASSERT_TRUE(loaded);
    // A loaded BMP may come in another pixel layout; converting it gives 32-bit pixels that can be
    // compared with kRed.
    SurfacePtr frame(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    // The beam runs from the tower's top (300, 264) to the worker's centre (450, 300).
    int red = 0;
    // The box leaves out 20 pixels at each end, where the tower's and the worker's pictures could
    // add or hide red. The beam falls 36 over 150, so within these columns it stays between about
    // y 268 and 295, inside the rows searched.
    for (int x = 320; x < 430; ++x)
        for (int y = 264; y <= 300; ++y)
            red += pixelAt(frame.get(), x, y) == kRed;
    // There are 110 columns, so a line one pixel thick would give about 110; more than 150 asks
    // for a beam thicker than that.
    EXPECT_GT(red, 150);
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
