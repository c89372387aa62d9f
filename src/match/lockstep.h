// Lockstep turns: every player's machine runs the same match from the same commands, in the
// same order, at the same tick. Time is cut into turns of a few ticks; what a player gives during
// one turn runs a fixed number of turns later, so that it has time to reach everyone; a turn runs
// only once every player's commands for it are in (an empty list keeps the match going), and
// every player's state hash is compared turn by turn, so a desync is named at the turn it
// happens. Behind a transport, which the loopback network here stands in for in one process:
// delays, jitter, lost packets (resent) and packets out of order, from a seed.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "world/world.h"

namespace skirmish {

using PlayerId = uint8_t;

// What a player sends for one turn: the commands it gave (script lines without their tick), to
// run in `turn`, and the state hash it had at the end of the last turn it ran (`ranTurn`, none
// before the first).
struct TurnMessage {
    PlayerId player = 0;
    uint64_t turn = 0;
    std::vector<std::string> commands;
    std::optional<uint64_t> ranTurn;
    uint64_t hash = 0;
    bool operator==(const TurnMessage&) const = default;
};
// The longest command line and the most commands a turn may carry: a peer's message past them
// is refused.
inline constexpr std::size_t kMaxCommandLength = 4096, kMaxCommandsPerTurn = 256;
// As bytes on the wire: a text line "turn PLAYER TURN RAN HASH COUNT" ("-" for no RAN), then
// COUNT command lines.
std::string encodeTurn(const TurnMessage& m);
// A peer is outside input: every field is checked. False with what is wrong.
bool decodeTurn(const std::string& bytes, TurnMessage& out, std::string& error);

// Carries bytes between the players. `send` may deliver late or out of order, never twice and
// never not at all; `receive` hands over what has arrived.
class Transport {
  public:
    virtual ~Transport() = default;
    virtual void send(PlayerId to, const std::string& bytes) = 0;
    // The next bytes that arrived and who sent them; false when nothing is waiting.
    virtual bool receive(PlayerId& from, std::string& bytes) = 0;
};

// How a simulated link behaves: each packet takes `delayMs` plus up to `jitterMs` more, and is
// lost `lossPercent` times in a hundred; a lost packet (or its acknowledgement) is sent again
// after `resendMs`.
struct Link {
    uint32_t delayMs = 0, jitterMs = 0, lossPercent = 0, resendMs = 0;
    // The resend time when none is given: a round trip at the worst.
    uint32_t resendAfter() const { return resendMs ? resendMs : 2 * (delayMs + jitterMs) + 10; }
};

// Every player's endpoint in one process, on one clock the caller moves: packets are delivered
// when their time comes, lost ones resent until one copy and its acknowledgement get through,
// copies that arrive twice handed over once. Deterministic from its seed.
class LoopbackNetwork {
  public:
    LoopbackNetwork(std::size_t players, Link link, uint32_t seed);
    ~LoopbackNetwork();
    LoopbackNetwork(const LoopbackNetwork&) = delete;
    LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;
    Transport& endpoint(PlayerId p);
    // Moves the clock on by `ms`, delivering what has arrived meanwhile.
    void advance(uint32_t ms);
    uint64_t now() const { return now_; }
    // Packets sent again because a copy or its acknowledgement was lost.
    uint64_t resent() const { return resent_; }

  private:
    struct InFlight {
        uint64_t at;  // when it arrives
        uint64_t order;
        PlayerId from, to;
        uint64_t seq;
        std::string bytes;
        bool operator>(const InFlight& o) const { return at != o.at ? at > o.at : order > o.order; }
    };
    class Endpoint;
    void post(PlayerId from, PlayerId to, std::string bytes);
    uint64_t trip();

    Link link_;
    Rng rng_;
    uint64_t now_ = 0, order_ = 0, resent_ = 0;
    std::vector<InFlight> flying_;  // a heap on arrival time
    std::vector<std::unique_ptr<Endpoint>> endpoints_;
};

// What a player's machine runs: the match, fed commands and stepped a tick at a time.
class TurnSimulation {
  public:
    virtual ~TurnSimulation() = default;
    // False with a message when a command cannot be applied (a checked command never fails).
    virtual bool apply(PlayerId player, const std::string& command, std::string& error) = 0;
    virtual void tick() = 0;
    virtual uint64_t hash() const = 0;
};

struct TurnConfig {
    uint32_t ticksPerTurn = 10;  // 100 ms at the game's 100 ticks a second
    uint32_t delayTurns = 2;     // a command given in turn T runs in turn T + delayTurns
};

// Where the players' hashes first parted: the turn, the last tick of it, and both hashes.
struct Desync {
    uint64_t turn = 0, tick = 0;
    PlayerId player = 0;  // the player whose hash differs from this machine's
    uint64_t mine = 0, theirs = 0;
};

// One player's machine: gives its commands, runs the turns whose commands are all in, and
// compares every player's hash turn by turn.
class TurnClient {
  public:
    TurnClient(PlayerId me, std::vector<PlayerId> players, TurnConfig config, Transport& transport,
               TurnSimulation& sim);
    // A command of this player's, to run `delayTurns` turns after the one now open.
    void give(std::string command);
    // Takes what has arrived and runs every turn it can, up to (not including) `untilTurn`, which
    // the caller's clock sets. False once a desync or a bad message stops the match (`desync()`
    // or `error()` says which).
    bool update(uint64_t untilTurn = UINT64_MAX);
    uint64_t turn() const { return turn_; }  // the next turn to run
    uint64_t tick() const { return turn_ * config_.ticksPerTurn; }
    const std::optional<Desync>& desync() const { return desync_; }
    const std::string& error() const { return error_; }
    // The players whose commands the next turn waits for.
    std::vector<PlayerId> waitingFor() const;
    // Every command run so far, in the order run: (tick, player, command).
    struct Ran {
        uint64_t tick;
        PlayerId player;
        std::string command;
        bool operator==(const Ran&) const = default;
    };
    const std::vector<Ran>& ran() const { return ran_; }

  private:
    void sendFor(uint64_t turn);
    bool take(PlayerId from, const std::string& bytes);
    bool compare();

    PlayerId me_;
    std::vector<PlayerId> players_;
    TurnConfig config_;
    Transport& transport_;
    TurnSimulation& sim_;
    uint64_t turn_ = 0;
    uint64_t sentUpTo_ = 0;  // turns below this one have been sent
    std::vector<std::string> given_;
    std::map<uint64_t, std::map<PlayerId, std::vector<std::string>>> inbox_;
    std::map<uint64_t, uint64_t> myHashes_;  // the turns ran and this machine's hash after each
    std::map<std::pair<uint64_t, PlayerId>, uint64_t> theirHashes_;  // still to compare
    std::map<PlayerId, uint64_t> compared_;  // each player's next turn to compare
    std::optional<Desync> desync_;
    std::string error_;
    std::vector<Ran> ran_;
};

class Match;
// A match as the turns run it: a command is a script line without its tick, checked and applied
// as a script's.
class MatchTurns final : public TurnSimulation {
  public:
    explicit MatchTurns(Match& match) : match_(match) {}
    bool apply(PlayerId player, const std::string& command, std::string& error) override;
    void tick() override;
    // The state hash and the generator's draws.
    uint64_t hash() const override;
    // This machine's generator draws one number more before tick `tick`: a desync planted to
    // show that it is named.
    void nudgeAt(uint64_t tick) { nudge_ = tick; }

  private:
    Match& match_;
    std::optional<uint64_t> nudge_;
};

}  // namespace skirmish
