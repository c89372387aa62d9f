// Test fixtures: worlds with known picture sizes and a host whose random draws are scripted.
#pragma once

#include <gtest/gtest.h>

#include <deque>

#include "match/match.h"
#include "match/recording.h"
#include "world/startup.h"
#include "world/world.h"

namespace skirmish::test {

// Picture sizes used by most tests: 20 x 20 workers, 30 x 30 privates, the buildings of the
// sizes the tests reason with (main building and barracks 100 x 80, tower 50 x 60, house 100 x 80),
// 64 x 64 icons.
LoadedSizes fixtureSizes();

// A host that hands out scripted random numbers (0 when the script runs dry) and counts draws.
class FakeHost final : public Host {
  public:
    std::deque<uint32_t> draws;
    std::vector<uint32_t> asked;  // the n of every draw, in order
    Point at{};
    bool closed = false;

    uint32_t random(uint32_t n) override {
        asked.push_back(n);
        if (draws.empty()) return 0;
        const uint32_t v = draws.front();
        draws.pop_front();
        return v % n;
    }
    Point pointer() const override { return at; }
    void close() override { closed = true; }
};

// A started world on a W x H screen with the fixture sizes, then emptied of units and buildings.
World emptyWorld(int32_t screenW = 1920, int32_t screenH = 1080);
World startedWorld(FakeHost& host, int32_t screenW = 1920, int32_t screenH = 1080);

// A recording replayed by the runner's rules: the world it ends in, the end line's check, and
// whether its last line was cut.
struct Replayed {
    World w;
    ReplayCheck check;
    bool cut = false;
};
Replayed replay(const std::string& path);

// A file's whole contents ("" when it cannot be read).
std::string readFile(const std::string& path);

// While on, every lock this test program asks for fails as on a file system that keeps none.
void fileSystemKeepsNoLocks(bool on);

}  // namespace skirmish::test
