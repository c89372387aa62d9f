// The verbs' table and the checks made from it.
#include "match/verbs.h"

#include <algorithm>
#include <charconv>

#include "match/fields.h"

namespace skirmish {
namespace {

// In the order of MouseButton, which inputWords relies on.
const std::vector<std::string_view> kButtons{"left", "right", "middle"};
static_assert(static_cast<int>(MouseButton::left) == 0 &&
              static_cast<int>(MouseButton::right) == 1 &&
              static_cast<int>(MouseButton::middle) == 2);
// The group verb's words are in the order of the group inputs.
static_assert(Input::selectGroup == Input::keepGroup + 1 &&
              Input::showGroup == Input::keepGroup + 2);

std::vector<std::string_view> unitKinds() {
    std::vector<std::string_view> out;
    for (UnitKind k :
         {UnitKind::puffancs, UnitKind::kozkatona, UnitKind::ellpuffancs, UnitKind::ellkozkatona})
        out.push_back(toString(k));
    return out;
}

std::vector<std::string_view> buildingKinds() {
    std::vector<std::string_view> out;
    for (BuildingKind k :
         {BuildingKind::foepulet, BuildingKind::lakohaz, BuildingKind::laktanya,
          BuildingKind::lezertorony, BuildingKind::ellfoepulet, BuildingKind::elllakohaz,
          BuildingKind::elllaktanya, BuildingKind::elllezertorony})
        out.push_back(toString(k));
    return out;
}

const std::vector<VerbSpec>& table() {
    const ArgSpec x{ArgSpec::x, -kScriptLimit, kScriptLimit};
    const ArgSpec y{ArgSpec::y, -kScriptLimit, kScriptLimit};
    const ArgSpec button{ArgSpec::word, 0, 0, kButtons};
    const ArgSpec byte{ArgSpec::number, 0, 255};
    static const std::vector<VerbSpec> verbs{
        {Verb::move, "move", {x, y}, true},
        {Verb::down, "down", {button, x, y}},
        {Verb::up, "up", {button, x, y}},
        {Verb::press, "press", {button, x, y}, true},
        {Verb::release, "release", {button, x, y}, true},
        {Verb::key, "key", {byte}, true},
        {Verb::confirm, "confirm", {{ArgSpec::word, 0, 0, {"yes", "no"}}}},
        {Verb::unit, "unit", {{ArgSpec::word, 0, 0, unitKinds()}, x, y, byte}},
        {Verb::building, "building", {{ArgSpec::word, 0, 0, buildingKinds()}, x, y, byte, byte}},
        {Verb::set,
         "set",
         {{ArgSpec::word, 0, 0, {"unit", "building"}},
          {ArgSpec::number, 0, INT32_MAX},
          {ArgSpec::field},
          {ArgSpec::value}}},
        {Verb::set, "set", {{ArgSpec::word, 0, 0, {"world"}}, {ArgSpec::field}, {ArgSpec::value}}},
        {Verb::group,
         "group",
         {{ArgSpec::word, 0, 0, {"keep", "select", "show"}}, {ArgSpec::number, 1, 9}},
         true},
        {Verb::clear, "clear", {}},
        {Verb::resume, "resume", {}},
    };
    return verbs;
}

bool toInt(const std::string& s, int64_t lo, int64_t hi) {
    int64_t v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc{} && p == end && v >= lo && v <= hi;
}

std::string said(const std::vector<std::string_view>& words) {
    std::string out;
    for (std::size_t k = 0; k < words.size(); ++k)
        out += (k == 0 ? "" : k + 1 == words.size() ? " or " : ", ") + std::string(words[k]);
    return out;
}

// What the words of a word argument are called in a message.
std::string wordError(const VerbSpec& v, std::size_t k, const std::string& given) {
    if (v.verb == Verb::unit) return "unknown unit kind \"" + given + "\"";
    if (v.verb == Verb::building) return "unknown building kind \"" + given + "\"";
    if (v.verb == Verb::confirm) return "answer must be yes or no";
    if (v.verb == Verb::set) return "set takes unit, building or world";
    if (v.verb == Verb::group) return "a group is kept, selected or shown";
    if (k == 0 && v.args[0].words == kButtons) return "button must be left, right or middle";
    return "\"" + given + "\" is not " + said(v.args[k].words);
}

}  // namespace

std::span<const VerbSpec> scriptVerbs() {
    return table();
}

const VerbSpec& verbSpec(Verb v) {
    for (const VerbSpec& s : table())
        if (s.verb == v) return s;
    return table().front();
}

std::span<const HeaderSpec> headerLines() {
    static const std::vector<HeaderSpec> lines = {
        {"seed"},
        {"screen"},
        {"language"},
        {"rules"},
        {"difficulty",
         {difficultyName(Difficulty::easy), difficultyName(Difficulty::normal),
          difficultyName(Difficulty::hard)}},
        {"full-view", {"on", "off"}},
        {"end"},
    };
    return lines;
}

bool isHeaderLine(std::string_view name) {
    for (const HeaderSpec& h : headerLines())
        if (h.name == name) return true;
    return false;
}

std::vector<std::string> scriptWords() {
    std::vector<std::string> out;
    auto add = [&](std::string_view w) {
        if (std::find(out.begin(), out.end(), w) == out.end()) out.emplace_back(w);
    };
    for (const VerbSpec& v : table()) {
        add(v.name);
        for (const ArgSpec& a : v.args)
            for (std::string_view w : a.words)
                add(w);
    }
    for (const HeaderSpec& h : headerLines()) {
        add(h.name);
        for (std::string_view w : h.words)
            add(w);
    }
    return out;
}

bool checkVerb(const std::vector<std::string>& w, Verb& verb, std::string& error) {
    std::vector<const VerbSpec*> rows;
    for (const VerbSpec& v : table())
        if (v.name == w[0]) rows.push_back(&v);
    if (rows.empty()) return error = "unknown event \"" + w[0] + "\"", false;
    // Of two rows of one verb, the one whose first word fits.
    const VerbSpec* spec = rows.front();
    for (const VerbSpec* r : rows)
        if (w.size() >= 2 && !r->args.empty() && r->args[0].kind == ArgSpec::word &&
            std::find(r->args[0].words.begin(), r->args[0].words.end(), w[1]) !=
                r->args[0].words.end())
            spec = r;
    if (w.size() != spec->args.size() + 1)
        return error = "\"" + w[0] + "\" takes " + std::to_string(spec->args.size()) + " values",
               false;
    for (std::size_t k = 0; k < spec->args.size(); ++k) {
        const ArgSpec& a = spec->args[k];
        const std::string& given = w[k + 1];
        switch (a.kind) {
            case ArgSpec::x:
            case ArgSpec::y:
            case ArgSpec::number:
                if (!toInt(given, a.lo, a.hi))
                    return error = "\"" + given + "\" is not a whole number from " +
                                   std::to_string(a.lo) + " to " + std::to_string(a.hi),
                           false;
                break;
            case ArgSpec::word:
                if (std::find(a.words.begin(), a.words.end(), given) == a.words.end())
                    return error = wordError(*spec, k, given), false;
                break;
            case ArgSpec::field:
            case ArgSpec::value:
                break;
        }
    }
    verb = spec->verb;
    if (verb == Verb::set) {
        const bool world = w[1] == "world";
        const FieldOwner owner = world            ? FieldOwner::world
                                 : w[1] == "unit" ? FieldOwner::unit
                                                  : FieldOwner::building;
        return checkField(owner, w[world ? 2 : 3], w[world ? 3 : 4], error);
    }
    return true;
}

std::string inputWords(const Input& in) {
    const std::string at = " " + std::to_string(in.x) + " " + std::to_string(in.y);
    const std::string button(kButtons[static_cast<std::size_t>(in.button)]);
    switch (in.kind) {
        case Input::move:
            return std::string(verbSpec(Verb::move).name) + at;
        case Input::press:
            return std::string(verbSpec(Verb::press).name) + " " + button + at;
        case Input::release:
            return std::string(verbSpec(Verb::release).name) + " " + button + at;
        case Input::key:
            return std::string(verbSpec(Verb::key).name) + " " + std::to_string(in.code);
        case Input::keepGroup:
        case Input::selectGroup:
        case Input::showGroup: {
            const auto& actions = verbSpec(Verb::group).args[0].words;
            return std::string(verbSpec(Verb::group).name) + " " +
                   std::string(actions[static_cast<std::size_t>(in.kind - Input::keepGroup)]) +
                   " " + std::to_string(in.code);
        }
    }
    return {};
}

}  // namespace skirmish
