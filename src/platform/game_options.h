// The game's command line. With no arguments: full screen, Hungarian, seeded from the clock,
// nothing written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "netclient/ws_client.h"
#include "ui/replay_bar.h"
#include "world/world.h"

namespace skirmish {

struct GameOptions {
    std::optional<int32_t> windowW, windowH;  // --window WxH: a framed window of that size
    std::optional<uint8_t> language;          // --lang hu|en
    std::optional<uint32_t> seed;             // --seed N
    std::string record;                       // --record FILE
    std::string replay;                       // --replay FILE
    std::optional<WatchView> side;            // --side 0|1|all: whose view the replay is from
    std::string resume;                       // --resume FILE
    int speed = 100;                          // --speed PERCENT
    bool mute = false;                        // --mute
    Rules rules;                              // --difficulty LEVEL, --full-view
    bool player = false;                      // --player reference: it plays while you watch
    uint32_t reactionMs = 300;                // --reaction MS
    bool card = false;  // --card: the start card first, and back to it after each match
    // --join LINK: the room of the link (watched for a watch link, and for --watch LINK's:
    // `join->watch`); --create LINK: a room made on the link's server, for one
    // friend; --server LINK: the server the start card's "Play a friend" makes its room on.
    std::optional<ServerLink> join, create, server;
    // --people P0,P1: with --create, the people on each side (this one on side 0); 2,0 two
    // against the computer, on --difficulty's level.
    std::array<uint8_t, kSides> people{1, 1};
    // --after win|computer: with --create, what comes when a dropped seat is not back after the
    // room's wait: its side gives up (win), or the computer plays it on (computer).
    bool computerAfterWait = false;
    bool help = false, version = false;
};

// What --help prints: how the game is started, and every option with its line.
std::string gameUsage();

// Parses argv; false with one line naming the bad option or value.
bool parseGameOptions(int argc, const char* const* argv, GameOptions& out, std::string& error);

}  // namespace skirmish
