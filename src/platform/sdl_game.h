// The game in a real window.
#pragma once

#include "platform/game_options.h"

namespace skirmish {

// Opens the borderless full-screen window (or the window the options ask for) over the pictures
// in the working directory and runs the match, or shows a recorded one, until it is closed.
// Returns the process exit status.
int runGame(const GameOptions& options);

}  // namespace skirmish
