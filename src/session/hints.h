// The first-match hints: one line at a time near the top of the view, the next step of the plan
// that wins (a barracks first, where the workers stand; then the town hall's foundation built
// up; privates queued; the attack once the army is eight strong, on the computer's privates
// first, and more privates while it fights), each read from what exists
// and what is selected now: the icon to click when its menu is open, the building to click
// (twice when it is selected already, since a click on a selected building lets it go), a right
// click when the selection or a ghost is in the way, a worker trained when none is left. While
// a step's work goes on (the workers build, the barracks trains) the line says so. A raid near
// home names the answers (the army, the keys that slow and pause the game) until one is given or
// the raid is over. No hint once the match is decided. They change no rule; H hides and shows
// them, and once the person has won a match they are gone for good (the platform keeps that)
// until H brings them back (the help says so).
#pragma once

#include <cstdint>
#include <string>

#include "world/world.h"

namespace skirmish {

// The steps, in the order of the plan, then those the match may call for. The numbers are the
// page's too.
enum class HintStep : uint8_t {
    selectWorkers,   // a worker is wanted and none is selected
    openBuildMenu,   // a worker selected, its menu open: the hammer
    chooseBarracks,  // the build menu: the barracks' icon
    placeBarracks,   // the barracks' ghost: a free place where the workers stand
    buildBarracks,   // the barracks' foundation: clicked with the workers selected
    buildTownHall,   // the barracks stands: the town hall's foundation, clicked likewise
    openBarracks,    // the barracks clicked, for its menu
    trainPrivates,   // its menu open: the private's icon (under way: privates queued)
    attack,          // the army is big enough: at the computer's buildings
    openTownHall,    // no worker left: the town hall clicked, for its menu
    trainWorker,     // its menu open: the worker's icon (under way: one queued)
    letGo,           // the selection or a ghost is in the way: a right click lets it go
    raid,            // the computer's units set on something near home: the keys that slow it
    raidArmy,        // the same with an army to send
    done,
};

// Privates the hints ask for before the attack: the army the reference player attacks with.
inline constexpr int32_t kHintArmy = 8;
// A raid is near home within this distance of the player's buildings or workers, and over once
// none of its units is within the larger one.
inline constexpr int64_t kRaidNear = 350, kRaidOver = 500;

struct Hint {
    HintStep step = HintStep::selectWorkers;
    bool underWay = false;  // the work goes on: the workers build, the barracks trains
    bool twice = false;     // the building to click is selected already: clicked twice
    int32_t army = 0;       // the player's privates, for the lines that count them
    bool operator==(const Hint&) const = default;
};

// What the player's side has come to, for the hints: read from the world each time, and what the
// session tells them (`slowed`).
struct HintWatch {
    bool slowed = false;    // the game is paused or slower than full speed now (the session's)
    bool raid = false;      // the computer's units are set on something near home
    bool answered = false;  // this raid was answered: the army sent, the game slowed or paused
};

// The hint the world calls for now. `watch` remembers what has happened.
Hint hintFor(const World& w, HintWatch& watch);
// The hint's line in `language`, in a pointer's words or a finger's (`touch`); empty for done.
std::string hintText(Hint hint, uint8_t language, bool touch);

}  // namespace skirmish
