// runScript's loop, kept with the header because it takes any per-tick callback.
#pragma once

#include "sim/tick.h"

namespace skirmish {

template <typename OnTick>
RunResult runScript(World& w, ScriptHost& host, const std::vector<ScriptEvent>& events,
                    uint64_t ticks, OnTick&& onTick) {
    RunResult result;
    std::size_t next = 0;
    for (;;) {
        while (next < events.size() && events[next].tick <= w.tick) {
            if (!applyEvent(w, host, events[next], result.error)) {
                result.ok = false;
                return result;
            }
            ++next;
            if (host.closed()) {
                result.closed = true;
                return result;
            }
        }
        if (w.tick >= ticks) return result;
        w.beams.clear();  // no frames between ticks here: only the last tick's beams are kept
        advance(w, host);
        onTick(w);
    }
}

}  // namespace skirmish
