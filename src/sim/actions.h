// What units do when they stand: idle reactions, construction, demolition and fighting,
// and the removal of a dead unit.
#pragma once

#include "world/world.h"

namespace skirmish {

// Every unit whose order aims at entry `index` of `list` turns idle.
void resetTargeting(World& w, TargetList list, int32_t index);

// Removes the dead unit at i (closing the worker's panel and ghost if it was the builder),
// then checks the outcome.
void removeDeadUnit(World& w, int32_t i);

// How far a unit looks for an enemy by itself: an idle private of the player's on the gentle
// levels, and any unit on an attack-move.
inline constexpr double kGuardSight = 250;
void guardStep(World& w, int32_t i);
// One tick of an attack-move: a chase of the nearest enemy within sight, or the walk on.
void attackMoveStep(World& w, Host& host, int32_t i);

void idleStep(World& w, Host& host, int32_t i);
// True when the construction has just been completed: the unit phase ends.
bool constructStep(World& w, int32_t i);
void demolishStep(World& w, int32_t i);
// True on a kill: the unit phase ends.
bool fightStep(World& w, int32_t i);

// Records a beam between two map points, drawn on the next frame.
void addBeam(World& w, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace skirmish
