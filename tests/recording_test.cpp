// Recordings: a match delivered input by input as the window delivers it, written down, and
// played again by the runner to the same state; cut-off and malformed recordings; the game's
// options.
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "match/hash.h"
#include "match/recording.h"
#include "platform/game_options.h"
#include "sim/tick.h"
#include "ui/keyboard.h"

namespace skirmish::test {
namespace {

// Plays `ticks` ticks with random input between them, as the window's loop does (several inputs
// between two ticks, ticks in bursts), recording everything to `path`.
World playRecorded(const std::string& path, uint32_t seed, uint64_t ticks, bool finish) {
    Match m({seed, {800, 600}, std::nullopt}, fixtureSizes());
    Recorder rec;
    std::string error;
    EXPECT_TRUE(rec.open(path, m.start(), m.world().language, error)) << error;
    Rng r(seed + 1);
    const int32_t keys[] = {kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyL, kKeyEsc, kKeyN, kKeyY};
    while (m.world().tick < ticks && !m.closed()) {
        for (uint32_t n = r.below(4); n > 0 && !m.closed(); --n) {
            Input in;
            in.kind = static_cast<Input::Kind>(r.below(4));
            in.button = static_cast<MouseButton>(r.below(3));
            in.x = static_cast<int32_t>(r.below(800)), in.y = static_cast<int32_t>(r.below(600));
            in.code = keys[r.below(in.kind == Input::key && m.world().tick < ticks / 2 ? 6 : 8)];
            rec.input(m.world().tick, in);
            m.input(in);
        }
        for (uint32_t n = r.below(3); n > 0 && m.world().tick < ticks && !m.closed(); --n)
            m.step();
    }
    if (finish) rec.finish(m);
    return m.world();
}

struct Replayed {
    World w;
    ReplayCheck check;
    bool cut = false;
};

Replayed replay(const std::string& path) {
    Script script;
    std::string error;
    EXPECT_TRUE(openScript(path, true, script, error)) << error;
    const MatchStart start = recordedStart(script.header());
    Match m(start, fixtureSizes(), std::move(script));
    const RunResult r = m.run(UINT64_MAX / 2);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(m.drain()) << m.error();
    Replayed out;
    out.w = m.world();
    out.check = checkReplay(m.script().header(), m);
    out.cut = m.script().reader->cutLine();
    return out;
}

TEST(Recording, RandomMatchesReplayToTheRecordedTickAndHash) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        const std::string path = testing::TempDir() + "rec" + std::to_string(seed) + ".txt";
        const World played = playRecorded(path, seed, 3000, true);
        const Replayed back = replay(path);
        EXPECT_TRUE(back.check.matches) << "seed " << seed << ": " << back.check.summary();
        EXPECT_EQ(back.w.tick, played.tick);
        EXPECT_EQ(stateHash(back.w), stateHash(played));
    }
}

TEST(Recording, ACutOffRecordingReplaysToItsLastWholeLine) {
    const std::string path = testing::TempDir() + "cut.txt";
    playRecorded(path, 3, 800, false);  // killed: no end line
    std::string text;
    {
        std::ifstream in(path);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(text.size(), 40u);
    const std::size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
    const std::string whole = text.substr(0, lastLine);
    // Cut in the middle of the last line, as a kill during a write would.
    std::ofstream(path, std::ios::binary) << text.substr(0, lastLine + 3);
    const Replayed cut = replay(path);
    EXPECT_TRUE(cut.cut);
    EXPECT_FALSE(cut.check.ended);
    std::ofstream(path, std::ios::binary) << whole;
    const Replayed clean = replay(path);
    EXPECT_FALSE(clean.cut);
    EXPECT_EQ(stateHash(cut.w), stateHash(clean.w));
    EXPECT_NE(cut.check.summary().find("no end line"), std::string::npos);
}

TEST(Recording, AChangedLineIsCaughtByTheHash) {
    const std::string path = testing::TempDir() + "edited.txt";
    playRecorded(path, 5, 2000, true);
    std::string text;
    {
        std::ifstream in(path);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Someone edits the seed: the replay is another match, and says so.
    const auto at = text.find("seed 5");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 6, "seed 6");
    std::ofstream(path, std::ios::binary) << text;
    const Replayed back = replay(path);
    EXPECT_TRUE(back.check.ended);
    EXPECT_FALSE(back.check.matches);
    EXPECT_NE(back.check.summary().find("differs"), std::string::npos);
}

TEST(GameOptions, GoodAndBadValues) {
    struct Row {
        std::vector<const char*> args;
        const char* error;  // empty: accepted
    };
    const Row rows[] = {
        {{}, ""},
        {{"--window", "800x600", "--lang", "en", "--seed", "42"}, ""},
        {{"--record", "match.txt"}, ""},
        {{"--replay", "match.txt", "--window", "1024x768"}, ""},
        {{"--help"}, ""},
        {{"--version"}, ""},
        {{"--window"}, "--window needs a value"},
        {{"--window", "800"}, "--window takes WxH from 320x240 to 16384x16384, not \"800\""},
        {{"--window", "100x100"},
         "--window takes WxH from 320x240 to 16384x16384, not \"100x100\""},
        {{"--window", "-800x600"},
         "--window takes WxH from 320x240 to 16384x16384, not \"-800x600\""},
        {{"--window", "99999x600"},
         "--window takes WxH from 320x240 to 16384x16384, not \"99999x600\""},
        {{"--lang", "de"}, "--lang takes hu or en, not \"de\""},
        {{"--seed", "-1"}, "--seed takes a whole number from 0 to 4294967295, not \"-1\""},
        {{"--seed", "4294967296"},
         "--seed takes a whole number from 0 to 4294967295, not \"4294967296\""},
        {{"--seed", ""}, "--seed takes a whole number from 0 to 4294967295, not \"\""},
        {{"--record", ""}, "--record needs a file name"},
        {{"--replay", "a.txt", "--seed", "3"},
         "--replay takes the seed and the language from the recording"},
        {{"--fullscreen"}, "unknown option \"--fullscreen\""},
    };
    for (const Row& r : rows) {
        std::vector<const char*> argv{"skirmish"};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        GameOptions o;
        std::string error;
        const bool ok = parseGameOptions(static_cast<int>(argv.size()), argv.data(), o, error);
        EXPECT_EQ(ok, *r.error == '\0') << (r.args.empty() ? "" : r.args[0]);
        EXPECT_EQ(error, r.error);
    }
    GameOptions o;
    std::string error;
    const char* argv[] = {"skirmish", "--window", "800x600", "--lang", "en", "--seed", "42"};
    ASSERT_TRUE(parseGameOptions(7, argv, o, error));
    EXPECT_EQ(*o.windowW, 800);
    EXPECT_EQ(*o.windowH, 600);
    EXPECT_EQ(*o.language, 1);
    EXPECT_EQ(*o.seed, 42u);
}

}  // namespace
}  // namespace skirmish::test
