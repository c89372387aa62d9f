// The computer opponent: an activity flag flipped every 10 s, random training orders for its
// idle buildings and random initiatives for its idle units.
#pragma once

#include "world/world.h"

namespace skirmish {

inline constexpr uint64_t kAiPeriodTicks = 10 * kTicksPerSecond;  // the computer timer: 10 s

void ellvezerles(World& w);
void productionOrderRule(World& w, Host& host, int32_t buildingIndex);
void initiativeRule(World& w, Host& host, int32_t unitIndex);

}  // namespace skirmish
