// The script language: any bytes, read line by line; whatever parses is delivered to a world
// and ticked, with and without the spatial grid, and the two worlds must agree.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_world.h"

using namespace skirmish;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint64_t hashes[2] = {0, 0};
    for (int plain = 0; plain < 2; ++plain) {
        std::istringstream in(text);
        ScriptReader reader(in);
        std::string error;
        if (!reader.readHeader(error)) return 0;
        ScriptHost host(reader.header().seed.value_or(1));
        World w;
        FormCreate(w, 640, 480, fuzz::sizes(), host);
        w.plainScans = plain == 1;
        runScript(w, host, reader, fuzz::kMaxTicks, [](const World&) {});
        hashes[plain] = stateHash(w);
    }
    if (hashes[0] != hashes[1]) std::abort();  // the grid must answer as the plain scans do
    return 0;
}
