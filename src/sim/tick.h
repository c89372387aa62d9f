// The 10 ms tick: building phase, unit phase, and the computer timer on the same clock.
#pragma once

#include "world/world.h"

namespace skirmish {

inline constexpr uint8_t kTowerWait = 100;  // ticks after a hit and after a firing phase
inline constexpr uint8_t kTowerDamage = 5;  // also the least hp a unit must have to be hit
inline constexpr uint8_t kWorkerTraining = 100;
inline constexpr uint8_t kPrivateTraining = 150;
inline constexpr int32_t kSpawnGap = 4;  // first spawn candidate below the sprite height

// One tick of the world.
void palyafrissites(World& w, Host& host);

// Advances game time by one tick: the tick itself, then the computer timer when it is due.
void advance(World& w, Host& host);

void towerStep(World& w, int32_t buildingIndex);
void productionStep(World& w, Host& host, int32_t buildingIndex);

}  // namespace skirmish
