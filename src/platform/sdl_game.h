// The game in a real window.
#pragma once

namespace skirmish {

// Opens the borderless full-screen window over the pictures in the working directory and runs
// the match until it is closed. Returns the process exit status.
int runGame();

}  // namespace skirmish
