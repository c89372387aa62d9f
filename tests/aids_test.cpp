// The player's aids: the minimap and its presses and drags, Home, alerts, health bars with Alt,
// and the exit box holding the mouse away from the battlefield.
#include "fixture.h"
#include "recording_canvas.h"
#include "sim/alerts.h"
#include "sim/tick.h"
#include "ui/input.h"
#include "ui/keyboard.h"
#include "ui/minimap.h"
#include "ui/render.h"
#include "ui/screen.h"
#include "world/create.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// A recorded screen larger than the display is shown whole in a window of its proportions.
TEST(Screen, ALargerScreenFitsTheDisplayInProportion) {
    struct Case {
        Size screen, display, window;
    };
    for (const Case& c : std::vector<Case>{{{1920, 1080}, {1280, 720}, {1280, 720}},
                                           {{16384, 16384}, {1280, 720}, {720, 720}},
                                           {{1920, 1200}, {1280, 720}, {1152, 720}},
                                           {{3000, 500}, {1280, 800}, {1280, 213}},
                                           {{1280, 720}, {1280, 720}, {1280, 720}},
                                           {{65535, 1}, {800, 600}, {800, 1}}}) {
        const Size got = fitInside(c.screen, c.display);
        EXPECT_EQ(got.w, c.window.w) << c.screen.w << "x" << c.screen.h;
        EXPECT_EQ(got.h, c.window.h) << c.screen.w << "x" << c.screen.h;
    }
}

// 1280 x 720: map 3840 x 2880, minimap 160 x 120 at (1116, 596); the keys reach camX -2564 and
// camY -2164.
TEST(Minimap, PressesAtTheCornersAndTheMiddleMoveTheViewThere) {
    World w = emptyWorld(1280, 720);
    const auto box = minimapBox(w);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->x, 1116);
    EXPECT_EQ(box->y, 596);
    EXPECT_EQ(box->w, 160);
    EXPECT_EQ(box->h, 120);
    EXPECT_EQ(lowestCamera(w), (Point{-2564, -2164}));
    struct Row {
        Point press;
        Point camera;
    };
    const Row rows[] = {
        {{1116, 596}, {0, 0}},                          // top-left: held at the map's corner
        {{1275, 596}, {-2564, 0}},                      // top-right: held at the keys' limit
        {{1116, 715}, {0, -2164}},                      // bottom-left
        {{1275, 715}, {-2564, -2164}},                  // bottom-right
        {{1196, 656}, {-(1932 - 640), -(1452 - 296)}},  // the middle: the view centred there
    };
    for (const Row& r : rows) {
        World v = w;
        FakeHost host;
        onMouseDown(v, host, MouseButton::left, r.press.x, r.press.y);
        EXPECT_EQ((Point{v.view.camX, v.view.camY}), r.camera) << r.press.x << "," << r.press.y;
        EXPECT_EQ(v.view.dragX1, -1);  // no selection rectangle starts on the minimap
        onMouseUp(v, host, MouseButton::left, r.press.x, r.press.y);
        EXPECT_FALSE(v.view.minimapHeld);
    }
}

TEST(Minimap, TheViewStaysOnTheArrowKeysStepsSoTheyCannotPushItOffTheMap) {
    // Found by the soak: a view at camX -2 let the left arrow make it +2.
    World w = emptyWorld(1280, 720);
    FakeHost host;
    for (int32_t x = 1116; x < 1276; x += 3)
        for (int32_t y = 596; y < 716; y += 7) {
            onMouseDown(w, host, MouseButton::left, x, y);
            onMouseUp(w, host, MouseButton::left, x, y);
            EXPECT_EQ(w.view.camX % kScrollStep, 0) << x << "," << y;
            EXPECT_EQ(w.view.camY % kScrollStep, 0) << x << "," << y;
            for (int32_t key : {kKeyLeft, kKeyUp, kKeyRight, kKeyDown}) {
                World v = w;
                for (int k = 0; k < 3; ++k)
                    onKeyDown(v, host, key);
                EXPECT_LE(v.view.camX, 0);
                EXPECT_LE(v.view.camY, 0);
                EXPECT_GE(v.view.camX, lowestCamera(v).x);
                EXPECT_GE(v.view.camY, lowestCamera(v).y);
            }
        }
}

TEST(Minimap, ADragMovesTheViewUntilAnyButtonIsReleased) {
    World w = emptyWorld(1280, 720);
    FakeHost host;
    onMouseDown(w, host, MouseButton::left, 1116, 596);
    onMouseMove(w, 1196, 596);  // half-way along the top edge
    EXPECT_EQ(w.view.camX, -(1932 - 640));
    onMouseMove(w, 200, 100);  // off the minimap: held to its edge
    EXPECT_EQ((Point{w.view.camX, w.view.camY}), (Point{0, 0}));
    onMouseUp(w, host, MouseButton::middle, 200, 100);
    onMouseMove(w, 1275, 715);  // released: moves are the battlefield's again
    EXPECT_EQ((Point{w.view.camX, w.view.camY}), (Point{0, 0}));
}

TEST(Minimap, PressesBesideItAndSmallScreensKeepTheUsualRules) {
    World w = emptyWorld(1280, 720);
    addUnit(w, UnitKind::puffancs, 1110, 650, 0);  // hidden by the panel, just left of the map
    FakeHost host;
    onMouseDown(w, host, MouseButton::left, 1112, 650);
    EXPECT_TRUE(w.units[0].selected);  // the unit under the panel is hit, as always
    EXPECT_EQ((Point{w.view.camX, w.view.camY}), (Point{0, 0}));
    // A right press on the minimap is the minimap's: it deselects nothing.
    onMouseDown(w, host, MouseButton::right, 1200, 650);
    EXPECT_TRUE(w.units[0].selected);
    // No room beside the icons: no minimap, and the panel's right end is the panel's.
    EXPECT_FALSE(minimapBox(emptyWorld(400, 300)));
}

TEST(Minimap, DrawsMarksInSideColoursTheViewAndFlashingAlerts) {
    World w = emptyWorld(1280, 720);
    addUnit(w, UnitKind::puffancs, 240, 240, 0);        // minimap (10, 10)
    addUnit(w, UnitKind::ellkozkatona, 2400, 1200, 1);  // minimap (100, 50)
    w.view.alerts.push_back({3600, 2640, 15});          // on: 15 / 10 is odd
    RecordingCanvas c;
    FormPaint(w, c, {0, 0});
    const auto fills = c.only("fill");
    auto has = [&](int32_t x, int32_t y, Color col) {
        for (const Call& f : fills)
            if (f.color == col && f.a <= x && x < f.a + f.c && f.b <= y && y < f.b + f.d)
                return true;
        return false;
    };
    EXPECT_TRUE(has(1116 + 10, 596 + 10, 0x1EC4FA));
    EXPECT_TRUE(has(1116 + 100, 596 + 50, 0x2C24D6));
    EXPECT_TRUE(has(1116, 596, kWhite));  // the view's top-left corner
    // The alert: a cyan centre and a ring round it that widens while it lives, clipped to the
    // minimap (this one is near its bottom-right corner).
    EXPECT_TRUE(has(1116 + 150, 596 + 110, kAlertMark));
    const int32_t r = alertRingRadius(w.view.alerts[0]);
    EXPECT_TRUE(has(1116 + 150 - r, 596 + 110, kAlertMark));
    EXPECT_FALSE(has(1116 + 150 - r - 2, 596 + 110, kAlertMark));
    for (const Call& f : fills) {
        if (f.color == kAlertMark) {
            EXPECT_LE(f.a + f.c, 1116 + 160) << "outside the minimap";
        }
    }
    w.view.alerts[0].ticksLeft = 140;
    EXPECT_LT(alertRingRadius(w.view.alerts[0]), r);  // younger: a smaller ring
}

TEST(Home, CentresOnTheFirstPlayerMainBuildingOrDoesNothing) {
    World w = emptyWorld(1280, 720);
    FakeHost host;
    w.view.camX = -400;
    onKeyDown(w, host, kKeyHome);
    EXPECT_EQ(w.view.camX, -400);  // no main building
    addBuilding(w, BuildingKind::ellfoepulet, 3000, 2000, 255, 1);
    addBuilding(w, BuildingKind::foepulet, 2000, 1500, 1, 0);  // a foundation counts
    addBuilding(w, BuildingKind::foepulet, 100, 100, 255, 0);
    onKeyDown(w, host, kKeyHome);
    EXPECT_EQ((Point{w.view.camX, w.view.camY}), (Point{-(2000 - 640), -(1500 - 296)}));
    w.buildings[1].x = 3800;  // near the far corner: held at the keys' limits
    w.buildings[1].y = 2850;
    onKeyDown(w, host, kKeyHome);
    EXPECT_EQ((Point{w.view.camX, w.view.camY}), lowestCamera(w));
    // The exit box takes every key, Home too.
    kilepgombkatt(w);
    w.view.camX = 0;
    onKeyDown(w, host, kKeyHome);
    EXPECT_EQ(w.view.camX, 0);
}

TEST(Alerts, OnePerPlaceAndOnlyOutOfView) {
    World w = emptyWorld(1280, 720);
    noteHit(w, 600, 300, 0);    // in view
    noteHit(w, 3000, 2000, 1);  // the computer's
    EXPECT_TRUE(w.view.alerts.empty());
    noteHit(w, 3000, 2000, 0);
    noteHit(w, 3100, 2100, 0);  // the same place
    noteHit(w, 600, 2000, 0);   // another place, below the view
    ASSERT_EQ(w.view.alerts.size(), 2u);
    for (int t = 0; t < kAlertTicks - 1; ++t)
        ageAlerts(w);
    EXPECT_EQ(w.view.alerts.size(), 2u);
    ageAlerts(w);
    EXPECT_TRUE(w.view.alerts.empty());

    // A fight out of view raises one; the world's rules are not touched by it.
    addUnit(w, UnitKind::puffancs, 3000, 2000, 0);
    addUnit(w, UnitKind::ellkozkatona, 3010, 2000, 1);
    FakeHost host;
    for (int t = 0; t < 5; ++t)
        advance(w, host);
    EXPECT_EQ(w.view.alerts.size(), 1u);
}

TEST(Bars, AltShowsEveryBarInViewLikeTheSelectedOnes) {
    World w = emptyWorld(1280, 720);
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    addUnit(w, UnitKind::ellkozkatona, 300, 100, 1);
    addBuilding(w, BuildingKind::lakohaz, 600, 300, 75, 0);
    addUnit(w, UnitKind::puffancs, 3000, 2000, 0);  // out of view
    w.units[0].selected = true;
    RecordingCanvas plain, alt;
    FormPaint(w, plain, {0, 0});
    FormPaint(w, alt, {0, 0}, [] {
        FrameOptions f;
        f.allBars = true;
        return f;
    }());
    // The selected unit's bar (grey, then filled), and the unfinished house's, which always shows.
    EXPECT_EQ(plain.only("rect").size(), 4u);
    EXPECT_EQ(alt.only("rect").size(), 6u);   // three in view
    EXPECT_EQ(alt.only("focus").size(), 1u);  // marks stay for the selected only
    // The house at half its hit points: the bar of the selected ones, half filled.
    const auto rects = alt.only("rect");
    EXPECT_EQ(rects[5], (Call{"rect", 550, 252, 600, 260, kYellow, {}}));
}

TEST(Pause, TheTextOverTheBattlefieldInBothLanguages) {
    World w = emptyWorld(1280, 720);
    RecordingCanvas c;
    FormPaint(w, c, {0, 0}, [] {
        FrameOptions f;
        f.paused = true;
        return f;
    }());
    bool shown = false;
    for (const Call& k : c.only("text"))
        shown = shown || k.text == "Szünet";
    EXPECT_TRUE(shown);
    w.language = 1;
    RecordingCanvas e;
    FormPaint(w, e, {0, 0}, [] {
        FrameOptions f;
        f.paused = true;
        return f;
    }());
    shown = false;
    for (const Call& k : e.only("text"))
        shown = shown || k.text == "Paused";
    EXPECT_TRUE(shown);
}

TEST(ExitBox, HoldsMovesAndReleasesAwayFromTheBattlefield) {
    World w = emptyWorld(1280, 720);
    addUnit(w, UnitKind::puffancs, 200, 200, 0);
    FakeHost host;
    onMouseDown(w, host, MouseButton::left, 100, 100);  // a drag begins
    onKeyDown(w, host, kKeyEsc);                        // the box opens over it
    onMouseMove(w, 400, 400);
    onMouseUp(w, host, MouseButton::left, 400, 400);
    EXPECT_EQ(w.view.dragX2, 100);  // not updated behind the box
    EXPECT_FALSE(w.units[0].selected);
    EXPECT_EQ(w.view.dragX1, 100);  // still waiting
    onKeyDown(w, host, kKeyN);
    onMouseMove(w, 300, 300);
    onMouseUp(w, host, MouseButton::middle, 300, 300);  // any button ends the drag
    EXPECT_EQ(w.view.dragX1, -1);
    EXPECT_TRUE(w.units[0].selected);
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
