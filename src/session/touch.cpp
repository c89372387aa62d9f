// Touch gestures as the mouse and the arrow keys.
#include "session/touch.h"

#include <algorithm>
#include <cstdlib>

#include "ui/camera.h"
#include "ui/keyboard.h"

namespace skirmish {
namespace {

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

void TouchInput::scrollBy(Session& s, Point p) {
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
        gesture_ = Gesture::held;
    }
}

}  // namespace skirmish
