// The commands' rules (from rules version 4), one row a command: the version it came with,
// whether it may be given while the match is paused, how often the random players give it, how
// it is checked at the tick it runs and how it is applied. A command's words are in
// world/commands.h; the script's verbs read and write them (match/verbs.cpp), the view makes
// them from clicks (ui/mouse.cpp), the reference player through the view, the random players
// from these rows.
#pragma once

#include <optional>
#include <span>

#include "world/commands.h"
#include "world/world.h"

namespace skirmish {

// How long a refusal is shown to its giver: 3 s.
inline constexpr int32_t kRefusalTicks = 3 * kTicksPerSecond;

struct CommandRow {
    CommandKind kind;
    uint8_t version;
    bool whilePaused;
    int weight;
    // Against the world at the command's tick: nothing when it runs, else the refusal said to
    // the person who gave it (the issuer's side owns what it orders, that is alive, the place is
    // free and on the battlefield).
    std::optional<Text> (*check)(const World& w, const PlayerCommand& c);
    void (*apply)(World& w, const PlayerCommand& c);
};
std::span<const CommandRow> commandRows();
const CommandRow& commandRow(CommandKind k);

// Checks the command and applies it when it passes; a refusal is kept in the view of the world
// whose person gave it. The player must be one of the match's.
std::optional<Text> runCommand(World& w, const PlayerCommand& c);

}  // namespace skirmish
