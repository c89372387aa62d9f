// Setting a described field from a script. A value is checked against the field's type before
// anything is set, so a byte never receives 300 and an order is always one of the game's orders.
#include "match/fields.h"

#include "world/texts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <type_traits>

#include "world/create.h"

namespace skirmish {
namespace {

bool parseInt(const std::string& s, int64_t& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc{} && p == end;
}

bool ranged(const std::string& s, int64_t lo, int64_t hi, int64_t& v, std::string& error,
            uint8_t language) {
    if (!parseInt(s, v) || v < lo || v > hi)
        return error =
                   filled(Text::msgNotWholeNumber, language,
                          {{"word", s}, {"lo", std::to_string(lo)}, {"hi", std::to_string(hi)}}),
               false;
    return true;
}

template <typename E>
std::optional<E> enumFrom(const std::string& s) {
    if constexpr (std::is_same_v<E, Order>) return orderFrom(s);
    if constexpr (std::is_same_v<E, UnitKind>) return unitKindFrom(s);
    if constexpr (std::is_same_v<E, BuildingKind>) return buildingKindFrom(s);
    if constexpr (std::is_same_v<E, Production>) return productionFrom(s);
    if constexpr (std::is_same_v<E, Mode>) return modeFrom(s);
    if constexpr (std::is_same_v<E, Command>) return commandFrom(s);
    return std::nullopt;
}

// Parses `text` for a field of type T into `out`; false with a message.
template <typename T>
bool parseAs(const std::string& text, T& out, std::string& error, uint8_t language) {
    const auto refuse = [&](Text t) {
        return error = filled(t, language, {{"word", text}}), false;
    };
    int64_t v = 0;
    if constexpr (std::is_same_v<T, bool>) {
        if (text == "true" || text == "1") return out = true, true;
        if (text == "false" || text == "0") return out = false, true;
        return refuse(Text::msgNotTrueOrFalse);
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        if (!ranged(text, 0, 255, v, error, language)) return false;
        return out = static_cast<uint8_t>(v), true;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        if (!ranged(text, -kScriptLimit, kScriptLimit, v, error, language)) return false;
        return out = static_cast<int32_t>(v), true;
    } else if constexpr (std::is_same_v<T, double>) {
        char* end = nullptr;
        const double d = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !(d >= 0 && d <= 360)) return refuse(Text::msgNotAngle);
        return out = d, true;
    } else if constexpr (std::is_enum_v<T>) {
        const auto e = enumFrom<T>(text);
        if (!e) return refuse(Text::msgUnknownValue);
        return out = *e, true;
    } else {
        return refuse(Text::msgCannotBeSet);
    }
}

// A visitor of one record's own fields: the pictures, the lists, the optional parts, the end
// button's words (never set: the rules decide them) and the ignored members are not its.
struct OwnFields {
    template <typename... A>
    void pictures(A&&...) {}
    template <typename... A>
    void list(A&&...) {}
    template <typename... A>
    void optional(A&&...) {}
    void caption(const char*, Outcome&, uint8_t&) {}
    void ignored(const char*) {}
};

// Gathers the settable fields' names and their enums' values.
struct Words : OwnFields {
    std::vector<std::string> out;
    void add(std::string_view w) {
        if (std::find(out.begin(), out.end(), w) == out.end()) out.emplace_back(w);
    }
    template <typename T>
    void operator()(const char* field, T&, FieldSpec spec) {
        if (!(spec.use & kSettable)) return;
        add(field);
        if constexpr (std::is_enum_v<T>)
            for (int k = 0; k < 256 && toString(static_cast<T>(k)) != "?"; ++k)
                add(toString(static_cast<T>(k)));
    }
    void sprite(const char*, Pic&, const UnitKind* kind) {
        if (kind) add("frame");
    }
};

// Finds the settable field `name` of a record and, with `apply`, sets it.
struct Setter : OwnFields {
    const std::string& name;
    const std::string& text;
    bool apply;
    uint8_t language;
    bool goals;  // the attack-move's order is in the match's rules
    std::string error;
    bool found = false, ok = false, later = false;

    template <typename T>
    void operator()(const char* field, T& value, FieldSpec spec) {
        if (found || !(spec.use & kSettable) || name != field) return;
        found = true;
        T parsed{};
        ok = parseAs(text, parsed, error, language);
        if constexpr (std::is_same_v<T, Order>)
            if (ok && parsed == Order::tamadva && !goals) ok = false, later = true;
        if (ok && apply) value = parsed;
    }
    // A unit's picture is set through its frame, which turns it without changing its kind.
    void sprite(const char*, Pic& pic, const UnitKind* kind) {
        if (found || !kind || name != "frame") return;
        found = true;
        int64_t frame = 0;
        ok = ranged(text, 0, 7, frame, error, language);
        if (ok && apply) pic = frameOf(firstFrame(*kind), static_cast<int>(frame));
    }
};

// What is wrong with `field`: unknown, a later rules version's (`later`), or its value.
enum class Refusal { none, unknown, later, value };

template <typename R, typename Describe>
Refusal set(R& record, const std::string& field, const std::string& value, bool apply,
            std::string& error, uint8_t language, bool goals, Describe describe) {
    Setter s{{}, field, value, apply, language, goals, {}};
    describe(record, s);
    if (!s.found) return Refusal::unknown;
    if (s.later) return Refusal::later;
    if (!s.ok) return error = s.error, Refusal::value;
    return Refusal::none;
}

// What a script may set in a match of rules `rules`: every level's training counts, the fields
// of its version.
FieldLimits settable(const Rules& rules) {
    const FieldLimits here = limitsOf(rules);
    return {widestLimits().longestTraining, here.goals, here.rally};
}

Refusal setIn(World& w, FieldOwner owner, int32_t index, const std::string& field,
              const std::string& value, bool apply, std::string& error, uint8_t language) {
    const FieldLimits limits = settable(w.rules);
    switch (owner) {
        case FieldOwner::unit: {
            Tpuffancsok& u = w.units[static_cast<std::size_t>(index)];
            const Refusal r = set(u, field, value, apply, error, language, limits.goals,
                                  [&](auto& r, auto& v) { describeUnit(r, v, limits); });
            if (r != Refusal::none) return r;
            if (apply && field == "kind") u.sprite = frameForHeading(u.kind, u.heading);
            return r;
        }
        case FieldOwner::building: {
            Tepuletek& b = w.buildings[static_cast<std::size_t>(index)];
            const Refusal r = set(b, field, value, apply, error, language, limits.goals,
                                  [&](auto& r, auto& v) { describeBuilding(r, v, limits); });
            if (r != Refusal::none) return r;
            if (apply && field == "kind") b.sprite = buildingPicture(b.kind);
            return r;
        }
        default:
            return set(w, field, value, apply, error, language, limits.goals,
                       [](auto& r, auto& v) { describeWorld(r, v); });
    }
}

}  // namespace

bool checkField(FieldOwner owner, const std::string& field, const std::string& value,
                std::string& error, uint8_t language, uint8_t version) {
    // Checked on a record of the owner's kind in a match of that version, left as it was.
    static std::array<World, kLatestRulesVersion + 1> probes = [] {
        std::array<World, kLatestRulesVersion + 1> out;
        for (std::size_t v = 0; v < out.size(); ++v) {
            out[v].rules.version = static_cast<uint8_t>(v);
            out[v].units.resize(1);
            out[v].buildings.resize(1);
        }
        return out;
    }();
    const auto probe = [&](uint8_t v, std::string& said) {
        return setIn(probes[std::min<std::size_t>(v, kLatestRulesVersion)], owner, 0, field, value, false,
                     said, language);
    };
    const Refusal r = probe(version, error);
    if (r == Refusal::none) return true;
    if (r == Refusal::value) return false;
    // A field or an order that a later version brought is named with the version it came with.
    std::string ignored;
    for (uint8_t later = static_cast<uint8_t>(version + 1); later <= kLatestRulesVersion; ++later)
        if (const Refusal there = probe(later, ignored);
            there != Refusal::unknown && there != Refusal::later)
            return error = filled(Text::msgLaterRules, language,
                                  {{"word", r == Refusal::later ? value : field},
                                   {"since", std::to_string(later)},
                                   {"version", std::to_string(version)}}),
                   false;
    return error = filled(Text::msgUnknownField, language, {{"field", field}}), false;
}

void setField(World& w, FieldOwner owner, int32_t index, const std::string& field,
              const std::string& value) {
    std::string ignored;
    setIn(w, owner, index, field, value, true, ignored, kEnglish);
}

std::vector<std::string> settableWords() {
    Words words;
    Tpuffancsok unit{};
    Tepuletek building{};
    World world{};
    describeUnit(unit, words);
    describeBuilding(building, words);
    describeWorld(world, words);
    return words.out;
}

}  // namespace skirmish
