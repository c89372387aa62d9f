// Names of the enum values: the game's own words, used for output, scripts and JSON.
#include <array>
#include <string_view>

#include "world/records.h"

namespace skirmish {
namespace {

// In all these tables a word's position is its enum value, so a new enumerator needs its word at
// the same place, and the array size raised with it.
constexpr std::array<std::string_view, 4> kUnitKinds{"puffancs", "kozkatona", "ellpuffancs",
                                                     "ellkozkatona"};
constexpr std::array<std::string_view, 8> kBuildingKinds{
    "foepulet",    "lakohaz",    "laktanya",    "lezertorony",
    "ellfoepulet", "elllakohaz", "elllaktanya", "elllezertorony"};
constexpr std::array<std::string_view, 11> kOrders{"semmit", "megy",        "kijon",  "megyepiteni",
                                                   "epit",   "megybontani", "lebont", "uldoz",
                                                   "harcol", "visszalo",    "tamadva"};
// Shifted by one against kUnitKinds, because semmit takes 0: "puffancs" is 1 here and 0 there.
constexpr std::array<std::string_view, 5> kProductions{"semmit", "puffancs", "kozkatona",
                                                       "ellpuffancs", "ellkozkatona"};
// Some words recur in other tables with other values: "epit" is 0 here but 4 in kOrders, so a word
// means nothing without its table.
constexpr std::array<std::string_view, 8> kCommands{
    "epit", "lebont", "foepulet", "lakohaz", "laktanya", "lezertorony", "puffancs", "kozkatona"};
constexpr std::array<std::string_view, 3> kModes{"nincs", "lebont", "tamad"};

// A value beyond the table yields "?" instead of reading past the end. No table contains "?", so
// valueOf does not turn it back into a value.
template <typename E, std::size_t N>
std::string_view nameOf(const std::array<std::string_view, N>& names, E v) {
    const auto i = static_cast<std::size_t>(v);
    return i < N ? names[i] : std::string_view{"?"};
}

// Compares whole words, case included, and casts the matching position to E: "uldoz" is found at 7
// in kOrders and becomes Order::uldoz. An unknown word gives nullopt, so callers must check before
// using the result.
template <typename E, std::size_t N>
std::optional<E> valueOf(const std::array<std::string_view, N>& names, std::string_view s) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == s) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

std::string_view toString(UnitKind v) {
    return nameOf(kUnitKinds, v);
}
std::string_view toString(BuildingKind v) {
    return nameOf(kBuildingKinds, v);
}
std::string_view toString(Order v) {
    return nameOf(kOrders, v);
}
std::string_view toString(Production v) {
    return nameOf(kProductions, v);
}
std::string_view toString(Command v) {
    return nameOf(kCommands, v);
}
std::string_view toString(Mode v) {
    return nameOf(kModes, v);
}

// E cannot be deduced from the arguments, so each of these functions names it. The compiler does
// not check that the enum and the table belong together.
std::optional<UnitKind> unitKindFrom(std::string_view s) {
    return valueOf<UnitKind>(kUnitKinds, s);
}
std::optional<BuildingKind> buildingKindFrom(std::string_view s) {
    return valueOf<BuildingKind>(kBuildingKinds, s);
}
std::optional<Order> orderFrom(std::string_view s) {
    return valueOf<Order>(kOrders, s);
}
std::optional<Production> productionFrom(std::string_view s) {
    return valueOf<Production>(kProductions, s);
}
std::optional<Command> commandFrom(std::string_view s) {
    return valueOf<Command>(kCommands, s);
}
std::optional<Mode> modeFrom(std::string_view s) {
    return valueOf<Mode>(kModes, s);
}

}  // namespace skirmish
