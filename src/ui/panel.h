// The command panel: up to four icons next to the exit button, and starting a placement.
#pragma once

#include "world/world.h"

namespace skirmish {

// Menu contexts of showButtons.
inline constexpr uint8_t kWorkerMenu = 0, kBuildMenu = 1, kMainBuildingMenu = 2, kBarracksMenu = 3;

void showButtons(World& w, uint8_t context, int32_t owner);
// Creates the ghost of a player building kind with the pointer at its centre.
void beginPlacement(World& w, const Host& host, BuildingKind kind);

}  // namespace skirmish
