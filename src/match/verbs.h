// The script language's verbs in one table: each verb's name and its arguments, with the range
// of each number and the words each word may be, what a line of it does to a match, how a
// refused word is named, and how often the random players send it. The parser checks every line
// against it and applies it through its row, the recording writes the window's input with its
// names, the random players make their lines from it, and the robustness test and the fuzz
// dictionary take their words from it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/input.h"
#include "world/texts.h"
#include "world/world.h"

namespace skirmish {

enum class Verb : uint8_t {
    move,
    down,
    up,
    press,
    release,
    key,
    confirm,
    unit,
    building,
    set,
    group,
    clear,
    resume,
    keyup,
    // from rules version 4: the commands, in the order of CommandKind
    walk,
    attack,
    chase,
    build,
    demolish,
    place,
    train,
    untrain,
    rally,
    // from rules version 5
    concede,
    // from rules version 6
    handover
};
inline constexpr Verb kFirstCommandVerb = Verb::walk;

struct ArgSpec {
    enum Kind : uint8_t {
        x,  // a coordinate: the screen's or the battlefield's
        y,
        number,  // a whole number from lo to hi
        word,    // one of `words`
        field,   // a field's name, then its value (checked together by the field descriptions)
        value,
        ids,      // one or more ids (whole numbers from lo to hi) to the end of the line, at most
                  // kMaxCommandIds of them
        moreIds,  // the same, none or more

    } kind;
    int64_t lo = 0, hi = 0;
    std::vector<std::string_view> words{};
};

class MatchHost;

// What a line does to a match: `words` are the line's, checked against the row's arguments (the
// verb first). False with a message when they name what does not exist.
using ApplyVerb = bool (*)(World& w, MatchHost& host, const std::vector<std::string>& words,
                           std::string& error, uint8_t language);

struct VerbSpec {
    Verb verb;
    std::string_view name;
    std::vector<ArgSpec> args;
    // A verb the window's input gives (the rest set up scenes, or mark a resumed match).
    bool fromInput = false;
    ApplyVerb apply = nullptr;
    // How often the random players send it, against the other rows' weights.
    int weight = 0;
    // How a word the first word argument does not allow is named ("unknown unit kind").
    std::optional<Text> refusal{};
    // The rules version it came with: a match of an older one refuses it.
    uint8_t version = kFirstRulesVersion;
};

// The lines a recording's header may hold before its first event, and its last line (`end`):
// each line's name and the words its value may be (none: a number, a size or a hash).
struct HeaderSpec {
    std::string_view name;
    std::vector<std::string_view> words{};
};
std::span<const HeaderSpec> headerLines();
bool isHeaderLine(std::string_view name);
// Whether `name` may name a player in a recording's header: 1 to 32 letters, digits and : + . _ -.
bool isPlayerName(std::string_view name);

// Every verb; `set` has two rows (unit or building with an index, and the world).
std::span<const VerbSpec> scriptVerbs();
const VerbSpec& verbSpec(Verb v);
// The name of each verb and header line and every word an argument or a header's value may be,
// once each.
std::vector<std::string> scriptWords();
// Checks one event's words against the table (fields against their descriptions); the message
// says what is wrong. On success the row that reads them; null on a failure.
// The message is in `language`.
// A `set` is checked against the fields of a match of rules `version`.
const VerbSpec* checkVerb(const std::vector<std::string>& words, std::string& error,
                          uint8_t language = kEnglish, uint8_t version = kRulesVersion);
// Whether all of `s` is a whole number from lo to hi, put in `out`: how a script's numbers are
// read, in its events and its header alike.
bool toInt(const std::string& s, int64_t lo, int64_t hi, int64_t& out);
// The mouse button a script's word names ("left", "right", "middle").
std::optional<MouseButton> buttonNamed(std::string_view word);
// The fuzzers' dictionary (tests/fuzz/script.dict), made from the tables: every word of the
// verbs and the header, every settable field and value, and the language's punctuation and
// sample numbers, one quoted entry a line as libFuzzer reads them.
std::string fuzzDictionary();
// The words of an input as a script line writes them, after the tick: "press left 400 300".
std::string inputWords(const Input& in);

}  // namespace skirmish
