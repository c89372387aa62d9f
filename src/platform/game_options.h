// The game's command line. With no arguments the game is exactly the original: full screen,
// Hungarian, seeded from the clock, nothing written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace skirmish {

struct GameOptions {
    std::optional<int32_t> windowW, windowH;  // --window WxH: a framed window of that size
    std::optional<uint8_t> language;          // --lang hu|en
    std::optional<uint32_t> seed;             // --seed N
    std::string record;                       // --record FILE
    std::string replay;                       // --replay FILE
    std::string resume;                       // --resume FILE
    int speed = 100;                          // --speed PERCENT
    bool mute = false;                        // --mute
    bool help = false, version = false;
};

inline constexpr const char* kGameUsage =
    "usage: skirmish [--window WxH] [--lang hu|en] [--seed N] [--record FILE]\n"
    "                [--speed PERCENT] [--mute]\n"
    "       skirmish --replay FILE [--window WxH]\n"
    "       skirmish --resume FILE\n"
    "       skirmish --help | --version\n"
    "  --window WxH   a framed window of that size instead of the full screen\n"
    "  --lang hu|en   the language at the start (Hungarian by default; L switches)\n"
    "  --seed N       the match's seed instead of the clock (0 to 4294967295)\n"
    "  --speed P      the game's speed in percent: 25 to 200 in steps of 25 (- and + change it)\n"
    "  --mute         no sound (M switches it)\n"
    "  --record FILE  write the match as it is played, for skirmish-sim --replay\n"
    "  --replay FILE  show a recorded match; arrow keys scroll, P pauses, - and + set the\n"
    "                 speed (1x to 8x), Page Down jumps 10 s ahead, a click on the timeline\n"
    "                 jumps there; Esc asks to quit\n"
    "  --resume FILE  replay a recording to its end, then play on from there, recording\n"
    "                 into the same file\n"
    "In the game, F1 shows the goal, the units and buildings, and every key.\n";

// Parses argv; false with one line naming the bad option or value.
bool parseGameOptions(int argc, const char* const* argv, GameOptions& out, std::string& error);

}  // namespace skirmish
