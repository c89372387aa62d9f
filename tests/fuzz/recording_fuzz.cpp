// Recordings: any bytes as a recording to replay, header and end line included, with the cut
// last line left out as a replay does. The tick limit holds for recordings too.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_world.h"
#include "match/recording.h"

using namespace skirmish;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Script script;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!scriptFromText(text, true, script, error)) return 0;
    // The screen as recorded, kept small enough for thousands of runs a second.
    MatchStart start = recordedStart(script.header());
    start.screen = {std::min(start.screen.w, 2048), std::min(start.screen.h, 2048)};
    Match m(start, fuzz::sizes(), std::move(script));
    m.run(fuzz::kMaxTicks, fuzz::checkInvariants);
    m.drain();
    checkReplay(m.script().header(), m).summary();
    return 0;
}
