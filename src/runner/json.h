// The world as JSON, for skirmish-sim's --json and the tests: every field by its name.
#pragma once

#include <nlohmann/json.hpp>

#include "world/world.h"

namespace skirmish {

nlohmann::json toJson(const World& w, bool closed);

}  // namespace skirmish
