// Benchmarks of the tick and of drawing a frame. Run: build/test/bench/skirmish_bench
#include <benchmark/benchmark.h>

#include "match/hash.h"
#include "match/match.h"
#include "platform/offscreen.h"
#include "platform/picture_files.h"
#include "sim/tick.h"
#include "world/create.h"

namespace {

using namespace skirmish;

const PictureFiles& pictures() {
    static PictureFiles files;
    static const bool ok = [] {
        std::string error;
        return loadPictureFiles(SKIRMISH_ASSETS, files, error);
    }();
    if (!ok) std::abort();
    return files;
}

// A battle: `n` units of each side, spread over a square, half of them walking across it.
Match battle(int n) {
    Match m({1, {1920, 1080}, std::nullopt}, pictures().sizes());
    World& w = m.world();
    for (int i = 0; i < n; ++i) {
        addUnit(w, UnitKind::kozkatona, 600 + (i % 20) * 40, 600 + (i / 20) * 40, 0);
        addUnit(w, UnitKind::ellkozkatona, 2000 + (i % 20) * 40, 600 + (i / 20) * 40, 1);
    }
    for (int i = 0; i < w.unitCount; i += 2) {
        Tpuffancsok& u = w.units[static_cast<size_t>(i)];
        u.order = Order::megy;
        u.destX = u.side == 0 ? 2400 : 600;
        u.destY = u.y;
    }
    return m;
}

// Arguments: units a side, then 1 for plain scans (the reference) or 0 for the grid.
void BM_Tick(benchmark::State& state) {
    Match m = battle(static_cast<int>(state.range(0)));
    m.world().plainScans = state.range(1) == 1;
    const World start = m.world();
    World& w = m.world();
    for (auto _ : state) {
        m.step();
        w.beams.clear();
        if (w.tick % 500 == 0) w = start;  // keep the battle going rather than measuring its end
    }
    state.counters["units"] = static_cast<double>(start.unitCount);
}
BENCHMARK(BM_Tick)->ArgsProduct({{1, 25, 100, 250, 1000}, {0, 1}})->ArgNames({"side", "plain"});

void BM_OffscreenFrame(benchmark::State& state) {
    Match m = battle(50);
    World& w = m.world();
    for (Tpuffancsok& u : w.units)
        u.selected = true;
    std::string error;
    for (auto _ : state) {
        SurfacePtr frame = renderOffscreen(w, pictures(), {100, 1000}, error);
        benchmark::DoNotOptimize(frame.get());
    }
}
BENCHMARK(BM_OffscreenFrame)->Unit(benchmark::kMillisecond);

void BM_StateHash(benchmark::State& state) {
    const Match m = battle(100);
    const World& w = m.world();
    for (auto _ : state)
        benchmark::DoNotOptimize(stateHash(w));
}
BENCHMARK(BM_StateHash);

}  // namespace

BENCHMARK_MAIN();
