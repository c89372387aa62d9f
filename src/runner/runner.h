// The headless runner: replays a script of timed input against the same core the game runs,
// without real time, and reports the world as JSON and as a state hash.
#pragma once

#include <cstdint>
#include <iosfwd>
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

// Parses a whole script; on the first malformed line returns false with "line N: what".
bool parseScript(std::istream& in, std::vector<ScriptEvent>& out, std::string& error);
// Applies one event. False (with a message) when it names an entry that does not exist.
bool applyEvent(World& w, ScriptHost& host, const ScriptEvent& e, std::string& error);

struct RunResult {
    bool ok = true;  // false: an event could not be applied (`error` says why)
    std::string error;
    bool closed = false;  // the game closed itself at tick `w.tick`
};

// Runs the world for `ticks` ticks, delivering the events at their ticks; `onTick` (if set)
// is called after each tick.
template <typename OnTick>
RunResult runScript(World& w, ScriptHost& host, const std::vector<ScriptEvent>& events,
                    uint64_t ticks, OnTick&& onTick);

// Every field of every record and every global the game reads, as a 64-bit digest.
uint64_t stateHash(const World& w);
std::string hex16(uint64_t v);
nlohmann::json toJson(const World& w, bool closed);

}  // namespace skirmish

#include "runner/runner_impl.h"
