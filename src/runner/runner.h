// The headless runner: replays a script of timed input against the same core the game runs,
// without real time, and reports the world as JSON and as a state hash.
#pragma once

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "world/startup.h"
#include "world/world.h"

namespace skirmish {

// The runner's platform: a seeded generator, the pointer where the script last put it.
class ScriptHost final : public Host {
  public:
    explicit ScriptHost(uint32_t seed) : rng_(seed) {}
    uint32_t random(uint32_t n) override { return rng_.below(n); }
    Point pointer() const override { return pointer_; }
    void close() override { closed_ = true; }
    void movePointer(Point p) { pointer_ = p; }
    bool closed() const { return closed_; }

  private:
    Rng rng_;
    Point pointer_{};
    bool closed_ = false;
};

// One line of a script: delivered after tick `tick` - 1 and before tick `tick`.
struct ScriptEvent {
    uint64_t tick = 0;
    int line = 0;
    std::vector<std::string> words;  // the event, without the tick number
};

inline constexpr int32_t kMinScreenW = 64, kMinScreenH = 160, kMaxScreen = 16384;
inline constexpr std::size_t kMaxLineLength = 4096;

// What a recording says besides its events: how the match began (seed, screen, language, before
// the first event) and how it ended (the last tick and the state hash then, as the last line).
struct ScriptHeader {
    std::optional<uint32_t> seed;
    std::optional<Size> screen;
    std::optional<uint8_t> language;
    std::optional<uint64_t> endTick;
    std::optional<uint64_t> endHash;
};

// Reads a script a line at a time, so a script of any length takes little memory. Lines longer
// than kMaxLineLength or holding control characters are refused as not text.
class ScriptReader {
  public:
    // With `dropCutLastLine`, a last line without its newline (a recording cut off while it was
    // being written) is left out instead of read.
    explicit ScriptReader(std::istream& in, bool dropCutLastLine = false);
    // Reads the header lines up to the first event. False with "line N: what".
    bool readHeader(std::string& error);
    const ScriptHeader& header() const { return header_; }
    // The next event; false at the end (error empty) or on a malformed line (error set).
    bool take(ScriptEvent& e, std::string& error);
    // The last line was cut off and left out.
    bool cutLine() const { return cutLine_; }
    // Reads what is left, so that the end line is known after a run that stopped early (the game
    // closed); inputs after the close are not for the game. False on a malformed line.
    bool drain(std::string& error);

  private:
    bool readLine(std::string& text, bool& complete, std::string& error);
    bool nextEvent(ScriptEvent& e, std::string& error);
    bool parseLine(std::vector<std::string>& words, ScriptEvent& e, bool& isEvent,
                   std::string& error);

    std::istream& in_;
    bool dropCutLastLine_;
    ScriptHeader header_;
    ScriptEvent pending_;
    bool havePending_ = false;
    bool eventsSeen_ = false;
    bool cutLine_ = false;
    uint64_t lastTick_ = 0;
    int line_ = 0;
};

// Opens a script or a recording for reading; it must be a regular file (a directory or a
// device is refused before anything is read). False with "cannot read PATH: why".
bool openScriptFile(const std::string& path, std::ifstream& in, std::string& error);

// Parses a whole script; on the first malformed line returns false with "line N: what".
bool parseScript(std::istream& in, std::vector<ScriptEvent>& out, std::string& error);
// Applies one event. False (with a message) when it names an entry that does not exist.
bool applyEvent(World& w, ScriptHost& host, const ScriptEvent& e, std::string& error);

struct RunResult {
    bool ok = true;  // false: an event could not be applied (`error` says why)
    std::string error;
    bool closed = false;  // the game closed itself at tick `w.tick`
};

// Runs the world for `ticks` ticks, delivering the events at their ticks; `onTick` is called
// after each tick. Events come from a list, or straight from a reader as the run goes; with
// `stopAfterLastEvent` (a replay) the run ends at the recording's end line once every event has
// been delivered, or at the last event when there is no end line.
template <typename OnTick>
RunResult runScript(World& w, ScriptHost& host, const std::vector<ScriptEvent>& events,
                    uint64_t ticks, OnTick&& onTick);
template <typename OnTick>
RunResult runScript(World& w, ScriptHost& host, ScriptReader& reader, uint64_t ticks,
                    OnTick&& onTick, bool stopAfterLastEvent = false);

// Every field of every record and every global the game reads, as a 64-bit digest.
uint64_t stateHash(const World& w);
std::string hex16(uint64_t v);
nlohmann::json toJson(const World& w, bool closed);

}  // namespace skirmish

#include "runner/runner_impl.h"
