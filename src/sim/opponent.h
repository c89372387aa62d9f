// The computer opponent: an activity flag flipped every 10 s, random training orders for its
// idle buildings and random initiatives for its idle units.
#pragma once

#include "world/world.h"

namespace skirmish {

inline constexpr uint64_t kAiPeriodTicks = 10 * kTicksPerSecond;  // the computer timer: 10 s

// The computer's levers: each idle building orders training 1 in `trainChance` per tick, each
// idle unit takes an initiative 1 in `initiativeChance`; its units take none before
// `quietTicks`; with `rests` it acts only in every other period of its timer.
struct OpponentLevers {
    uint32_t trainChance;
    uint32_t initiativeChance;
    uint64_t quietTicks;
    bool rests;
    uint8_t privateTraining;  // ticks its barracks takes for a private
};
// The levers of the match's level under its rules' version.
OpponentLevers opponentLevers(const Rules& rules);

void ellvezerles(World& w);
void productionOrderRule(World& w, Host& host, int32_t buildingIndex);
void initiativeRule(World& w, Host& host, int32_t unitIndex);

}  // namespace skirmish
