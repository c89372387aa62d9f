// The browser's events for a session, by the browser's own names: what the page's module does
// with each. Plain C++, so that the tests drive a session as the page does.
#pragma once

#include <string_view>

#include "match/session.h"

namespace skirmish {

// The mouse: `kind` 0 a move, 1 a button down, 2 a button up; `button` as the browser numbers it.
void pageMouse(Session& s, int kind, int button, int x, int y);
// A key by e.key and e.code; true when the game took it (the page then keeps it from the browser).
bool pageKeyDown(Session& s, std::string_view key, std::string_view code, bool ctrl, bool repeat);

}  // namespace skirmish
