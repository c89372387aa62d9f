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
        const uint32_t seed = script.header().seed.value_or(1);
        Match m({seed, {640, 480}, std::nullopt}, fuzz::sizes(), std::move(script));
        m.usePlainScans(plain == 1);
        m.run(fuzz::kMaxTicks, fuzz::checkInvariants);
        hashes[plain] = stateHash(m.world());
    }
    if (hashes[0] != hashes[1]) std::abort();  // the grid must answer as the plain scans do
    return 0;
}
