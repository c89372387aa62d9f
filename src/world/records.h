// The records of the match: units, buildings, panel buttons and the placement ghost,
// with the vocabularies of kinds, orders and commands as enums named by the game's own words
// (docs/architecture.md has a glossary of them).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "world/pictures.h"

namespace skirmish {

enum class UnitKind : uint8_t { puffancs, kozkatona, ellpuffancs, ellkozkatona };

enum class BuildingKind : uint8_t {
    foepulet,
    lakohaz,
    laktanya,
    lezertorony,
    ellfoepulet,
    elllakohaz,
    elllaktanya,
    elllezertorony
};

enum class Order : uint8_t {
    semmit,
    megy,
    kijon,
    megyepiteni,
    epit,
    megybontani,
    lebont,
    uldoz,
    harcol,
    visszalo,
    // From rules version 3: an attack-move, a walk that fights what comes within sight on the
    // way (the unit's goal says where it ends).
    tamadva
};

// What a building trains: nothing, or a unit kind.
enum class Production : uint8_t { semmit, puffancs, kozkatona, ellpuffancs, ellkozkatona };

enum class Command : uint8_t {
    epit,
    lebont,
    foepulet,
    lakohaz,
    laktanya,
    lezertorony,
    puffancs,
    kozkatona
};

// `tamad` (from rules version 3): the next click on the ground sends the selected units there on
// an attack-move.
enum class Mode : uint8_t { nincs, lebont, tamad };

// Which list a unit's `target` indexes, by its order.
enum class TargetList : uint8_t { none, units, buildings };

struct Tpuffancsok {
    int32_t x = 0;
    int32_t y = 0;
    int32_t destX = 0;
    int32_t destY = 0;
    int32_t target = 0;
    int32_t detourX = 0;
    int32_t detourY = 0;
    int32_t reach = 0;
    double heading = 0;
    Pic sprite = Pic::puff0;
    Order order = Order::semmit;
    UnitKind kind = UnitKind::puffancs;
    uint8_t speed = 0;
    uint8_t detourTurns = 0;
    uint8_t detourDir = 0;
    uint8_t hp = 0;
    uint8_t maxHp = 0;
    uint8_t side = 0;
    uint8_t damage = 0;
    bool selected = false;
    bool alive = false;
    // From rules version 3: where an attack-move ends, while the unit is on one (`attacking`);
    // a fight on the way leaves it there, and the walk goes on when the fight is over.
    int32_t goalX = 0;
    int32_t goalY = 0;
    bool attacking = false;
    // From rules version 4: the unit's id, for life (commands name it by this).
    uint32_t id = 0;

    bool operator==(const Tpuffancsok&) const = default;
};

// Sends `u` on an attack-move to map point (x, y) (from rules version 3).
inline void sendAttacking(Tpuffancsok& u, int32_t x, int32_t y) {
    u.destX = u.goalX = x;
    u.destY = u.goalY = y;
    u.attacking = true;
    u.order = Order::tamadva;
}

struct Tepuletek {
    int32_t x = 0;
    int32_t y = 0;
    int32_t range = 0;
    Pic sprite = Pic::foepulet;
    uint8_t side = 0;
    uint8_t hp = 0;
    uint8_t maxHp = 0;
    uint8_t workerQueue = 0;
    uint8_t privateQueue = 0;
    uint8_t progress = 0;
    uint8_t cooldown = 0;
    bool selected = false;
    bool complete = false;
    bool firing = false;
    bool alive = false;
    BuildingKind kind = BuildingKind::foepulet;
    Production production = Production::semmit;
    // From rules version 3: where the units it trains go (`rally`), set by a click on the ground
    // while the building is selected.
    int32_t rallyX = 0;
    int32_t rallyY = 0;
    bool rally = false;
    // From rules version 4: the building's id, for life.
    uint32_t id = 0;

    bool operator==(const Tepuletek&) const = default;
};

struct Tgombok {
    int32_t x = 0;
    int32_t y = 0;
    int32_t owner = 0;
    Pic icon = Pic::epitIcon;
    Command command = Command::epit;

    bool operator==(const Tgombok&) const = default;
};

struct Tepitendo {
    int32_t x = 0;
    int32_t y = 0;
    Pic sprite = Pic::foepulet;
    BuildingKind kind = BuildingKind::foepulet;

    bool operator==(const Tepitendo&) const = default;
};

TargetList targetListOf(Order order);

// Kinds by side: side 0's are the plain ones, every other side's the `ell` ones (in their own
// pictures). A kind's plain counterpart names what it is whichever side has it.
UnitKind plainKind(UnitKind k);
BuildingKind plainKind(BuildingKind k);
UnitKind kindOnSide(UnitKind plain, uint8_t side);
BuildingKind kindOnSide(BuildingKind plain, uint8_t side);
inline bool isWorker(UnitKind k) {
    return plainKind(k) == UnitKind::puffancs;
}

std::string_view toString(UnitKind v);
std::string_view toString(BuildingKind v);
std::string_view toString(Order v);
std::string_view toString(Production v);
std::string_view toString(Command v);
std::string_view toString(Mode v);

std::optional<UnitKind> unitKindFrom(std::string_view s);
std::optional<BuildingKind> buildingKindFrom(std::string_view s);
std::optional<Order> orderFrom(std::string_view s);
std::optional<Production> productionFrom(std::string_view s);
std::optional<Command> commandFrom(std::string_view s);
std::optional<Mode> modeFrom(std::string_view s);

}  // namespace skirmish
