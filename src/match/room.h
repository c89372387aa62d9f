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
//
// The first message of a connection is the server program's to read: it makes the room for a
// `create` (its settings by `Room::parseCreate`, its code and seed drawn by the server) or finds
// the room a `join` names (`Room::parseJoin`), then calls `seat`; everything after it goes to
// that room's `receive`. (A `join` naming the room handed to `receive` by a connection not yet
// seated seats it too.)
//
// A connection that leaves before the start frees its seat for the next to join. One that leaves
// after it leaves its seat empty (everyone else hears `left P`): the match goes on without it
// (its player's units take no new orders, the commands it sent still run in their turns), and a
// `join` takes it again (the seat of its name, or else the first empty one): its machine gets
// the header and every turn closed so far (`catchup`), runs them at once and plays on from the
// open turn, and the others hear `back P`.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "match/lockstep.h"
#include "match/match.h"
#include "match/recording.h"

namespace skirmish {

// Who asks: a connection's number, given by the server program.
using Connection = uint64_t;

// The longest message a peer may send; a longer one closes its connection.
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;
// The ticks of a turn: the server closes ten a second, the game's speed.
inline constexpr uint32_t kRoomTurnTicks = 10;
// A match nobody has won by then (an hour of game time) ends undecided.
inline constexpr uint64_t kRoomTickLimit = 3600ull * kTicksPerSecond;
// How far ahead of the open turn a command may ask to run: a client's input delay is 10 turns at
// the most.
inline constexpr uint64_t kRoomAheadTurns = 100;
// How long a turn of the room's clock is: 100 ms, ten ticks at the game's speed.
inline constexpr uint32_t kRoomTurnMs = 100;
// How long a 1 v 1 room waits for a dropped seat by default, and the longest wait a room takes.
inline constexpr uint32_t kDropWaitSeconds = 60, kMaxDropWaitSeconds = 600;
// A room's speed, in per cent of the game's: its turn's period is 100 ms × 100 / speed.
inline constexpr uint32_t kMinRoomSpeed = 50, kMaxRoomSpeed = 200;
// The pauses each person may ask of a room, and the longest (the room resumes by itself then).
inline constexpr uint32_t kPausesEach = 3, kPauseSeconds = 60;
// How far behind the players a watcher follows the room by default, and the furthest.
inline constexpr uint32_t kWatchDelaySeconds = 10, kMaxWatchDelaySeconds = 600;
// A client's input delay, in turns: where it starts and the most it rises to.
inline constexpr uint32_t kFirstDelayTurns = 2, kMaxDelayTurns = 10;
// Commands in time in a row after which the input delay falls by one.
inline constexpr uint32_t kOnTimeToFall = 50;

// What comes when a dropped seat is not back after the wait: its side gives up (`concede`, the
// other side has won), or the computer plays it from then on (`handover`).
enum class AfterWait : uint8_t { win, computer };

// How a room is made: who plays each side (the number of people; 0: the computer), the level,
// the screen the match is played on, its seed, and the tick it ends at undecided. The players
// are numbered side 0's first: with {2, 1}, players 0 and 1 play side 0 and player 2 side 1.
struct RoomSettings {
    std::array<uint8_t, kSides> people{1, 1};
    Difficulty difficulty = Difficulty::normal;
    Size screen{1920, 1080};
    uint32_t seed = 0;
    uint64_t tickLimit = kRoomTickLimit;
    // In 1 v 1, how long the room waits for a seat that dropped (no turn closed meanwhile; 0:
    // none), and what comes if it is not back by then.
    uint32_t dropWait = kDropWaitSeconds;
    AfterWait afterWait = AfterWait::win;
    // How far behind the players the watchers follow, in seconds of turns.
    uint32_t watchDelay = kWatchDelaySeconds;
    // The room's speed (50-200 %): how often its clock closes a turn.
    uint32_t speed = 100;
};

// What the room keeps when a client's hash differed from the referee's: the player, the turn and
// the tick it ends at, and both hashes (the state hash folded with the generator's draws). The
// referee's world at that tick is the room's recording run to it (the server program writes its
// JSON view from there).
struct RoomDesync {
    uint8_t player = 0;
    uint64_t turn = 0, tick = 0;
    uint64_t referee = 0, client = 0;
    bool operator==(const RoomDesync&) const = default;
};

// A message to send: to whom, and its bytes (a WebSocket text frame each).
struct Outgoing {
    Connection to = 0;
    std::string bytes;
    bool close = false;  // close the connection after it (a refusal)
};

// One room on the server. A connection's first message takes a seat (`seat`); everything it
// sends after that reaches `receive`; the server's clock calls `closeTurn` every turn's time once
// the match has begun. What the room has to say comes back as outgoing messages.
class Room {
  public:
    // `code` is the room's name in its link (unguessable: the server draws it); `sizes` the
    // pictures' sizes the match is played with.
    Room(std::string code, RoomSettings settings, const LoadedSizes& sizes);
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    // The first message of a connection that makes a room, "create P0,P1 LEVEL NAME
    // [KEY=VALUE...]": the people of each side, the level and the options into `settings` (its
    // screen, seed and tick limit left as they are), the creator's name into `name`. The options:
    // `wait=SECONDS` (the wait for a dropped seat, 0-600), `after=win` or `after=computer`
    // (what comes after it: the other side wins, or the computer plays the seat's side),
    // `watch=SECONDS` (how far behind the watchers follow, 0-600) and `speed=PERCENT` (50-200).
    // False with the reason to refuse it.
    static bool parseCreate(const std::string& bytes, RoomSettings& settings, std::string& name,
                            std::string& error);
    // "join CODE NAME": the room's code (16 hexadecimal digits) and the name. False with the
    // reason to refuse it.
    static bool parseJoin(const std::string& bytes, std::string& code, std::string& name,
                          std::string& error);
    // "watch CODE": the room's code. False with the reason to refuse it.
    static bool parseWatch(const std::string& bytes, std::string& code, std::string& error);
    // The refusal of a message, for a connection no room has seated: "refused WHY".
    static Outgoing refusal(Connection c, const std::string& why);

    const std::string& code() const { return code_; }
    const RoomSettings& settings() const { return settings_; }
    // How often the server's clock is to close this room's turn, in ms (100 at the game's speed).
    uint32_t turnMs() const { return 10000 / settings_.speed; }
    // A connection that asked to create this room takes the first seat; one that asked to join
    // takes the next free seat: `room CODE PLAYER` to it, then `waiting` to everyone seated, or
    // `start` once every seat is taken. After the start a join takes an empty seat again (that
    // of its name, or else the first): `room`, `start`, the `catchup` messages and a `left` for
    // every seat still empty to it, `back PLAYER` to the others. A full room, an ended one, a
    // name that is not 1-32 of A-Za-z0-9:+._- and a connection already seated are refused.
    std::vector<Outgoing> seat(Connection c, const std::string& name);
    // A connection that asked to watch: `room CODE watcher`, then (once started) the header and
    // the turns the watch delay behind the open one, a late watcher's first as a catch-up; the
    // end comes at once, with every turn still held back. A watcher's every message is refused.
    std::vector<Outgoing> watch(Connection c);
    // A message from a connection: a bad one is refused with its reason and the connection closed
    // (its seat treated as left at once); nothing else in the room is touched. A command sent
    // after the end is dropped; a hash is still compared.
    std::vector<Outgoing> receive(Connection c, const std::string& bytes);
    // The connection is gone: before the start its seat is free again (`waiting` to the others),
    // after it the seat is empty until a join takes it (`left PLAYER` to the others). A
    // connection the room does not know changes nothing.
    std::vector<Outgoing> left(Connection c);
    // The room's clock, every turn's time (`turnMs()`): closes the open turn and every client
    // gets it. Once the match is decided (or at its tick limit) that turn is its last and `over N`
    // follows it. About once a second every player hears the links (`links P:RTT_MS:DELAY_MS
    // ...`). Nothing before the start or after the end. While the room waits for a dropped
    // seat it closes nothing, and says the seconds left every second (`waiting-for PLAYER S`);
    // at the end of the wait the seat's side gives up, or is handed to the computer, in the open
    // turn. Paused, it closes nothing
    // either (`paused PLAYER S` every second) until a `resume` or the pause's end (`resumed`).
    std::vector<Outgoing> closeTurn();
    // The same in two halves, so that a server with many rooms sends every room's turn first
    // and runs their referees after (on threads of its own, a room's referee on one thread at a
    // time): `sendTurn` closes the open turn and gives its message (cheap: the commands are
    // applied, no tick is run), `refereeTurn` runs its ticks on the referee, keeps its hash and
    // ends the match there when it is decided (`over N`). Anything else asked of the room in
    // between runs the referee's turn first.
    std::vector<Outgoing> sendTurn();
    std::vector<Outgoing> refereeTurn();

    bool started() const { return started_; }
    bool over() const { return over_; }
    // The turn now open (the number of turns closed).
    uint64_t turn() const { return openTurn_; }
    // The server's time (ms on a steady clock), told before each message and each turn: the
    // links' round trips are measured by it. A room never told measures none.
    void now(uint64_t ms) { now_ = ms; }
    // Who paused the room, and the clock's turns of the pause left.
    const std::optional<std::pair<uint8_t, uint32_t>>& paused() const { return pause_; }
    // The dropped player the room waits for, and the clock's turns of the wait left.
    const std::optional<std::pair<uint8_t, uint32_t>>& waiting() const { return wait_; }
    // The seats a connection holds, and the player whose seat `c` holds.
    std::size_t connected() const;
    std::optional<uint8_t> playerOf(Connection c) const;
    // The referee's match, once started.
    const Match* referee() const { return referee_.get(); }
    // The recording so far (the whole of it once over): the room's state.
    const std::string& recording() const { return recorder_.kept(); }
    // The players who have not yet taken their seat (before the start), by number.
    std::vector<uint8_t> waitingFor() const;
    // Evidence kept when a client's hash differed, one per desync (a client that differed is
    // not compared again): its description (the player, the tick, both hashes), and the same as
    // numbers.
    const std::vector<std::string>& desyncs() const { return desyncs_; }
    const std::vector<RoomDesync>& desyncEvidence() const { return evidence_; }

  private:
    struct Seat {
        std::optional<Connection> connection;
        std::string name;
        uint64_t sequence = 0;
        bool agrees = true;
        uint64_t hashedTo = 0;     // the turns before it are hashed
        std::size_t thisTurn = 0;  // the commands sent while this turn is open
        uint32_t pauses = 0;       // the pauses it asked for
        // Its link as last measured: a turn's send to its hash of it, and the delay it said.
        std::optional<uint32_t> roundTripMs;
        uint32_t delayTurns = 0;
    };
    struct Pending {
        uint64_t askedTick;
        uint8_t player;
        uint64_t sequence;
        std::string command;
        bool operator<(const Pending& o) const;
    };
    std::vector<Outgoing> start();
    // A seat taken again after the start, and the catch-up that brings its machine to the open
    // turn.
    std::vector<Outgoing> reseat(Connection c, const std::string& name);
    // The catch-up to turn `to`.
    std::vector<std::string> catchUp(uint64_t to) const;
    bool watching(Connection c) const;
    std::string speedMessage() const;
    std::vector<Outgoing> toWatchers(const std::string& bytes) const;
    std::vector<Outgoing> refuse(Connection c, const std::string& why);
    std::vector<Outgoing> toAll(const std::string& bytes) const;
    std::string waitingMessage() const;
    std::vector<Outgoing> command(uint8_t player, const std::vector<std::string>& words);
    // The clock's turn while the room waits for a dropped seat.
    std::vector<Outgoing> waitTurn();
    // `pause` and `resume` from a player, and the clock's turn while the room is paused.
    std::vector<Outgoing> pause(uint8_t player, bool resume);
    std::vector<Outgoing> pauseTurn();
    // Every seat's link figures, about once a second: "links P:RTT:DELAY...".
    std::vector<Outgoing> linksTurn();
    std::vector<Outgoing> hash(uint8_t player, const std::vector<std::string>& words);
    // Drops the referee's hashes every client still connected has compared.
    void forget();

    std::string code_;
    RoomSettings settings_;
    LoadedSizes sizes_;
    MatchStart start_;
    std::unique_ptr<Match> referee_;
    std::unique_ptr<MatchTurns> turns_;
    Recorder recorder_;
    std::vector<Seat> seats_;
    std::vector<Pending> pending_;         // commands for turns still open
    std::map<uint64_t, uint64_t> hashes_;  // the referee's hash after each turn still compared
    std::string closedLines_;              // every command line of the turns closed
    std::size_t headerBytes_ = 0;          // the recording's header
    uint64_t openTurn_ = 0;
    std::optional<uint64_t> lastTurn_;  // the turn the match ends with
    bool started_ = false, over_ = false;
    bool refereeDue_ = false;  // the turn closed last is still to run on the referee
    std::optional<std::pair<uint8_t, uint32_t>> wait_, pause_;
    std::optional<uint64_t> now_;
    std::map<uint64_t, uint64_t> sentAt_;  // when each recent turn was sent
    uint32_t linksIn_ = 0;                 // the clock's turns until the links are said
    std::vector<Connection> watchers_;
    std::deque<std::string> heldBack_;  // the turns closed and not yet sent to the watchers
    uint64_t watchedTo_ = 0;            // the turns sent to the watchers
    std::vector<std::string> desyncs_;
    std::vector<RoomDesync> evidence_;
};

// Who paused the room and the seconds of the pause left when the server said so.
struct RoomPause {
    uint8_t player = 0;
    uint32_t seconds = 0;
    bool operator==(const RoomPause&) const = default;
};

// A player's link as the server measured it: the round trip in milliseconds (a turn's send to
// that player's hash of it) and the input delay its machine said, in milliseconds.
struct RoomLink {
    uint8_t player = 0;
    uint32_t roundTripMs = 0, delayMs = 0;
    bool operator==(const RoomLink&) const = default;
};

// A player's machine in a room: it reads the server's messages, runs every turn (as it comes, or
// queued to be run in slices), sends its person's commands for a tick a little ahead (the input
// delay, which rises at once when a command came too late for its turn and falls slowly while
// they come in time), sends its hash after every turn, and writes the same recording as the
// server.
//
class RoomPlayer {
  public:
    explicit RoomPlayer(const LoadedSizes& sizes);
    ~RoomPlayer();
    RoomPlayer(const RoomPlayer&) = delete;
    RoomPlayer& operator=(const RoomPlayer&) = delete;
    // The first message: to create a room (its people, level, wait and watch delay; the server
    // draws the seed and the screen is the room's), or to join one by its code.
    static std::string createMessage(const RoomSettings& s, const std::string& name);
    static std::string joinMessage(const std::string& code, const std::string& name);
    // To watch a room by its code: the machine runs the turns it is sent, gives nothing and
    // sends no hash.
    static std::string watchMessage(const std::string& code);
    // A message from the server; the bytes to send back (none, or several) are added to
    // `replies`. A turn is run at once (its commands at its first tick, then its ticks, and its
    // hash is the reply) unless the turns are queued: then it is read and kept for `runQueued`.
    // False when the server refused us or sent what cannot be read (`error()` says which), and
    // for every message after that.
    bool receive(const std::string& bytes, std::vector<std::string>& replies);
    // Queue the turns instead of running each as it comes (off to start with: the runner's way);
    // a client that must stay responsive runs them in slices. Once it is off again, the next turn
    // received runs those still queued first.
    void queueTurns(bool on) { queue_ = on; }
    // The turns received and not yet run, and their ticks not yet run (a turn may be run in part
    // by `runQueuedTicks`).
    std::size_t queued() const { return turnsQueued_.size(); }
    uint64_t queuedTicks() const;
    // Runs at most `maxTurns` whole turns of the queue (the rest of one run in part first, as a
    // turn), or `maxTicks` ticks of it: a turn's commands at its first tick, its hash added to
    // `replies` after its last. The match ends here with the last turn run after `over`. False
    // when a turn cannot be run (`error()` says why) or the machine stopped before.
    bool runQueued(std::size_t maxTurns, std::vector<std::string>& replies);
    bool runQueuedTicks(uint64_t maxTicks, std::vector<std::string>& replies);
    // The person's commands made since the last call (the match's `takeGiven()`): each is sent
    // for the first tick of the turn the input delay away from the turns heard. None before the
    // start or after the end.
    std::vector<std::string> give(std::vector<PlayerCommand> commands);

    const std::string& code() const { return code_; }
    std::optional<uint8_t> player() const { return player_; }
    bool watcher() const { return watcher_; }
    // The players whose seats were still free when the server last said (`waiting`).
    const std::vector<uint8_t>& waitingFor() const { return waiting_; }
    bool started() const { return match_ != nullptr; }
    // The match has ended here: the server said `over` and every turn up to it has run.
    bool over() const { return over_; }
    // The turns run so far (a turn run in part not counted), and received so far.
    uint64_t turnsRun() const { return turnsRun_; }
    uint64_t turnsHeard() const { return turnsRun_ + turnsQueued_.size(); }
    // The players whose seats are empty since the start (they left), by number.
    const std::vector<uint8_t>& left() const { return left_; }
    // The dropped player the room is waiting for, and the seconds of the wait left when the
    // server said so (1 v 1: no turn is closed meanwhile).
    const std::optional<RoomPause>& waitingForDropped() const { return dropWait_; }
    // Who paused the room and the seconds left, while it is paused.
    const std::optional<RoomPause>& paused() const { return pause_; }
    // The turns of a rejoin's or a late watcher's catch-up still to run (0 once live).
    uint64_t catchUpTurns() const;
    // The room's speed in per cent (`speed P` after the start; 100 unless the room says).
    uint32_t speed() const { return speed_; }
    // Every player's link as the server last said.
    const std::vector<RoomLink>& links() const { return links_; }
    // The match (once started): its view is this player's, its commands go through the turns.
    Match& match() { return *match_; }
    const Match& match() const { return *match_; }
    const std::string& recording() const { return recorder_.kept(); }
    const std::string& error() const { return error_; }
    // The referee's word that this machine's hash differed: the first `desync` message without
    // its first word, "TICK WHAT". The machine goes on running the turns.
    const std::optional<std::string>& desync() const { return desync_; }
    uint32_t inputDelayTurns() const { return delayTurns_; }
    // This machine's generator draws one number more before tick `tick`: a desync planted to
    // show that the referee names it.
    void nudgeAt(uint64_t tick);

  private:
    bool fail(const std::string& why);
    bool start(const std::string& header);
    // A turn's command lines read (each "TICK COMMAND" at its first tick), not yet run.
    bool readTurn(uint64_t turn, const std::vector<std::string_view>& lines,
                  std::vector<std::string>& commands);
    // A `catchup` message's command lines queued as the turns up to `to`.
    bool catchUp(uint64_t to, const std::vector<std::string_view>& lines,
                 std::vector<std::string>& replies);
    // The next tick of the first queued turn: its commands first at its first tick, its hash
    // added to `replies` after its last.
    bool runTick(std::vector<std::string>& replies);
    void finishIfOver();

    LoadedSizes sizes_;
    std::string code_;
    std::optional<uint8_t> player_;
    bool watcher_ = false;
    std::vector<uint8_t> waiting_;
    std::unique_ptr<Match> match_;
    std::unique_ptr<MatchTurns> turns_;
    std::optional<uint64_t> nudge_;
    Recorder recorder_;
    uint64_t turnsRun_ = 0;
    bool queue_ = false;
    // The turns received and not yet run, each its command lines; the ticks run of the first.
    std::deque<std::vector<std::string>> turnsQueued_;
    uint32_t ticksIntoTurn_ = 0;
    std::optional<uint64_t> overAfter_;  // the last turn, once the server said so
    uint64_t catchUpTo_ = 0;             // the turns a catch-up runs to
    std::vector<uint8_t> left_;
    std::optional<RoomPause> dropWait_, pause_;
    std::vector<RoomLink> links_;
    uint32_t speed_ = 100;
    uint32_t delayTurns_ = kFirstDelayTurns;
    uint32_t onTime_ = 0;
    // The ticks our commands were sent for and the input delay each was sent with, by their words,
    // in the order sent.
    std::map<std::string, std::deque<std::pair<uint64_t, uint32_t>>> asked_;
    bool over_ = false;
    std::string error_;
    std::optional<std::string> desync_;
};

}  // namespace skirmish
