// Skirmish: the game.
#include <cstdio>

#include "platform/game_options.h"
#include "platform/sdl_game.h"

#ifndef SKIRMISH_VERSION
#define SKIRMISH_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    skirmish::GameOptions options;
    std::string error;
    if (!skirmish::parseGameOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "skirmish: %s (skirmish --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options.help) return std::fputs(skirmish::gameUsage().c_str(), stdout), 0;
    if (options.version) return std::printf("skirmish %s\n", SKIRMISH_VERSION), 0;
    return skirmish::runGame(options);
}
