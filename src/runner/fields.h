// Fields of the records and the world by their names: for scripts that set them.
#pragma once

#include <string>

#include "world/world.h"

namespace skirmish {

// Whole numbers in scripts stay within this bound: far beyond any map, far from overflow.
inline constexpr int64_t kScriptLimit = 1'000'000;

enum class FieldOwner { unit, building, world };

// Checks that `field` names a settable field of `owner` and `value` suits it.
bool checkField(FieldOwner owner, const std::string& field, const std::string& value,
                std::string& error);
// Sets it; `index` picks the unit or building (ignored for the world). The field and value
// must have passed checkField.
void setField(World& w, FieldOwner owner, int32_t index, const std::string& field,
              const std::string& value);

}  // namespace skirmish
