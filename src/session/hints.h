// The first-match hints: one line at a time near the top of the view, the next step of a plain
// opening (select the workers, build the town hall, a barracks, train privates, attack). Each
// step moves on when it is done, not when it is ordered: while the workers build or the barracks
// trains, the line says so. The hints follow the match: a town hall lost before there is a
// barracks turns them to a barracks where the workers stand, and the first raid on the player
// names the keys that slow the game. They change no rule; H hides and shows them, and once the
// person has won a match they are gone for good (the platform keeps that) until H brings them
// back (the help says so).
#pragma once

#include <cstdint>
#include <string>

#include "world/world.h"

namespace skirmish {

// The steps, in the order of the opening, then those the match may call for. The numbers are
// the page's too.
enum class HintStep : uint8_t {
    selectWorkers,
    buildTownHall,
    buildBarracks,
    trainPrivates,
    attack,
    done,
    rebuild,   // the town hall is gone and there is no barracks yet: one where the workers stand
    slowDown,  // the first raid: the keys that slow and pause the game
};

struct Hint {
    HintStep step = HintStep::selectWorkers;
    bool underWay = false;  // ordered and not done yet: the workers build, the barracks trains
    bool operator==(const Hint&) const = default;
};

// What the player's side has come to, for the hints: read from the world each time.
struct HintWatch {
    bool attacked = false;  // the player's privates have gone for the computer once: all done
    bool raided = false;    // something of the player's has been set upon by the computer
};

// The hint the world calls for now. `watch` remembers what has happened once.
Hint hintFor(const World& w, HintWatch& watch);
// The hint's line in `language`, in a pointer's words or a finger's (`touch`); empty for done.
std::string hintText(Hint hint, uint8_t language, bool touch);

}  // namespace skirmish
