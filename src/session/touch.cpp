// Touch gestures as the mouse and the arrow keys.
#include "session/touch.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "ui/camera.h"
#include "ui/keyboard.h"

namespace skirmish {
namespace {

// Turns finger events into mouse and arrow-key input, with the single state `gesture_` deciding
// what an event means. `down` picks it, `move` settles an undecided one by distance and `advance`
// by time, and `up` or `cancel` ends it. Only the first finger's position is followed; the others
// are merely counted. A new gesture starts once `fingers_` has gone back to 0, so every touch
// needs its `up` or `cancel`.
int32_t panelTop(const Session& s) {
    return s.world().screenH - s.world().size(Pic::panel).h;
}

void mouse(Session& s, Input::Kind kind, MouseButton b, Point p) {
    s.input({kind, b, p.x, p.y, 0});
}

void click(Session& s, MouseButton b, Point p) {
    mouse(s, Input::move, b, p);
    mouse(s, Input::press, b, p);
    mouse(s, Input::release, b, p);
}

// Each axis is measured alone, and the limit itself still counts as a tap: 10 by 10 away has not
// wandered, 11 by 0 has.
bool wandered(Point a, Point b) {
    return std::abs(a.x - b.x) > kTouchSlop || std::abs(a.y - b.y) > kTouchSlop;
}

// A right click at `p` on the battlefield, after which the pointer rests nowhere: at an edge of
// the screen it would scroll the view.
void deselectAt(Session& s, Point p) {
    click(s, MouseButton::right, {p.x, std::min(p.y, panelTop(s) - 1)});
    if (p != kNoPointer) mouse(s, Input::move, MouseButton::left, kNoPointer);
}

}  // namespace

void TouchInput::deselect(Session& s) {
    deselectAt(s, kNoPointer);  // off the screen: on no icon, in no edge's band
}

void TouchInput::down(Session& s, int32_t id, Point p) {
    // A second finger changes only a gesture still undecided; a scroll or a box drag goes on under
    // the first.
    if (++fingers_ == 2 && gesture_ == Gesture::undecided) {
        gesture_ = Gesture::twoFingers;
        return;
    }
    if (fingers_ != 1) {
        if (gesture_ == Gesture::undecided) gesture_ = Gesture::spent;
        return;
    }
    first_ = id;
    start_ = last_ = p;
    carried_ = {};
    since_ = now_;
    // The panel is tested before the box mode, so its icons work in either mode.
    if (p.y >= panelTop(s)) {
        gesture_ = Gesture::panel;
    } else if (boxNext_) {
        gesture_ = Gesture::box;  // the mode stays on for the drags after it
    } else {
        gesture_ = Gesture::undecided;
        return;
    }
    mouse(s, Input::move, MouseButton::left, p);
    mouse(s, Input::press, MouseButton::left, p);
}

namespace {

// One step of the view: an arrow key pressed and let go at once.
void arrowStep(Session& s, int32_t key) {
    s.input({Input::key, MouseButton::left, 0, 0, key});
    s.input({Input::keyUp, MouseButton::left, 0, 0, key});
}

}  // namespace

void showTheWorkers(Session& s) {
    const World& w = s.world();
    constexpr int32_t kMargin = 8;
    // On one axis, the player's units from `from` to `to` on the map, the first from `first0` to
    // `first1`: where the view goes (camera `cam`, `room` pixels of the battlefield across).
    // Nowhere when they are within it; the pair in its middle where both fit, else the first.
    auto wanted = [](int32_t cam, int32_t from, int32_t to, int32_t first0, int32_t first1,
                     int32_t room) {
        if (from + cam >= kMargin && to + cam <= room - kMargin) return cam;
        const int32_t middle =
            to - from + 2 * kMargin <= room ? (from + to) / 2 : (first0 + first1) / 2;
        return room / 2 - middle;
    };
    int32_t lo[2] = {INT32_MAX, INT32_MAX}, hi[2] = {INT32_MIN, INT32_MIN}, first[4] = {};
    bool any = false;
    for (const Tpuffancsok& u : w.units) {
        if (u.side != w.view.side) continue;
        const Size size = w.size(u.sprite);
        if (!any) first[0] = u.x, first[1] = u.x + size.w, first[2] = u.y, first[3] = u.y + size.h;
        any = true;
        lo[0] = std::min(lo[0], u.x), hi[0] = std::max(hi[0], u.x + size.w);
        lo[1] = std::min(lo[1], u.y), hi[1] = std::max(hi[1], u.y + size.h);
    }
    if (!any) return;
    const int32_t toX = wanted(w.view.camX, lo[0], hi[0], first[0], first[1], w.screenW);
    const int32_t toY = wanted(w.view.camY, lo[1], hi[1], first[2], first[3], panelTop(s));
    // Step by step, as far as the map lets the view go.
    for (int32_t before = INT32_MAX; w.view.camX > toX && w.view.camX != before;) {
        before = w.view.camX;
        arrowStep(s, kKeyRight);
    }
    for (int32_t before = INT32_MAX; w.view.camY > toY && w.view.camY != before;) {
        before = w.view.camY;
        arrowStep(s, kKeyDown);
    }
}

void TouchInput::scrollBy(Session& s, Point p) {
    // Were the step 32, a drag of 70 would give two key steps and carry 6 over to the next move.
    carried_.x += p.x - last_.x;
    carried_.y += p.y - last_.y;
    last_ = p;
    // The finger drags the battlefield: moved right, the view goes left.
    for (; carried_.x >= kScrollStep; carried_.x -= kScrollStep)
        arrowStep(s, kKeyLeft);
    for (; carried_.x <= -kScrollStep; carried_.x += kScrollStep)
        arrowStep(s, kKeyRight);
    for (; carried_.y >= kScrollStep; carried_.y -= kScrollStep)
        arrowStep(s, kKeyUp);
    for (; carried_.y <= -kScrollStep; carried_.y += kScrollStep)
        arrowStep(s, kKeyDown);
}

void TouchInput::move(Session& s, int32_t id, Point p) {
    if (id != first_) return;
    switch (gesture_) {
        case Gesture::undecided:
            if (!wandered(p, start_)) return;
            // `last_` is still where the finger landed, so falling through scrolls by the slop as
            // well.
            gesture_ = Gesture::scroll;
            [[fallthrough]];
        case Gesture::scroll:
            scrollBy(s, p);
            return;
        case Gesture::box:
        case Gesture::panel:
            last_ = p;
            mouse(s, Input::move, MouseButton::left, p);
            return;
        case Gesture::twoFingers:
            if (wandered(p, start_)) gesture_ = Gesture::spent;  // a pinch or a swipe: nothing
            return;
        default:
            return;
    }
}

void TouchInput::up(Session& s, int32_t id, Point p) {
    fingers_ = std::max(0, fingers_ - 1);
    if (gesture_ == Gesture::twoFingers) {
        deselectAt(s, start_);
        gesture_ = Gesture::spent;
    } else if (id == first_) {
        switch (gesture_) {
            case Gesture::undecided:
                click(s, MouseButton::left, start_);
                break;
            case Gesture::box:
            case Gesture::panel:
                mouse(s, Input::move, MouseButton::left, p);
                mouse(s, Input::release, MouseButton::left, p);
                break;
            default:
                break;
        }
        // The finger is gone: the pointer rests nowhere (at no edge of the screen, on no icon).
        if (gesture_ == Gesture::undecided || gesture_ == Gesture::box ||
            gesture_ == Gesture::panel)
            mouse(s, Input::move, MouseButton::left, kNoPointer);
        gesture_ = Gesture::spent;
    }
    if (fingers_ == 0) gesture_ = Gesture::none, first_ = -1;
}

void TouchInput::cancel(Session& s, int32_t id) {
    if (id == first_ && (gesture_ == Gesture::box || gesture_ == Gesture::panel))
        mouse(s, Input::release, MouseButton::left, last_);  // a held press is let go
    if (id == first_ || gesture_ == Gesture::twoFingers) gesture_ = Gesture::spent;
    fingers_ = std::max(0, fingers_ - 1);
    if (fingers_ == 0) gesture_ = Gesture::none, first_ = -1;
}

void TouchInput::advance(Session& s, double elapsedMs) {
    now_ += elapsedMs;
    if (gesture_ == Gesture::undecided && now_ - since_ >= kLongPressMs) {
        click(s, MouseButton::right, start_);
        // Lifting the finger later adds no left click, since `up` sends nothing for a held
        // gesture.
        gesture_ = Gesture::held;
    }
}

}  // namespace skirmish
