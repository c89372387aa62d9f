// Where input goes: the open exit box takes every click and key, the game's push buttons take
// the clicks on them, and everything else reaches the battlefield's handlers. Decided here so
// that the window and the headless runner behave alike.
#pragma once

#include "ui/mouse.h"
#include "world/world.h"

namespace skirmish {

void onMouseDown(World& w, Host& host, MouseButton button, int32_t x, int32_t y);
void onMouseUp(World& w, Host& host, MouseButton button, int32_t x, int32_t y);
void onMouseMove(World& w, int32_t x, int32_t y);
void onKeyDown(World& w, Host& host, int32_t key);

}  // namespace skirmish
