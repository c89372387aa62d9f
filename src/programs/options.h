// Command lines, described once: each program lists its options in a table (name, kind of value,
// range, help line), and one parser reads them all, so a seed, a screen or a tick count means the
// same to skirmish, skirmish-sim and skirmish-soak, and every --help is made from its table.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "world/world.h"

namespace skirmish {

enum class OptionKind : uint8_t {
    flag,     // no value
    number,   // a whole number from lo to hi (in steps of `step` from lo)
    size,     // WxH, each from lo to hi (the width at least minW, the height at least minH)
    choice,   // one of `choices`, written "a|b|c"
    file,     // a file name; "-" is standard output where `dash` allows it
    folder,   // a folder name
    numbers,  // `count` whole numbers from lo to hi, separated by commas: "150,50,5"
    text,     // words the program reads itself (not empty, not an option)
};

struct OptionSpec {
    const char* name;  // "--seed"
    OptionKind kind;
    const char* value;  // how the help names the value: "N", "WxH", "FILE"
    const char* help;   // one line
    uint64_t lo = 0, hi = 0, step = 1;
    int32_t minW = 0, minH = 0;  // sizes
    const char* choices = "";    // choice: "hu|en"
    bool dash = false;           // file: "-" is allowed
    std::size_t count = 0;       // numbers: how many
};

// What a command line gave, by option name, checked against its table.
class GivenOptions {
  public:
    bool has(const std::string& name) const { return values_.count(name) != 0; }
    const std::string& text(const std::string& name) const { return values_.at(name); }
    uint64_t number(const std::string& name) const;
    Size size(const std::string& name) const;
    std::vector<uint64_t> numbers(const std::string& name) const;
    // The options given, in no particular order.
    const std::map<std::string, std::string>& all() const { return values_; }

  private:
    friend bool parseOptions(std::span<const OptionSpec>, int, const char* const*, GivenOptions&,
                             std::string&);
    std::map<std::string, std::string> values_;
};

// Reads argv against `table` (plus --help, -h and --version, which every program takes).
// False with one line naming the option or value at fault: an unknown option, one given twice,
// a missing value, a value out of range or with anything after it, a file name that starts
// with "--" (an option taken for a file).
bool parseOptions(std::span<const OptionSpec> table, int argc, const char* const* argv,
                  GivenOptions& out, std::string& error);

// The smallest screen a person's match is played on, in the window and on the page (the page
// has it from tools/page_texts, before its module is there); the runner's may be smaller.
inline constexpr int32_t kMinGameScreenW = 320, kMinGameScreenH = 240;

// What a person's match starts with, as the window's command line and the page's link take them
// (one row each, so both refuse the same values with the same words).
#define SKIRMISH_LANG_OPTION                                                                       \
    {                                                                                              \
        "--lang", OptionKind::choice, "hu|en",                                                     \
            "the language at the start (Hungarian by default; L switches)", 0, 0, 1, 0, 0, "hu|en" \
    }
#define SKIRMISH_SEED_OPTION \
    { "--seed", OptionKind::number, "N", "the match's seed instead of the clock", 0, UINT32_MAX }
#define SKIRMISH_SPEED_OPTION                                                                     \
    {                                                                                             \
        "--speed", OptionKind::number, "P", "the game's speed in percent; - and + change it", 25, \
            200, 25                                                                               \
    }
#define SKIRMISH_MUTE_OPTION \
    { "--mute", OptionKind::flag, "", "no sound (M switches it)" }

// The rules a match is played by, as the game and the runner take them: --difficulty LEVEL,
// --full-view, --guard and --unit-boxes (which beginner and easy turn on by themselves). Both
// tables hold these rows.
#define SKIRMISH_RULE_OPTIONS                                                                  \
    {"--difficulty",                                                                           \
     OptionKind::choice,                                                                       \
     "LEVEL",                                                                                  \
     "beginner, easy, normal (the default) or hard: how the computer plays; in the recording", \
     0,                                                                                        \
     0,                                                                                        \
     1,                                                                                        \
     0,                                                                                        \
     0,                                                                                        \
     "beginner|easy|normal|hard"},                                                             \
        {"--full-view", OptionKind::flag, "",                                                  \
         "the view reaches the battlefield's last rows (on in beginner and easy); in the "     \
         "recording"},                                                                         \
        {"--guard", OptionKind::flag, "",                                                      \
         "your idle privates go for an enemy within 250 px (on in beginner and easy); in the " \
         "recording"},                                                                         \
    {                                                                                          \
        "--unit-boxes", OptionKind::flag, "",                                                  \
            "a drag that starts on a unit draws a box (on in beginner and easy); in the "      \
            "recording"                                                                        \
    }
Rules rulesFrom(const GivenOptions& given);

// The option lines of a --help: each option with its value and help line, aligned.
std::string optionHelp(std::span<const OptionSpec> table);

}  // namespace skirmish
