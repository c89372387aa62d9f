// Recordings: a match delivered input by input as the window delivers it, written down, and
// played again by the runner to the same state; cut-off and malformed recordings; the game's
// options.
#include <fstream>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "match/hash.h"
#include "match/output_file.h"
#include "match/recording.h"
#include "platform/game_options.h"
#include "recording_canvas.h"
#include "session/keys.h"
#include "session/viewer.h"
#include "session/watcher.h"
#include "sim/tick.h"
#include "ui/camera.h"
#include "ui/keyboard.h"
#include "world/texts.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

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
            // Every kind of input the window gives, the control groups included.
            in.kind = static_cast<Input::Kind>(r.below(Input::showGroup + 1));
            in.button = static_cast<MouseButton>(r.below(3));
            in.x = static_cast<int32_t>(r.below(800)), in.y = static_cast<int32_t>(r.below(600));
            in.code =
                in.kind >= Input::keepGroup
                    ? static_cast<int32_t>(1 + r.below(9))
                    : keys[r.below(in.kind == Input::key && m.world().tick < ticks / 2 ? 6 : 8)];
            rec.input(m.world().tick, in);
            m.input(in);
        }
        for (uint32_t n = r.below(3); n > 0 && m.world().tick < ticks && !m.closed(); --n)
            m.step();
    }
    if (finish) rec.finish(m);
    return m.world();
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

// A match as a person plays it in the window: now and then a pointer move, a click on the
// battlefield or a scroll, never a quit; the computer trains and attacks meanwhile.
struct Live {
    World w;
    int computerUnitsMost = 0;
    bool computerAttacked = false;
};
Live playLive(const std::string& path, uint32_t seed, uint64_t ticks) {
    Match m({seed, {800, 600}, std::nullopt}, fixtureSizes());
    Recorder rec;
    std::string error;
    EXPECT_TRUE(rec.open(path, m.start(), m.world().language, error)) << error;
    Rng r(seed * 31);
    Live out;
    while (m.world().tick < ticks) {
        if (r.below(20) == 0) {
            Input in;
            in.kind = static_cast<Input::Kind>(r.below(4));
            in.button = r.below(4) ? MouseButton::left : MouseButton::right;
            in.x = static_cast<int32_t>(r.below(800)), in.y = static_cast<int32_t>(r.below(460));
            in.code = r.below(2) ? kKeyRight : kKeyDown;
            rec.input(m.world().tick, in);
            m.input(in);
        }
        m.step();
        int computer = 0;
        for (const Tpuffancsok& u : m.world().units) {
            computer += u.side != 0;
            out.computerAttacked |= u.side != 0 && u.order == Order::uldoz;
        }
        out.computerUnitsMost = std::max(out.computerUnitsMost, computer);
    }
    rec.finish(m);
    out.w = m.world();
    return out;
}

Watcher watch(const std::string& path) {
    Script script;
    std::string error;
    EXPECT_TRUE(openScript(path, true, script, error)) << error;
    const MatchStart start = recordedStart(script.header());
    return Watcher(Match(start, fixtureSizes(), std::move(script)), 0);
}

// The window's replay, in process: frames at any moment, the watcher's own speed, pause, jumps,
// and input in the watcher's view (clicks on the battlefield, scrolling, the exit box) must
// never change the match.
TEST(Watcher, ShowsAWindowRecordingToItsHashAtEverySpeed) {
    const std::string path = testing::TempDir() + "watched.txt";
    const Live live = playLive(path, 21, 4000);
    ASSERT_GT(live.computerUnitsMost, 0) << "the computer trained nobody";
    ASSERT_TRUE(live.computerAttacked) << "the computer never attacked";

    {
        // The view starts on the recorded player's town hall, not at the corner.
        Watcher watcher = watch(path);
        World home = watcher.frame();
        homeKey(home);
        EXPECT_EQ(watcher.frame().view.camX, home.view.camX);
        EXPECT_EQ(watcher.frame().view.camY, home.view.camY);
        EXPECT_TRUE(watcher.frame().view.camX != 0 || watcher.frame().view.camY != 0);
    }
    FakeHost windowHost;
    for (int speedUps = 0; speedUps <= 3; ++speedUps) {
        Watcher watcher = watch(path);
        for (int k = 0; k < speedUps; ++k)
            watcher.control(WatchKey::faster);
        EXPECT_EQ(watcher.speed(), 1 << speedUps);
        Rng r(static_cast<uint32_t>(speedUps) + 5);
        int frames = 0;
        while (!watcher.done() && frames < 100000) {
            const int ran = watcher.run(static_cast<int>(r.below(11)));  // a stall, or several
            EXPECT_LE(ran, 10 * watcher.speed());
            if (r.below(50) == 0) {  // the watcher clicks and scrolls in their own view
                Input in{static_cast<Input::Kind>(r.below(4)), MouseButton::left,
                         static_cast<int32_t>(r.below(800)), static_cast<int32_t>(r.below(600)),
                         kKeyEsc};
                windowHost.at = {in.x, in.y};
                watcher.input(in, windowHost);
            }
            if (r.below(500) == 0) watcher.control(WatchKey::pause);
            if (watcher.paused() && r.below(5) == 0) watcher.control(WatchKey::pause);
            const World& seen = watcher.frame();
            EXPECT_EQ(seen.tick, watcher.match().world().tick);
            ++frames;
        }
        ASSERT_TRUE(watcher.done());
        EXPECT_EQ(watcher.exitStatus(), 0) << watcher.summary();
        EXPECT_NE(watcher.summary().find("replay matches the recording: tick 4000"),
                  std::string::npos)
            << watcher.summary();
        EXPECT_EQ(stateHash(watcher.match().world()), stateHash(live.w));
    }

    // Ahead by ten seconds, then to a tick: the match runs there headless and is shown there.
    Watcher watcher = watch(path);
    watcher.control(WatchKey::ahead);
    EXPECT_EQ(watcher.match().world().tick, 1000u);
    watcher.jumpTo(3500);
    EXPECT_EQ(watcher.frame().tick, 3500u);
    watcher.jumpTo(99999);  // beyond the end: stops at it
    EXPECT_TRUE(watcher.done());
    EXPECT_EQ(watcher.exitStatus(), 0) << watcher.summary();
}

// A long jump runs in slices, so that the window can show its progress and stop it.
TEST(Watcher, ALongJumpRunsInSlicesAndCanBeStopped) {
    const std::string path = testing::TempDir() + "long_watch.txt";
    std::ofstream(path) << "seed 2\nscreen 800x600\nlanguage 1\n0 key 39\n90000 key 37\n";
    Watcher watcher = watch(path);
    watcher.startJump(60000);
    ASSERT_TRUE(watcher.jumping());
    EXPECT_GT(*watcher.jumping(), 0.0);
    EXPECT_LT(*watcher.jumping(), 1.0);
    int slices = 1;
    while (watcher.jumping() && slices < 100) {
        EXPECT_GT(watcher.run(1), 0);
        ++slices;
    }
    EXPECT_EQ(watcher.match().world().tick, 60000u);
    EXPECT_EQ(slices, 3);
    watcher.startJump(89000);
    watcher.cancelJump();
    EXPECT_FALSE(watcher.jumping());
    const uint64_t stopped = watcher.match().world().tick;
    EXPECT_LT(stopped, 89000u);
    watcher.run(1);
    EXPECT_EQ(watcher.match().world().tick, stopped + 1);  // played on at its speed
}

// Watched for a Hungarian player (the page, in Hungarian), what the replay found is said in
// Hungarian: a replay that matches, one stopped before the end, a bad line met on the way.
TEST(Watcher, SaysWhatItFoundInTheLanguageItIsAskedFor) {
    const std::string path = testing::TempDir() + "watched_hu.txt";
    {
        Match m({4, {800, 600}, std::nullopt}, fixtureSizes());
        Recorder r;
        std::string error;
        ASSERT_TRUE(r.open(path, m.start(), 0, error)) << error;
        for (int k = 0; k < 30; ++k)
            m.step();
        r.finish(m);
    }
    const auto watched = [](const std::string& file) {
        std::optional<Watcher> w;
        std::string error;
        EXPECT_TRUE(watchRecording(file, fixtureSizes(), w, error, 0)) << error;
        return std::move(*w);
    };
    Watcher whole = watched(path);
    while (!whole.done())
        whole.run(10);
    EXPECT_EQ(whole.summary().rfind("a visszajátszás egyezik a felvétellel: 30. tick, hash ", 0),
              0u)
        << whole.summary();
    Watcher cut = watched(path);
    cut.run(1);
    cut.stop();
    EXPECT_EQ(cut.summary().rfind("a visszajátszás a(z) ", 0), 0u) << cut.summary();
    EXPECT_NE(cut.summary().find("nincs összevetve"), std::string::npos) << cut.summary();
    // A bad line met on the way, and a file that cannot be watched at all, say so in Hungarian.
    const std::string bad = testing::TempDir() + "watched_hu_bad.txt";
    std::ofstream(bad) << "seed 2\nscreen 800x600\n0 key 39\n5 dance\n";
    Watcher broken = watched(bad);
    while (!broken.done())
        broken.run(10);
    EXPECT_EQ(broken.exitStatus(), 2);
    EXPECT_EQ(broken.summary(), "4. sor: ismeretlen esemény: „dance”");
    std::ofstream(bad) << "seed two\nscreen 800x600\n";
    std::optional<Watcher> none;
    std::string error;
    EXPECT_FALSE(watchRecording(bad, fixtureSizes(), none, error, 0));
    EXPECT_EQ(error, bad + ": 1. sor: „two” nem 0 és 4294967295 közötti mag");
    EXPECT_FALSE(watchRecording(bad + ".gone", fixtureSizes(), none, error, 0));
    EXPECT_EQ(error, bad + ".gone nem olvasható: nincs ilyen fájl");
}

// The one viewer of the window and the page: a long jump shows its progress instead of the
// frame, Esc stops it where it has come to (by either platform's name for the key) without
// opening the exit box, and afterwards Esc opens the box as in a match.
TEST(Viewer, ALongJumpShowsItsProgressAndEscStopsIt) {
    const std::string path = testing::TempDir() + "viewed.txt";
    std::ofstream(path) << "seed 2\nscreen 800x600\nlanguage 1\n0 key 39\n90000 key 37\n";
    for (const KeyNames names : {KeyNames::sdl, KeyNames::browser}) {
        Viewer viewer(watch(path));
        viewer.watcher().startJump(89000);
        RecordingCanvas during;
        viewer.draw(during, {});
        bool said = false, ticks = false;
        const std::string at =
            "tick " + std::to_string(viewer.watcher().match().world().tick) + " of 89000";
        for (const Call& k : during.only("text")) {
            said = said || k.text == text(Text::jumping, 1);
            ticks = ticks || k.text.find(at) != std::string::npos;
        }
        EXPECT_TRUE(said);
        EXPECT_TRUE(ticks) << at;
        EXPECT_TRUE(viewer.key(keyMeaning(names, "Escape", "Escape"), false, false));
        EXPECT_FALSE(viewer.watcher().jumping());
        const uint64_t stopped = viewer.watcher().match().world().tick;
        EXPECT_LT(stopped, 89000u);
        EXPECT_FALSE(viewer.watcher().frame().view.exitPrompt);
        EXPECT_EQ(viewer.advance(10.0), 1);  // plays on at its speed
        EXPECT_TRUE(viewer.key(keyMeaning(names, "Escape", "Escape"), false, false));
        EXPECT_TRUE(viewer.watcher().frame().view.exitPrompt);
        RecordingCanvas after;
        viewer.draw(after, {});
        said = false;
        for (const Call& k : after.only("text"))
            said = said || k.text == text(Text::confirmQuestion, 1);
        EXPECT_TRUE(said);
    }
}

TEST(Watcher, SaysWhenTheRecordingDiffersOrIsBroken) {
    const std::string path = testing::TempDir() + "watched_bad.txt";
    playLive(path, 4, 1500);
    const std::string text = readFile(path);
    struct Row {
        std::string from, to;
        int status;
        const char* says;
    };
    const Row rows[] = {
        {"seed 4", "seed 5", 1, "differs"},                             // another match
        {"\nend ", "\n900 dance\nend ", 2, "unknown event \"dance\""},  // a broken line
    };
    for (const Row& r : rows) {
        std::string edited = text;
        const auto at = edited.find(r.from);
        ASSERT_NE(at, std::string::npos) << r.from;
        edited.replace(at, r.from.size(), r.to);
        std::ofstream(path, std::ios::binary) << edited;
        Watcher w = watch(path);
        w.jumpTo(UINT64_MAX);
        ASSERT_TRUE(w.done());
        EXPECT_EQ(w.exitStatus(), r.status) << w.summary();
        EXPECT_NE(w.summary().find(r.says), std::string::npos) << w.summary();
        // Quit early: a broken file is reported all the same; otherwise nothing was compared.
        std::optional<Watcher> early;
        std::string error;
        ASSERT_TRUE(watchRecording(path, fixtureSizes(), early, error)) << error;
        early->run(5);
        early->stop();
        EXPECT_EQ(early->exitStatus(), r.status == 2 ? 2 : 0) << early->summary();
        EXPECT_NE(early->summary().find(r.status == 2 ? r.says : "not compared"), std::string::npos)
            << early->summary();
    }
}

// A recording of two people (rules version 4) watched from either side's view or the whole
// field: the side's colours and person, the refusals told to that person, the alerts of what of
// that side was hit out of the watcher's own view (side 1's worker falls far from home; side
// 0's are never hit), and none over the whole field, whose view reaches the last rows. Whoever
// is watched, the replay matches its recording. One of version 3 has side 0's view alone.
TEST(Watcher, ARecordingOfTwoPeopleIsWatchedFromEitherSideOrTheWholeField) {
    const std::string path = testing::TempDir() + "two_people.txt";
    const std::string lines =
        "seed 1\nscreen 640x480\nlanguage 1\nrules 4\nplayer 0 person\nplayer 1 person\n"
        "10 walk 1 300 300 1\n"  // player 1 orders side 0's worker: refused
        "20 walk 1 100 1800 3 4\n20 chase 0 3 1 2\n";
    {
        Script script;
        std::string error;
        ASSERT_TRUE(scriptFromText(lines, false, script, error)) << error;
        const MatchStart start = recordedStart(script.header());
        Match m(start, fixtureSizes(), std::move(script));
        m.run(1000);
        ASSERT_EQ(m.world().unitCount, 3) << "side 1's worker did not fall";
        std::ofstream(path) << lines << endLine(m) << "\n";
    }
    struct Row {
        WatchView view;
        uint8_t side;
        bool refused, alerted;
    };
    const Row rows[] = {{WatchView::side0, 0, false, false},
                        {WatchView::side1, 1, true, true},
                        {WatchView::whole, 0, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.view));
        Watcher watcher = watch(path);
        ASSERT_TRUE(watcher.hasViews());
        EXPECT_EQ(watcher.watching(), WatchView::side0);  // the first player's side
        ASSERT_TRUE(watcher.watchFrom(r.view));
        EXPECT_EQ(watcher.status().view, r.view);
        int alertCues = 0;
        watcher.onCue([&](Cue c) { alertCues += c == Cue::alert; });
        // The view starts on the side's own foundation.
        const World& first = watcher.frame();
        EXPECT_EQ(first.view.side, r.side);
        EXPECT_EQ(first.rules.fullView, r.view == WatchView::whole);
        const Tepuletek& home = first.buildings[r.side];
        EXPECT_EQ(home.side, r.side);
        EXPECT_TRUE(home.x + first.view.camX >= 0 && home.x + first.view.camX < 640 &&
                    home.y + first.view.camY >= 0 && home.y + first.view.camY < 480 - kPanelHeight);
        bool refused = false, alerted = false;
        while (!watcher.done()) {
            watcher.run(1);
            const World& seen = watcher.frame();
            refused |= seen.view.refusal == Text::refusedNotYours && seen.view.refusalTicks > 0;
            alerted |= !seen.view.alerts.empty();
        }
        EXPECT_EQ(refused, r.refused);
        EXPECT_EQ(alerted, r.alerted);
        EXPECT_EQ(alertCues > 0, r.alerted);
        EXPECT_EQ(watcher.exitStatus(), 0) << watcher.summary();
        EXPECT_NE(watcher.summary().find("replay matches the recording"), std::string::npos)
            << watcher.summary();
    }
    // V goes round the views, and the strip says which.
    Viewer viewer(watch(path));
    for (const WatchView next : {WatchView::side1, WatchView::whole, WatchView::side0}) {
        EXPECT_TRUE(viewer.key(keyMeaning(KeyNames::browser, "v", "KeyV"), false, false));
        EXPECT_EQ(viewer.watcher().watching(), next);
    }
    viewer.key(keyMeaning(KeyNames::sdl, "V"), false, false);
    RecordingCanvas strip;
    viewer.draw(strip, {});
    bool said = false;
    for (const Call& k : strip.only("text"))
        said = said || k.text.find("  · side 1") != std::string::npos;
    EXPECT_TRUE(said);

    // Version 3: one person, side 0's view only.
    const std::string old = testing::TempDir() + "one_person.txt";
    std::ofstream(old) << "seed 1\nscreen 640x480\nlanguage 1\nrules 3\n0 key 39\n50 key 37\n";
    Watcher single = watch(old);
    EXPECT_FALSE(single.hasViews());
    EXPECT_FALSE(single.watchFrom(WatchView::side1));
    EXPECT_FALSE(single.watchFrom(WatchView::whole));
    EXPECT_TRUE(single.watchFrom(WatchView::side0));
    single.control(WatchKey::view);
    EXPECT_EQ(single.frame().view.side, 0);
    EXPECT_FALSE(single.status().view);
}

TEST(Recording, TheGeneratorsDrawsAreChecked) {
    const std::string path = testing::TempDir() + "draws.txt";
    playLive(path, 9, 1200);
    const std::string text = readFile(path);
    const auto end = text.rfind("end ");
    ASSERT_NE(end, std::string::npos);
    std::istringstream words(text.substr(end));
    std::string verb, tick, hash;
    uint64_t draws = 0;
    ASSERT_TRUE(words >> verb >> tick >> hash >> draws);
    EXPECT_GT(draws, 4u);  // the workers' places, the computer's choices
    EXPECT_TRUE(replay(path).check.matches);

    // The same tick and hash with another count: the generator went astray.
    std::ofstream(path, std::ios::binary) << text.substr(0, end) + "end " + tick + " " + hash +
                                                 " " + std::to_string(draws + 1) + "\n";
    const Replayed astray = replay(path);
    EXPECT_FALSE(astray.check.matches);
    EXPECT_NE(astray.check.summary().find("the generator drew"), std::string::npos)
        << astray.check.summary();

    // A recording from before the count was written is still checked by tick and hash.
    std::ofstream(path, std::ios::binary)
        << text.substr(0, end) + "end " + tick + " " + hash + "\n";
    EXPECT_TRUE(replay(path).check.matches);
}

// A match recorded for 1,000 ticks and quit with Esc and Yes.
void recordQuitMatch(const std::string& path) {
    Match m({12, {800, 600}, std::nullopt}, fixtureSizes());
    Recorder rec;
    std::string error;
    ASSERT_TRUE(rec.open(path, m.start(), m.world().language, error)) << error;
    auto give = [&](const Input& in) {
        rec.input(m.world().tick, in);
        m.input(in);
    };
    for (int t = 0; t < 700; ++t)
        m.step();
    give({Input::press, MouseButton::left, 300, 200, 0});
    give({Input::release, MouseButton::left, 300, 200, 0});
    for (int t = 0; t < 300; ++t)
        m.step();
    give({Input::key, MouseButton::left, 0, 0, kKeyEsc});
    give({Input::key, MouseButton::left, 0, 0, kKeyY});
    ASSERT_TRUE(m.closed());
    rec.finish(m);
}

// Picks the match at `path` up, plays `ticks` more with one key pressed, and quits: the final
// tick and hash.
std::pair<uint64_t, uint64_t> resumeAndPlay(const std::string& path, int ticks) {
    Recorder rec;
    Resumed r = resumeRecording(path, fixtureSizes(), rec);
    EXPECT_TRUE(r.match) << r.message;
    if (!r.match) return {};
    Match& m = *r.match;
    EXPECT_FALSE(m.closed());
    for (int t = 0; t < ticks; ++t)
        m.step();
    rec.input(m.world().tick, {Input::key, MouseButton::left, 0, 0, kKeyRight});
    m.input({Input::key, MouseButton::left, 0, 0, kKeyRight});
    for (int t = 0; t < 100; ++t)
        m.step();
    rec.finish(m);
    EXPECT_FALSE(rec.failed()) << rec.error();
    return {m.world().tick, stateHash(m.world())};
}

// Quit with Esc and Yes, picked up again, played on, quit again, twice: the one file replays from
// its start to the final hash, checking the match at each earlier end line on the way.
TEST(Recording, AResumedMatchReplaysFromItsStartToItsFinalHash) {
    const std::string path = testing::TempDir() + "resumed.txt";
    recordQuitMatch(path);
    const std::string first = readFile(path);
    std::pair<uint64_t, uint64_t> last;
    for (int session = 0; session < 2; ++session)
        last = resumeAndPlay(path, 1500);
    const std::string text = readFile(path);
    EXPECT_EQ(text.rfind(first, 0), 0u);  // the first session's lines, its end line included
    EXPECT_NE(text.find("\n1000 resume\n"), std::string::npos);
    EXPECT_NE(text.find("\n2600 resume\n"), std::string::npos);
    const Replayed back = replay(path);
    EXPECT_TRUE(back.check.matches) << back.check.summary();
    ASSERT_TRUE(back.check.check);
    EXPECT_EQ(back.check.check->recorded.tick, 2600u);  // the last end line it passed
    EXPECT_EQ(back.w.tick, last.first);
    EXPECT_EQ(stateHash(back.w), last.second);
}

// Whatever stops a resumed match (no display, a full disk, a kill while the recording replays or
// while the match is played on), the file it leaves replays and checks to its old end at least,
// and can be picked up again, and then replays whole.
TEST(Recording, EveryFailureOfAResumeLeavesARecordingThatReplaysAndResumes) {
    const std::string path = testing::TempDir() + "resume_failures.txt";
    recordQuitMatch(path);
    const std::string recorded = readFile(path);
    struct Row {
        const char* failure;
        std::string onDisk;  // what the failure leaves
        uint64_t resumedAt;  // the tick the match is picked up at next time
    };
    const Row rows[] = {
        // Refused before anything is written: the window or a font cannot open; killed while
        // the recording replays.
        {"no display, or killed during the replay", recorded, 1000},
        // The disk filled while the resume line was being written.
        {"a full disk at the resume line", recorded + "1000 res", 1000},
        // Killed while the picked-up match was played on: no new end line, and maybe a line cut
        // in two.
        {"killed during play", recorded + "1000 resume\n1400 key 39\n1900 key 37\n", 1900},
        {"killed during play, mid-line", recorded + "1000 resume\n1400 key 39\n19", 1400},
        {"a full disk during play", recorded + "1000 resume\n1400 key 39\n1900 ke", 1400},
        // An editor stripped the file's last newline: the end line is read whole and checked,
        // and the match goes on from it, not from the last input before it.
        {"an editor that strips the last newline", recorded.substr(0, recorded.size() - 1), 1000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.failure);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << r.onDisk;
        const Replayed before = replay(path);
        EXPECT_EQ(replayStatus(before.check), 0) << before.check.summary();
        const bool pastTheEnd = r.onDisk.size() > recorded.size() + 8;
        if (pastTheEnd) {
            EXPECT_NE(before.check.summary().find(
                          "it matches the recording to its end line of tick 1000"),
                      std::string::npos)
                << before.check.summary();
        } else {
            EXPECT_TRUE(before.check.matches) << before.check.summary();
        }
        Recorder rec;
        Resumed res = resumeRecording(path, fixtureSizes(), rec);
        ASSERT_TRUE(res.match) << res.message;
        EXPECT_EQ(res.match->world().tick, r.resumedAt);
        for (int t = 0; t < 200; ++t)
            res.match->step();
        rec.finish(*res.match);
        const Replayed after = replay(path);
        EXPECT_TRUE(after.check.matches) << after.check.summary();
        EXPECT_EQ(after.w.tick, r.resumedAt + 200);
        EXPECT_EQ(stateHash(after.w), stateHash(res.match->world()));
    }
}

// A full disk can stop a write at any byte: in an input, in the end line, in a resume line or
// in the end line after it. Whatever byte it stops at, the file replays with no error to its last
// whole line (an end line counts when its hash is whole), is picked up again there, and then
// replays whole.
TEST(Recording, AWriteStoppedAtAnyByteLeavesARecordingThatReplaysAndResumes) {
    const std::string path = testing::TempDir() + "cut_anywhere.txt";
    recordQuitMatch(path);
    const std::string first = readFile(path);
    resumeAndPlay(path, 300);
    const std::string twice = readFile(path);
    ASSERT_EQ(twice.rfind(first, 0), 0u);
    // From the last input before the first end line to the file's last byte.
    const std::size_t from = first.rfind('\n', first.rfind("\nend ") - 1) + 1;
    for (std::size_t size = from; size < twice.size(); ++size) {
        const std::string onDisk = twice.substr(0, size);
        SCOPED_TRACE(onDisk.substr(onDisk.rfind('\n', size - 2) + 1));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << onDisk;
        {
            Script script;
            std::string error;
            ASSERT_TRUE(openScript(path, true, script, error)) << error;
            const MatchStart start = recordedStart(script.header());
            Match m(start, fixtureSizes(), std::move(script));
            ASSERT_TRUE(m.run(UINT64_MAX / 2).ok) << m.error();
            ASSERT_TRUE(m.drain()) << m.error();
            EXPECT_EQ(replayStatus(checkReplay(m.script().header(), m)), 0);
        }

        Recorder rec;
        Resumed res = resumeRecording(path, fixtureSizes(), rec);
        ASSERT_TRUE(res.match) << res.message;
        EXPECT_GE(res.match->world().tick, 900u);
        for (int t = 0; t < 50; ++t)
            res.match->step();
        rec.finish(*res.match);
        ASSERT_FALSE(rec.failed()) << rec.error();
        const Replayed after = replay(path);
        EXPECT_TRUE(after.check.matches) << after.check.summary();
        EXPECT_EQ(stateHash(after.w), stateHash(res.match->world()));
    }
}

TEST(Recording, ARecordingThatDoesNotReplayIsNotResumed) {
    const std::string path = testing::TempDir() + "not_resumed.txt";
    recordQuitMatch(path);
    const std::string text = readFile(path);
    const std::string endLine = text.substr(text.rfind("end "));
    struct Row {
        std::string text;
        int status;
        const char* says;
    };
    const Row rows[] = {
        {[&] {
             std::string t = text;
             t.replace(t.find("seed 12"), 7, "seed 13");
             return t;
         }(),
         1, "differs"},
        // An end line kept where the match was picked up that the replay does not reach.
        {[&] {
             std::string t = text;
             t.replace(t.find("seed 12"), 7, "seed 13");
             return t + "1000 resume\n1200 key 39\n";
         }(),
         1, "differs from the recording at its end line of tick 1000"},
        {text + "1000 resume\n1200 key 39\n1300 key\n", 2, "\"key\" takes 1 values"},
        {text + "1200 key 39\n", 2, "nothing may follow the end line but a resume"},
    };
    for (const Row& r : rows) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << r.text;
        Recorder rec;
        const Resumed res = resumeRecording(path, fixtureSizes(), rec);
        EXPECT_FALSE(res.match);
        EXPECT_FALSE(rec.isOpen());
        EXPECT_EQ(res.status, r.status);
        EXPECT_NE(res.message.find(r.says), std::string::npos) << res.message;
        EXPECT_EQ(readFile(path), r.text);  // nothing written
    }
}

// A full disk loses nothing in silence: the first failed write is kept with the file's name, and
// nothing is written after it.
TEST(Recording, AFailedWriteIsReportedNamingTheFile) {
    Match m({1, {800, 600}, std::nullopt}, fixtureSizes());
    Recorder rec;
    std::string error;
    ASSERT_TRUE(rec.create("/dev/full", error)) << error;  // opening it works...
    rec.writeHeader(m.start(), 0);                         // ...writing does not
    ASSERT_TRUE(rec.failed());
    EXPECT_EQ(rec.error(), "cannot write the recording /dev/full: No space left on device");
    rec.input(5, {Input::key, MouseButton::left, 0, 0, kKeyL});
    rec.finish(m);
    EXPECT_EQ(rec.error(), "cannot write the recording /dev/full: No space left on device");

    Recorder whole;
    EXPECT_FALSE(whole.open("/dev/full", m.start(), 0, error));
    EXPECT_EQ(error, "cannot write the recording /dev/full: No space left on device");
    Recorder nowhere;
    EXPECT_FALSE(nowhere.create("/nonexistent/match.txt", error));
    EXPECT_EQ(error,
              "cannot write the recording /nonexistent/match.txt: No such file or directory");

    // An existing file is emptied only once the header is written, not when it is opened.
    const std::string path = testing::TempDir() + "kept.txt";
    std::ofstream(path) << "an older match\n";
    Recorder later;
    ASSERT_TRUE(later.create(path, error)) << error;
    EXPECT_EQ(readFile(path), "an older match\n");
    later.writeHeader(m.start(), 0);
    EXPECT_EQ(readFile(path).rfind("# Skirmish recording", 0), 0u);
}

// A resume's replay shows how far it has come in ticks, against the last tick the file names,
// however few bytes are left to read: an end line far beyond the last input counts whole.
TEST(Recording, AResumeCountsItsProgressInTicks) {
    const std::string path = testing::TempDir() + "progress.txt";
    struct Row {
        const char* tail;  // after the header
        uint64_t last;
    };
    const Row rows[] = {
        {"", 0},
        {"10 key 39\nend 200000 0123456789abcdef 7\n", 200000},
        {"10 key 39\nend 200000 0123456789abcdef", 200000},  // no last newline
        {"10 key 39\n1900 key 37\n19", 1900},                // a line cut off mid-write
        {"10 key 39\nend 1000 0123456789abcdef\n1000 resume\n# a note\n\n", 1000},
        {"10 key 39\nend 9999999999999999999 0\n", kMaxTick},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tail);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "seed 3\nscreen 800x600\n"
                                                                << r.tail;
        EXPECT_EQ(lastTickNamed(path), r.last);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "seed 3\nscreen 800x600\n10 key 39\nend 200000 0123456789abcdef 7\n";
    Recorder rec;
    Resumption resumption;
    std::string error;
    ASSERT_TRUE(resumption.open(path, fixtureSizes(), rec, error)) << error;
    EXPECT_EQ(resumption.progress(), 0);
    ASSERT_TRUE(resumption.replay(2000));
    EXPECT_DOUBLE_EQ(resumption.progress(), 2000.0 / 200000.0);
}

// A recording has one writer at a time: a second game or runner that would write it, as a new
// recording or by picking it up, is refused at once and the first goes on untouched; the hold
// goes with the writer, however it ends.
TEST(Recording, OneWriterAtATime) {
    const std::string path = testing::TempDir() + "held.txt";
    const std::string refused =
        "cannot write the recording " + path + ": another game or runner is writing it";
    Match m({4, {800, 600}, std::nullopt}, fixtureSizes());
    Recorder first;
    std::string error;
    ASSERT_TRUE(first.open(path, m.start(), m.world().language, error)) << error;
    first.input(0, {Input::key, MouseButton::left, 0, 0, kKeyRight});
    m.input({Input::key, MouseButton::left, 0, 0, kKeyRight});
    const std::string written = readFile(path);

    Recorder second;
    EXPECT_FALSE(second.open(path, m.start(), m.world().language, error));
    EXPECT_EQ(error, refused);
    Recorder third;
    const Resumed resumed = resumeRecording(path, fixtureSizes(), third);
    EXPECT_FALSE(resumed.match);
    EXPECT_EQ(resumed.status, 2);
    EXPECT_EQ(resumed.message, refused);
    EXPECT_EQ(readFile(path), written);

    for (int t = 0; t < 50; ++t)
        m.step();
    first.finish(m);
    EXPECT_FALSE(first.failed()) << first.error();
    EXPECT_TRUE(replay(path).check.matches);
    // Once the first has closed it, it may be picked up.
    {
        Recorder later;
        EXPECT_TRUE(resumeRecording(path, fixtureSizes(), later).match);
    }

    // A writer killed while it holds the file lets it go with its death.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Recorder killed;
        std::string e;
        const char said = killed.create(path, e) ? 'y' : 'n';
        if (::write(ready[1], &said, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    EXPECT_EQ(said, 'y');
    Recorder whileAlive;
    EXPECT_FALSE(whileAlive.create(path, error));
    EXPECT_EQ(error, refused);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    Recorder afterDeath;
    EXPECT_TRUE(afterDeath.create(path, error)) << error;
}

// Where the file system keeps no locks, one writer at a time cannot be made sure of: a recording
// is not written there (a message and a status, the file as it was), while the other outputs,
// which a second writer can only replace whole, are written as before.
TEST(Recording, AFileSystemWithoutLocksIsNoPlaceForARecording) {
    const std::string path = testing::TempDir() + "no_locks.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "an older match\n";
    Match m({4, {800, 600}, std::nullopt}, fixtureSizes());
    std::string error;
    fileSystemKeepsNoLocks(true);
    Recorder rec;
    const bool opened = rec.open(path, m.start(), m.world().language, error);
    std::FILE* json = openOutput(path, error);
    const bool jsonHeld = json && holdOutput(json, path, error, "", Hold::whereLocksAre);
    fileSystemKeepsNoLocks(false);
    if (json) std::fclose(json);
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, "cannot write the recording " + path +
                         ": its file system keeps no locks, so another game or runner could write "
                         "it at the same time (record to a local disk instead)");
    EXPECT_TRUE(jsonHeld);
    EXPECT_EQ(readFile(path), "an older match\n");
    // Nor is one picked up there.
    recordQuitMatch(path);
    const std::string recorded = readFile(path);
    Recorder resumed;
    fileSystemKeepsNoLocks(true);
    const Resumed r = resumeRecording(path, fixtureSizes(), resumed);
    fileSystemKeepsNoLocks(false);
    EXPECT_FALSE(r.match);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.message.find("keeps no locks"), std::string::npos) << r.message;
    EXPECT_EQ(readFile(path), recorded);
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
        {{"--record", "--help"}, "--record takes a file name, not \"--help\""},
        {{"--replay", "a.txt", "--speed", "50"},
         "--replay has its own speed keys (- and +): --speed does not go with it"},
        {{"--resume", "a.txt", "--speed", "50"}, ""},
        {{"--replay", "a.txt", "--seed", "3"},
         "--replay takes the seed and the language from the recording"},
        {{"--fullscreen"}, "unknown option \"--fullscreen\""},
        {{"--seed", "1", "--seed", "2"}, "--seed is given twice"},
        {{"--speed", "50", "--mute"}, ""},
        {{"--speed", "30"}, "--speed takes 25 to 200 in steps of 25, not \"30\""},
        {{"--speed", "225"}, "--speed takes 25 to 200 in steps of 25, not \"225\""},
        {{"--speed", "0"}, "--speed takes 25 to 200 in steps of 25, not \"0\""},
        {{"--record", "a.txt", "--record", "b.txt"}, "--record is given twice"},
        {{"--window", "800x600", "--window", "640x480"}, "--window is given twice"},
        {{"--resume", "a.txt", "--seed", "3"},
         "--resume goes on with the recording's own seed, screen and language"},
        // Each refusal names the conflict there is.
        {{"--replay", "a.txt", "--resume", "a.txt"},
         "--replay and --resume do not go together: one shows a recording, the other plays it on"},
        {{"--resume", "a.txt", "--record", "b.txt"},
         "--resume writes on into the recording it picks up: --record does not go with it"},
        {{"--difficulty", "easy", "--full-view"}, ""},
        {{"--player", "reference", "--reaction", "3000", "--difficulty", "easy"}, ""},
        {{"--reaction", "300"}, "--reaction goes with --player"},
        {{"--player", "reference", "--replay", "a.txt"},
         "--player plays a match: it does not go with --replay"},
        {{"--player", "someone"}, "--player takes reference, not \"someone\""},
        {{"--difficulty", "brutal"},
         "--difficulty takes beginner, easy, normal or hard, not \"brutal\""},
        {{"--replay", "a.txt", "--difficulty", "hard"},
         "a recording names its own rules: --difficulty, --full-view, --guard and --unit-boxes go "
         "with a new match"},
        {{"--resume", "a.txt", "--full-view"},
         "a recording names its own rules: --difficulty, --full-view, --guard and --unit-boxes go "
         "with a new match"},
        {{"--replay", "a.txt", "--side", "all"}, ""},
        {{"--replay", "a.txt", "--side", "2"}, "--side takes 0, 1 or all, not \"2\""},
        {{"--side", "1"}, "--side goes with --replay"},
        {{"--resume", "a.txt", "--side", "1"}, "--side goes with --replay"},
        // A friend's room: a room's link to join, a server's to make one on.
        {{"--join", "skirmish://127.0.0.1:8080/?join=0123456789abcdef", "--player", "reference"},
         ""},
        {{"--create", "http://127.0.0.1:8080/", "--difficulty", "easy", "--record", "a.txt"}, ""},
        {{"--card", "--server", "http://127.0.0.1:8080/"}, ""},
        {{"--join", "http://127.0.0.1:8080/"},
         "--join takes a room's link, http://127.0.0.1:8080/?join=CODE, as its creator was "
         "given it"},
        {{"--create", "http://127.0.0.1:8080/?join=0123456789abcdef"},
         "--create names a server: its link is http://127.0.0.1:8080/, without ?join="},
        {{"--join", "http://h:1/?join=0123456789abcdef", "--create", "http://h:1/"},
         "--create and --join do not go together: one makes a room, the other plays one made "
         "already"},
        {{"--join", "http://h:1/?join=0123456789abcdef", "--seed", "3"},
         "--join plays the room's match, its seed, speed and rules the room's: no --replay, "
         "--resume, --seed, --speed, --full-view, --guard, --unit-boxes or --card"},
        {{"--join", "http://h:1/?join=0123456789abcdef", "--difficulty", "easy"},
         "the room's level is its creator's: --difficulty goes with --create"},
        {{"--server", "http://h:1/"}, "--server goes with --card (its \"Play a friend\")"},
        // Who the friends are: the people of each side, this one's on side 0.
        {{"--create", "http://h:1/", "--people", "2,1"}, ""},
        {{"--people", "2,0"}, "--people goes with --create"},
        {{"--join", "http://h:1/?join=0123456789abcdef", "--people", "2,0"},
         "--people goes with --create"},
        {{"--create", "http://h:1/", "--people", "0,2"},
         "--people names 1 to 4 people in all, one at least on side 0 (yours)"},
        {{"--create", "http://h:1/", "--people", "3,2"},
         "--people names 1 to 4 people in all, one at least on side 0 (yours)"},
        {{"--create", "http://h:1/", "--people", "2"},
         "--people takes P0,P1, 2 whole numbers from 0 to 4, not \"2\""},
        // What comes of a dropped friend not back in time: as the room is made.
        {{"--create", "http://h:1/", "--after", "computer"}, ""},
        {{"--join", "http://h:1/?join=0123456789abcdef", "--after", "computer"},
         "--after goes with --create"},
        {{"--create", "http://h:1/", "--after", "nobody"},
         "--after takes win or computer, not \"nobody\""},
        // A room watched: by --watch with either link, or --join's watch link (the desktop
        // entry's); no seat to play.
        {{"--watch", "http://h:1/?join=0123456789abcdef", "--record", "a.txt"}, ""},
        {{"--watch", "http://h:1/?watch=0123456789abcdef", "--player", "reference"},
         "a room watched has no seat to play: --player goes with --join"},
        {{"--join", "skirmish://h:1/?watch=0123456789abcdef", "--player", "reference"},
         "a room watched has no seat to play: --player goes with --join"},
        {{"--watch", "http://h:1/"},
         "--watch takes a room's link, http://h:1/?watch=CODE, as its creator was given it"},
        {{"--watch", "http://h:1/?watch=0123456789abcdef", "--join",
          "http://h:1/?join=0123456789abcdef"},
         "--watch and --join do not go together: one watches a room, the other plays it"},
        {{"--create", "http://h:1/?watch=0123456789abcdef"},
         "--create names a server: its link is http://h:1/, without ?join="},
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
    for (const char* link :
         {"http://h:1/?join=0123456789abcdef", "http://h:1/?watch=0123456789abcdef"}) {
        const char* watch[] = {"skirmish", "--watch", link};
        GameOptions w;
        std::string why;
        ASSERT_TRUE(parseGameOptions(3, watch, w, why)) << why;
        EXPECT_TRUE(w.join && w.join->watch && w.join->code == "0123456789abcdef") << link;
    }
    const char* handed[] = {"skirmish", "--join", "skirmish://h:1/?watch=0123456789abcdef"};
    GameOptions h;
    std::string why;
    ASSERT_TRUE(parseGameOptions(3, handed, h, why)) << why;
    EXPECT_TRUE(h.join && h.join->watch);
    const char* team[] = {"skirmish", "--create", "http://h:1/", "--people", "2,0"};
    GameOptions t;
    ASSERT_TRUE(parseGameOptions(5, team, t, why)) << why;
    EXPECT_EQ(t.people, (std::array<uint8_t, kSides>{2, 0}));
    EXPECT_EQ(h.people, (std::array<uint8_t, kSides>{1, 1}));  // one a side unless told
    const char* after[] = {"skirmish", "--create", "http://h:1/", "--after", "computer"};
    GameOptions c;
    ASSERT_TRUE(parseGameOptions(5, after, c, why)) << why;
    EXPECT_TRUE(c.computerAfterWait);
    EXPECT_FALSE(t.computerAfterWait);  // the other side wins unless told
    GameOptions o;
    std::string error;
    const char* argv[] = {"skirmish", "--window", "800x600", "--lang", "en", "--seed", "42"};
    ASSERT_TRUE(parseGameOptions(7, argv, o, error));
    EXPECT_EQ(*o.windowW, 800);
    EXPECT_EQ(*o.windowH, 600);
    EXPECT_EQ(*o.language, 1);
    EXPECT_EQ(*o.seed, 42u);
    EXPECT_FALSE(o.side);  // a replay's first player's side
    GameOptions replay;
    const char* side[] = {"skirmish", "--replay", "a.txt", "--side", "1"};
    ASSERT_TRUE(parseGameOptions(5, side, replay, error)) << error;
    EXPECT_EQ(replay.side, WatchView::side1);
    // No rule option: the normal level and the view stopping at the panel; easy brings the whole
    // battlefield into view.
    EXPECT_EQ(o.rules, Rules{});
    const char* easy[] = {"skirmish", "--difficulty", "easy"};
    ASSERT_TRUE(parseGameOptions(3, easy, o, error));
    EXPECT_EQ(o.rules, (Rules{Difficulty::easy, true, kRulesVersion, true, true}));
    const char* hard[] = {"skirmish", "--difficulty", "hard", "--full-view", "--guard"};
    ASSERT_TRUE(parseGameOptions(5, hard, o, error));
    EXPECT_EQ(o.rules, (Rules{Difficulty::hard, true, kRulesVersion, true, false}));
    const char* boxes[] = {"skirmish", "--unit-boxes"};
    ASSERT_TRUE(parseGameOptions(2, boxes, o, error));
    EXPECT_EQ(o.rules, (Rules{Difficulty::normal, false, kRulesVersion, false, true}));
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
