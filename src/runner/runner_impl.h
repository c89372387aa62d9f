// runScript's loop, kept with the header because it takes any per-tick callback.
#pragma once

#include "sim/tick.h"

namespace skirmish {

// The loop over any source of events: `next(e, error)` gives the next event, or false at the end
// (error empty) or on a malformed one (error set).
// `until(have)` is the tick to stop at, told whether events remain.
template <typename Next, typename Until, typename OnTick>
RunResult runEvents(World& w, ScriptHost& host, Next&& next, Until&& until, OnTick&& onTick) {
    RunResult result;
    ScriptEvent pending;
    bool have = next(pending, result.error);
    for (;;) {
        while (have && pending.tick <= w.tick) {
            if (!applyEvent(w, host, pending, result.error)) {
                result.ok = false;
                return result;
            }
            if (host.closed()) {
                result.closed = true;
                return result;
            }
            have = next(pending, result.error);
        }
        if (!result.error.empty()) {
            result.ok = false;
            return result;
        }
        if (w.tick >= until(have)) return result;
        w.beams.clear();  // no frames between ticks here: only the last tick's beams are kept
        advance(w, host);
        onTick(w);
    }
}

template <typename OnTick>
RunResult runScript(World& w, ScriptHost& host, const std::vector<ScriptEvent>& events,
                    uint64_t ticks, OnTick&& onTick) {
    std::size_t k = 0;
    auto next = [&](ScriptEvent& e, std::string&) {
        if (k == events.size()) return false;
        e = events[k++];
        return true;
    };
    return runEvents(
        w, host, next, [ticks](bool) { return ticks; }, onTick);
}

template <typename OnTick>
RunResult runScript(World& w, ScriptHost& host, ScriptReader& reader, uint64_t ticks,
                    OnTick&& onTick, bool stopAfterLastEvent) {
    auto next = [&](ScriptEvent& e, std::string& error) { return reader.take(e, error); };
    // A recording's end line comes last: once the events are read, it says where to stop.
    auto until = [&](bool have) -> uint64_t {
        if (have || !stopAfterLastEvent) return ticks;
        return reader.header().endTick.value_or(w.tick);
    };
    return runEvents(w, host, next, until, onTick);
}

}  // namespace skirmish
