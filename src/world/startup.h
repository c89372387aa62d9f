// Start-up: the world a match begins with.
#pragma once

#include <array>

#include "world/world.h"

namespace skirmish {

using LoadedSizes = std::array<Size, kLoadedPictureCount>;

// Builds the starting world for a W x H screen from the sizes of the loaded pictures: the
// battlefield, the panel, the exit button, two workers at random points and three buildings.
// Draws exactly four random numbers (two per worker, y before x). From rules version 4 the start
// is by who plays each side (see the implementation); the world keeps `rules`.
void FormCreate(World& w, int32_t screenW, int32_t screenH, const LoadedSizes& sizes, Host& host,
                const Rules& rules = Rules{});

}  // namespace skirmish
