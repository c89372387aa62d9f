// Where input goes: the open exit box takes every click and key, the game's push buttons take
// the clicks on them, and everything else reaches the battlefield's handlers. Decided here so
// that the window and the headless runner behave alike.
#pragma once

#include "ui/mouse.h"
#include "world/world.h"

namespace skirmish {

// One input as the window hands it to the game: a pointer move, a button pressed or released at
// a point, or a key. Whoever delivers it has put the host's pointer at (x, y) first for the
// mouse kinds: the pointer the game reads is where the last mouse input happened.
struct Input {
    // keepGroup, selectGroup and showGroup are the control groups (`code` the digit 1 to 9): keep
    // the selection as the group, select the group, select it and centre the view on it.
    // `keyUp` is an arrow key let go (from rules version 3 the view scrolls while one is held).
    enum Kind : uint8_t { move, press, release, key, keepGroup, selectGroup, showGroup, keyUp };
    Kind kind = move;
    MouseButton button = MouseButton::left;
    int32_t x = 0, y = 0;
    int32_t code = 0;  // the key
};
void deliver(World& w, Host& host, const Input& in);
// Where the pointer is when it is over no part of the window: a move there says it has left
// (sent only while no button is held, so that no drag sees it).
inline constexpr Point kNoPointer{-1, -1};

void onMouseDown(World& w, Host& host, MouseButton button, int32_t x, int32_t y);
void onMouseUp(World& w, Host& host, MouseButton button, int32_t x, int32_t y);
void onMouseMove(World& w, int32_t x, int32_t y);
void onKeyDown(World& w, Host& host, int32_t key);
void onKeyUp(World& w, int32_t key);

}  // namespace skirmish
