// The player's mouse: selecting, ordering, panel commands, placing buildings, the drag rectangle.
#pragma once

#include "world/world.h"

namespace skirmish {

enum class MouseButton : uint8_t { left, right, middle };

void FormMouseDown(World& w, Host& host, MouseButton button, int32_t x, int32_t y);
void FormMouseMove(World& w, int32_t x, int32_t y);
void FormMouseUp(World& w);

}  // namespace skirmish
