// The state hash: every field of every record and every global the game reads, as one 64-bit
// digest, the same on every compiler and platform.
#pragma once

#include <cstdint>
#include <string>

#include "world/world.h"

namespace skirmish {

uint64_t stateHash(const World& w);
// Sixteen lowercase hexadecimal digits.
std::string hex16(uint64_t v);

}  // namespace skirmish
