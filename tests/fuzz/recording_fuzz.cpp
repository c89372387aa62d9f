// Recordings: any bytes as a recording to replay, header and end line included, with the cut
// last line left out as a replay does.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_world.h"
#include "runner/recording.h"

using namespace skirmish;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ScriptReader reader(in, true);
    std::string error;
    if (!reader.readHeader(error)) return 0;
    const ScriptHeader& h = reader.header();
    // The screen as recorded, kept small enough for thousands of runs a second.
    const Size screen = h.screen.value_or(Size{800, 600});
    ScriptHost host(h.seed.value_or(0));
    World w;
    FormCreate(w, std::min(screen.w, 2048), std::min(screen.h, 2048), fuzz::sizes(), host);
    w.language = h.language.value_or(0);
    runScript(
        w, host, reader, fuzz::kMaxTicks, [](const World&) {}, true);
    reader.drain(error);
    checkReplay(reader.header(), w).summary();
    return 0;
}
