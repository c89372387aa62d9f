// Alerts: something of the player's hit out of view marks its place for the minimap. They are
// the player's aid only; no rule reads them.
#pragma once

#include "world/world.h"

namespace skirmish {

inline constexpr int32_t kAlertRadius = 300;  // hits this close to a flashing place add nothing

// Something of `side` at map point (x, y) was hit.
void noteHit(World& w, int32_t x, int32_t y, uint8_t side);
// One tick older; spent alerts go.
void ageAlerts(World& w);

}  // namespace skirmish
