// The session: the window and the page drive the same session code, so one trace of a person's
// input, delivered once as the window's SDL events and once as the browser's events, must give
// the same recording, the same cues (the click on an icon included) and the same end. And the
// session's own rules: the clock, the pause and the help that hold the game, the double press.
#include <SDL.h>

#include <fstream>
#include <sstream>

#include "fixture.h"
#include "match/hash.h"
#include "platform/game_loop.h"
#include "session/session.h"
#include "ui/camera.h"
#include "ui/keyboard.h"
#include "web/page_input.h"
#include "world/create.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// One thing a person does: a key (by SDL's and the browser's names), a mouse event, or a wait.
struct Step {
    enum Kind { key, mouse, wait } kind;
    SDL_Keycode sym = 0;
    const char* domKey = "";
    const char* domCode = "";
    bool ctrl = false;
    int mouseKind = 0;  // 0 move, 1 down, 2 up
    int domButton = 0;  // 0 left, 2 right
    int x = 0, y = 0;
    double ms = 0;
};

Step key(SDL_Keycode sym, const char* domKey, const char* domCode = "", bool ctrl = false) {
    return {Step::key, sym, domKey, domCode, ctrl};
}
Step waitMs(double ms) {
    Step s{Step::wait};
    s.ms = ms;
    return s;
}
std::vector<Step> click(int x, int y, int domButton = 0) {
    std::vector<Step> out;
    for (int kind : {0, 1, 2}) {
        Step s{Step::mouse};
        s.mouseKind = kind;
        s.domButton = domButton;
        s.x = x, s.y = y;
        out.push_back(s);
    }
    return out;
}

SDL_Event sdlEvent(const Step& s) {
    SDL_Event e{};
    if (s.kind == Step::key) {
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = s.sym;
        e.key.keysym.mod = s.ctrl ? KMOD_LCTRL : KMOD_NONE;
    } else if (s.mouseKind == 0) {
        e.type = SDL_MOUSEMOTION;
        e.motion.x = s.x, e.motion.y = s.y;
    } else {
        e.type = s.mouseKind == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = s.domButton == 0 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
        e.button.x = s.x, e.button.y = s.y;
    }
    return e;
}

struct Played {
    std::string recording;
    std::vector<Cue> cues;
    bool ended = false;
    int endings = 0;
    uint64_t tick = 0, hash = 0;
};

// Plays the trace on a fresh session, as the window (`asWindow`) or as the page delivers it.
Played play(const std::vector<Step>& trace, bool asWindow) {
    const std::string path =
        testing::TempDir() + (asWindow ? "session_window.txt" : "session_page.txt");
    Match match({7, {1280, 720}, std::nullopt}, fixtureSizes());
    Recorder recorder;
    std::string error;
    EXPECT_TRUE(recorder.open(path, match.start(), match.world().language, error)) << error;
    Session session(std::move(match), &recorder);
    Played out;
    session.onEnd([&](const Session&) { ++out.endings; });
    for (const Step& s : trace) {
        if (s.kind == Step::wait) {
            // Frames of 16 ms, as a display gives them.
            for (double left = s.ms; left > 0; left -= 16) {
                session.advance(std::min(16.0, left));
                for (Cue c : session.takeCues())
                    out.cues.push_back(c);
            }
        } else if (asWindow) {
            sendToSession(session, sdlEvent(s));
        } else if (s.kind == Step::key) {
            pageKeyDown(session, s.domKey, s.domCode, s.ctrl, false);
        } else {
            pageMouse(session, s.mouseKind, s.domButton, s.x, s.y);
        }
        for (Cue c : session.takeCues())
            out.cues.push_back(c);
    }
    session.finish();  // the window closes, or the page is left: a no-op once ended
    out.ended = session.ended();
    out.tick = session.world().tick;
    out.hash = stateHash(session.world());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    out.recording = text.str();
    return out;
}

// The same digit twice within 400 ms goes to the group; at 400 ms or later the second press
// selects the group again.
TEST(Session, TheDoublePressWindowIsFourHundredMilliseconds) {
    const struct {
        double gapMs;
        bool shown;
    } rows[] = {{0, true}, {384, true}, {400, false}, {416, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.gapMs);
        const Played p = play({key(SDLK_1, "1", "Digit1", true), key(SDLK_1, "1", "Digit1"),
                               waitMs(r.gapMs), key(SDLK_1, "1", "Digit1")},
                              true);
        EXPECT_EQ(p.recording.find(" group show 1\n") != std::string::npos, r.shown) << p.recording;
    }
}

// A building of the player's that is finished is said at the top for a while, by its name.
// What falls leaves a flash (a unit) or a wreck (a building) in the frame where it stood, for a
// number of ticks (the session keeps it, not the match). Here a private finishes off a worker
// at no health, and a building at none is pulled down.
TEST(Session, WhatFallsLeavesAFlashOrAWreckForAWhile) {
    Match match({7, {1280, 720}, std::nullopt}, fixtureSizes());
    World& w = match.arrange();
    addUnit(w, UnitKind::kozkatona, 500, 500, 0);
    addUnit(w, UnitKind::ellpuffancs, 510, 500, 1);
    w.units.back().hp = 0;
    const int32_t attacker = w.unitCount - 2, worker = w.unitCount - 1;
    w.units[static_cast<std::size_t>(attacker)].order = Order::harcol;
    w.units[static_cast<std::size_t>(attacker)].target = worker;
    addBuilding(w, BuildingKind::elllakohaz, 900, 300, 0, 1);
    w.units[0].order = Order::megybontani, w.units[0].target = w.buildingCount - 1;
    w.units[0].x = 900, w.units[0].y = 380;
    Session s(std::move(match), nullptr);
    EXPECT_TRUE(s.frame(false).wrecks.empty());
    for (int k = 0; k < 100 && s.frame(false).wrecks.size() < 2; ++k)
        s.advance(10);
    const std::vector<Wreck> fell = s.frame(false).wrecks;
    ASSERT_EQ(fell.size(), 2u);
    const auto flash =
        std::find_if(fell.begin(), fell.end(), [](const Wreck& k) { return !k.building; });
    ASSERT_NE(flash, fell.end());
    EXPECT_EQ(flash->x, 510);
    EXPECT_GT(flash->left, 0.5);
    const uint64_t at = s.world().tick;
    while (s.world().tick < at + kFlashTicks)
        s.advance(10);
    ASSERT_EQ(s.frame(false).wrecks.size(), 1u) << "the flash outlived its time";
    EXPECT_TRUE(s.frame(false).wrecks[0].building);
    while (s.world().tick < at + kWreckTicks)
        s.advance(10);
    EXPECT_TRUE(s.frame(false).wrecks.empty());
}

TEST(Session, AFinishedBuildingIsSaid) {
    Match match({7, {1280, 720}, std::nullopt}, fixtureSizes());
    World& w = match.arrange();
    addBuilding(w, BuildingKind::laktanya, 900, 300, 249, 0);  // one point short
    w.units[0].order = Order::epit;
    w.units[0].target = w.buildingCount - 1;
    w.units[0].x = 900, w.units[0].y = 380;
    w.language = 1;
    Session s(std::move(match), nullptr);
    EXPECT_EQ(s.frame(false).notice, "");
    for (int k = 0; k < 20 && s.frame(false).notice.empty(); ++k)
        s.advance(16);
    EXPECT_EQ(s.frame(false).notice, "Barracks is ready");
    EXPECT_TRUE(s.world().buildings.back().complete);
    s.advance(kNoticeMs + 16);
    EXPECT_EQ(s.frame(false).notice, "");
}

TEST(Session, TheWindowAndThePageGiveTheSameMatch) {
    // Where the first worker stands on the screen of the match the trace plays.
    const Match probe({7, {1280, 720}, std::nullopt}, fixtureSizes());
    const Tpuffancsok& worker = probe.world().units[0];
    const int wx = worker.x + probe.world().view.camX, wy = worker.y + probe.world().view.camY;

    std::vector<Step> trace{waitMs(300)};
    auto add = [&](std::vector<Step> more) { trace.insert(trace.end(), more.begin(), more.end()); };
    add(click(wx, wy));                    // the worker: its menu
    add(click(79 + 32, 720 - 128 + 40));   // build
    add(click(215 + 32, 720 - 128 + 40));  // the barracks
    add(click(900, 300));                  // placed
    add({key(SDLK_1, "1", "Digit1", true),
         waitMs(100),
         key(SDLK_1, "1", "Digit1"),
         key(SDLK_1, "1", "Digit1"),  // twice soon: the view goes to the group
         waitMs(500),
         key(SDLK_1, "1", "Digit1"),
         key(SDLK_p, "p"),
         waitMs(400),
         key(SDLK_p, "P"),
         key(SDLK_MINUS, "-"),
         waitMs(300),
         key(SDLK_EQUALS, "="),
         key(SDLK_HOME, "Home"),
         key(SDLK_SPACE, " "),
         key(SDLK_RIGHT, "ArrowRight"),
         key(SDLK_RIGHT, "ArrowRight"),
         key(SDLK_l, "l"),
         key(SDLK_F1, "F1"),
         key(SDLK_RIGHT, "ArrowRight"),
         waitMs(200),
         key(SDLK_ESCAPE, "Escape"),
         key(SDLK_m, "m"),
         waitMs(200),
         key(SDLK_m, "M"),
         waitMs(4000)});
    add(click(600, 500, 2));  // a right click: nothing selected
    add({key(SDLK_ESCAPE, "Escape"), key(SDLK_y, "y"), waitMs(100)});

    const Played window = play(trace, true), page = play(trace, false);
    EXPECT_EQ(window.recording, page.recording);
    EXPECT_NE(window.recording.find(" group show 1\n"), std::string::npos) << window.recording;
    EXPECT_NE(window.recording.find(" group keep 1\n"), std::string::npos);
    EXPECT_EQ(window.cues, page.cues);
    EXPECT_EQ(std::count(window.cues.begin(), window.cues.end(), Cue::click), 2);  // two icons
    EXPECT_TRUE(window.ended && page.ended);
    EXPECT_EQ(window.endings, 1);
    EXPECT_EQ(page.endings, 1);
    EXPECT_EQ(window.tick, page.tick);
    EXPECT_EQ(window.hash, page.hash);
    EXPECT_NE(window.recording.rfind("\nend "), std::string::npos);
}

// The clock runs 100 ticks a second at full speed, at most 100 ms caught up after a stall; the
// pause and the help hold the ticks; Esc closes the help and nothing else reaches the match.
TEST(Session, ClockPauseAndHelp) {
    Session s(Match({3, {800, 600}, std::nullopt}, fixtureSizes()), nullptr);
    EXPECT_EQ(s.advance(25), 2);
    EXPECT_EQ(s.advance(5), 1);      // 30 ms: three ticks in all
    EXPECT_EQ(s.advance(5000), 10);  // a stall: a tenth of a second, no more
    s.key(PlayerKey::slower);        // 75%: a tick every 13.3 ms
    EXPECT_EQ(s.speed(), 75);
    EXPECT_EQ(s.advance(40), 3);
    for (int k = 0; k < 10; ++k)
        s.key(PlayerKey::faster);
    EXPECT_EQ(s.speed(), kFastest);
    s.key(PlayerKey::pause);
    EXPECT_EQ(s.advance(100), 0);
    s.key(PlayerKey::help);
    s.key(PlayerKey::pause);  // the help holds the pause key too
    EXPECT_TRUE(s.paused());
    const uint64_t tick = s.world().tick;
    s.input({Input::key, MouseButton::left, 0, 0, 39});  // swallowed by the help
    EXPECT_EQ(s.world().view.camX, 0);
    s.input({Input::key, MouseButton::left, 0, 0, 27});  // Esc closes the help, not the match
    EXPECT_FALSE(s.helpOpen());
    EXPECT_FALSE(s.world().view.exitPrompt);
    s.key(PlayerKey::pause);
    EXPECT_GT(s.advance(50), 0);
    EXPECT_GT(s.world().tick, tick);
}

// An arrow key held when the help opens and let go behind it stops the view: the help lets a
// release through, though it holds every other input.
TEST(Session, AnArrowLetGoBehindTheHelpStopsTheView) {
    Session s(Match({3, {800, 600}, std::nullopt}, fixtureSizes()), nullptr);
    s.input({Input::key, MouseButton::left, 0, 0, 39});
    s.key(PlayerKey::help);
    s.input({Input::keyUp, MouseButton::left, 0, 0, 39});
    s.input({Input::key, MouseButton::left, 0, 0, 27});  // Esc closes the help
    ASSERT_FALSE(s.helpOpen());
    const int32_t camX = s.world().view.camX;
    EXPECT_GT(s.advance(100), 0);
    EXPECT_EQ(s.world().view.camX, camX);
}

// The help's pages turn by the arrows, Space and a click or tap, and none of it reaches the match
// or its recording; the help opens again at its first page.
TEST(Session, TheHelpsPagesTurnWithoutReachingTheMatch) {
    Recorder recorder;
    const std::string path = testing::TempDir() + "help_pages.txt";
    std::string error;
    const MatchStart start{3, {844, 320}, std::nullopt};
    ASSERT_TRUE(recorder.open(path, start, 0, error)) << error;
    Session s(Match(start, fixtureSizes()), &recorder);
    s.key(PlayerKey::help);
    const uint64_t hash = stateHash(s.world());
    const auto key = [&](int32_t code) { s.input({Input::key, MouseButton::left, 0, 0, code}); };
    key(kKeyDown);
    EXPECT_EQ(s.frame(false).helpPage, 1);
    s.input({Input::press, MouseButton::left, 400, 100, 0});
    s.input({Input::release, MouseButton::left, 400, 100, 0});
    key(kKeySpace);
    key(kKeyRight);
    EXPECT_EQ(s.frame(false).helpPage, 4);
    key(kKeyUp);
    key(kKeyLeft);
    EXPECT_EQ(s.frame(false).helpPage, 2);
    EXPECT_EQ(stateHash(s.world()), hash);
    s.key(PlayerKey::help);
    s.key(PlayerKey::help);
    EXPECT_EQ(s.frame(false).helpPage, 0);
    s.finish();
    std::ifstream in(path);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    ASSERT_NE(text.find("seed 3"), std::string::npos) << text;
    EXPECT_EQ(text.find(" key "), std::string::npos) << text;
    EXPECT_EQ(text.find(" press "), std::string::npos) << text;
}

// A link's settings are read as the window's command line reads them: a value the window
// refuses is left out with a note in the game's language that says what is used instead.
TEST(PageLink, ValuesAreReadByTheOptionParser) {
    struct Row {
        const char* query;
        std::optional<uint32_t> seed;
        int speed;
        std::optional<uint8_t> language;
        const char* note;  // part of the one note, or "" for none
    };
    const Row rows[] = {
        {"?seed=7&lang=en&speed=200", 7, 200, 1, ""},
        {"seed=4294967295", 4294967295u, 100, std::nullopt, ""},
        {"?speed=30", std::nullopt, 100, std::nullopt,
         "A hivatkozásban: speed=30 – 25 és 200 közötti érték kell, 25 lépésközzel. Helyette: "
         "100 %."},
        {"?lang=xx", std::nullopt, 100, std::nullopt,
         "lang=xx – hu vagy en lehet. Helyette: magyar."},
        {"?lang=en&seed=abc", std::nullopt, 100, 1,
         "In the link: seed=abc – it takes a whole number from 0 to 4294967295. Used instead: a "
         "random seed."},
        {"?seed=-1", std::nullopt, 100, std::nullopt, "Helyette: véletlen mag."},
        {"?difficulty=medium&lang=en", std::nullopt, 100, 1, "Used instead: Normal."},
        {"?mute=yes", std::nullopt, 100, std::nullopt, "mute=yes – 1 vagy 0 lehet. Helyette: 0."},
        {"?seed=%31%32&utm_source=x&lang=h%75", 12, 100, 0, ""},
        {"?speed=75&speed=", std::nullopt, 75, std::nullopt, "speed= – 25 és 200 közötti"},
    };
    for (const Row& r : rows) {
        const LinkSettings l = readLink(r.query, 0);
        EXPECT_EQ(l.seed, r.seed) << r.query;
        EXPECT_EQ(l.speed, r.speed) << r.query;
        EXPECT_EQ(l.language, r.language) << r.query;
        if (*r.note == '\0') {
            EXPECT_TRUE(l.notes.empty()) << r.query << ": " << l.notes.front();
        } else {
            ASSERT_EQ(l.notes.size(), 1u) << r.query;
            EXPECT_NE(l.notes[0].find(r.note), std::string::npos) << r.query << ": " << l.notes[0];
        }
    }
    const LinkSettings rules = readLink("?difficulty=hard&fullview=1&mute=1", 0);
    EXPECT_EQ(rules.difficulty, Difficulty::hard);
    EXPECT_TRUE(rules.fullView);
    EXPECT_TRUE(rules.muted);
    EXPECT_FALSE(readLink("?fullview=0&mute=0", 0).fullView);
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
