// What a person's input gives from rules version 4: commands, each run at a tick on every
// machine that plays the match, naming units and buildings by their ids and places by map
// coordinates. The view makes them (ui/mouse.cpp); the rules check and apply them
// (sim/commands.h, one row a command); a recording writes each as a line of its own:
//
//   walk P X Y ID...      the units walk to (X, Y)           megy
//   attack P X Y ID...    ... on an attack-move               tamadva
//   chase P UNIT ID...    the units go for an enemy unit      uldoz
//   build P BUILDING ID...    the units build it up           megyepiteni
//   demolish P BUILDING ID... the units pull it down          megybontani
//   place P KIND X Y ID...    a foundation of KIND at (X, Y), and the units (none or more)
//                         build it up, as the click that drops the ghost has them do
//                         (KIND: foepulet, lakohaz, laktanya, lezertorony)
//   train P BUILDING KIND / untrain ...   one more or one fewer to train (puffancs, kozkatona)
//   rally P X Y BUILDING...   the buildings' rally point
//   concede P             the player's side gives up: the other has won (rules version 5)
//   handover P            the computer plays the player's side from this tick on; the player's
//                         commands after it are refused (rules version 6)
//
// P is the player who gave it; kinds are named by their plain names and mean the player's side's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "world/records.h"

namespace skirmish {

enum class CommandKind : uint8_t {
    walk,
    attack,
    chase,
    build,
    demolish,
    place,
    train,
    untrain,
    rally,
    concede,
    handover
};
inline constexpr CommandKind kCommandKinds[] = {
    CommandKind::walk,     CommandKind::attack,  CommandKind::chase,   CommandKind::build,
    CommandKind::demolish, CommandKind::place,   CommandKind::train,   CommandKind::untrain,
    CommandKind::rally,    CommandKind::concede, CommandKind::handover};

// What the words after a command's player are.
enum class CommandArgs : uint8_t {
    pointAndUnits,      // X Y ID...
    targetAndUnits,     // ID ID...: the target, then the units
    kindAndPoint,       // KIND X Y ID...: a building kind, then none or more units
    buildingAndKind,    // ID KIND: a unit kind
    pointAndBuildings,  // X Y ID...
    none,               // nothing after the player
};

// The most ids one command names: a selection larger than this is given as several commands
// (every unit of them takes the same order), so that a line stays short.
inline constexpr std::size_t kMaxCommandIds = 256;

struct PlayerCommand {
    CommandKind kind = CommandKind::walk;
    uint8_t player = 0;
    int32_t x = 0, y = 0;  // the map point of walk, attack, place and rally
    uint32_t target = 0;   // chase: a unit; build, demolish, train, untrain: a building
    BuildingKind building = BuildingKind::foepulet;  // place: a plain kind
    UnitKind unit = UnitKind::puffancs;              // train, untrain: a plain kind
    std::vector<uint32_t> ids;                       // the units it orders (rally: the buildings)
    bool operator==(const PlayerCommand&) const = default;
};

std::string_view commandName(CommandKind k);
std::optional<CommandKind> commandKindNamed(std::string_view name);
CommandArgs argsOf(CommandKind k);
// A command's words as its line writes them, without the tick: "walk 0 400 300 5 6".
std::string commandText(const PlayerCommand& c);

}  // namespace skirmish
