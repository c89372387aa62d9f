// The verbs' table and the checks made from it.
#include "match/verbs.h"

#include <algorithm>
#include <charconv>

#include "match/fields.h"
#include "match/invariants.h"
#include "match/match.h"
#include "sim/commands.h"
#include "ui/input.h"
#include "ui/keyboard.h"
#include "world/create.h"
#include "world/texts.h"

namespace skirmish {
namespace {

// In the order of MouseButton, which inputWords relies on.
const std::vector<std::string_view> kButtons{"left", "right", "middle"};
// buttonNamed turns a position in kButtons into a MouseButton, and inputWords uses a MouseButton
// as a position in kButtons. The build stops here if the enum's values move; the order of the list
// itself has to be kept by hand.
static_assert(static_cast<int>(MouseButton::left) == 0 &&
              static_cast<int>(MouseButton::right) == 1 &&
              static_cast<int>(MouseButton::middle) == 2);
// The group verb's words are in the order of the group inputs.
static_assert(Input::selectGroup == Input::keepGroup + 1 &&
              Input::showGroup == Input::keepGroup + 2);

// The kinds a `unit` line may name, the ell- ones included. applyUnit dereferences unitKindFrom
// untested, so each word given here has to be one that function reads back. The static table keeps
// these views, so the text behind toString must outlive it.
std::vector<std::string_view> unitKinds() {
    std::vector<std::string_view> out;
    for (UnitKind k :
         {UnitKind::puffancs, UnitKind::kozkatona, UnitKind::ellpuffancs, UnitKind::ellkozkatona})
        out.push_back(toString(k));
    return out;
}

// The same contract as unitKinds, with buildingKindFrom in applyBuilding as the reader.
std::vector<std::string_view> buildingKinds() {
    std::vector<std::string_view> out;
    for (BuildingKind k :
         {BuildingKind::foepulet, BuildingKind::lakohaz, BuildingKind::laktanya,
          BuildingKind::lezertorony, BuildingKind::ellfoepulet, BuildingKind::elllakohaz,
          BuildingKind::elllaktanya, BuildingKind::elllezertorony})
        out.push_back(toString(k));
    return out;
}

// The kinds a command names: the plain ones, which mean the giver's side's own.
std::vector<std::string_view> plainUnitKinds() {
    // Any other kind is refused by checkVerb as a word outside the row, so applyCommand does not
    // have to test for it.
    return {toString(UnitKind::puffancs), toString(UnitKind::kozkatona)};
}
std::vector<std::string_view> plainBuildingKinds() {
    return {toString(BuildingKind::foepulet), toString(BuildingKind::lakohaz),
            toString(BuildingKind::laktanya), toString(BuildingKind::lezertorony)};
}

using Words = std::vector<std::string>;

// A number of a line already checked against its row.
int32_t i32(const std::string& s) {
    // A failed parse would leave 0 with no sign of it, so this is only for words whose row has
    // bounded them. Ids may reach UINT32_MAX, which does not fit here; applyCommand reads those
    // with stoul.
    int32_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// What each verb does. The mouse's lines put the pointer where the event happened first.
bool applyMove(World& w, MatchHost& host, const Words& a, std::string&, uint8_t) {
    host.movePointer({i32(a[1]), i32(a[2])});
    onMouseMove(w, i32(a[1]), i32(a[2]));
    return true;
}
// Exactly what the window delivers: the pointer where the button went, then the button.
template <Input::Kind kind>
bool applyButton(World& w, MatchHost& host, const Words& a, std::string&, uint8_t) {
    host.movePointer({i32(a[2]), i32(a[3])});
    // Word 0 is the verb, so "press left 100 200" becomes {press, left, 100, 200, 0}. The last
    // member is the code that keys and groups use. buttonNamed can be dereferenced because
    // checkVerb has found the word in kButtons.
    deliver(w, host, {kind, *buttonNamed(a[1]), i32(a[2]), i32(a[3]), 0});
    return true;
}
// A move to the spot, then the handler itself (a scene's way of clicking).
template <bool down>
bool applyDownUp(World& w, MatchHost& host, const Words& a, std::string&, uint8_t) {
    const MouseButton b = *buttonNamed(a[1]);
    const int32_t x = i32(a[2]), y = i32(a[3]);
    host.movePointer({x, y});
    onMouseMove(w, x, y);
    if (down)
        onMouseDown(w, host, b, x, y);
    else
        onMouseUp(w, host, b, x, y);
    return true;
}
bool applyKey(World& w, MatchHost& host, const Words& a, std::string&, uint8_t) {
    onKeyDown(w, host, i32(a[1]));
    return true;
}
bool applyKeyUp(World& w, MatchHost&, const Words& a, std::string&, uint8_t) {
    onKeyUp(w, i32(a[1]));
    return true;
}
bool applyConfirm(World& w, MatchHost& host, const Words& a, std::string&, uint8_t) {
    // Everything but "yes" counts as no; the row lets through just these two words.
    answerExit(w, host, a[1] == "yes");
    return true;
}
bool applyUnit(World& w, MatchHost&, const Words& a, std::string&, uint8_t) {
    // The row holds the last number to 0-255, so the narrowing to uint8_t keeps its value.
    addUnit(w, *unitKindFrom(a[1]), i32(a[2]), i32(a[3]), static_cast<uint8_t>(i32(a[4])));
    return true;
}
bool applyBuilding(World& w, MatchHost&, const Words& a, std::string&, uint8_t) {
    addBuilding(w, *buildingKindFrom(a[1]), i32(a[2]), i32(a[3]), static_cast<uint8_t>(i32(a[4])),
                static_cast<uint8_t>(i32(a[5])));
    return true;
}
// A value is set only when the world keeps every invariant with it: what the rules never allow
// (a camera beyond the keys' reach, a language the game has not, hit points above the maximum, a
// training count past its level's longest) is refused, naming the limit, and the world stays as
// it was. A world already broken by its scene is not judged by it.
bool setWithinTheRules(World& w, FieldOwner owner, int32_t index, const Words& a,
                       std::string& error, uint8_t language) {
    // Counting from the end serves both forms of the line: "set unit 3 FIELD VALUE" and "set world
    // FIELD VALUE" differ in length but finish alike.
    const std::string& field = a[a.size() - 2];
    const std::string& value = a.back();
    // Asked before the change, because afterwards a fault that was there already could not be told
    // from one the new value made.
    const bool whole = brokenInvariant(w).empty();
    // A refused value is undone by putting the whole world back, so the copy must be taken before
    // setField. Where no refusal can follow, an empty world stands in and the copy is spared.
    World before = whole ? w : World{};
    setField(w, owner, index, field, value);
    if (!whole) return true;
    if (const std::string broken = brokenInvariant(w); !broken.empty()) {
        w = std::move(before);
        // The message quotes the line, joined again from its words with single spaces; the
        // original spacing and any remark after '#' were dropped when it was read.
        std::string line = a[0];
        for (std::size_t k = 1; k < a.size(); ++k)
            line += " " + a[k];
        return error = filled(Text::msgBeyondRules, language, {{"line", line}, {"broken", broken}}),
               false;
    }
    return true;
}
bool applySetEntry(World& w, MatchHost&, const Words& a, std::string& error, uint8_t language) {
    const bool unit = a[1] == "unit";
    const int32_t index = i32(a[2]);
    // The row can only bound the index by INT32_MAX, since how many entries there are depends on
    // the moment the line is delivered. With 5 units, indexes 0 to 4 pass and 5 is refused.
    if (index >= (unit ? w.unitCount : w.buildingCount))
        return error = filled(Text::msgNoSuchThing, language, {{"what", a[1]}, {"index", a[2]}}),
               false;
    return setWithinTheRules(w, unit ? FieldOwner::unit : FieldOwner::building, index, a, error,
                             language);
}
bool applySetWorld(World& w, MatchHost&, const Words& a, std::string& error, uint8_t language) {
    // A world line has no index word, so 0 fills the parameter.
    return setWithinTheRules(w, FieldOwner::world, 0, a, error, language);
}
// The group's word, in the order of the group inputs.
bool applyGroup(World& w, MatchHost& host, const Words& a, std::string&, uint8_t);
bool applyClear(World& w, MatchHost&, const Words&, std::string&, uint8_t) {
    clearBattlefield(w);
    return true;
}
// A command's line, checked against its row already: the words into the command, then the
// rules' own check at this tick, whose refusal is the giver's to see and no fault of the line.
// Only a player the match does not have is one.
bool applyCommand(World& w, MatchHost&, const Words& a, std::string& error, uint8_t language) {
    // commandKindNamed can be dereferenced because the verb matched a row whose name came from
    // commandName. The steps below walk the words in the order table() laid them out for the same
    // CommandArgs; a change to one layout must be made in both places.
    PlayerCommand c;
    c.kind = *commandKindNamed(a[0]);
    const int32_t player = i32(a[1]);
    // The row allows any number below kMaxPlayers, but this match may have fewer players. With
    // two, 0 and 1 pass and 2 is refused here.
    if (player >= w.rules.players)
        return error = filled(Text::msgNoSuchPlayer, language,
                              {{"player", a[1]}, {"players", std::to_string(w.rules.players)}}),
               false;
    c.player = static_cast<uint8_t>(player);
    // Words 0 and 1, the command and the player, are used up. Each case must advance `next` past
    // exactly its own words, or the loop after the switch would take a coordinate for an id.
    std::size_t next = 2;
    // stoul throws on a word that is no number or is too large; checkVerb has already held these
    // words to 1 up to UINT32_MAX.
    auto number = [&] { return static_cast<uint32_t>(std::stoul(a[next++])); };
    switch (argsOf(c.kind)) {
        case CommandArgs::pointAndUnits:
        case CommandArgs::pointAndBuildings:
            c.x = i32(a[next++]);
            c.y = i32(a[next++]);
            break;
        case CommandArgs::targetAndUnits:
            c.target = number();
            break;
        case CommandArgs::kindAndPoint:
            c.building = *buildingKindFrom(a[next++]);
            c.x = i32(a[next++]);
            c.y = i32(a[next++]);
            break;
        case CommandArgs::buildingAndKind:
            c.target = number();
            c.unit = *unitKindFrom(a[next++]);
            break;
        case CommandArgs::none:
            break;
    }
    // What is left is the list of ids. For "COMMAND 0 100 200 5 6" with a point and units, `next`
    // is 4 here and the ids are 5 and 6. The forms without a list have an exact word count, so
    // nothing remains for them.
    while (next < a.size())
        c.ids.push_back(number());
    runCommand(w, c);
    return true;
}

// A match picked up again after it was closed.
bool applyResume(World&, MatchHost& host, const Words&, std::string&, uint8_t) {
    // A verb is given only the event's words, so the end line a `resume` carries as its checkpoint
    // is not compared here.
    host.reopen();
    return true;
}

// The one source for verbs: checkVerb takes ranges and word lists from it, applyEvent calls
// through its function pointers, and inputWords and scriptWords take their spelling from it. The
// rows are built on the first call and then stay put, so the pointers and references handed out
// remain valid. The flag after the arguments is true on just the rows whose lines inputWords can
// write.
const std::vector<VerbSpec>& table() {
    // Mouse positions may be negative, as may those of placed units and buildings; the points of
    // commands, further down, start at 0.
    const ArgSpec x{ArgSpec::x, -kScriptLimit, kScriptLimit};
    const ArgSpec y{ArgSpec::y, -kScriptLimit, kScriptLimit};
    const ArgSpec button{ArgSpec::word, 0, 0, kButtons};
    // Also keeps the uint8_t casts in applyUnit and applyBuilding from losing anything.
    const ArgSpec byte{ArgSpec::number, 0, 255};
    constexpr Text kButtonRefusal = Text::msgButtonRefused;
    // The random players' weights: mostly the mouse and keys; `clear` and `resume` now and then.
    static const std::vector<VerbSpec> verbs{
        {Verb::move, "move", {x, y}, true, applyMove, 48},
        {Verb::down, "down", {button, x, y}, false, applyDownUp<true>, 36, kButtonRefusal},
        {Verb::up, "up", {button, x, y}, false, applyDownUp<false>, 36, kButtonRefusal},
        {Verb::press, "press", {button, x, y}, true, applyButton<Input::press>, 72, kButtonRefusal},
        {Verb::release,
         "release",
         {button, x, y},
         true,
         applyButton<Input::release>,
         40,
         kButtonRefusal},
        {Verb::key, "key", {byte}, true, applyKey, 48},
        {Verb::keyup, "keyup", {byte}, true, applyKeyUp, 24},
        {Verb::confirm,
         "confirm",
         {{ArgSpec::word, 0, 0, {"yes", "no"}}},
         false,
         applyConfirm,
         36,
         Text::msgAnswerRefused},
        {Verb::unit,
         "unit",
         {{ArgSpec::word, 0, 0, unitKinds()}, x, y, byte},
         false,
         applyUnit,
         64,
         Text::msgUnitKindRefused},
        {Verb::building,
         "building",
         {{ArgSpec::word, 0, 0, buildingKinds()}, x, y, byte, byte},
         false,
         applyBuilding,
         32,
         Text::msgBuildingKindRefused},
        // Two rows of one verb: an entry by its index, and the world; the weight is the verb's.
        {Verb::set,
         "set",
         {{ArgSpec::word, 0, 0, {"unit", "building"}},
          {ArgSpec::number, 0, INT32_MAX},
          {ArgSpec::field},
          {ArgSpec::value}},
         false,
         applySetEntry,
         24,
         Text::msgSetRefused},
        {Verb::set,
         "set",
         {{ArgSpec::word, 0, 0, {"world"}}, {ArgSpec::field}, {ArgSpec::value}},
         false,
         applySetWorld,
         12,
         Text::msgSetRefused},
        {Verb::group,
         "group",
         {{ArgSpec::word, 0, 0, {"keep", "select", "show"}}, {ArgSpec::number, 1, 9}},
         true,
         applyGroup,
         48,
         Text::msgGroupRefused},
        {Verb::clear, "clear", {}, false, applyClear, 1},
        {Verb::resume, "resume", {}, false, applyResume, 8},
    };
    // Initialised after `verbs`, which it copies, so the command rows come last and the fixed rows
    // keep their places; verbSpec falls back on the first of them.
    static const std::vector<VerbSpec> withCommands = [] {
        std::vector<VerbSpec> out = verbs;
        const ArgSpec player{ArgSpec::number, 0, kMaxPlayers - 1};
        const ArgSpec onMap{ArgSpec::number, 0, kScriptLimit};
        const ArgSpec id{ArgSpec::number, 1, UINT32_MAX};
        const ArgSpec ids{ArgSpec::ids, 1, UINT32_MAX};
        // Same range as `ids`. The kinds differ only in checkVerb's count: `ids` needs at least
        // one id, `moreIds` may have none.
        const ArgSpec moreIds{ArgSpec::moreIds, 1, UINT32_MAX};
        for (const CommandRow& row : commandRows()) {
            // The verb is found by adding the command's kind to the first command verb, so the
            // command verbs must stand in Verb in the same order as the kinds, without gaps.
            const auto verb = static_cast<Verb>(static_cast<uint8_t>(kFirstCommandVerb) +
                                                static_cast<uint8_t>(row.kind));
            // Every command begins with its player, which applyCommand reads from word 1 before it
            // looks at the form.
            std::vector<ArgSpec> args{player};
            switch (argsOf(row.kind)) {
                case CommandArgs::pointAndUnits:
                case CommandArgs::pointAndBuildings:
                    args.insert(args.end(), {onMap, onMap, ids});
                    break;
                case CommandArgs::targetAndUnits:
                    args.insert(args.end(), {id, ids});
                    break;
                case CommandArgs::kindAndPoint:
                    args.insert(
                        args.end(),
                        {{ArgSpec::word, 0, 0, plainBuildingKinds()}, onMap, onMap, moreIds});
                    break;
                case CommandArgs::buildingAndKind:
                    args.insert(args.end(), {id, {ArgSpec::word, 0, 0, plainUnitKinds()}});
                    break;
                case CommandArgs::none:
                    break;
            }
            // With no refusal text of its own, a command's wrong word gets the general message
            // that lists the choices. The version is the first set of rules that knows the
            // command, and checkVerb refuses the line under an earlier one.
            out.push_back({verb, commandName(row.kind), std::move(args), false, applyCommand,
                           row.weight, std::nullopt, row.version});
        }
        return out;
    }();
    return withCommands;
}

bool applyGroup(World& w, MatchHost& host, const Words& a, std::string&, uint8_t) {
    // The word's place in the row is its distance from keepGroup: "group show 3" finds "show" at
    // 2, giving showGroup with code 3. The search succeeds because checkVerb accepted the word
    // from this same list. The button and the point are fillers.
    const auto& actions = verbSpec(Verb::group).args[0].words;
    const auto k = std::find(actions.begin(), actions.end(), a[1]) - actions.begin();
    deliver(w, host,
            {static_cast<Input::Kind>(Input::keepGroup + k), MouseButton::left, 0, 0, i32(a[2])});
    return true;
}

std::string said(const std::vector<std::string_view>& words, uint8_t language) {
    return alternatives({words.begin(), words.end()}, language);
}

// What a refused word is called in a message: the row's own words for its first argument.
std::string wordError(const VerbSpec& v, std::size_t k, const std::string& given,
                      uint8_t language) {
    // `k` counts arguments from 0, without the verb. A wrong answer to `confirm` is argument 0 and
    // gets that row's own text; the kind in a command comes after the player, so it gets the list
    // of choices.
    if (k == 0 && v.refusal) return filled(*v.refusal, language, {{"word", given}});
    return filled(Text::msgNotOneOf, language,
                  {{"word", given}, {"choices", said(v.args[k].words, language)}});
}

}  // namespace

std::span<const VerbSpec> scriptVerbs() {
    return table();
}

// Gives the first row of a verb, so for `set` it is the one for units and buildings, not the
// world's. A reference has to refer to something: a verb without a row yields the first row,
// `move`.
const VerbSpec& verbSpec(Verb v) {
    for (const VerbSpec& s : table())
        if (s.verb == v) return s;
    return table().front();
}

// isHeaderLine recognises a header by these names, but headerLine in script.cpp needs a branch for
// each too, or the line is refused as not a tick. The words beside a name only feed scriptWords;
// headerLine tests the values itself, so a new value belongs in both places.
std::span<const HeaderSpec> headerLines() {
    static const std::vector<HeaderSpec> lines = {
        {"seed"},
        {"screen"},
        {"language"},
        {"rules"},
        {"difficulty",
         {difficultyName(Difficulty::beginner), difficultyName(Difficulty::easy),
          difficultyName(Difficulty::normal), difficultyName(Difficulty::hard)}},
        {"full-view", {"on", "off"}},
        {"guard", {"on", "off"}},
        {"unit-boxes", {"on", "off"}},
        {"player"},
        {"end"},
    };
    return lines;
}

// One to 32 ASCII characters. White space and '#' have to stay out, because the reader splits a
// line at the one and cuts it at the other, so such a name would not read back whole.
// "reference:300" passes.
bool isPlayerName(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == ':' || c == '+' || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

bool isHeaderLine(std::string_view name) {
    for (const HeaderSpec& h : headerLines())
        if (h.name == name) return true;
    return false;
}

// Keeps the order of first appearance and drops repeats: "on" belongs to several header lines and
// `set` has two rows, yet each is listed once.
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

// The whole word must be a decimal number: an empty word, a leading space or plus, and a tail as
// in "12x" all fail. `out` is written before the range is tested, so "300" against 0-255 returns
// false with 300 left in it; use it only after true.
bool toInt(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc{} && p == end && out >= lo && out <= hi;
}

std::optional<MouseButton> buttonNamed(std::string_view word) {
    const auto at = std::find(kButtons.begin(), kButtons.end(), word);
    if (at == kButtons.end()) return std::nullopt;
    return static_cast<MouseButton>(at - kButtons.begin());
}

// Takes the words without the tick and needs at least one; applyEvent tests for that and parseLine
// refuses a lone tick. Returns the row to apply, or null with `error` set. The world is not
// consulted, so whether a unit or a player exists is left to the row's function. parseLine passes
// the version from the script's header, applyEvent the world's.
const VerbSpec* checkVerb(const std::vector<std::string>& w, std::string& error, uint8_t language,
                          uint8_t version) {
    std::vector<const VerbSpec*> rows;
    for (const VerbSpec& v : table())
        if (v.name == w[0]) rows.push_back(&v);
    if (rows.empty())
        return error = filled(Text::msgUnknownEvent, language, {{"verb", w[0]}}), nullptr;
    // Of two rows of one verb, the one whose first word fits.
    const VerbSpec* spec = rows.front();
    // If no row's first word fits, the first row stands and words the refusal: "set tree 0 FIELD
    // 5" is refused by the row for units and buildings. For a verb with a single row the loop
    // changes nothing.
    for (const VerbSpec* r : rows)
        if (w.size() >= 2 && !r->args.empty() && r->args[0].kind == ArgSpec::word &&
            std::find(r->args[0].words.begin(), r->args[0].words.end(), w[1]) !=
                r->args[0].words.end())
            spec = r;
    // Tested before the arguments, so that a script under older rules hears that the verb is too
    // new, not that its values are wrong.
    if (spec->version > version)
        return error = filled(Text::msgLaterRules, language,
                              {{"word", w[0]},
                               {"since", std::to_string(spec->version)},
                               {"version", std::to_string(version)}}),
               nullptr;
    // A list of ids takes the rest of the line: one at least (or none), kMaxCommandIds at most.
    const ArgSpec::Kind last = spec->args.empty() ? ArgSpec::value : spec->args.back().kind;
    const bool listed = last == ArgSpec::ids || last == ArgSpec::moreIds;
    // The list is one entry of `args` and the verb is one word of `w`. A player, a target and
    // `ids` make 3 entries, so at least 4 words: verb, player, target, one id. A kind with a point
    // has 5 entries ending in `moreIds`, and 5 words suffice, with no id at all.
    const std::size_t fewest = spec->args.size() + (last == ArgSpec::moreIds ? 0 : 1);
    // The verb and the arguments before the list together make args.size() words, so whatever
    // exceeds that is the number of ids.
    if (listed && w.size() > spec->args.size() + kMaxCommandIds)
        return error =
                   filled(Text::msgTooManyIds, language, {{"n", std::to_string(kMaxCommandIds)}}),
               nullptr;
    if (listed ? w.size() < fewest : w.size() != spec->args.size() + 1)
        return error = filled(Text::msgTakesValues, language,
                              {{"verb", w[0]}, {"n", std::to_string(spec->args.size())}}),
               nullptr;
    // Ids past the row's last entry are all checked against that entry: with 3 entries, the second
    // id has k = 3 and uses entry 2. A row without arguments does not reach size() - 1, because
    // the count above left it only the verb.
    for (std::size_t k = 0; k + 1 < w.size(); ++k) {
        const ArgSpec& a = spec->args[std::min(k, spec->args.size() - 1)];
        const std::string& given = w[k + 1];
        switch (a.kind) {
            case ArgSpec::x:
            case ArgSpec::y:
            case ArgSpec::ids:
            case ArgSpec::moreIds:
            case ArgSpec::number: {
                int64_t number = 0;
                if (!toInt(given, a.lo, a.hi, number))
                    return error = filled(Text::msgNotWholeNumber, language,
                                          {{"word", given},
                                           {"lo", std::to_string(a.lo)},
                                           {"hi", std::to_string(a.hi)}}),
                           nullptr;
                break;
            }
            case ArgSpec::word:
                if (std::find(a.words.begin(), a.words.end(), given) == a.words.end())
                    return error = wordError(*spec, k, given, language), nullptr;
                break;
            // What a field accepts depends on its owner, so the two are checked together after the
            // loop.
            case ArgSpec::field:
            case ArgSpec::value:
                break;
        }
    }
    if (spec->verb == Verb::set) {
        // The field is word 2 of a world line and word 3 of the others, which have an index before
        // it. The count above guarantees that the words exist.
        const bool world = w[1] == "world";
        const FieldOwner owner = world            ? FieldOwner::world
                                 : w[1] == "unit" ? FieldOwner::unit
                                                  : FieldOwner::building;
        if (!checkField(owner, w[world ? 2 : 3], w[world ? 3 : 4], error, language, version))
            return nullptr;
    }
    return spec;
}

// The way back from an Input to a line's event, without the tick: {press, left, 100, 200} gives
// "press left 100 200". Names come from the table, so what is written here is spelled as checkVerb
// expects.
std::string inputWords(const Input& in) {
    // Appended, not added to a literal: g++'s optimiser warns of a false overlap (-Wrestrict).
    const std::string at =
        std::string(" ").append(std::to_string(in.x)).append(" ").append(std::to_string(in.y));
    // Looked up for every kind, even those that do not print it, so an Input for a key or a group
    // must also hold a valid button.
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
        case Input::keyUp:
            return std::string(verbSpec(Verb::keyup).name) + " " + std::to_string(in.code);
        case Input::keepGroup:
        case Input::selectGroup:
        case Input::showGroup: {
            // The reverse of applyGroup: the distance from keepGroup picks the word, so showGroup,
            // at 2, gives "show".
            const auto& actions = verbSpec(Verb::group).args[0].words;
            return std::string(verbSpec(Verb::group).name) + " " +
                   std::string(actions[static_cast<std::size_t>(in.kind - Input::keepGroup)]) +
                   " " + std::to_string(in.code);
        }
    }
    // Reached only by a kind the switch does not list; the caller then gets an empty string.
    return {};
}

// Writes one quoted entry a line: the script's words first, then the settable ones, then the fixed
// extras, each once. The order follows the tables, so the text changes only when they or the
// extras do.
std::string fuzzDictionary() {
    std::string out =
        "# The script language's words, for libFuzzer's -dict: made by fuzz_dictionary from the\n"
        "# verbs' table and the field descriptions (a test fails when it is not current).\n";
    std::vector<std::string> words = scriptWords();
    for (const std::string& w : settableWords())
        if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    // What every line is made of, and numbers at the edges of the ranges.
    for (const char* w :
         {" ", "\n", "#", "0", "1", "-1", "255", "1000000", "800x600", "0123456789abcdef"})
        if (std::find(words.begin(), words.end(), w) == words.end()) words.emplace_back(w);
    for (const std::string& w : words) {
        out += '"';
        for (char c : w) {
            // An entry has to stay on its own line, so a newline is written as an escape; a bare
            // quote would end the entry early, and a bare backslash would start an escape.
            if (c == '\n')
                out += "\\x0a";
            else if (c == '"' || c == '\\')
                out += std::string("\\") + c;
            else
                out += c;
        }
        out += "\"\n";
    }
    return out;
}

}  // namespace skirmish
