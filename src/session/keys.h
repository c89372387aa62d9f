// What each key means to the game, in one table for every platform: the window names keys as
// SDL does ("Left", "Escape", "Keypad 1"), the page as the browser does ("ArrowLeft", "Escape",
// "Digit1"). A key is the match's input (by the game's own code), a group digit, one of the
// player's own keys, or one of the replay watcher's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "session/session.h"
#include "session/watcher.h"
#include "ui/input.h"

namespace skirmish {

struct KeyMeaning {
    std::optional<int32_t> gameCode;  // the match's key input
    std::optional<int32_t> digit;     // 1 to 9: a control group (kept with Ctrl)
    std::optional<PlayerKey> player;  // pause, speed, sound, help
    std::optional<WatchKey> watcher;  // while watching a replay
    bool repeats = true;              // acts again while held
};

enum class KeyNames : uint8_t { sdl, browser };

// The meaning of a key by its platform's name ("" for none); for the browser, `code` is the
// physical key's name (e.key and e.code), which tells the digits of the number row.
KeyMeaning keyMeaning(KeyNames names, std::string_view key, std::string_view code = {});

// What a key press gives the session: the match's input, or the player's key. `ctrl` held, and
// whether the key is held down (repeated). Watchers' keys are not for a session.
struct KeyPress {
    std::optional<Input> input;
    std::optional<PlayerKey> player;
};
KeyPress keyPress(const KeyMeaning& m, bool ctrl, bool repeat);
// What a key's release gives the match: an arrow key let go (the view scrolls while one is
// held), nothing for any other.
std::optional<Input> keyRelease(const KeyMeaning& m);

// A browser's mouse button (0 left, 1 middle, 2 right, more for extra buttons) as the game's:
// the middle and the extras select nothing but, released, end a drag like any button.
MouseButton browserButton(int button);

}  // namespace skirmish
