// Control groups: Ctrl and a digit keeps the player's selected units under that digit; the digit
// selects them again exactly as clicking them would (everything else deselected, a worker's
// menu in the panel), and a second press soon after centres the view on them. Groups are the
// player's aid: no rule reads them, and a recording holds every keep and select as an input.
#pragma once

#include "world/world.h"

namespace skirmish {

// Keeps the player's selected units as group `n` (1 to 9); an empty selection empties it.
void keepGroup(World& w, int32_t n);
// Selects group `n` as clicks on its members would; with `centre`, the view goes to the middle
// of them (within the arrow keys' limits). A group whose members have all gone does nothing.
void selectGroup(World& w, int32_t n, bool centre);
// The army key (from rules version 2): every private of the player's selected, as clicks on
// each would; nothing happens without one.
void selectArmy(World& w);

}  // namespace skirmish
