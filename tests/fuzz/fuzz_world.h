// What the fuzz targets share: a small world with fixed picture sizes, odd ones among them, so
// that every run starts from the same place whatever the working directory holds.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "match/hash.h"
#include "match/match.h"
#include "players/random_play.h"
#include "world/startup.h"

namespace skirmish::fuzz {

inline LoadedSizes sizes() {
    LoadedSizes s{};
    for (int k = 0; k < 8; ++k) {
        s[static_cast<size_t>(frameOf(Pic::puff0, k))] = {21, 19};
        s[static_cast<size_t>(frameOf(Pic::ellpuff0, k))] = {21, 19};
        s[static_cast<size_t>(frameOf(Pic::kozkat0, k))] = {32, 33};
        s[static_cast<size_t>(frameOf(Pic::ellkozkat0, k))] = {32, 33};
    }
    for (Pic p : {Pic::foepulet, Pic::ellfoepulet, Pic::laktanya, Pic::elllaktanya, Pic::lakohaz,
                  Pic::elllakohaz})
        s[static_cast<size_t>(p)] = {100, 80};
    s[static_cast<size_t>(Pic::lezertorony)] = {49, 61};
    s[static_cast<size_t>(Pic::elllezertorony)] = {49, 61};
    for (int p = static_cast<int>(Pic::epitIcon); p <= static_cast<int>(Pic::kozkatIcon); ++p)
        s[static_cast<size_t>(p)] = {64, 64};
    return s;
}

// Ticks run past the last event, and the most a run may take: enough for fights and removals,
// few enough for thousands of runs a second.
inline constexpr uint64_t kMaxTicks = 400;

// After every tick every invariant must hold: a broken one is a finding.
inline void checkInvariants(const World& w) {
    if (const std::string broken = brokenInvariant(w); !broken.empty()) {
        std::fprintf(stderr, "tick %llu: %s\n", static_cast<unsigned long long>(w.tick),
                     broken.c_str());
        std::abort();
    }
}

}  // namespace skirmish::fuzz
