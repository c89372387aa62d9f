// The commands' names and their line form.
#include "world/commands.h"

namespace skirmish {
namespace {

// One table ties each command kind to its name and to the shape of the words after the player.
// Lookups by kind index the table directly, while the lookup by name scans it. Writing a command's
// line takes both the name and the shape from the table, so a row decides how its command is
// written.
struct Named {
    CommandKind kind;
    std::string_view name;
    CommandArgs args;
};
constexpr Named kNamed[] = {
    {CommandKind::walk, "walk", CommandArgs::pointAndUnits},
    {CommandKind::attack, "attack", CommandArgs::pointAndUnits},
    {CommandKind::chase, "chase", CommandArgs::targetAndUnits},
    {CommandKind::build, "build", CommandArgs::targetAndUnits},
    {CommandKind::demolish, "demolish", CommandArgs::targetAndUnits},
    {CommandKind::place, "place", CommandArgs::kindAndPoint},
    {CommandKind::train, "train", CommandArgs::buildingAndKind},
    {CommandKind::untrain, "untrain", CommandArgs::buildingAndKind},
    {CommandKind::rally, "rally", CommandArgs::pointAndBuildings},
    {CommandKind::concede, "concede", CommandArgs::none},
    {CommandKind::handover, "handover", CommandArgs::none},
};
// Indexing by kind works only while row k holds the kind of value k; a swapped row or a count
// differing from kCommandKinds stops the build here.
consteval bool namedInOrder() {
    for (std::size_t k = 0; k < std::size(kNamed); ++k)
        if (static_cast<std::size_t>(kNamed[k].kind) != k) return false;
    return std::size(kNamed) == std::size(kCommandKinds);
}
static_assert(namedInOrder());

}  // namespace

std::string_view commandName(CommandKind k) {
    return kNamed[static_cast<std::size_t>(k)].name;
}

// The match is exact and case-sensitive; an unknown or empty name gives nullopt.
std::optional<CommandKind> commandKindNamed(std::string_view name) {
    for (const Named& n : kNamed)
        if (n.name == name) return n.kind;
    return std::nullopt;
}

CommandArgs argsOf(CommandKind k) {
    return kNamed[static_cast<std::size_t>(k)].args;
}

std::string commandText(const PlayerCommand& c) {
    std::string out(commandName(c.kind));
    // to_string promotes the uint8_t player to int, so player 1 is written as the digit 1, not as
    // a character code.
    auto add = [&](const auto& v) { out.append(" ").append(std::to_string(v)); };
    add(c.player);
    switch (argsOf(c.kind)) {
        case CommandArgs::pointAndUnits:
        case CommandArgs::pointAndBuildings:
            add(c.x), add(c.y);
            break;
        case CommandArgs::targetAndUnits:
            add(c.target);
            break;
        case CommandArgs::kindAndPoint:
            out.append(" ").append(toString(c.building));
            add(c.x), add(c.y);
            break;
        case CommandArgs::buildingAndKind:
            add(c.target);
            out.append(" ").append(toString(c.unit));
            break;
        case CommandArgs::none:
            break;
    }
    // Ids come last for every shape, and an empty list adds nothing: chase by player 1 with target
    // 9 and ids 4, 5 gives "chase 1 9 4 5".
    for (uint32_t id : c.ids)
        add(id);
    return out;
}

}  // namespace skirmish
