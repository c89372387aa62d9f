// The aids of a person playing: control groups, Space, the sound cues and the sound itself, the
// help screen, the status line. None of them may change a rule: groups and Space are input like
// any other (recorded and replayed), cues and help only look at the world.
#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fixture.h"
#include "match/hash.h"
#include "match/match.h"
#include "match/recording.h"
#include "match/room.h"
#include "platform/hints_file.h"
#include "platform/kept_matches.h"
#include "platform/sound.h"
#include "players/reference_player.h"
#include "recording_canvas.h"
#include "session/cues.h"
#include "session/help.h"
#include "session/session.h"
#include "sim/alerts.h"
#include "sim/tick.h"
#include "ui/camera.h"
#include "ui/groups.h"
#include "ui/input.h"
#include "ui/keyboard.h"
#include "ui/minimap.h"
#include "ui/panel.h"
#include "ui/render.h"
#include "ui/start_card.h"
#include "world/create.h"
#include "world/texts.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// Two of the player's units and one of the computer's, with the two of the player's selected.
World threeUnits() {
    World w = emptyWorld(1280, 720);
    addUnit(w, UnitKind::kozkatona, 300, 300, 0);
    addUnit(w, UnitKind::puffancs, 200, 200, 0);
    addUnit(w, UnitKind::ellkozkatona, 700, 400, 1);
    for (Tpuffancsok& u : w.units)
        u.selected = true;
    return w;
}

TEST(Groups, KeepAndSelectAsClicksWould) {
    World w = threeUnits();
    keepGroup(w, 3);
    EXPECT_EQ(w.view.groups[3], (std::vector<int32_t>{0, 1}));  // only the player's own

    // The group selected again from any state: what a right click on empty ground and a click
    // on each member would leave.
    addBuilding(w, BuildingKind::laktanya, 900, 300, 250, 0);
    w.buildings[0].selected = true;
    w.mode = Mode::lebont;
    World byGroup = w, byClicks = w;
    selectGroup(byGroup, 3, false);
    FakeHost host;
    onMouseDown(byClicks, host, MouseButton::right, 640, 500);
    onMouseUp(byClicks, host, MouseButton::right, 640, 500);
    for (int32_t i : {0, 1}) {
        const Tpuffancsok& u = byClicks.units[static_cast<std::size_t>(i)];
        onMouseDown(byClicks, host, MouseButton::left, u.x, u.y);
        onMouseUp(byClicks, host, MouseButton::left, u.x, u.y);
    }
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(byGroup.units[i].selected, byClicks.units[i].selected) << i;
    EXPECT_FALSE(byGroup.units[2].selected);
    EXPECT_FALSE(byGroup.buildings[0].selected);
    EXPECT_EQ(byGroup.buttonCount, byClicks.buttonCount);
    EXPECT_EQ(byGroup.buttonCount, 2);  // the worker's menu
    for (uint8_t k = 0; k < byGroup.buttonCount; ++k)
        EXPECT_EQ(byGroup.buttons[k], byClicks.buttons[k]);
    EXPECT_EQ(byGroup.builderIndex, byClicks.builderIndex);
    EXPECT_EQ(byGroup.mode, byClicks.mode);
    EXPECT_EQ(stateHash(byGroup), stateHash(byClicks));

    // Shown: the same selection, the view on the middle of the group.
    World shown = w;
    selectGroup(shown, 3, true);
    World centred = w;
    centreView(centred, 250, 250);
    EXPECT_EQ(shown.view.camX, centred.view.camX);
    EXPECT_EQ(shown.view.camY, centred.view.camY);

    // An empty selection empties the group, and an empty group selects nothing.
    for (Tpuffancsok& u : w.units)
        u.selected = false;
    keepGroup(w, 3);
    EXPECT_TRUE(w.view.groups[3].empty());
    w.units[2].selected = true;
    selectGroup(w, 3, false);
    EXPECT_TRUE(w.units[2].selected);
}

TEST(Groups, DeadMembersDropOutAndTheRestAreRenumbered) {
    World w = threeUnits();
    addUnit(w, UnitKind::kozkatona, 500, 500, 0);
    w.units[3].selected = true;
    keepGroup(w, 1);
    EXPECT_EQ(w.view.groups[1], (std::vector<int32_t>{0, 1, 3}));
    w.units[1].alive = false;  // dies: removed by the next tick
    FakeHost host;
    advance(w, host);
    ASSERT_EQ(w.unitCount, 3);
    EXPECT_EQ(w.view.groups[1], (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(w.units[2].x, 500);  // the same unit under its new position
}

TEST(Groups, AreInputARecordingReplays) {
    const std::string path = testing::TempDir() + "groups.txt";
    uint64_t played = 0;
    {
        Match m({4, {800, 600}, std::nullopt}, fixtureSizes());
        Recorder rec;
        std::string error;
        ASSERT_TRUE(rec.open(path, m.start(), 0, error)) << error;
        auto give = [&](Input in) {
            rec.input(m.world().tick, in);
            m.input(in);
        };
        for (int t = 0; t < 50; ++t)
            m.step();
        const Tpuffancsok first = m.world().units[0];
        give({Input::press, MouseButton::left, first.x, first.y, 0});
        give({Input::release, MouseButton::left, first.x, first.y, 0});
        give({Input::keepGroup, MouseButton::left, 0, 0, 2});
        give({Input::press, MouseButton::right, 400, 300, 0});
        for (int t = 0; t < 30; ++t)
            m.step();
        give({Input::selectGroup, MouseButton::left, 0, 0, 2});
        give({Input::showGroup, MouseButton::left, 0, 0, 2});
        give({Input::key, MouseButton::left, 0, 0, kKeySpace});
        for (int t = 0; t < 30; ++t)
            m.step();
        EXPECT_TRUE(m.world().units[0].selected);
        rec.finish(m);
        played = stateHash(m.world());
    }
    std::ifstream in(path);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("50 group keep 2"), std::string::npos);
    EXPECT_NE(text.find("80 group show 2"), std::string::npos);
    Script script;
    std::string error;
    ASSERT_TRUE(openScript(path, true, script, error)) << error;
    const MatchStart start = recordedStart(script.header());
    Match back(start, fixtureSizes(), std::move(script));
    back.run(kMaxTick);
    ASSERT_TRUE(back.drain()) << back.error();
    EXPECT_TRUE(checkReplay(back.script().header(), back).matches);
    EXPECT_EQ(stateHash(back.world()), played);
}

TEST(Home, SaysSoWhenThereIsNoMainBuilding) {
    World w = emptyWorld(1280, 720);
    EXPECT_FALSE(hasMainBuilding(w));
    addBuilding(w, BuildingKind::ellfoepulet, 500, 500, 255, 1);
    EXPECT_FALSE(hasMainBuilding(w));  // the computer's is not yours
    addBuilding(w, BuildingKind::foepulet, 900, 500, 1, 0);
    EXPECT_TRUE(hasMainBuilding(w));  // a foundation counts, as for Home itself
    EXPECT_EQ(noMainBuildingText(0), "Nincs városházád");
    EXPECT_EQ(noMainBuildingText(1), "You have no town hall");
}

// Space goes to the latest alert until a newer one, however long ago its ring faded; without
// any, the view stays.
TEST(Space, GoesToTheLatestAlertHoweverOld) {
    World w = emptyWorld(1280, 720);
    FakeHost host;
    onKeyDown(w, host, kKeySpace);
    EXPECT_EQ(w.view.camX, 0);
    noteHit(w, 3000, 2000, 0);
    noteHit(w, 1000, 1500, 0);
    for (int t = 0; t < 2 * kAlertTicks; ++t)
        ageAlerts(w);
    ASSERT_TRUE(w.view.alerts.empty()) << "the rings have faded";
    onKeyDown(w, host, kKeySpace);
    World centred = emptyWorld(1280, 720);
    centreView(centred, 1000, 1500);
    EXPECT_EQ(w.view.camX, centred.view.camX);
    EXPECT_EQ(w.view.camY, centred.view.camY);
    EXPECT_NE(w.view.camX, 0);
    noteHit(w, 3000, 2000, 0);  // a newer one
    onKeyDown(w, host, kKeySpace);
    centreView(centred, 3000, 2000);
    EXPECT_EQ(w.view.camX, centred.view.camX);
}

// Runs ticks until `cue` is heard; the tick it came at (0: never within `limit`).
uint64_t tickOf(World& w, Cue cue, uint64_t limit = 2000) {
    FakeHost host;
    for (uint64_t t = 0; t < limit; ++t) {
        const CueWatch before = cueWatch(w);
        advance(w, host);
        for (Cue c : cuesOf(before, w))
            if (c == cue) return w.tick;
    }
    return 0;
}

TEST(Cues, EachMomentIsHeardAtTheTickItHappens) {
    {  // A laser shot: the tick the tower's hit takes the victim's hit points down.
        World w = emptyWorld(1280, 720);
        addBuilding(w, BuildingKind::lezertorony, 500, 500, 200, 0);
        addUnit(w, UnitKind::ellkozkatona, 600, 520, 1);
        uint8_t hp = w.units[0].hp;
        FakeHost host;
        uint64_t hitAt = 0, heardAt = 0;
        for (int t = 0; t < 300 && !heardAt; ++t) {
            const CueWatch before = cueWatch(w);
            advance(w, host);
            if (!hitAt && w.units[0].hp < hp) hitAt = w.tick;
            hp = w.units[0].hp;
            for (Cue c : cuesOf(before, w))
                if (c == Cue::laser) heardAt = w.tick;
        }
        EXPECT_GT(hitAt, 0u);
        EXPECT_EQ(heardAt, hitAt);
    }
    {  // A unit trained: the tick it appears.
        World w = emptyWorld(1280, 720);
        addBuilding(w, BuildingKind::foepulet, 500, 500, 255, 0);
        w.buildings[0].workerQueue = 1;
        w.buildings[0].production = Production::puffancs;
        const uint64_t at = tickOf(w, Cue::trained);
        EXPECT_EQ(at, uint64_t{kWorkerTraining} + 1);
        EXPECT_EQ(w.unitCount, 1);
    }
    {  // A building finished: the worker's last hit point.
        World w = emptyWorld(1280, 720);
        addBuilding(w, BuildingKind::lakohaz, 500, 500, 140, 0);
        addUnit(w, UnitKind::puffancs, 430, 500, 0);
        w.units[0].order = Order::megyepiteni;
        w.units[0].target = 0;
        w.units[0].destX = 500, w.units[0].destY = 500;
        EXPECT_GT(tickOf(w, Cue::built), 0u);
        EXPECT_TRUE(w.buildings[0].complete);
    }
    {  // A building lost, and with the last of the player's things the match.
        World w = emptyWorld(1280, 720);
        addBuilding(w, BuildingKind::lakohaz, 500, 500, 150, 0);
        addBuilding(w, BuildingKind::elllaktanya, 1500, 500, 250, 1);
        w.buildings[0].alive = false;
        World lost = w;
        EXPECT_EQ(tickOf(lost, Cue::lost, 1), 1u);
        EXPECT_EQ(tickOf(w, Cue::defeat, 1), 1u);
    }
    {  // The match won.
        World w = emptyWorld(1280, 720);
        addBuilding(w, BuildingKind::lakohaz, 500, 500, 150, 0);
        addBuilding(w, BuildingKind::elllaktanya, 1500, 500, 250, 1);
        w.buildings[1].alive = false;
        EXPECT_EQ(tickOf(w, Cue::victory, 1), 1u);
    }
    {  // Something of the player's hit out of view: the alert, once per place.
        World w = emptyWorld(1280, 720);
        addBuilding(w, BuildingKind::elllezertorony, 2000, 2000, 200, 1);
        addUnit(w, UnitKind::kozkatona, 2100, 2020, 0);
        const uint64_t first = tickOf(w, Cue::alert, 300);
        EXPECT_GT(first, 0u);
        EXPECT_EQ(w.view.alerts.size(), 1u);
        EXPECT_EQ(tickOf(w, Cue::alert, 120), 0u);  // more hits on the same place: no more alerts
    }
}

bool silent(const std::string& pcm) {
    for (char c : pcm)
        if (c != 0) return false;
    return true;
}

// Through SDL's disk audio driver: silence until the tower fires, the laser's sound at once.
TEST(Sound, ALaserShotIsHeardWhenTheTowerFires) {
    const std::string out = testing::TempDir() + "sound.raw";
    std::remove(out.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    {
        Sound sound;
        ASSERT_TRUE(sound.open(SKIRMISH_ASSETS));
        SDL_Delay(150);
        const std::string before = readFile(out);
        ASSERT_GT(before.size(), 0u);
        EXPECT_TRUE(silent(before)) << "sound before any cue";

        World w = emptyWorld(1280, 720);
        addBuilding(w, BuildingKind::lezertorony, 500, 500, 200, 0);
        addUnit(w, UnitKind::ellkozkatona, 600, 520, 1);
        FakeHost host;
        bool fired = false;
        for (int t = 0; t < 300 && !fired; ++t) {
            const CueWatch was = cueWatch(w);
            advance(w, host);
            for (Cue c : cuesOf(was, w))
                if (c == Cue::laser) sound.play(c), fired = true;
        }
        ASSERT_TRUE(fired);
        sound.drain();
        SDL_Delay(100);
        const std::string after = readFile(out);
        ASSERT_GT(after.size(), before.size());
        EXPECT_FALSE(silent(after.substr(before.size()))) << "the laser made no sound";

        // Muted, nothing more is heard.
        sound.setMuted(true);
        const std::size_t mark = readFile(out).size();
        sound.play(Cue::laser);
        SDL_Delay(150);
        EXPECT_TRUE(silent(readFile(out).substr(mark)));
    }
    // No audio device at all: silent, and no error.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Sound none;
    EXPECT_FALSE(none.open(SKIRMISH_ASSETS));
    none.play(Cue::laser);
    unsetenv("SDL_AUDIODRIVER");
}

// The one table of texts: every row has words in every language, the same {names} to fill in
// each, and a name of its own; the icons and the help call each thing by the same word.
TEST(Texts, EveryRowHasEveryLanguage) {
    auto marks = [](std::string_view s) {
        std::set<std::string> out;
        for (std::size_t at = s.find('{'); at != std::string_view::npos; at = s.find('{', at + 1))
            out.insert(std::string(s.substr(at, s.find('}', at) - at + 1)));
        return out;
    };
    std::set<std::string_view> names;
    for (int k = 0; k < static_cast<int>(Text::count); ++k) {
        const Text t = static_cast<Text>(k);
        EXPECT_TRUE(names.insert(textName(t)).second) << textName(t);
        for (uint8_t language = 0; language < kLanguages; ++language)
            EXPECT_FALSE(text(t, language).empty())
                << textName(t) << " in language " << int(language);
        EXPECT_EQ(marks(text(t, 0)), marks(text(t, 1))) << textName(t);
    }
    for (uint8_t language = 0; language < kLanguages; ++language) {
        World w = emptyWorld(1280, 720);
        w.language = language;
        const std::vector<std::string> help = helpLines(w);
        for (const Command c : {Command::puffancs, Command::kozkatona, Command::foepulet,
                                Command::lakohaz, Command::laktanya, Command::lezertorony}) {
            const std::string name = std::string(captionOf(c, language)) + ": ";
            EXPECT_TRUE(std::any_of(help.begin(), help.end(), [&](const std::string& l) {
                return l.starts_with(name);
            })) << name;
        }
    }
}

TEST(Help, SaysTheGoalAndTheNumbersFromTheTablesInBothLanguages) {
    World w = emptyWorld(1280, 720);
    auto joined = [](const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        return all;
    };
    const std::string hu = joined(helpLines(w));
    w.language = 1;
    const std::string en = joined(helpLines(w));
    for (const char* s :
         {"Cél: pusztítsd el a számítógép minden egységét és épületét",
          "Nincs gyűjtendő nyersanyag", "Munkás: 100 életpont, 200 képpont/mp",
          "Közlegény: 150 életpont, 400 képpont/mp, sebzés 2",
          "Laktanya: 250 életpont, egy munkás 2,5 mp alatt építi fel", "közlegényt képez (1,5 mp)",
          "312 képpontig lő, 5 sebzés", "városháza alapja is, 1 életponttal kezd",
          "Ház: 150 életpont", "nem képez semmit", "Ctrl+1..9"})
        EXPECT_NE(hu.find(s), std::string::npos) << s;
    for (const char* s :
         {"Goal: destroy every unit and building of the computer's", "no resources to gather",
          "Worker: 100 hit points, 200 pixels/s, damage 1", "Private: 150 hit points",
          "Town hall: 255 hit points, one worker builds it in 2.5 s; trains workers (1.0 s)",
          "fires up to 312 pixels, 5 damage a hit, then waits 1.0 s",
          "the town hall's foundation too, starts at 1 hit point", "House: 150 hit points",
          "trains nothing, it only stands", "Space: to the latest alert"})
        EXPECT_NE(en.find(s), std::string::npos) << s;
    // On a touch screen no key the fingers have not is named: the ? button closes the help.
    for (uint8_t language = 0; language < kLanguages; ++language) {
        w.language = language;
        const std::string touch = joined(helpLines(w, true));
        EXPECT_EQ(touch.find("F1"), std::string::npos) << touch;
        EXPECT_EQ(touch.find("Alt"), std::string::npos) << touch;
        EXPECT_NE(touch.find("(?: "), std::string::npos) << touch;
        EXPECT_NE(joined(helpLines(w)).find("Alt: "), std::string::npos);
    }
}

TEST(StatusLine, SaysThePauseAndTheSpeedOnlyWhenTheyAreNotTheUsual) {
    EXPECT_EQ(statusText(0, false, 100), "");
    EXPECT_EQ(statusText(0, true, 100), "Szünet");
    EXPECT_EQ(statusText(1, true, 50), "Paused   Speed: 50%");
    EXPECT_EQ(statusText(1, false, 200), "Speed: 200%");
    // At the top of the view, clear of its middle where Home and the minimap centre things.
    World w = emptyWorld(1280, 720);
    RecordingCanvas c;
    FrameOptions f;
    f.paused = true;
    FormPaint(w, c, {0, 0}, f);
    bool shown = false;
    for (const Call& t : c.only("text")) {
        if (t.text != "Szünet") continue;
        shown = true;
        EXPECT_LT(t.b, 30);
    }
    EXPECT_TRUE(shown);
}

TEST(Captions, TheLastIconsCaptionIsDrawnOverTheMinimap) {
    World w = emptyWorld(1280, 720);
    addBuilding(w, BuildingKind::foepulet, 300, 300, 1, 0);
    addUnit(w, UnitKind::puffancs, 200, 200, 0);
    showButtons(w, kBuildMenu, -1);
    const Tgombok& last = w.buttons[w.buttonCount - 1];
    RecordingCanvas c;
    FormPaint(w, c, {last.x + 5, last.y + 5});
    std::size_t caption = 0, minimap = 0;
    for (std::size_t k = 0; k < c.calls.size(); ++k) {
        if (c.calls[k].op == "textOut" && c.calls[k].a == last.x) caption = k;
        if (c.calls[k].op == "fill" && c.calls[k].color == 0x600000) minimap = k;
    }
    ASSERT_GT(caption, 0u);
    ASSERT_GT(minimap, 0u);
    EXPECT_GT(caption, minimap);
}

// The start card's matches: kept under an absolute data folder only, named by their start and
// level (a second in one second gets a number), listed the latest first; what else is in the
// folder (other files, links, folders) is not listed.
TEST(KeptMatches, NamedByTheirStartAndListedTheLatestFirst) {
    EXPECT_EQ(keptMatchesFolder("/d", "/h"), "/d/skirmish/matches");
    EXPECT_EQ(keptMatchesFolder("relative", "/h"), "/h/.local/share/skirmish/matches");
    EXPECT_EQ(keptMatchesFolder(nullptr, "home"), "");

    namespace fs = std::filesystem;
    const fs::path folder = fs::path(testing::TempDir()) / "kept-matches" / "skirmish" / "matches";
    fs::remove_all(folder.parent_path().parent_path());
    std::string error;
    const std::time_t at = 1'800'000'000;  // 2027-01-15 08:00:00 UTC
    setenv("TZ", "UTC", 1);
    tzset();
    const fs::path first = newKeptMatch(folder, Difficulty::easy, at, error);
    EXPECT_EQ(first, folder / "2027-01-15_08-00-00_easy.txt") << error;
    std::ofstream(first) << "seed 1\n";
    EXPECT_EQ(newKeptMatch(folder, Difficulty::easy, at, error),
              folder / "2027-01-15_08-00-00_easy-2.txt");
    const fs::path later = newKeptMatch(folder, Difficulty::hard, at + 61, error);
    std::ofstream(later) << "seed 2\n";
    std::ofstream(folder / "notes.txt") << "not a match\n";
    fs::create_symlink(first, folder / "2027-01-15_09-00-00_easy.txt");
    fs::create_directory(folder / "2027-01-15_10-00-00_hard.txt");
    EXPECT_EQ(keptMatches(folder), (std::vector<fs::path>{later, first}));
    EXPECT_EQ(keptMatchName(later), "2027-01-15 08:01:01  ·  hard");
    EXPECT_TRUE(keptMatches(folder / "missing").empty());
    EXPECT_TRUE(newKeptMatch({}, Difficulty::easy, at, error).empty());
    EXPECT_NE(error.find("no folder"), std::string::npos);
}

// A kept match is listed with how it ended and when, read by replaying its recording: won (at
// the tick it was decided), left undecided (at its end line), or nothing more when it cannot be
// replayed; a file written again is read again. In the card's language.
TEST(KeptMatches, ListedWithHowTheyEndedAndWhen) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(testing::TempDir()) / "kept-ends";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path won = folder / "2027-01-15_08-00-00_normal.txt",
                   left = folder / "2027-01-15_09-00-00_normal.txt";
    const MatchStart start{1, {1280, 720}, std::nullopt};
    const auto play = [&](const fs::path& path, bool toTheEnd) {
        Recorder recorder;
        std::string error;
        EXPECT_TRUE(recorder.open(path.string(), start, 1, error)) << error;
        Session s(Match(start, fixtureSizes()), &recorder);
        ReferencePlayer player(300);
        while (s.world().tick < (toTheEnd ? 30000u : 500u) && s.outcome() == Outcome::undecided) {
            for (const Input& in : player.act(s.world()))
                s.input(in);
            s.advance(10);
        }
        s.advance(2000);  // a while after the end: the list counts to the moment it was decided
        s.finish();
        return s.world().decided ? s.world().decided->tick : s.world().tick;
    };
    std::ofstream(won) << "seed 1\n";
    EXPECT_EQ(keptMatch(won, fixtureSizes()).outcome, std::nullopt);
    const uint64_t wonAt = play(won, true);
    const uint64_t leftAt = play(left, false);
    const KeptMatch a = keptMatch(won, fixtureSizes()), b = keptMatch(left, fixtureSizes());
    EXPECT_EQ(a.name, "2027-01-15 08:00:00  ·  normal");
    EXPECT_EQ(a.outcome, Outcome::won);
    EXPECT_EQ(a.ticks, wonAt);
    EXPECT_EQ(b.outcome, Outcome::undecided);
    EXPECT_EQ(b.ticks, leftAt);
    // Its last lines say how it ended, so the card replays nothing; a recording made before
    // they said it is replayed, as far as a few minutes of play go, and one longer than that is
    // listed by its name alone.
    std::string text = readFile(won.string());
    const std::string said = "# won at tick " + std::to_string(wonAt) + "\n";
    ASSERT_NE(text.find(said), std::string::npos) << text;
    text.erase(text.find(said), said.size());
    const fs::path older = folder / "2027-01-15_10-00-00_normal.txt",
                   longer = folder / "2027-01-15_11-00-00_normal.txt";
    std::ofstream(older) << text;
    const KeptMatch c = keptMatch(older, fixtureSizes());
    EXPECT_EQ(c.outcome, Outcome::won);
    EXPECT_EQ(c.ticks, wonAt);
    // A match that nobody decides: a town hall and, far away, the computer's tower alone.
    std::ofstream(longer) << "seed 1\nscreen 1280x720\nrules 3\n0 clear\n"
                             "0 building foepulet 300 300 200 0\n"
                             "0 building lezertorony 3000 2000 100 1\n"
                          << kKeptReplayTicks + 100 << " key 39\n";
    EXPECT_EQ(keptMatch(longer, fixtureSizes()).outcome, std::nullopt);
    EXPECT_EQ(keptMatchCaption({"x", Outcome::won, 20900}, 1), "x  ·  won in 3:29");
    EXPECT_EQ(keptMatchCaption({"x", Outcome::lost, 4400}, 0), "x  ·  vereség, 0:44");
    EXPECT_EQ(keptMatchCaption({"x", Outcome::undecided, 6000}, 1), "x  ·  left at 1:00");
    EXPECT_EQ(keptMatchCaption({"x"}, 1), "x");
    // The level in the card's language.
    EXPECT_EQ(keptMatchCaption({a.name, Outcome::won, 20900}, 0),
              "2027-01-15 08:00:00  ·  Normál  ·  győzelem, 3:29");
    EXPECT_EQ(keptMatchCaption({"2027-01-15 08:00:00  ·  beginner"}, 1),
              "2027-01-15 08:00:00  ·  Beginner");
}

// The start card: four level buttons in a row and the other four below, none overlapping; the
// list of kept matches below them when asked for; the keys 1 to 4, Enter, L, F1 and Esc.
TEST(StartCard, ItsButtonsAndKeys) {
    RecordingCanvas c;
    StartCard card;
    card.kept = {"2027-01-15 08:01:01  ·  hard", "2027-01-15 08:00:00  ·  easy"};
    for (const bool watching : {false, true}) {
        card.watching = watching;
        const std::vector<CardItem> items = cardItems(card, {1280, 720}, c);
        ASSERT_EQ(items.size(), watching ? 10u : 8u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(items[k].choice, CardChoice::level);
            EXPECT_EQ(items[k].level, kDifficulties[k]);
            EXPECT_EQ(items[k].box.y, items[0].box.y);
        }
        for (std::size_t a = 0; a < items.size(); ++a) {
            const Box& b = items[a].box;
            EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= 1280 && b.y + b.h <= 720);
            for (std::size_t k = a + 1; k < items.size(); ++k) {
                const Box& o = items[k].box;
                EXPECT_FALSE(b.x < o.x + o.w && o.x < b.x + b.w && b.y < o.y + o.h &&
                             o.y < b.y + b.h)
                    << items[a].caption << " / " << items[k].caption;
            }
        }
        const CardItem* hit = cardItemAt(items, {items[5].box.x + 2, items[5].box.y + 2});
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->choice, CardChoice::help);
        if (watching) {
            EXPECT_EQ(items[8].choice, CardChoice::recording);
            EXPECT_EQ(items[9].index, 1);
            EXPECT_GT(items[8].box.y, items[4].box.y);
        }
    }
    card.watching = false;
    EXPECT_EQ(cardKey(card, 0, 1, false).level, Difficulty::beginner);
    EXPECT_EQ(cardKey(card, 0, 4, false).level, Difficulty::hard);
    EXPECT_EQ(cardKey(card, 0, 5, false).choice, CardChoice::none);
    EXPECT_EQ(cardKey(card, kKeyEnter, 0, false).level, Difficulty::normal);
    EXPECT_EQ(cardKey(card, kKeyL, 0, false).choice, CardChoice::language);
    EXPECT_EQ(cardKey(card, 0, 0, true).choice, CardChoice::help);
    EXPECT_EQ(cardKey(card, kKeyEsc, 0, false).choice, CardChoice::quit);
    card.watching = true;
    EXPECT_EQ(cardKey(card, kKeyEsc, 0, false).choice, CardChoice::back);
    card.helpOpen = true;
    EXPECT_EQ(cardKey(card, 0, 2, false).choice, CardChoice::none);  // the help takes no level
    EXPECT_EQ(cardItems(card, {1280, 720}, c).size(), 1u);           // only its way back
    // The help on a short card: a page at a time above the way back, the arrows and Space
    // turning it; with the help closed they do nothing.
    card.helpOpen = true;
    card.helpPage = 1;
    World w = emptyWorld(640, 300);
    RecordingCanvas paged;
    drawStartCard(card, {640, 300}, paged, {-1, -1}, helpLines(w));
    const CardItem back = cardItems(card, {640, 300}, paged).front();
    const int32_t backTop = back.box.y;
    bool foot = false;
    for (const Call& t : paged.only("text")) {
        if (t.text == back.caption) continue;
        EXPECT_TRUE(t.a >= 0 && t.a + paged.textSize(t.text).w <= 640 && t.b >= 0 &&
                    t.b + paged.textSize(t.text).h <= backTop)
            << t.text;
        foot = foot || t.text.rfind("2/", 0) == 0;
    }
    EXPECT_TRUE(foot) << "no second page's number";
    // No game behind it: its title names the way back to the card, not to a game.
    const auto titled = [&](Text t) {
        const std::vector<Call> said = paged.only("text");
        return std::any_of(said.begin(), said.end(),
                           [&](const Call& k) { return k.text == text(t, card.language); });
    };
    EXPECT_TRUE(titled(Text::helpTitleCard));
    EXPECT_FALSE(titled(Text::helpTitle));
    EXPECT_EQ(cardKey(card, kKeyDown, 0, false).choice, CardChoice::turn);
    EXPECT_EQ(cardKey(card, kKeySpace, 0, false).index, 1);
    EXPECT_EQ(cardKey(card, kKeyUp, 0, false).index, -1);
    card.helpOpen = false;
    EXPECT_EQ(cardKey(card, kKeyDown, 0, false).choice, CardChoice::none);
    // On a narrow card the goal and a long note (a file that could not be watched) are broken
    // into lines within it, the note above the title.
    card.helpOpen = card.watching = false;
    card.note =
        "/home/someone/Letöltések/meccs.txt: 12. sor: „dance” nem egy tick sorszáma, és "
        "ez a sor még hosszabb";
    RecordingCanvas drawn;
    drawStartCard(card, {640, 480}, drawn, {-1, -1}, {});
    int32_t titleY = -1;
    std::string said;
    for (const Call& t : drawn.only("text")) {
        EXPECT_TRUE(t.a >= 0 && t.a + drawn.textSize(t.text).w <= 640) << t.text;
        if (t.text == "Skirmish") titleY = t.b;
    }
    for (const Call& t : drawn.only("text"))
        if (t.b < titleY) said += (said.empty() ? "" : " ") + t.text;
    EXPECT_EQ(said, card.note);
}

// Where a friend's room can be played, its buttons (the room, who the friends are, the join)
// have a row below the levels, the rest and the kept matches' list below it, nothing overlapping
// and all on the card whoever the friends are, in either language, the list's heading clear of
// them all.
TEST(StartCard, AFriendsRoomHasARowOfItsOwn) {
    RecordingCanvas c;
    StartCard card;
    card.rooms = card.watching = true;
    card.kept = {"2027-01-15 08:01:01  ·  hard"};
    for (const Friends f : kFriends)
        for (uint8_t lang = 0; lang < kLanguages; ++lang) {
            card.friends = f;
            card.language = lang;
            const std::vector<CardItem> items = cardItems(card, {1280, 720}, c);
            ASSERT_EQ(items.size(), 12u);
            EXPECT_EQ(items[4].choice, CardChoice::playFriend);
            EXPECT_EQ(items[5].choice, CardChoice::friends);
            EXPECT_EQ(items[6].choice, CardChoice::join);
            EXPECT_TRUE(items[4].box.y == items[5].box.y && items[5].box.y == items[6].box.y);
            EXPECT_GT(items[4].box.y, items[0].box.y);
            EXPECT_GT(items[7].box.y, items[4].box.y);  // the watch, help, language and quit row
            for (std::size_t a = 0; a < items.size(); ++a) {
                const Box& b = items[a].box;
                EXPECT_TRUE(b.x >= 0 && b.x + b.w <= 1280) << items[a].caption;
                for (std::size_t k = a + 1; k < items.size(); ++k) {
                    const Box& o = items[k].box;
                    EXPECT_FALSE(b.x < o.x + o.w && o.x < b.x + b.w && b.y < o.y + o.h &&
                                 o.y < b.y + b.h)
                        << items[a].caption << " / " << items[k].caption;
                }
            }
        }
    card.friends = Friends::against;
    card.language = 0;
    const std::vector<CardItem> items = cardItems(card, {1280, 720}, c);
    const CardItem* hit = cardItemAt(items, {items[6].box.x + 2, items[6].box.y + 2});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->choice, CardChoice::join);
    // The list's heading lies between the last row of buttons and the first kept match.
    RecordingCanvas drawn;
    drawStartCard(card, {1280, 720}, drawn, {-1, -1}, {});
    const std::string heading = filled(Text::cardKept, 0, {{"folder", ""}});
    bool seen = false;
    for (const Call& t : drawn.only("text"))
        if (t.text.starts_with(heading.substr(0, 10))) {
            seen = true;
            EXPECT_GT(t.b, items[10].box.y + items[10].box.h) << t.text;
            EXPECT_LT(t.b, items[11].box.y) << t.text;
        }
    EXPECT_TRUE(seen);
}

// Who the friends are, as the card's button says it and as the room is asked for: the people of
// each side (this person's first) and the computer's level, the card's.
TEST(StartCard, WhoTheFriendsAreMakesTheRoom) {
    struct Row {
        Friends friends;
        Difficulty level;
        uint8_t language;
        const char* caption;
        const char* create;
    };
    const Row rows[] = {
        {Friends::against, Difficulty::normal, kEnglish, "A friend against me",
         "create 1,1 normal person"},
        {Friends::with, Difficulty::hard, kEnglish, "A friend with me against the computer (Hard)",
         "create 2,0 hard person"},
        {Friends::with, Difficulty::beginner, 0, "Barát velem a gép ellen (Kezdő)",
         "create 2,0 beginner person"},
        {Friends::two, Difficulty::easy, kEnglish, "Two friends: two of us against one",
         "create 2,1 easy person"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(friendsCaption(r.friends, r.level, r.language), r.caption);
        RoomSettings settings;
        settings.people = friendsPeople(r.friends);
        settings.difficulty = r.level;
        EXPECT_EQ(RoomPlayer::createMessage(settings, "person"), r.create) << r.caption;
        // The room the server makes of it seats this person on side 0 and the rest as asked.
        RoomSettings made;
        std::string name, error;
        ASSERT_TRUE(Room::parseCreate(r.create, made, name, error)) << error;
        EXPECT_EQ(made.people, settings.people);
    }
}

// The hints' mark is a file the game owns: found only under an absolute config folder, made only
// as a new regular file, and whatever else has its name (a link to a file, a dangling link, a
// pipe) is left as it is, with nothing written anywhere and no wait.
TEST(HintsMark, IsOnlyARegularFileOfTheGamesOwn) {
    EXPECT_EQ(hintsDoneFile("/c", "/h"), "/c/skirmish/hints-done");
    EXPECT_EQ(hintsDoneFile("relative", "/h"), "/h/.config/skirmish/hints-done");
    EXPECT_EQ(hintsDoneFile("", "/h"), "/h/.config/skirmish/hints-done");
    EXPECT_EQ(hintsDoneFile(nullptr, "home"), "");
    EXPECT_EQ(hintsDoneFile(nullptr, nullptr), "");

    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / "hints-mark";
    fs::remove_all(root);
    const fs::path mark = root / "skirmish" / "hints-done", other = root / "other.txt";
    std::string error;
    struct Row {
        const char* there;  // what has the mark's name before the win
        bool kept;          // the win is kept as the mark
    };
    const Row rows[] = {{"nothing", true},          {"the mark", true}, {"a link to a file", false},
                        {"a dangling link", false}, {"a pipe", false},  {"a folder", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.there);
        fs::remove_all(root);
        fs::create_directories(mark.parent_path());
        const std::string what = r.there;
        if (what == "the mark") std::ofstream(mark) << "won\n";
        if (what == "a link to a file") std::ofstream(other) << "the person's own words\n";
        if (what.find("link") != std::string::npos) fs::create_symlink(other, mark);
        if (what == "a pipe") {
            ASSERT_EQ(::mkfifo(mark.c_str(), 0644), 0);
        }
        if (what == "a folder") fs::create_directory(mark);
        EXPECT_EQ(hintsDone(mark), what == "the mark");
        EXPECT_EQ(keepHintsDone(mark, error), r.kept) << error;
        EXPECT_EQ(hintsDone(mark), r.kept);
        if (!r.kept) {
            EXPECT_NE(error.find("cannot keep " + mark.string()), std::string::npos) << error;
        }
        if (what == "a link to a file") {
            EXPECT_EQ(fs::file_size(other), std::string("the person's own words\n").size());
        }
        if (what == "a dangling link") {
            EXPECT_FALSE(fs::exists(other));
        }
        // H brought the hints back: the mark goes, and only the mark.
        EXPECT_TRUE(forgetHintsDone(mark, error)) << error;
        EXPECT_FALSE(hintsDone(mark));
        EXPECT_EQ(fs::exists(fs::symlink_status(mark)), !r.kept);
    }
    fs::remove_all(root);
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
