// Random play: clicks, drags and keys anywhere, units and buildings dropped anywhere, for many
// seeds. Nothing may crash (the sanitizer build watches), and every stored reference the game
// makes must name an entry of its list or be -1.
#include "fixture.h"
#include "match/hash.h"
#include "match/invariants.h"
#include "match/match.h"
#include "match/verbs.h"
#include "players/random_play.h"
#include "world/create.h"

#include <fstream>
#include <set>
#include <sstream>

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// On every level and view: an easy match's barracks once counted past what the invariants
// allowed a building's training.
TEST(Robustness, RandomPlayKeepsEveryInvariant) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const Rules rules{kDifficulties[seed % std::size(kDifficulties)], seed % 2 == 0};
        const SoakResult r = soak({seed, {640, 480}, std::nullopt, rules}, 3000, fixtureSizes());
        EXPECT_TRUE(r.ok) << r.report;
        EXPECT_GT(r.events, 200u) << r.report;
    }
}

// An easy or hard match left alone: the computer's barracks trains at its level's pace.
TEST(Robustness, AMatchLeftAloneKeepsEveryInvariantOnEveryLevel) {
    for (const Difficulty d : kDifficulties) {
        Match m({5, {1280, 720}, std::nullopt, {d, false}}, fixtureSizes());
        std::string broken;
        m.run(2000, [&](const World& w) {
            if (broken.empty() && !brokenInvariant(w).empty())
                broken = "tick " + std::to_string(w.tick) + ": " + brokenInvariant(w);
        });
        EXPECT_EQ(broken, "") << difficultyName(d);
    }
}

// The soak's run is a script: played again as one, it reaches the same world.
TEST(Robustness, ASoakReplaysAsAScript) {
    int resumed = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const Rules rules{kDifficulties[seed % std::size(kDifficulties)], seed % 4 == 0};
        const SoakResult r =
            soak({seed, {640, 480}, std::nullopt, rules}, 4000, fixtureSizes(), true);
        ASSERT_TRUE(r.ok) << r.report;
        resumed += r.script.find(" resume\n") != std::string::npos;  // closed and played on
        Script script;
        std::string error;
        ASSERT_TRUE(scriptFromText(r.script, false, script, error)) << error;
        const MatchStart start = recordedStart(script.header());
        Match m(start, fixtureSizes(), std::move(script));
        EXPECT_EQ(m.world().rules, rules);
        const RunResult run = m.run(4000);
        ASSERT_TRUE(run.ok) << run.error;
        EXPECT_EQ(m.world().tick, 4000u) << "seed " << seed;
        EXPECT_EQ(stateHash(m.world()), r.hash) << "seed " << seed;
    }
    EXPECT_GT(resumed, 0);
}

TEST(Robustness, TheInvariantsCatchWhatTheyGuard) {
    World w = emptyWorld(640, 480);
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    addBuilding(w, BuildingKind::lakohaz, 300, 300, 150, 0);
    ASSERT_EQ(brokenInvariant(w), "");
    struct Row {
        void (*breakIt)(World&);
        const char* said;
    };
    const Row rows[] = {
        {[](World& v) { v.unitCount = 2; }, "unitCount is not the list's"},
        {[](World& v) { v.builderIndex = 1; }, "builderIndex names no unit"},
        {[](World& v) { v.units[0].order = Order::uldoz, v.units[0].target = 1; },
         "unit 0: target 1 names nothing for uldoz"},
        {[](World& v) { v.units[0].order = Order::lebont, v.units[0].target = -2; },
         "unit 0: target -2 names nothing for lebont"},
        {[](World& v) { v.units[0].hp = 101; }, "unit 0: hp above maxHp"},
        {[](World& v) { v.buildings[0].cooldown = 101; }, "building 0: cooldown out of range"},
        {[](World& v) { v.buildings[0].privateQueue = 255; },
         "building 0: privateQueue out of range"},
        {[](World& v) { v.view.camX = 4; }, "camera beyond the keys' limits"},
        {[](World& v) { v.language = 2; }, "language out of range"},
        {[](World& v) {
             v.view.groups[3] = {0, 1};
         },
         "group 3 names no unit"},
        {[](World& v) { v.builderIndex = -2; }, "builderIndex names no unit"},
        // The ids: each list in their order, each below the next to be given.
        {[](World& v) {
             addUnit(v, UnitKind::puffancs, 150, 100, 0);
             std::swap(v.units[0].id, v.units[1].id);
         },
         "unit 1: id out of order"},
        {[](World& v) {
             addUnit(v, UnitKind::puffancs, 150, 100, 0);
             v.units[1].id = v.units[0].id;
         },
         "unit 1: id out of order"},
        {[](World& v) {
             addBuilding(v, BuildingKind::lakohaz, 600, 300, 150, 0);
             v.buildings[1].id = v.buildings[0].id;
         },
         "building 1: id out of order"},
        {[](World& v) { v.nextId = v.units[0].id; }, "unit 0: id not below nextId"},
        {[](World& v) { v.nextId = v.buildings[0].id; }, "building 0: id not below nextId"},
        {[](World& v) {
             v.buttons.resize(1);
             v.buttonCount = 1;
             v.buttons[0].owner = 1;
         },
         "button 0: owner names no building"},
    };
    for (const Row& r : rows) {
        World v = w;
        r.breakIt(v);
        EXPECT_EQ(brokenInvariant(v), r.said);
    }
}

TEST(Robustness, ScriptParserTakesAnyTextWithoutHarm) {
    // Words the parser knows mixed with numbers at and beyond every bound, and plain noise.
    // Every word of the script language's table, field names, and numbers at and beyond every
    // bound, and plain noise.
    // As a match of version 3 (the verbs of version 4 are noise there) and of version 4.
    for (const uint8_t version : {kRulesVersion, kLatestRulesVersion}) {
    std::vector<std::string> words;
    for (const std::string& word : scriptWords()) {
        bool later = false;
        for (const VerbSpec& v : scriptVerbs())
            later = later || (v.name == word && v.version > version);
        if (!later) words.push_back(word);
    }
    for (const char* more : {"hp",         "order",
                             "camX",       "heading",
                             "uldoz",      "-1",
                             "0",          "255",
                             "256",        "1000000",
                             "1000001",    "-1000001",
                             "4294967296", "99999999999999999999",
                             "1e9",        "nan",
                             "#",          "\t",
                             "x",          ""})
        words.emplace_back(more);
    Rules rules;
    rules.version = version;
    Match m({1, {640, 480}, std::nullopt, rules}, fixtureSizes());
    const World& w = m.world();
    Rng r(99);
    int rejected = 0, applied = 0;
    for (int line = 0; line < 40000; ++line) {
        std::string text = "rules " + std::to_string(version) + "\n" + std::to_string(w.tick);
        for (uint32_t k = r.below(6); k > 0; --k)
            text += " " + words[r.below(static_cast<uint32_t>(words.size()))];
        std::vector<ScriptEvent> events;
        std::string error;
        if (!parseScript(text, events, error)) {
            EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
            ++rejected;
            continue;
        }
        // Whatever parses must apply to the world, or be refused, without reading outside it.
        bool ok = true;
        for (const ScriptEvent& e : events)
            if (!(ok = m.apply(e, error)) || m.closed()) break;
        if (!ok) {
            EXPECT_NE(error.find("there is no"), std::string::npos) << error;
        }
        applied += events.empty() ? 0 : 1;
        if (m.closed()) break;
        if (ok) m.step();
    }
    // Both paths are exercised: most noise is refused, a good part of it is a valid event.
    EXPECT_GT(rejected, 1000) << "version " << +version;
    EXPECT_GT(applied, 100) << "version " << +version;
    }
}

// Emptying the battlefield empties the control groups with it: a group kept before a `clear` once
// selected positions past the end of the unit list. The same lines as a script and as a
// recording (whose end line this build wrote), every invariant checked after every event.
// The fuzzer's dictionary is the one the tables make now: a verb, a header line, a field or a
// value added since it was made, and this fails.
TEST(Robustness, TheFuzzDictionaryIsMadeFromTheTables) {
    std::ifstream in(std::string(SKIRMISH_TEST_DATA) + "/../fuzz/script.dict");
    std::stringstream dict;
    dict << in.rdbuf();
    EXPECT_EQ(dict.str(), fuzzDictionary())
        << "make it again: build/test/tests/fuzz_dictionary > tests/fuzz/script.dict";
    for (const char* w : {"\"rules\"", "\"full-view\"", "\"hard\"", "\"megyepiteni\"", "\"camX\"",
                          "\"frame\"", "\"\\x0a\""})
        EXPECT_NE(dict.str().find(w), std::string::npos) << w;
}

// Every row of the verbs' table says what it does, and the random player, which draws its lines
// from the table by the rows' weights, sends each of them.
TEST(Robustness, EveryVerbIsAppliedAndSentByTheRandomPlayer) {
    std::set<std::string> sent, rows;
    for (const VerbSpec& v : scriptVerbs()) {
        EXPECT_NE(v.apply, nullptr) << v.name;
        EXPECT_GT(v.weight, 0) << v.name;
        rows.insert(std::string(v.name) +
                    (v.verb == Verb::set ? " " + std::string(v.args[0].words[0]) : ""));
    }
    // A match of each version is sent the verbs of its version.
    for (const uint8_t version : {kRulesVersion, kLatestRulesVersion}) {
        FakeHost host;
        World w = startedWorld(host, 640, 480);
        w.rules.version = version;
        Rng r(17);
        std::set<std::string> wanted;
        for (const VerbSpec& v : scriptVerbs())
            if (v.version <= version)
                wanted.insert(std::string(v.name) +
                              (v.verb == Verb::set ? " " + std::string(v.args[0].words[0]) : ""));
        sent.clear();
        for (int k = 0; k < 20000; ++k) {
            const std::vector<std::string> words = randomEvent(r, w);
            if (words.empty()) continue;
            sent.insert(words[0] == "set"
                            ? words[0] + " " + (words[1] == "world" ? "world" : "unit")
                            : words[0]);
        }
        EXPECT_EQ(sent, wanted) << "version " << +version;
    }
    EXPECT_EQ(sent, rows);  // the last version is sent every row
}

// `set` keeps to the rules: a value the invariants refuse is refused with its line and the limit
// it breaks, and the world stays as it was, so no line the reader takes can hand the fuzzers a
// broken world. A value within the rules is set.
TEST(Robustness, SetRefusesWhatTheRulesNeverAllow) {
    struct Row {
        const char* line;
        const char* said;  // "" for a value within the rules
    };
    const Row rows[] = {
        {"0 set world camX 1000000",
         "line 1: \"set world camX 1000000\" is beyond the rules: camera beyond the keys' limits"},
        {"0 set world camY 1", "camera beyond the keys' limits"},
        {"0 set world language 5", "language out of range"},
        {"0 set building 0 progress 255", "building 0: progress out of range"},
        {"0 set unit 0 hp 255", "unit 0: hp above maxHp"},
        {"0 set world camX -100", ""},
        {"0 set building 0 progress 150", ""},
    };
    const uint64_t untouched =
        stateHash(Match({3, {640, 480}, std::nullopt}, fixtureSizes()).world());
    for (const Row& r : rows) {
        Script script;
        std::string error;
        ASSERT_TRUE(scriptFromText(std::string(r.line) + "\n", false, script, error)) << error;
        Match m({3, {640, 480}, std::nullopt}, fixtureSizes(), std::move(script));
        const RunResult run = m.run(3);
        if (*r.said == '\0') {
            EXPECT_TRUE(run.ok) << r.line << ": " << run.error;
            EXPECT_EQ(brokenInvariant(m.world()), "") << r.line;
            continue;
        }
        EXPECT_FALSE(run.ok) << r.line;
        EXPECT_NE(run.error.find(r.said), std::string::npos) << r.line << ": " << run.error;
        EXPECT_EQ(stateHash(m.world()), untouched) << r.line;  // as it was
    }
}

TEST(Robustness, ClearForgetsTheGroups) {
    const std::string events =
        "1 unit puffancs 300 300 0\n"
        "2 down left 300 300\n"
        "2 up left 300 300\n"
        "3 group keep 1\n"
        "4 clear\n"
        "5 group select 1\n"
        "6 group show 1\n"
        "7 unit puffancs 50 50 0\n"
        "8 group select 1\n";
    for (const bool recording : {false, true}) {
        const std::string text =
            recording ? "seed 3\nscreen 640x480\n" + events + "end 10 0000000000000000 0\n"
                      : events;
        Script script;
        std::string error;
        ASSERT_TRUE(scriptFromText(text, recording, script, error)) << error;
        Match m({3, {640, 480}, std::nullopt}, fixtureSizes(), std::move(script));
        bool kept = false;
        m.run(10, [&](const World& w) {
            kept = kept || !w.view.groups[1].empty();
            ASSERT_EQ(brokenInvariant(w), "") << "tick " << w.tick;
        });
        EXPECT_TRUE(kept);  // the group was kept before the clear
        EXPECT_EQ(m.world().unitCount, 1);
        EXPECT_TRUE(m.world().view.groups[1].empty());
        EXPECT_FALSE(m.world().units[0].selected);  // the old group selects nothing
    }
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
