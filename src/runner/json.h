// The world as JSON, for skirmish-sim's --json and the tests: every field by its name.
#pragma once

#include <nlohmann/json.hpp>

#include "world/world.h"

namespace skirmish {

nlohmann::json toJson(const World& w, bool closed);
// The fields in which two JSON views differ, by their paths ("units/3/x"), at most `most` of
// them, in the order of the views.
std::vector<std::string> differingFields(const nlohmann::json& a, const nlohmann::json& b,
                                         std::size_t most = 12);

}  // namespace skirmish
