// The script language: any bytes, read line by line; whatever parses is delivered to a world
// and ticked, with and without the spatial grid; every invariant must hold after every tick, and
// the two worlds must agree.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_world.h"

using namespace skirmish;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint64_t hashes[2] = {0, 0};
    for (int plain = 0; plain < 2; ++plain) {
        Script script;
        std::string error;
        if (!scriptFromText(text, false, script, error)) return 0;
        // The header's level, view and rules, so that every level is fuzzed; a small screen.
        MatchStart start = recordedStart(script.header());
        start.seed = script.header().seed.value_or(1);
        start.screen = {640, 480};
        start.language.reset();
        Match m(start, fuzz::sizes(), std::move(script));
        m.usePlainScans(plain == 1);
        m.run(fuzz::kMaxTicks, fuzz::checkInvariants);
        hashes[plain] = stateHash(m.world());
    }
    if (hashes[0] != hashes[1]) std::abort();  // the grid must answer as the plain scans do
    return 0;
}
