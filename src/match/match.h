// One match: the world, its one random generator and where its input comes from. Every way of
// playing goes through it: the window (play, record, replay, resume), skirmish-sim, the soak, the
// fuzz targets and the tests. It starts from a seed, a screen and a language (given, or read from
// a recording's header), takes input live or from a script, steps a tick, and knows its end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "match/script.h"
#include "ui/input.h"
#include "world/startup.h"
#include "world/world.h"

namespace skirmish {

// The platform as a match sees it: a seeded generator that counts its draws, the pointer where
// the last mouse input put it, and whether the game has been told to close.
class MatchHost final : public Host {
  public:
    explicit MatchHost(uint32_t seed) : rng_(seed) {}
    uint32_t random(uint32_t n) override { return rng_.below(n); }
    Point pointer() const override { return pointer_; }
    void close() override { closed_ = true; }
    void movePointer(Point p) { pointer_ = p; }
    bool closed() const { return closed_; }
    // The match goes on after a close (a resumed recording; the soak's next round).
    void reopen() { closed_ = false; }
    uint64_t draws() const { return rng_.draws(); }

  private:
    Rng rng_;
    Point pointer_{};
    bool closed_ = false;
};

// How a match begins.
struct MatchStart {
    uint32_t seed = 0;
    Size screen{1920, 1080};
    std::optional<uint8_t> language;  // the game's own (Hungarian) unless given
    Rules rules{};                    // the difficulty and the view's reach
    // From rules version 4: who each player is, in the players' order, as the recording's header
    // names them ("person" for a name not given).
    std::vector<std::string> playerNames{};
};

// A script or recording opened from a file or from text, with its header read.
struct Script {
    std::unique_ptr<ScriptBytes> bytes;
    std::unique_ptr<ScriptReader> reader;
    bool recording = false;  // a recording: its cut last line is left out, its end line ends it
    const ScriptHeader& header() const { return reader->header(); }
};
// Opens a script file (or a recording) and reads its header. False with a message; a
// recording must start with its seed and screen. No other game or runner writes it while it is
// read, unless `shared` is false: the reader picks it up to write on.
bool openScript(const std::string& path, bool recording, Script& out, std::string& error,
                uint8_t language = kEnglish, bool shared = true);
// The same from text in memory.
bool scriptFromText(const std::string& text, bool recording, Script& out, std::string& error,
                    uint8_t language = kEnglish);

struct RunResult {
    bool ok = true;  // false: an event could not be applied (`error` says why)
    std::string error;
    bool closed = false;  // the game closed itself at the world's tick
};

// How a recording began: its header's seed, screen, language and rules.
MatchStart recordedStart(const ScriptHeader& h);

class Match {
  public:
    // A new match; with a script, its events reach the match at their ticks.
    Match(const MatchStart& start, const LoadedSizes& sizes, Script script = {});

    // Read by everyone; written only by the match itself (its input and its ticks) and by the
    // named operations below.
    const World& world() const { return world_; }
    MatchHost& host() { return host_; }
    const MatchHost& host() const { return host_; }
    const MatchStart& start() const { return start_; }
    bool closed() const { return host_.closed(); }

    // Live input, as the window hands it over: a mouse input puts the pointer where it happened
    // first. From rules version 4 what it gives is commands: a match played alone runs them at
    // its next tick (ranLastStep() names them then, for a recording); one whose commands go
    // through lockstep turns leaves them to takeGiven().
    void input(const Input& in);
    // The view is player `player`'s (from version 4: their side's, its camera in its corner).
    void seat(uint8_t player);
    void commandsThroughTurns() { ownCommands_ = false; }
    std::vector<PlayerCommand> takeGiven();
    const std::vector<PlayerCommand>& ranLastStep() const { return ran_; }
    // One script line.
    bool apply(const ScriptEvent& e, std::string& error) {
        return applyEvent(world_, host_, e, error,
                          script_.reader ? script_.reader->language() : kEnglish);
    }
    // One tick of the rules.
    void step();
    // The beams drawn since the last frame are dropped once a frame has shown them (or when no
    // frame will: a replay running ahead).
    void beamsShown() { world_.beams.clear(); }
    // The world for a scene built by hand before it is run (the benchmarks' armies and crowds);
    // every other writer gives input.
    World& arrange() { return world_; }
    // Every spatial query scans the lists instead of the grid (the same results, slower): the
    // yardstick the grid is measured and checked against.
    void usePlainScans(bool on) { world_.plainScans = on; }

    // ---- scripted input
    bool scripted() const { return script_.reader != nullptr; }
    const Script& script() const { return script_; }
    // Delivers the scripted events due before the next tick, then runs that tick, unless the
    // match stops first: closed, over, failed, or at tick `limit`. False when it stopped.
    bool stepScripted(uint64_t limit = UINT64_MAX);
    // A recording is over once its events are delivered and its end tick is reached (without an
    // end line, at its last event); a plain script never is.
    bool over() const;
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    // The last end line the recording kept where the match was picked up again, checked when the
    // replay came there; a check that does not match stops the replay.
    struct Check {
        EndLine recorded;
        uint64_t hash = 0, draws = 0;  // the replay's there
        bool matches = false;
    };
    const std::optional<Check>& lastCheck() const { return lastCheck_; }
    // Reads the rest of the script after the match stopped, so that its end line is known. False
    // on a malformed line (`error()` says which).
    bool drain();
    // From now on the match takes live input only (a recording picked up again).
    void detachScript() {
        script_ = Script{};
        havePending_ = false;
    }

    // Steps until tick `ticks` or the match stops; `onTick` sees the world after each tick.
    // Nothing draws between ticks, so only the last tick's beams are kept.
    template <typename OnTick>
    RunResult run(uint64_t ticks, OnTick&& onTick) {
        while (goesOn(ticks)) {
            beamsShown();
            step();
            onTick(static_cast<const World&>(world_));
        }
        RunResult result;
        result.ok = !failed_;
        result.error = error_;
        result.closed = closed();
        return result;
    }
    RunResult run(uint64_t ticks) {
        return run(ticks, [](const World&) {});
    }

  private:
    bool deliverDue();
    void keepGiven();
    void runGiven();
    // Delivers the events due; true when the next tick is to run.
    bool goesOn(uint64_t limit);

    MatchStart start_;
    MatchHost host_;
    World world_;
    Script script_;
    ScriptEvent pending_;
    bool havePending_ = false;
    bool failed_ = false;
    std::string error_;
    std::optional<Check> lastCheck_;
    bool ownCommands_ = true;
    std::vector<PlayerCommand> queued_, ran_;
};

}  // namespace skirmish
