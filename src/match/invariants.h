// What must always hold in a world, whatever its input: the counts match the lists; every stored
// reference names an entry of its list or is -1; the units and the buildings are each in the
// order of their ids, every id below the next to be given; every described field stays in the
// range the rules keep it in on the match's level; the camera stays within the arrow keys'
// limits. The soak and the fuzzers check it after every tick, and a script's `set` is refused
// when its value would break it.
#pragma once

#include <string>

#include "world/world.h"

namespace skirmish {

// Empty when all hold, else the first that does not.
std::string brokenInvariant(const World& w);

}  // namespace skirmish
