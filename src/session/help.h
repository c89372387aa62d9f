// The help screen's text, in the world's language: the goal, that there is nothing to gather,
// every unit and building with its numbers taken from the game's own tables (by making one of
// each in a scratch world), the unfinished building that looks finished, and the controls with
// the aids: the mouse and the keys, or on a touch screen the fingers and the page's buttons.
#pragma once

#include <string>
#include <vector>

#include "world/world.h"

namespace skirmish {

std::vector<std::string> helpLines(const World& w, bool touch = false);

}  // namespace skirmish
