// What a player must hear: the game's moments as sound cues, read from the world after each
// tick (and, for a click on an icon, from the input). Nothing here changes the world: the cues
// are gathered by looking, so sound can never change a match.
#pragma once

#include <cstdint>
#include <vector>

#include "world/world.h"

namespace skirmish {

enum class Cue : uint8_t { laser, alert, trained, built, lost, victory, defeat, click };
inline constexpr int kCueCount = 8;

// Each cue's sound, in the folder of the pictures: "hangok/lezer.wav".
const char* cueSoundFile(Cue cue);

// What the world held after the last tick, to tell what the next one did.
struct CueWatch {
    int32_t ownUnits = 0;
    int32_t ownBuildings = 0;
    int32_t ownFinished = 0;
    bool ended = false;
};
// Of the view's side, or of `side`.
CueWatch cueWatch(const World& w);
CueWatch cueWatch(const World& w, uint8_t side);

// The cues of the tick that took the world from `before` to `w`, in the order above: a tower
// hit something, something of the view's side was hit out of view, the side got a unit or a
// finished building, lost a building, won or lost the match. The second form is for someone who
// watches `side` with `alerts` of their own (a recording's watcher).
std::vector<Cue> cuesOf(const CueWatch& before, const World& w);
std::vector<Cue> cuesOf(const CueWatch& before, const World& w, uint8_t side,
                        const std::vector<Alert>& alerts);

}  // namespace skirmish
