// Walking round buildings: choosing a detour direction and following it one tick at a time.
#pragma once

#include "world/world.h"

namespace skirmish {

// Detour directions as stored in `detourDir`.
inline constexpr uint8_t kDirNone = 0, kDirRight = 1, kDirUp = 2, kDirLeft = 3, kDirDown = 4;

void startDetour(World& w, Host& host, int32_t i);
void detourStep(World& w, Host& host, int32_t i);

}  // namespace skirmish
