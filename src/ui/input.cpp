// Input routing. A push button acts on release over itself, like any push button.
#include "ui/input.h"

#include "ui/camera.h"
#include "ui/groups.h"
#include "ui/keyboard.h"
#include "ui/minimap.h"
#include "ui/widgets.h"

namespace skirmish {
namespace {

// Reached from onMouseUp once press and release agree on the widget, so none does not arrive from
// there.
void activate(World& w, Host& host, Widget widget) {
    switch (widget) {
        case Widget::exitButton:
            kilepgombkatt(w);
            break;
        case Widget::endButton:
            jatvegegombkatt(host);
            break;
        case Widget::promptYes:
            answerExit(w, host, true);
            break;
        case Widget::promptNo:
            answerExit(w, host, false);
            break;
        case Widget::none:
            break;
    }
}

}  // namespace

// The mouse and key handlers test for the open exit box themselves; the group inputs have no such
// handler, so they are tested here. A group number outside 1 to 9 is dropped by keepGroup and
// selectGroup.
void deliver(World& w, Host& host, const Input& in) {
    switch (in.kind) {
        case Input::move:
            onMouseMove(w, in.x, in.y);
            break;
        case Input::press:
            onMouseDown(w, host, in.button, in.x, in.y);
            break;
        case Input::release:
            onMouseUp(w, host, in.button, in.x, in.y);
            break;
        case Input::key:
            onKeyDown(w, host, in.code);
            break;
        case Input::keyUp:
            onKeyUp(w, in.code);
            break;
        case Input::keepGroup:
        case Input::selectGroup:
        case Input::showGroup:
            if (w.view.exitPrompt) break;  // modal: the box takes keys of its own only
            if (in.kind == Input::keepGroup)
                keepGroup(w, in.code);
            else
                selectGroup(w, in.code, in.kind == Input::showGroup);
            break;
    }
}

// Asks the widgets first, then the exit box, the minimap and the battlefield, and the first taker
// ends the press. Widgets must precede the box test, or its own Yes and No could not be pressed.
void onMouseDown(World& w, Host& host, MouseButton button, int32_t x, int32_t y) {
    const Widget under = widgetAt(w, {x, y});
    if (under != Widget::none) {
        // Any other button on a widget is swallowed, so it cannot give orders on the ground
        // behind.
        if (button == MouseButton::left) w.view.pressed = under;
        return;
    }
    if (w.view.exitPrompt) return;  // modal: the battlefield gets nothing
    if (minimapPress(w, button, {x, y})) return;
    FormMouseDown(w, host, button, x, y);
}

void onMouseUp(World& w, Host& host, MouseButton button, int32_t x, int32_t y) {
    // Cleared before every return below, so a release of either button ends a minimap drag
    // wherever it happens.
    w.view.minimapHeld = false;
    if (w.view.pressed != Widget::none) {
        // A right release while the left button holds a widget leaves the widget pressed.
        if (button != MouseButton::left) return;
        const Widget pressed = w.view.pressed;
        w.view.pressed = Widget::none;
        // Sliding off before letting go cancels: pressed is already cleared and nothing runs.
        if (widgetAt(w, {x, y}) == pressed) activate(w, host, pressed);
        return;
    }
    if (w.view.exitPrompt) return;  // a drag begun before the box waits behind it
    FormMouseUp(w);
}

void onMouseMove(World& w, int32_t x, int32_t y) {
    if (w.view.exitPrompt) return;
    // A move that drags the minimap must not also stretch the selection rectangle.
    if (minimapDrag(w, {x, y})) return;
    FormMouseMove(w, x, y);
}

void onKeyUp(World& w, int32_t key) {
    // Let go even behind the exit box: a key held when it opened stops scrolling.
    if (w.rules.has(Change::heldScroll)) releaseScrollKey(w, key);
}

// A key whose rule is off falls through to FormKeyDown: without armyKey, 65 is handled there like
// any other key.
void onKeyDown(World& w, Host& host, int32_t key) {
    if (!w.view.exitPrompt) {
        if (key == kKeyHome)
            homeKey(w);
        else if (key == kKeySpace)
            alertKey(w);
        else if (key == kKeyArmy && w.rules.has(Change::armyKey))
            selectArmy(w);
        else if (key == kKeyAttack && w.rules.has(Change::attackMove))
            w.mode = Mode::tamad;
        else if (key == kKeyMap && w.rules.has(Change::mapOver))
            w.view.mapOver = !w.view.mapOver;
        else if (w.rules.has(Change::heldScroll) && holdScrollKey(w, key))
            return;
        else
            FormKeyDown(w, key);
        // Without this return, the Esc that opens the box would go on to the test below and answer
        // No at once.
        return;
    }
    if (key == kKeyEnter || key == kKeyY)
        answerExit(w, host, true);
    else if (key == kKeyEsc || key == kKeyN)
        answerExit(w, host, false);
}

}  // namespace skirmish
