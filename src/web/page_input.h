// The browser's events for a session, by the browser's own names: what the page's module does
// with each. Plain C++, so that the tests drive a session as the page does.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/room_session.h"
#include "session/session.h"

namespace skirmish {

// The mouse: `kind` 0 a move, 1 a button down, 2 a button up; `button` as the browser numbers it.
void pageMouse(Session& s, int kind, int button, int x, int y);
// A key by e.key and e.code; true when the game took it (the page then keeps it from the browser).
// A key let go: an arrow key stops the view's scrolling.
void pageKeyUp(Session& s, std::string_view key, std::string_view code);
bool pageKeyDown(Session& s, std::string_view key, std::string_view code, bool ctrl, bool repeat);
// The same for a match played in a room of a match server (its F2 shows the link figures).
void pageMouse(RoomSession& s, int kind, int button, int x, int y);
void pageKeyUp(RoomSession& s, std::string_view key, std::string_view code);
bool pageKeyDown(RoomSession& s, std::string_view key, std::string_view code, bool ctrl,
                 bool repeat);

// What a link to the page names (?seed=N&speed=P&lang=hu|en&mute=1&difficulty=LEVEL&fullview=1),
// each value read by the option parser as the window's command line reads it. A value it refuses
// is left out, and `notes` says so in the game's language, with what is used instead.
struct LinkSettings {
    std::optional<uint32_t> seed;
    int speed = 100;
    std::optional<uint8_t> language;
    bool muted = false;
    std::optional<Difficulty> difficulty;
    bool fullView = false;
    bool guard = false, unitBoxes = false;
    std::vector<std::string> notes;
};
// `query` is location.search, with or without its "?"; the notes are in `language` unless the
// link names a language of its own.
LinkSettings readLink(std::string_view query, uint8_t language);

}  // namespace skirmish
