// What the window's events mean to the game, by the one table of keys (session/keys.h): the mouse
// as the match's input, and each key press as the match's input or the player's own key, or as
// a key of the replay watcher's.
#pragma once

#include <SDL.h>

#include <optional>

#include "session/keys.h"
#include "session/watcher.h"
#include "ui/input.h"

namespace skirmish {

// The match's input in a mouse event.
std::optional<Input> mouseInputOf(const SDL_Event& e);
// A key press: the match's input (a key or a group digit), or the player's own key.
KeyPress keyPressOf(const SDL_Event& e);
// What a key press means, by the one table of keys (nothing for any other event).
KeyMeaning keyMeaningOf(const SDL_Event& e);

}  // namespace skirmish
