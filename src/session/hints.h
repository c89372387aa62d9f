// The first-match hints: one line at a time near the top of the view, the next step of a plain
// opening (select the workers, build the town hall, a barracks, train privates, attack), which
// moves on as each step is done. They change no rule; H hides and shows them, and once the
// person has won a match they are gone for good (the platform keeps that).
#pragma once

#include <cstdint>
#include <string>

#include "world/world.h"

namespace skirmish {

enum class HintStep : uint8_t {
    selectWorkers,
    buildTownHall,
    buildBarracks,
    trainPrivates,
    attack,
    done
};

// The step after `current` that the world has reached: steps only move on, and past those
// already done (a town hall standing needs no hint to build it).
HintStep nextHint(const World& w, HintStep current);
// The hint's line in the world's language; empty once all are done.
std::string hintText(HintStep step, uint8_t language);

}  // namespace skirmish
