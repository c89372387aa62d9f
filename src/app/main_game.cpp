// Skirmish: the game.
#include <cstdio>
#include <string>

#include "match/output_file.h"
#include "platform/game_options.h"
#include "platform/sdl_game.h"

#ifndef SKIRMISH_VERSION
#define SKIRMISH_VERSION "unknown"
#endif

// Reads the options, answers --help or --version and returns, or else hands over to runGame, whose
// result becomes the exit status. A command line that cannot be parsed ends with 2, and
// writeFailuresNotSignals runs before anything is printed.
int main(int argc, char** argv) {
    skirmish::writeFailuresNotSignals();
    skirmish::GameOptions options;
    std::string error;
    if (!skirmish::parseGameOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "skirmish: %s (skirmish --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options.help) return skirmish::printAnswer("skirmish", skirmish::gameUsage());
    if (options.version)
        return skirmish::printAnswer("skirmish",
                                     std::string("skirmish ") + SKIRMISH_VERSION + "\n");
    return skirmish::runGame(options);
}
