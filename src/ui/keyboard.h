// Keyboard, language and exit: the arrow keys scroll, L switches language, Esc asks to quit.
#pragma once

#include "world/world.h"

namespace skirmish {

// Virtual key codes the game knows.
inline constexpr int32_t kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
inline constexpr int32_t kKeyL = 76, kKeyEsc = 27, kKeyEnter = 13, kKeyY = 89, kKeyN = 78;
inline constexpr int32_t kKeyArmy = 65;    // A: the whole army (from rules version 2)
inline constexpr int32_t kKeyAttack = 84;  // T: arms an attack-move (from rules version 3)
inline constexpr int32_t kKeyMap = 9;      // Tab: the minimap over the battlefield (from version 3)

void FormKeyDown(World& w, int32_t key);
// The exit button: opens the confirmation in the current language.
void kilepgombkatt(World& w);
// The end-of-match button: closes without asking.
void jatvegegombkatt(Host& host);
// Answers an open confirmation; Yes closes the game.
void answerExit(World& w, Host& host, bool yes);

}  // namespace skirmish
