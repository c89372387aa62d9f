// Touch: taps, long presses, drags, two-finger taps and the panel, as the session receives them,
// and a touch match recorded and replayed to its hash.
#include "session/touch.h"
#include "fixture.h"
#include "match/hash.h"
#include "session/session.h"
#include "ui/camera.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

struct Touched {
    Session s;
    TouchInput touch;
    explicit Touched(Recorder* rec = nullptr)
        : s(Match({7, {1280, 720}, std::nullopt}, fixtureSizes()), rec) {}
    Point worker(int i) const {
        const World& w = s.world();
        const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        return {u.x + w.view.camX, u.y + w.view.camY};
    }
    void wait(double ms) {
        for (; ms > 0; ms -= 16) {
            touch.advance(s, std::min(16.0, ms));
            s.advance(std::min(16.0, ms));
        }
    }
    void tap(Point p) {
        touch.down(s, 1, p);
        wait(100);
        touch.up(s, 1, p);
    }
    void drag(Point from, Point to, int steps = 10) {
        touch.down(s, 1, from);
        for (int k = 1; k <= steps; ++k) {
            touch.move(
                s, 1, {from.x + (to.x - from.x) * k / steps, from.y + (to.y - from.y) * k / steps});
            wait(16);
        }
        touch.up(s, 1, to);
    }
    void twoFingers(Point a, Point b) {
        touch.down(s, 1, a);
        touch.down(s, 2, b);
        wait(80);
        touch.up(s, 2, b);
        touch.up(s, 1, a);
    }
    bool selected(int i) const { return s.world().units[static_cast<std::size_t>(i)].selected; }
};

TEST(Touch, TapsSelectAndMoveHoldsAndTwoFingersDeselect) {
    Touched t;
    t.wait(200);
    const Point w0 = t.worker(0);
    t.tap(w0);
    EXPECT_TRUE(t.selected(0));
    t.tap({600, 300});  // a tap on the ground: the worker walks there
    EXPECT_EQ(t.s.world().units[0].order, Order::megy);
    EXPECT_EQ(t.s.world().units[0].destX, 600 - t.s.world().view.camX);

    // A finger held still is a right click: nothing selected.
    t.touch.down(t.s, 1, {700, 200});
    t.wait(kLongPressMs - 50);
    EXPECT_TRUE(t.selected(0)) << "a right click before the press was long";
    t.wait(100);
    EXPECT_FALSE(t.selected(0));
    t.touch.up(t.s, 1, {700, 200});
    EXPECT_EQ(t.s.world().units[0].order, Order::megy) << "the long press's lift clicked too";

    // Two fingers tapped together, the first on a unit's icon row: deselected, no icon pressed.
    t.tap(t.worker(1));
    ASSERT_TRUE(t.selected(1));
    t.twoFingers({300, 200}, {360, 220});
    EXPECT_FALSE(t.selected(1));
    EXPECT_EQ(t.s.world().buttonCount, 0);
}

// The deselect button and a two-finger tap at the screen's edge deselect and leave the view
// where it is: the pointer rests nowhere, not in the edge's scrolling band.
TEST(Touch, DeselectingLeavesTheViewWhereItIs) {
    Touched t;
    const World& w = t.s.world();
    t.tap(t.worker(0));
    ASSERT_TRUE(t.selected(0));
    t.drag({700, 400}, {500, 300});  // off the view's left and top limits
    const Point cam{w.view.camX, w.view.camY};
    ASSERT_LT(cam.x, 0);
    ASSERT_LT(cam.y, 0);
    TouchInput::deselect(t.s);
    t.wait(1000);
    EXPECT_FALSE(t.selected(0));
    EXPECT_EQ((Point{w.view.camX, w.view.camY}), cam);

    t.tap(t.worker(0));
    ASSERT_TRUE(t.selected(0));
    t.twoFingers({2, 2}, {60, 60});
    t.wait(1000);
    EXPECT_FALSE(t.selected(0));
    EXPECT_EQ((Point{w.view.camX, w.view.camY}), cam);
}

// A phone's screen, in portrait and in landscape: the match starts with the view on the workers,
// both above the panel where the two fit, else the first; moved by recorded arrow steps, so
// that the match replays to its hash.
TEST(Touch, ASmallScreenStartsWithTheWorkersAboveThePanel) {
    int moved = 0;
    for (const Size screen : {Size{390, 690}, Size{844, 325}, Size{1366, 700}})
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h) + " seed " +
                         std::to_string(seed));
            const std::string path = testing::TempDir() + "touch_start.txt";
            const MatchStart start{seed, screen, std::nullopt};
            Recorder rec;
            std::string error;
            ASSERT_TRUE(rec.open(path, start, 0, error)) << error;
            Session s(Match(start, fixtureSizes()), &rec);
            showTheWorkers(s);
            const World& w = s.world();
            moved += w.view.camX != 0 || w.view.camY != 0;
            const int32_t fieldH = w.screenH - kPanelHeight;
            auto inView = [&](const Tpuffancsok& u) {
                const Size size = w.size(u.sprite);
                return u.x + w.view.camX >= 0 && u.x + w.view.camX + size.w <= w.screenW &&
                       u.y + w.view.camY >= 0 && u.y + w.view.camY + size.h <= fieldH;
            };
            const Tpuffancsok &a = w.units[0], &b = w.units[1];
            const Size size = w.size(a.sprite);
            const bool pairFits = std::abs(a.x - b.x) + size.w + 16 <= w.screenW &&
                                  std::abs(a.y - b.y) + size.h + 16 <= fieldH;
            EXPECT_TRUE(inView(a));
            EXPECT_TRUE(!pairFits || inView(b));
            s.advance(500);
            s.finish();
            const Replayed back = replay(path);
            EXPECT_TRUE(back.check.ended && back.check.matches);
            EXPECT_EQ(stateHash(back.w), stateHash(w));
        }
    EXPECT_GT(moved, 10) << "the view never had to move";
}

TEST(Touch, DragsScrollTheViewInStepsAndThePanelIsTheMouse) {
    Touched t;
    const World& w = t.s.world();
    const Point cam0{w.view.camX, w.view.camY};
    // The battlefield follows the finger: dragged 102 px left and 50 up, the view goes right and
    // down by whole steps; the remainder waits for the next move.
    t.drag({700, 400}, {598, 350});
    EXPECT_EQ(w.view.camX, cam0.x - 100);
    EXPECT_EQ(w.view.camY, cam0.y - 48);
    t.drag({598, 350}, {700, 400});  // and back
    EXPECT_EQ(w.view.camX, cam0.x);
    EXPECT_EQ(w.view.camY, cam0.y);
    EXPECT_EQ(w.unitCount, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(t.selected(i)) << "a drag clicked";
    // Held at the limit, a drag further does nothing, and back again moves at once.
    t.drag({600, 300}, {700, 300});  // camX 0 is the left limit
    EXPECT_EQ(w.view.camX, 0);
    t.drag({700, 300}, {680, 300}, 1);
    EXPECT_EQ(w.view.camX, -20);

    // In the panel a finger is the mouse: the worker's build icon opens the build menu.
    t.tap(t.worker(0));
    ASSERT_EQ(w.buttonCount, 2);
    t.tap({79 + 32, 720 - 128 + 40});
    EXPECT_GT(w.buttonCount, 2);
    t.tap({900, 300});  // a right click would have closed it; a tap on the ground keeps the menu
}

TEST(Touch, TheBoxSelectsBothWorkersAndATouchMatchReplaysToItsHash) {
    const std::string path = testing::TempDir() + "touch_match.txt";
    Recorder rec;
    std::string error;
    {
        Touched probe;
        ASSERT_TRUE(rec.open(path, probe.s.match().start(), probe.s.world().language, error))
            << error;
    }
    Touched t(&rec);
    t.wait(100);
    const Point a = t.worker(0), b = t.worker(1);
    EXPECT_TRUE(t.touch.boxNext());
    const Point from{std::min(a.x, b.x) - 30, std::min(a.y, b.y) - 30},
        to{std::max(a.x, b.x) + 30, std::max(a.y, b.y) + 30};
    t.drag(from, to);
    EXPECT_TRUE(t.touch.boxArmed()) << "the box mode stays on until it is pressed again";
    EXPECT_TRUE(t.selected(0) && t.selected(1));
    EXPECT_FALSE(t.touch.boxNext());
    t.drag({800, 400}, {640, 300});
    t.tap({640, 200});
    TouchInput::deselect(t.s);  // a press off the screen, recorded and replayed
    t.wait(1000);
    t.s.finish();
    const Replayed back = replay(path);
    EXPECT_TRUE(back.check.ended && back.check.matches);
    EXPECT_EQ(back.w.tick, t.s.world().tick);
    EXPECT_EQ(stateHash(back.w), stateHash(t.s.world()));
    EXPECT_EQ(back.w.view.camX, t.s.world().view.camX);
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
