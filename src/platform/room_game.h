// A match of friends in the window: the room made or joined through a match server, the wait
// for the friend (who is there, the link to send, copied to the clipboard), the match played as
// the room's turns come, and its recording written at the end, the same bytes the server keeps.
// A room watched is the same without a seat: its turns a little behind the players'.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "match/picture_sizes.h"
#include "netclient/ws_client.h"
#include "platform/game_loop.h"
#include "session/room_session.h"

namespace skirmish {

struct RoomGame {
    ServerLink link;  // the server's, with the room's code to join one
    bool create = false;
    bool watch = false;     // the room watched: no seat, nothing given
    RoomSettings settings;  // the room made: its people and level
    std::string name = "person";
    uint8_t language = kEnglish;
    bool muted = false;
    std::optional<uint32_t> playerMs;  // the reference player plays the seat, acting this often
    std::string record;                // where the recording goes ("": nowhere)
    // Without a recording asked for: the kept matches' folder, where the room's match is kept
    // with the card's own once it ends or is left ("": not kept).
    std::filesystem::path keep;
};

// Plays the room in the window until the match ends or the person leaves it (Esc before the
// start, the exit box or the window's close after it). `size` is the window's screen; the
// match is drawn at the room's, scaled. The exit status: 0, or 1 with the reason on stderr and,
// where it is the window's, `*said` (a server that cannot be reached, a refusal, a lost
// connection, a recording not written).
int playRoomGame(const RoomGame& game, const LoadedSizes& sizes, Screen& screen, Size size,
                 std::string* said = nullptr);

}  // namespace skirmish
