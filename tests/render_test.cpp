// The frame: draw order, sprite rectangles, health bars, captions and the ghost.
#include "ui/render.h"

#include <set>

#include "fixture.h"
#include "recording_canvas.h"
#include "session/help.h"
#include "sim/outcome.h"
#include "ui/panel.h"
#include "ui/replay_bar.h"
#include "world/create.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// Checks how a frame is painted: a small world is built, FormPaint draws it on a canvas that
// records each call, and the recorded operations, coordinates and colours are compared with
// literal values. Some tests skip the full frame and call the health bar, caption, summary or
// wrapping function directly. The order of recorded calls stands for the paint order, so later
// entries lie on top. A canvas keeps its brush and pen from one frame to the next, so whether a
// test reuses one or takes a fresh one matters. The point defined here is a pointer position for
// frames that should show no caption.
Point away() {
    return {1500, 100};
}

TEST(Frame, PaintsInItsFixedOrder) {
    World w = emptyWorld();
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    addBuilding(w, BuildingKind::lakohaz, 90, 100, 150, 0);  // covers the unit
    w.units[0].selected = true;
    w.view.dragX1 = 300, w.view.dragY1 = 300, w.view.dragX2 = 200, w.view.dragY2 = 250;
    // A non-zero camera tells map coordinates from window ones: the map and the unit shift by -4,
    // while the panel must stay at x 0.
    w.view.camX = -4;
    RecordingCanvas c;
    FormPaint(w, c, away());
    std::vector<std::string> ops;
    // Neighbouring calls of the same kind collapse into one entry, so the two rects of a health
    // bar count as a single "rect" and the list checks order, not numbers of calls.
    for (const Call& k : c.calls)
        if (ops.empty() || ops.back() != k.op) ops.push_back(k.op);
    // map, unit sprite, its focus rectangle and bar, the building, the drag, panel, push button
    EXPECT_EQ(ops, (std::vector<std::string>{"fill", "draw", "focus", "rect", "draw", "focus",
                                             "fill", "text"}));
    // A "fill" records its corner, then width and height; "focus" and "rect" record the right and
    // bottom edges instead.
    EXPECT_EQ(c.calls[0], (Call{"fill", -4, 0, 5760, 4320, kBlue, {}}));
    // The worker stands at map 100, 100 with a 20 x 20 sprite: left is 100 - 10 - 4 = 86, top is
    // 100 - 10 = 90.
    EXPECT_EQ(c.calls[1], (Call{"draw", 86, 90, static_cast<int32_t>(Pic::puff0), 0, 0, {}}));
    EXPECT_EQ(c.calls[2], (Call{"focus", 86, 90, 106, 110, 0, {}}));
    const auto focus = c.only("focus");
    EXPECT_EQ(focus[1],
              (Call{"focus", 200, 250, 300, 300, 0, {}}));  // same either way it is dragged
    const auto fills = c.only("fill");
    EXPECT_EQ(fills[1], (Call{"fill", 0, 952, 1920, 128, kDarkGreen, {}}));
}

TEST(Frame, DrawsOnlyWhatCanShowInTheWindow) {
    World w = emptyWorld(800, 600);
    w.view.camX = -1000;  // the window shows map x from 1000 to 1799
    struct Row {
        int32_t x, y;
        bool drawn;
    };
    // 20 x 20 workers: the sprite spans x - 10 to x + 10, its health bar 8 pixels above it.
    const Row rows[] = {{1000, 300, true},  {991, 300, true},   {989, 300, false},
                        {1809, 300, true},  {1810, 300, false}, {1400, -9, true},
                        {1400, -11, false}, {1400, 617, true},  {1400, 619, false},
                        {5000, 5000, false}};
    // Each row paints its own copy of the world, so one unit at a time is present and the counts
    // below are for that unit alone.
    for (const Row& r : rows) {
        World v = w;
        addUnit(v, UnitKind::puffancs, r.x, r.y, 0);
        v.units[0].selected = true;
        RecordingCanvas c;
        FormPaint(v, c, away());
        // The rows sit on both sides of each edge. At x 991 the sprite reaches 1001 and shows, at
        // 989 it ends at 999 and doesn't. At y 617 the sprite starts at 607, below the 600 pixel
        // window, but its bar starts at 599, so both are still drawn; at 619 the bar starts at 601
        // and neither is.
        EXPECT_EQ(c.only("draw").size(), r.drawn ? 1u : 0u) << r.x << "," << r.y;
        // A drawn bar is two rects, the grey background and the coloured part.
        EXPECT_EQ(c.only("rect").size(), r.drawn ? 2u : 0u) << r.x << "," << r.y;
    }
}

TEST(Frame, OddSpritesUseHalvesRoundedToEven) {
    World w = emptyWorld();
    // Odd sizes make both halves end in .5: 33 / 2 = 16.5 goes down to 16 and 35 / 2 = 17.5 goes
    // up to 18. Hence left 100 - 16 = 84 and top 200 - 18 = 182.
    w.pictures[static_cast<size_t>(Pic::kozkat0)] = {33, 35};
    addUnit(w, UnitKind::kozkatona, 100, 200, 0);
    w.units[0].selected = true;
    RecordingCanvas c;
    FormPaint(w, c, away());
    EXPECT_EQ(c.only("draw")[0].a, 84);
    EXPECT_EQ(c.only("draw")[0].b, 182);
    // The rectangle uses the rounded half on both sides of the centre, so it is 32 x 36 (84 to
    // 116, 182 to 218) and not the picture's 33 x 35.
    EXPECT_EQ(c.only("focus")[0], (Call{"focus", 84, 182, 116, 218, 0, {}}));
}

TEST(Frame, HealthBarColoursAndWidths) {
    struct Row {
        uint8_t hp, maxHp;
        int32_t width, fill;
        Color color;
    };
    // The fill is width * hp / maxHp rounded to nearest: 32 * 33 / 100 = 10.56 gives 11. The
    // colour turns yellow at exactly half health and is decided by hp, not by the rounded fill: 49
    // and 50 of 100 both fill 10 pixels, yet one is red and the other yellow.
    const Row rows[] = {
        {33, 100, 32, 11, kRed},       {49, 100, 20, 10, kRed},  {50, 100, 20, 10, kYellow},
        {100, 100, 20, 20, kYellow},   {30, 100, 20, 6, kRed},   {0, 100, 20, 0, kRed},
        {255, 255, 128, 128, kYellow}, {124, 250, 30, 15, kRed}, {125, 250, 30, 15, kYellow}};
    for (const Row& r : rows) {
        RecordingCanvas c;
        drawHealthBar(c, 10, 50, r.width, r.hp, r.maxHp);
        ASSERT_EQ(c.calls.size(), 2u);
        // The y passed in is the bar's bottom edge; the bar rises 8 pixels from it, 42 to 50.
        EXPECT_EQ(c.calls[0], (Call{"rect", 10, 42, 10 + r.width, 50, kGrey, {}}));
        // With 0 hp the second rect is still issued, with no width. The cast prints hp as a
        // number, since a uint8_t would be streamed as a character.
        EXPECT_EQ(c.calls[1], (Call{"rect", 10, 42, 10 + r.fill, 50, r.color, {}})) << int(r.hp);
        EXPECT_EQ(c.brush, r.color);  // the brush stays with the last fill
    }
}

TEST(Frame, CaptionsShowWhileThePointerIsOnTheIconEdgesIncluded) {
    World w = emptyWorld();
    addBuilding(w, BuildingKind::foepulet, 1000, 1000, 255, 0);
    w.buildings[0].workerQueue = 3;
    w.buttons.resize(1);
    w.buttons[0] = {79, 953, 0, Pic::puffIcon, Command::puffancs};
    w.buttonCount = 1;
    struct Row {
        Point p;
        bool shown;
    };
    // The icon's corner is 79, 953 and its far edge, 64 further on, still counts: 143, 1017 shows
    // the caption, while one pixel beyond on either axis doesn't.
    for (Row r : {Row{{79, 953}, true}, Row{{143, 1017}, true}, Row{{144, 1017}, false},
                  Row{{143, 1018}, false}, Row{{78, 960}, false}}) {
        RecordingCanvas c;
        FormPaint(w, c, r.p);
        const auto texts = c.only("textOut");
        if (!r.shown) {
            EXPECT_TRUE(texts.empty()) << r.p.x << "," << r.p.y;
            continue;
        }
        ASSERT_EQ(texts.size(), 2u);
        // The building's queue count is written before the caption, 120 pixels to the right of the
        // icon's corner (79 + 120 = 199).
        EXPECT_EQ(texts[0], (Call{"textOut", 199, 953, 0, 0, kWhite, "3"}));
        EXPECT_EQ(texts[1], (Call{"textOut", 79, 953, 0, 0, kWhite, "Munkás"}));
    }
    // An empty queue writes no "0", which leaves the caption as the only textOut.
    w.buildings[0].workerQueue = 0;
    w.language = 1;
    RecordingCanvas c;
    FormPaint(w, c, {100, 1000});
    ASSERT_EQ(c.only("textOut").size(), 1u);
    EXPECT_EQ(c.only("textOut")[0].text, "Worker");
}

TEST(Frame, CaptionsInBothLanguages) {
    const char* hu[] = {"Építés",   "Lebontás",     "Városháza", "Ház",
                        "Laktanya", "Lézer torony", "Munkás",    "Közlegény"};
    const char* en[] = {"Building", "Demolition",  "Town hall", "House",
                        "Barracks", "Laser tower", "Worker",    "Private"};
    // Commands are addressed by number, so both tables must follow the order of the Command enum;
    // a value inserted among the first eight shifts the captions after it.
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(captionOf(static_cast<Command>(k), 0), hu[k]);
        EXPECT_EQ(captionOf(static_cast<Command>(k), 1), en[k]);
    }
}

TEST(Frame, CaptionBoxTakesTheLastBarsColourAndThePenTurnsRedWithBeams) {
    World w = emptyWorld();
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    w.units[0].selected = true;
    w.units[0].hp = 10;
    w.buttons.resize(1);
    w.buttons[0] = {79, 953, -1, Pic::epitIcon, Command::epit};
    w.buttonCount = 1;
    RecordingCanvas c;
    FormPaint(w, c, {80, 960});
    EXPECT_EQ(c.only("textOut")[0].color, kRed);
    EXPECT_EQ(c.pen, kBlack);
    EXPECT_TRUE(c.only("line").empty());
    // The next frame with nothing selected keeps the brush the canvas was left with.
    w.units[0].selected = false;
    FormPaint(w, c, {80, 960});
    EXPECT_EQ(c.only("textOut").back().color, kRed);

    w.beams.push_back({1, 2, 3, 4});
    w.beamPen = true;
    RecordingCanvas d;
    FormPaint(w, d, away());
    EXPECT_EQ(d.pen, kRed);
    EXPECT_EQ(d.penWidth, 2);
    ASSERT_EQ(d.only("line").size(), 1u);
    EXPECT_EQ(d.only("line")[0], (Call{"line", 1, 2, 3, 4, kRed, {}}));
    // A beam stays where it was shot on the map: under a camera moved since, it moves too.
    w.beams = {{400, 300, 460, 320}};
    w.view.camX = -100, w.view.camY = -40;
    RecordingCanvas moved;
    FormPaint(w, moved, away());
    ASSERT_EQ(moved.only("line").size(), 1u);
    EXPECT_EQ(moved.only("line")[0], (Call{"line", 300, 260, 360, 280, kRed, {}}));
}

TEST(Frame, GhostFollowsThePointerEvenOverThePanel) {
    World w = emptyWorld();
    // The placement's own position is 0, 0, so the coordinates expected below can come only from
    // the pointer: 50 left of and 40 above 500, 1000. That y lies inside the panel, which starts
    // at 952.
    w.placement = Tepitendo{0, 0, Pic::laktanya, BuildingKind::laktanya};
    RecordingCanvas c;
    FormPaint(w, c, {500, 1000});
    const auto draws = c.only("draw");
    ASSERT_FALSE(draws.empty());
    // Being the last "draw" of the frame is what puts the ghost over the panel and its icons.
    EXPECT_EQ(draws.back(),
              (Call{"draw", 450, 960, static_cast<int32_t>(Pic::laktanya), 0, 0, {}}));
}

TEST(Frame, ButtonsAndTheBoxComeLast) {
    World w = emptyWorld();
    w.endButton = EndButton{960, 540, 150, 40, Outcome::won, 0};
    w.view.exitPrompt = ExitPrompt{};
    RecordingCanvas c;
    FormPaint(w, c, away());
    std::vector<std::string> texts;
    // Only "text" calls are collected; icon captions go through "textOut". Their sequence is the
    // paint order: push button, outcome with summary, then the exit box on top.
    for (const Call& k : c.only("text"))
        texts.push_back(k.text);
    // The outcome's button has the match's summary under it.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Esc: X", "Győzelem!", "Meccsidő: 0:00    (te / a gép)",
                         "Kiképzett egységek: 0 / 0", "Elvesztett egységek: 0 / 0",
                         "Felépített épületek: 0 / 0", "Elvesztett épületek: 0 / 0", "Megerősítés",
                         "?", "Biztosan ki akarsz lépni?", "Igen", "Nem"}));
}

// A training icon shows its queue's count on its corner, and says when it is full.
TEST(Frame, TrainingIconsShowTheirQueue) {
    World w = emptyWorld(1280, 720);
    addBuilding(w, BuildingKind::laktanya, 600, 300, 250, 0);
    // Fills w.buttons for building 0; the pointer position further down is taken from the first of
    // them, so this has to come before the loop.
    showButtons(w, kBarracksMenu, 0);
    for (const auto& [queue, said] :
         {std::pair<uint8_t, const char*>{0, ""}, {3, "3"}, {254, "tele"}}) {
        w.buildings[0].privateQueue = queue;
        RecordingCanvas c;
        FormPaint(w, c, away());
        std::vector<std::string> texts;
        for (const Call& k : c.only("text"))
            texts.push_back(k.text);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(said)), *said ? 1 : 0)
            << int{queue};
        // Under the pointer the caption brings its own count: the corner's goes, one at a time.
        RecordingCanvas over;
        FormPaint(w, over, {w.buttons[0].x + 10, w.buttons[0].y + 10});
        std::vector<std::string> counts;
        for (const Call& k : over.calls)
            if ((k.op == "text" || k.op == "textOut") && k.text == std::to_string(queue))
                counts.push_back(k.op);
        // The operation's name tells who wrote the number: the corner uses "text", the caption
        // "textOut". At 254 the corner says "tele", but the caption still gives the figure 254.
        EXPECT_EQ(counts,
                  queue > 0 ? std::vector<std::string>{"textOut"} : std::vector<std::string>{})
            << int{queue};
    }
}

// The summary counts what the match trained, built and lost on each side, and its time.
TEST(Frame, TheSummaryCountsBothSides) {
    World w = emptyWorld(1280, 720);
    // 125 seconds is 2:05; the 40 ticks left over are dropped, not rounded up.
    w.tick = 125 * kTicksPerSecond + 40;
    // Each pair is the player's count, then the computer's, in the order trained, units lost,
    // built, buildings lost.
    w.stats = MatchStats{{12, 15}, {3, 15}, {2, 0}, {0, 2}};
    w.language = 1;
    EXPECT_EQ(summaryLines(w),
              (std::vector<std::string>{"Match time: 2:05    (you / computer)",
                                        "Units trained: 12 / 15", "Units lost: 3 / 15",
                                        "Buildings built: 2 / 0", "Buildings lost: 0 / 2"}));
    // Decided (the player's side is gone): the summary stays at that moment, while the
    // computer's barracks goes on training.
    addBuilding(w, BuildingKind::elllaktanya, 800, 800, 250, 1);
    checkOutcome(w);
    const std::vector<std::string> decided = summaryLines(w);
    // Without the freeze the summary would now read 3:45 (225 seconds) and 16 units trained by the
    // computer. The second checkOutcome must not take a new snapshot either.
    w.tick += 100 * kTicksPerSecond;
    ++w.stats.trained[1];
    checkOutcome(w);
    EXPECT_EQ(summaryLines(w), decided);
}

// From rules version 4 the summary is the view's side's first, against the computer or a person;
// over the whole field (a recording watched from no side) side 0's first, the sides named.
TEST(Frame, TheSummaryIsTheViewsSideFirst) {
    struct Row {
        uint8_t players, side;
        bool wholeField;
        const char* sides;
        const char* trained;
    };
    const Row rows[] = {{1, 0, false, "you / computer", "12 / 15"},
                        {2, 0, false, "you / your opponent", "12 / 15"},
                        {2, 1, false, "you / your opponent", "15 / 12"},
                        {2, 1, true, "side 0 / side 1", "12 / 15"}};
    for (const Row& r : rows) {
        World w = emptyWorld(1280, 720);
        w.rules.version = kLatestRulesVersion;
        w.rules.players = r.players;
        w.rules.playerSides = {0, 1};
        w.view.side = r.side;
        w.stats = MatchStats{{12, 15}, {3, 15}, {2, 0}, {0, 2}};
        w.language = 1;
        const std::vector<std::string> lines = summaryLines(w, r.wholeField);
        EXPECT_EQ(lines[0], std::string("Match time: 0:00    (") + r.sides + ")");
        EXPECT_EQ(lines[1], std::string("Units trained: ") + r.trained);
    }
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test

namespace skirmish::test {
namespace {

// A building going up is scaffolding where it is not built yet (the part above its health's
// share, from the top), drawn over its picture; a finished one is its picture alone. And an
// icon's caption comes after every icon, so that the next one never cuts it ("Town hal").
TEST(Frame, AFoundationIsScaffoldingAndEveryCaptionIsWhole) {
    for (const int share : {0, 1, 2}) {
        SCOPED_TRACE(share);
        World w = emptyWorld(1280, 720);
        addBuilding(w, BuildingKind::foepulet, 400, 300, 1, 0);  // 100 x 80, from (350, 260)
        Tepuletek& b = w.buildings[0];
        b.hp = static_cast<uint8_t>(std::max(1, b.maxHp * share / 2));
        b.complete = b.hp == b.maxHp;
        RecordingCanvas c;
        FormPaint(w, c, {1500, 100});
        std::size_t at = 0;
        while (c.calls[at].op != "draw" || c.calls[at].c != static_cast<int32_t>(Pic::foepulet))
            ++at;
        int32_t lowest = -1, boards = 0;
        // The fills right after its picture, within it.
        for (std::size_t k = at + 1; k < c.calls.size() && c.calls[k].op == "fill"; ++k) {
            const Call& f = c.calls[k];
            if (f.a < 350 || f.a + f.c > 450 || f.b < 260 || f.b + f.d > 340) break;
            lowest = std::max(lowest, f.b + f.d);
            boards += f.c == 100;
        }
        if (b.complete) {
            EXPECT_EQ(lowest, -1) << "a finished building under scaffolding";
        } else {
            EXPECT_GT(boards, 3);
            EXPECT_EQ(lowest, 260 + 80 - 80 * b.hp / b.maxHp);  // down to where it is built
        }
    }
    World w = emptyWorld(1280, 720);
    w.language = 1;
    showButtons(w, kBuildMenu, -1);
    RecordingCanvas c;
    FormPaint(w, c, {w.buttons[0].x + 5, w.buttons[0].y + 5});
    std::size_t caption = 0, lastIcon = 0;
    for (std::size_t k = 0; k < c.calls.size(); ++k) {
        if (c.calls[k].op == "textOut" && c.calls[k].text == "Town hall") caption = k;
        if (c.calls[k].op == "draw" && c.calls[k].b == w.buttons[0].y) lastIcon = k;
    }
    EXPECT_GT(caption, lastIcon);
}

// The replay strip's words stand clear of its timeline: whole where they fit, else without the
// tick's number, else without the total too; "ended", "paused" and the view watched from always
// said.
TEST(Frame, TheReplayStripsWordsAreClearOfItsTimeline) {
    struct Row {
        ReplayStatus status;
        uint8_t language;
        const char* said;
    };
    const Row rows[] = {
        {{100, 0, 1, false, false, {}}, 1, "Replay 0:01 (100)  1x"},
        {{6543, 12000, 8, false, true, {}}, 1, "Replay 1:05 / 2:00 (6543)  8x  ended"},
        {{6543, 12000, 8, false, true, {}}, 0, "Visszajátszás 1:05 / 2:00  8x  vége"},
        {{654321, 1200000, 16, true, false, {}}, 0, "Visszajátszás 109:03  16x  szünet"},
        {{100, 0, 1, false, false, WatchView::side0}, 1, "Replay 0:01 (100)  1x  · side 0"},
        {{100, 200, 1, false, false, WatchView::side1}, 0, "Visszajátszás 0:01  1x  · 1. oldal"},
        {{6543, 12000, 8, false, true, WatchView::whole},
         1,
         "Replay 1:05  8x  ended  · whole field"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.said);
        World w = emptyWorld(1280, 720);
        w.language = r.language;
        RecordingCanvas c;
        drawReplayStatus(w, c, r.status);
        const std::vector<Call> said = c.only("text");
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].text, r.said);
        EXPECT_LE(said[0].a + c.textSize(said[0].text).w + 8, replayTimeline(w)->x);
    }
}

// The hint's strip covers none of the units and buildings on the screen where a row of the
// battlefield is clear of them: at the top, else at the foot, else between; where none is, what
// it covers is drawn again over it, so that it is seen (clicks go through the hint anyway).
TEST(Frame, TheHintsStripCoversNoUnit) {
    struct Row {
        const char* world;
        std::vector<Point> workers;
        int32_t top;  // where the strip stands; -1: between the top and the foot; -2: anywhere
    };
    std::vector<Point> column;  // a worker every 20 px down the middle: no row is clear
    for (int32_t y = 10; y < 600; y += 20)
        column.push_back({640, y});
    const Row rows[] = {
        {"none under it", {{300, 300}}, 54},
        {"a worker under it", {{640, 70}}, 720 - kPanelHeight - 25 - 8},
        {"at the top and the foot", {{640, 70}, {640, 570}}, -1},
        {"everywhere", column, -2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.world);
        World w = emptyWorld(1280, 720);
        for (const Point p : r.workers)
            addUnit(w, UnitKind::puffancs, p.x, p.y, 0);
        FrameOptions o;
        o.hint = "Select your workers: drag a box round them, or click each";
        RecordingCanvas c;
        FormPaint(w, c, {-1, -1}, o);
        std::size_t said = 0;
        while (said < c.calls.size() && c.calls[said].text != o.hint)
            ++said;
        ASSERT_LT(said, c.calls.size());
        const Call strip = c.calls[said - 1];  // the black box under the line
        ASSERT_EQ(strip.op, "fill");
        const Box box{strip.a, strip.b, strip.c, strip.d};
        if (r.top >= 0) {
            EXPECT_EQ(box.y, r.top);
        } else if (r.top == -1) {
            EXPECT_GT(box.y, 54);
            EXPECT_LT(box.y, 720 - kPanelHeight - 25 - 8);
        }
        // Every worker the strip covers is drawn again after it, and only those.
        std::set<std::pair<int32_t, int32_t>> over;
        for (std::size_t k = said; k < c.calls.size(); ++k)
            if (c.calls[k].op == "draw" && c.calls[k].c == static_cast<int32_t>(Pic::puff0))
                over.insert({c.calls[k].a + 10, c.calls[k].b + 10});
        int32_t covered = 0;
        for (const Point p : r.workers) {
            const bool under = p.x + 10 >= box.x && p.x - 10 <= box.x + box.w &&
                               p.y + 10 >= box.y && p.y - 18 <= box.y + box.h;
            EXPECT_EQ(over.count({p.x, p.y}), under ? 1u : 0u) << p.x << " " << p.y;
            covered += under;
        }
        EXPECT_EQ(covered > 0, r.top == -2);
    }
}

// On a phone's narrow screen the hint, the help and the match's summary are broken into lines
// that fit it, and stand within it; a screen wide enough shows each line whole, as before.
TEST(NarrowScreens, TheHintTheHelpAndTheSummaryFitTheScreen) {
    RecordingCanvas measure;
    EXPECT_EQ(wrapped(measure, {"one two three"}, 1000),
              (std::vector<std::string>{"one two three"}));
    // The break falls at a space, which is dropped, and a line takes as many words as fit.
    EXPECT_EQ(wrapped(measure, {"one two three"}, 7 * 8),
              (std::vector<std::string>{"one two", "three"}));
    // A single word wider than the limit is kept whole instead of being cut, so a wrapped line can
    // exceed the width in that case.
    EXPECT_EQ(wrapped(measure, {"unbreakable"}, 10), (std::vector<std::string>{"unbreakable"}));
    for (const int32_t width : {390, 1280}) {
        SCOPED_TRACE(width);
        World w = emptyWorld(width, 844);
        addUnit(w, UnitKind::puffancs, 100, 100, 0);
        w.endButton = EndButton{width / 2 - 40, 300, kButtonWidth, kButtonHeight, Outcome::won, 1};
        FrameOptions o;
        // The run of three spaces matters: on the wide screen the hint must come out exactly as
        // given, so a line that fits may not be split and joined again with single spaces.
        o.hint =
            "Your workers are building the town hall: its bar shows how far they are   "
            "(H: hints off/on · L: magyarul)";
        o.help = {"Help (F1 or Esc: back to the game; the game waits while it is open)", "",
                  "Goal: destroy every unit and building of the computer's. If you have none "
                  "left, you lose."};
        RecordingCanvas c;
        FormPaint(w, c, {-1, -1}, o);
        int lines = 0;
        for (const Call& t : c.only("text")) {
            EXPECT_GE(t.a, 0) << t.text;
            EXPECT_LE(t.a + c.textSize(t.text).w, width) << t.text;
            ++lines;
        }
        // Guards the loop above, which would also pass if hardly any text had been painted.
        EXPECT_GT(lines, 4);
        if (width == 1280) {
            bool whole = false;
            for (const Call& t : c.only("text"))
                whole |= t.text == o.hint;
            EXPECT_TRUE(whole) << "a line wide enough was broken";
        }
    }
}

// A help longer than the screen is high comes a page at a time: each page within the screen with
// the title on top and its number at the foot, every line on one page, round again after the
// last; a screen tall enough shows it all at once, with no foot.
TEST(NarrowScreens, AHelpLongerThanTheScreenComesAPageAtATime) {
    for (const bool touch : {false, true}) {
        SCOPED_TRACE(touch);
        World w = emptyWorld(844, 320);
        w.language = 1;
        FrameOptions o;
        o.help = helpLines(w, touch);
        o.touch = touch;
        std::set<int32_t> footAt;  // where each page's number stands: the box as tall on each
        const auto texts = [&](int page) {
            o.helpPage = page;
            RecordingCanvas c;
            FormPaint(w, c, {-1, -1}, o);
            std::vector<std::string> out;
            for (const Call& t : c.only("text")) {
                const Size size = c.textSize(t.text);
                EXPECT_TRUE(t.a >= 0 && t.b >= 0 && t.a + size.w <= w.screenW &&
                            t.b + size.h <= w.screenH)
                    << "page " << page << ": \"" << t.text << "\" at " << t.a << "," << t.b;
                if (t.text != "Esc: X") out.push_back(t.text);
                if (t.text.rfind("Page ", 0) == 0) footAt.insert(t.b);
            }
            return out;
        };
        const std::vector<std::string> first = texts(0);
        ASSERT_GE(first.size(), 3u);
        const std::string foot = first.back();
        const std::string turn = touch ? "a tap: the next" : "Space or a click: the next";
        ASSERT_NE(foot.find(turn), std::string::npos) << foot;
        const int pages = std::stoi(foot.substr(foot.find(" of ") + 4));
        ASSERT_GE(pages, 2);
        std::vector<std::string> seen;
        for (int p = 0; p < pages; ++p) {
            const std::vector<std::string> page = texts(p);
            EXPECT_EQ(page.front(), first.front()) << "the title on page " << p;
            EXPECT_EQ(page.back().rfind("Page " + std::to_string(p + 1) + " of ", 0), 0u)
                << page.back();
            seen.insert(seen.end(), page.begin() + 1, page.end() - 1);
        }
        EXPECT_EQ(footAt.size(), 1u);
        EXPECT_EQ(texts(pages), first);          // round again
        EXPECT_EQ(texts(-1), texts(pages - 1));  // and back from the first to the last
        // Every line of the help, once, on some page (the title's on each).
        w.screenH = 4000;
        o.helpPage = 0;
        std::vector<std::string> whole = texts(0);
        whole.erase(whole.begin());
        EXPECT_EQ(seen, whole);
        EXPECT_EQ(std::count_if(whole.begin(), whole.end(),
                                [](const std::string& l) { return l.find("Page ") == 0; }),
                  0);
    }
}

}  // namespace
}  // namespace skirmish::test
