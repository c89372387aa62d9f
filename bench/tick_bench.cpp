// Benchmarks of the tick and of drawing a frame. Run: build/test/bench/skirmish_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "geometry/arctan.h"
#include "geometry/geometry.h"
#include "match/hash.h"
#include "match/match.h"
#include "platform/offscreen.h"
#include "platform/picture_files.h"
#include "sim/tick.h"
#include "ui/render.h"
#include "web/pixel_canvas.h"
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

// A battle: `n` units of each side, spread over a square, half of them walking across it; by
// the rules of `version` (from version 4 with `people` players, one a side).
Match battle(int n, uint8_t version = kRulesVersion, uint8_t people = 1) {
    MatchStart start{1, {1920, 1080}, std::nullopt};
    start.rules.version = version;
    start.rules.players = people;
    start.rules.playerSides = {0, 1};
    Match m(start, pictures().sizes());
    World& w = m.arrange();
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
    m.usePlainScans(state.range(1) == 1);
    const World start = m.world();
    World& w = m.arrange();
    for (auto _ : state) {
        m.step();
        m.beamsShown();
        if (w.tick % 500 == 0) w = start;  // keep the battle going rather than measuring its end
    }
    state.counters["units"] = static_cast<double>(start.unitCount);
}
BENCHMARK(BM_Tick)->ArgsProduct({{1, 25, 100, 250, 1000}, {0, 1}})->ArgNames({"side", "plain"});

// The same battle by the newest rules, on the grid: one person against the computer (as the
// battle above), or two people, one a side (the computer plays neither).
void BM_TickOfVersion4(benchmark::State& state) {
    Match m = battle(static_cast<int>(state.range(0)), kLatestRulesVersion,
                     static_cast<uint8_t>(state.range(1)));
    const World start = m.world();
    World& w = m.arrange();
    for (auto _ : state) {
        m.step();
        m.beamsShown();
        if (w.tick % 500 == 0) w = start;
    }
    state.counters["units"] = static_cast<double>(start.unitCount);
}
BENCHMARK(BM_TickOfVersion4)
    ->ArgsProduct({{1, 25, 100, 250, 1000}, {1, 2}})
    ->ArgNames({"side", "people"});

void BM_OffscreenFrame(benchmark::State& state) {
    Match m = battle(50);
    World& w = m.arrange();
    for (Tpuffancsok& u : w.units)
        u.selected = true;
    std::string error;
    for (auto _ : state) {
        SurfacePtr frame = renderOffscreen(w, pictures(), {100, 1000}, error);
        benchmark::DoNotOptimize(frame.get());
    }
}
BENCHMARK(BM_OffscreenFrame)->Unit(benchmark::kMillisecond);

// The page's frame: the same battle drawn into the pixel buffer the browser shows, at 1 or 2
// buffer pixels to a game pixel (a display of twice the pixels), its text as plain boxes.
class BoxText final : public TextPainter {
  public:
    Size size(std::string_view t) override { return {static_cast<int32_t>(t.size()) * 8, 18}; }
    void paint(uint32_t* px, int32_t w, int32_t h, int32_t x, int32_t y, std::string_view t,
               Color c, int32_t scale) override {
        for (int32_t yy = std::max(y, 0); yy < std::min(y + 18 * scale, h); ++yy)
            for (int32_t xx = std::max(x, 0);
                 xx < std::min(x + static_cast<int32_t>(t.size()) * 8 * scale, w); ++xx)
                px[static_cast<std::size_t>(yy) * static_cast<std::size_t>(w) +
                   static_cast<std::size_t>(xx)] = pixelOf(c);
    }
};

void BM_PixelFrame(benchmark::State& state) {
    static const std::array<Picture, kLoadedPictureCount> decoded = [] {
        std::array<Picture, kLoadedPictureCount> out{};
        for (const Pic p : loadOrder()) {
            std::ifstream in(std::string(SKIRMISH_ASSETS) + "/" + assetPath(p), std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            std::string error;
            if (!decodeBmp(bytes.data(), bytes.size(), isTransparent(p),
                           out[static_cast<std::size_t>(p)], error))
                std::abort();
        }
        return out;
    }();
    Match m = battle(50);
    World& w = m.arrange();
    for (Tpuffancsok& u : w.units)
        u.selected = true;
    BoxText text;
    PixelCanvas canvas(1920, 1080, decoded, text, static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        canvas.clear(kBlack);
        FormPaint(w, canvas, {100, 1000});
        benchmark::DoNotOptimize(canvas.pixels());
    }
}
BENCHMARK(BM_PixelFrame)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMillisecond);

void BM_StateHash(benchmark::State& state) {
    const Match m = battle(100);
    const World& w = m.world();
    for (auto _ : state)
        benchmark::DoNotOptimize(stateHash(w));
}
BENCHMARK(BM_StateHash);

// The arc tangent behind headings, per call: on the steps units take (every vector up to 16
// pixels each way), on longer integer vectors (up to 1,024) and on random doubles of every size;
// each against the C library's atan2 on the same arguments, and the exact path alone.
enum class Args { steps, integers, doubles };

std::vector<std::pair<double, double>> arcTangentArgs(Args kind) {
    std::vector<std::pair<double, double>> v;
    std::mt19937_64 bits(7);
    for (int i = 0; i < 4096; ++i) {
        const uint64_t b = bits();
        const auto small = [&](int reach, int shift) {
            return static_cast<double>(static_cast<int>((b >> shift) % (2 * reach + 1)) - reach);
        };
        if (kind == Args::steps) v.emplace_back(small(16, 0), small(16, 20));
        if (kind == Args::integers) v.emplace_back(small(1024, 0), small(1024, 20));
        if (kind == Args::doubles)
            v.emplace_back(std::ldexp(static_cast<double>(b >> 11) * 0x1p-53, int(b % 61) - 30),
                           std::ldexp(static_cast<double>(bits() >> 11) * 0x1p-53, 0) - 0.5);
    }
    return v;
}

template <double (*F)(double, double)>
void BM_ArcTangent(benchmark::State& state) {
    const auto args = arcTangentArgs(static_cast<Args>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [y, x] = args[i++ & 4095];
        benchmark::DoNotOptimize(F(y, x));
    }
}
double libraryAtan2(double y, double x) {
    return std::atan2(y, x);
}
BENCHMARK(BM_ArcTangent<portableAtan2>)->DenseRange(0, 2)->ArgName("steps_integers_doubles");
BENCHMARK(BM_ArcTangent<exactAtan2>)->DenseRange(0, 2)->ArgName("steps_integers_doubles");
BENCHMARK(BM_ArcTangent<libraryAtan2>)->DenseRange(0, 2)->ArgName("steps_integers_doubles");

// A heading as a step gives it: looked up for steps, computed beyond.
void BM_HeadingOfStep(benchmark::State& state) {
    const auto args = arcTangentArgs(Args::steps);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [y, x] = args[i++ & 4095];
        benchmark::DoNotOptimize(headingTo(0, 0, static_cast<int32_t>(x), static_cast<int32_t>(y)));
    }
}
BENCHMARK(BM_HeadingOfStep);

}  // namespace

BENCHMARK_MAIN();
