// What the window's events mean to the game: its input (keys by the game's own codes, mouse
// buttons), the pause key, and the replay watcher's keys.
#pragma once

#include <SDL.h>

#include <optional>

#include "match/watcher.h"
#include "ui/input.h"

namespace skirmish {

// The game's input in an SDL event, if it holds any.
std::optional<Input> inputOf(const SDL_Event& e);
// P or Pause, pressed (not repeated).
bool isPauseKey(const SDL_Event& e);
// A key of the replay watcher's.
std::optional<WatchKey> watchKeyOf(const SDL_Event& e);

// The player's own keys, which reach no match: pause, speed, sound, help.
enum class PlayKey { pause, slower, faster, mute, help };
std::optional<PlayKey> playKeyOf(const SDL_Event& e);
// A digit keeps (with Ctrl) or selects a control group: input for the match, recorded as such.
std::optional<Input> groupInputOf(const SDL_Event& e);

}  // namespace skirmish
