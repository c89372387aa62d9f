// Random play for robustness checks: input thrown at the game as a careless player and a
// careless script would (clicks and drags anywhere, keys, units and buildings dropped anywhere,
// kills), and the invariants that must hold after every tick whatever the input.
#pragma once

#include <string>
#include <vector>

#include "match/invariants.h"
#include "match/match.h"
#include "world/startup.h"
#include "world/world.h"

namespace skirmish {

// One random event's words (as a script line without its tick) for a W x H screen.
std::vector<std::string> randomEvent(Rng& r, const World& w);

struct SoakResult {
    bool ok = true;
    std::string report;  // one line on success; the broken invariant and the last events if not
    uint64_t events = 0;
    int32_t mostUnits = 0;
    uint64_t hash = 0;
    // On a failure, the whole run as a script (header included) that replays it to the failure.
    std::string script;
};

// Plays `ticks` ticks of random input on the match `start` names (its seed, screen and rules),
// checking the invariants after every tick. Everything reaches the match as script lines (a close
// is followed by a resume), so a failed run replays. The battlefield is kept to a size a soak can
// afford: when it holds more than 150 units or 40 buildings the oldest one is set dead. With
// `keepScript`, the script is kept on success too.
SoakResult soak(const MatchStart& start, uint64_t ticks, const LoadedSizes& sizes,
                bool keepScript = false);

}  // namespace skirmish
