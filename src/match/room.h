// A match of people through a match server: the room (the server's side) and a player's machine
// (the client's side), in plain C++ with no socket: the server program and every client (the
// runner, the window, the page) hand them the bytes of each message and send what they give
// back. docs/protocol.md describes the messages.
//
// The server clocks the turns: every turn it closes the open turn and sends it to every client
// with everyone's commands, empty turns too; a command goes into the first open turn at or after
// the tick its sender asked for, ordered by (asked tick, player, sequence), and runs at that
// turn's first tick. A slow link delays only its own player's commands. The room runs the match
// itself from the same turns (the referee), compares every client's hash every turn, tells a
// client whose hash differs at once, and writes the room's recording: the same bytes every
// client writes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match/match.h"
#include "match/recording.h"

namespace skirmish {

// Who asks: a connection's number, given by the server program.
using Connection = uint64_t;

// The longest message a peer may send; a longer one closes its connection.
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;
// The ticks of a turn, and how many turns a second the server closes at the game's speed.
inline constexpr uint32_t kRoomTurnTicks = 10;

// How a room is made: who plays each side (the number of people; 0: the computer), the level,
// the screen the match is played on, and its seed.
struct RoomSettings {
    std::array<uint8_t, kSides> people{1, 1};
    Difficulty difficulty = Difficulty::normal;
    Size screen{1920, 1080};
    uint32_t seed = 0;
};

// A message to send: to whom, and its bytes (a WebSocket text frame each).
struct Outgoing {
    Connection to = 0;
    std::string bytes;
    bool close = false;  // close the connection after it (a refusal)
};

// One room on the server. Everything a connection sends reaches `receive`; the server's clock
// calls `closeTurn` every turn's time once the match has begun. What the room has to say comes
// back as outgoing messages.
class Room {
  public:
    // `code` is the room's name in its link (unguessable: the server draws it); `sizes` the
    // pictures' sizes the match is played with.
    Room(std::string code, RoomSettings settings, const LoadedSizes& sizes);
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    const std::string& code() const { return code_; }
    // A connection that asked to create this room takes the first seat; one that asked to join
    // takes the next free seat. A full room refuses it.
    std::vector<Outgoing> seat(Connection c, const std::string& name);
    // A message from a seated connection. A bad one is refused with its reason (and the
    // connection closed); nothing else in the room is touched.
    std::vector<Outgoing> receive(Connection c, const std::string& bytes);
    // The connection is gone.
    std::vector<Outgoing> left(Connection c);
    // Closes the open turn: every client gets it. Once the match is decided, the last turn is
    // followed by the end.
    std::vector<Outgoing> closeTurn();

    bool started() const { return started_; }
    bool over() const { return over_; }
    // The recording so far (the whole of it once over): the room's state.
    const std::string& recording() const { return recorder_.kept(); }
    // The players who have not yet taken their seat (before the start), by number.
    std::vector<uint8_t> waitingFor() const;
    // Evidence kept when a client's hash differed: its description (the tick, the player, the
    // fields that differ), one per desync.
    const std::vector<std::string>& desyncs() const { return desyncs_; }

  private:
    struct Seat {
        std::optional<Connection> connection;
        std::string name;
        uint64_t sequence = 0;
        bool agrees = true;
    };
    struct Pending {
        uint64_t askedTick;
        uint8_t player;
        uint64_t sequence;
        std::string command;
        bool operator<(const Pending& o) const;
    };
    std::vector<Outgoing> start();
    std::vector<Outgoing> refuse(Connection c, const std::string& why);
    std::optional<uint8_t> playerOf(Connection c) const;
    std::vector<Outgoing> toAll(const std::string& bytes) const;

    std::string code_;
    RoomSettings settings_;
    LoadedSizes sizes_;
    MatchStart start_;
    std::unique_ptr<Match> referee_;
    Recorder recorder_;
    std::vector<Seat> seats_;
    std::vector<Pending> pending_;  // commands for turns still open
    std::map<uint64_t, uint64_t> hashes_;  // the referee's hash after each turn still compared
    uint64_t openTurn_ = 0;
    std::optional<uint64_t> lastTurn_;  // the turn the match ends with
    bool started_ = false, over_ = false;
    std::vector<std::string> desyncs_;
};

// A player's machine in a room: it reads the server's messages, runs every turn as it comes,
// sends its person's commands for a tick a little ahead (the input delay, which rises at once
// when a command came too late for its turn and falls slowly while they come in time), sends its
// hash after every turn, and writes the same recording as the server.
class RoomPlayer {
  public:
    explicit RoomPlayer(const LoadedSizes& sizes);
    // The first message: to create a room, or to join one by its code.
    static std::string createMessage(const RoomSettings& s, const std::string& name);
    static std::string joinMessage(const std::string& code, const std::string& name);
    // A message from the server; the bytes to send back (none, or several). False when the
    // server refused us or sent what cannot be read (`error()` says which).
    bool receive(const std::string& bytes, std::vector<std::string>& replies);
    // The person's commands made since the last call (from the match's view): each is sent for
    // the tick the input delay names.
    std::vector<std::string> give(std::vector<PlayerCommand> commands);

    const std::string& code() const { return code_; }
    std::optional<uint8_t> player() const { return player_; }
    bool started() const { return match_ != nullptr; }
    bool over() const { return over_; }
    Match& match() { return *match_; }
    const Match& match() const { return *match_; }
    const std::string& recording() const { return recorder_.kept(); }
    const std::string& error() const { return error_; }
    // The referee's word that this machine's hash differed at a tick, and where.
    const std::optional<std::string>& desync() const { return desync_; }
    uint32_t inputDelayTurns() const { return delayTurns_; }

  private:
    LoadedSizes sizes_;
    std::string code_;
    std::optional<uint8_t> player_;
    std::unique_ptr<Match> match_;
    Recorder recorder_;
    uint64_t turnsRun_ = 0;
    uint32_t delayTurns_ = 2;
    uint32_t onTime_ = 0;
    std::map<std::string, uint64_t> asked_;  // the ticks our commands were sent for
    bool over_ = false;
    std::string error_;
    std::optional<std::string> desync_;
};

}  // namespace skirmish
