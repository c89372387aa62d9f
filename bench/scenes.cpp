// Scenes timed tick by tick, with the grid and with plain scans in the same run: armies that
// walk into each other and fight, a crowd of workers dropped on one spot, the unattended hour,
// and a full-screen frame of sprites drawn by the software renderer into a surface.
//   build/test/bench/skirmish_scenes [--quick] [--scene NAME] [--grid-only] [--cpu-time]
// Prints one Markdown table row per scene: median, 99th percentile and slowest tick, and the
// ratio of plain scans to the grid on the median. SCENES_TRACE=1 also lists every tick's time.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "match/hash.h"
#include "match/match.h"
#include "platform/picture_files.h"
#include "platform/sdl_canvas.h"
#include "sim/tick.h"
#include "ui/render.h"
#include "world/create.h"

namespace {

using namespace skirmish;
using Clock = std::chrono::steady_clock;

bool skipPlain = false;  // --grid-only, for profiling
bool cpuTime = false;    // --cpu-time: the thread's own CPU time, without the machine's noise

double nowMs() {
    if (cpuTime) {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

const PictureFiles& pictures() {
    static PictureFiles files;
    static const bool ok = [] {
        std::string error;
        const bool loaded = loadPictureFiles(SKIRMISH_ASSETS, files, error);
        if (!loaded) std::fprintf(stderr, "%s\n", error.c_str());
        return loaded;
    }();
    if (!ok) std::exit(1);
    return files;
}

struct Timing {
    std::vector<double> ms;  // one entry per tick (or frame)
    double totalSeconds = 0;
    int32_t unitsAtEnd = 0;

    // The q-quantile of the first `first` ticks (all by default).
    double at(double q, std::size_t first = SIZE_MAX) const {
        std::vector<double> s(ms.begin(), ms.begin() + std::min(first, ms.size()));
        std::sort(s.begin(), s.end());
        const auto k = static_cast<std::size_t>(q * static_cast<double>(s.size() - 1));
        return s[k];
    }
};

// Runs `ticks` ticks of the world made by `make`, timing each.
Timing timeTicks(const std::function<void(Match&)>& make, uint64_t ticks, bool plain) {
    if (plain && skipPlain) return {};
    Match m({8, {1920, 1080}, std::nullopt}, pictures().sizes());
    make(m);
    m.usePlainScans(plain);
    Timing t;
    t.ms.reserve(ticks);
    const auto start = Clock::now();
    for (uint64_t k = 0; k < ticks; ++k) {
        const double a = nowMs();
        m.step();
        m.beamsShown();
        t.ms.push_back(nowMs() - a);
    }
    t.totalSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    // SCENES_TRACE=1 writes every tick's time to stderr ("tick ms"), to find the slow ones.
    if (std::getenv("SCENES_TRACE"))
        for (std::size_t k = 0; k < t.ms.size(); ++k)
            std::fprintf(stderr, "%zu %.3f\n", k, t.ms[k]);
    t.unitsAtEnd = m.world().unitCount;
    return t;
}

// The match as it starts: two workers, the foundation, the computer's barracks and tower.
void started(Match&) {}

// `n` privates, half a side, in two square blocks side by side with a gap between them. Every
// other unit chases the enemy facing it; the rest stand and fight back when the enemy comes.
void armies(int32_t n, Match& m) {
    World& w = m.arrange();
    w.units.clear();
    w.unitCount = 0;
    const Size s = w.size(Pic::kozkat0);
    const int32_t step = std::max(s.w, s.h) + 4;
    const int32_t perSide = n / 2;
    int32_t columns = 1;
    while (columns * columns < perSide)
        ++columns;
    const int32_t x0 = 200, y0 = 200, gap = 4 * step;
    for (int32_t k = 0; k < perSide; ++k) {
        const int32_t cx = k % columns, cy = k / columns;
        addUnit(w, UnitKind::kozkatona, x0 + cx * step, y0 + cy * step, 0);
        addUnit(w, UnitKind::ellkozkatona, x0 + (columns + cx) * step + gap, y0 + cy * step, 1);
    }
    for (int32_t k = 0; k < w.unitCount; k += 4) {
        // Unit k (side 0) chases unit k + 1 (its mirror on side 1), and k + 3 chases k + 2.
        for (auto [chaser, target] : {std::pair{k, k + 1}, std::pair{k + 3, k + 2}}) {
            if (chaser >= w.unitCount || target >= w.unitCount) continue;
            Tpuffancsok& u = w.units[static_cast<std::size_t>(chaser)];
            u.order = Order::uldoz;
            u.target = target;
            u.destX = w.units[static_cast<std::size_t>(target)].x;
            u.destY = w.units[static_cast<std::size_t>(target)].y;
        }
    }
}

// The same blocks standing idle, out of each other's reach: every unit looks for an overlap and
// for an enemy on every tick.
void standing(int32_t n, Match& m) {
    armies(n, m);
    for (Tpuffancsok& u : m.arrange().units)
        u.order = Order::semmit;
}

void crowd(int32_t n, Match& m) {
    for (int32_t k = 0; k < n; ++k)
        addUnit(m.arrange(), UnitKind::puffancs, 2000, 2000, 0);
}

void row(const char* scene, const Timing& grid, const Timing* plain) {
    std::printf("| %s | %zu | %.3f | %.3f | %.3f | %.2f s | %d |", scene, grid.ms.size(),
                grid.at(0.5), grid.at(0.99), grid.at(1.0), grid.totalSeconds, grid.unitsAtEnd);
    // The ratio compares the same ticks: plain scans run only the first part of a long scene.
    if (plain && !plain->ms.empty())
        std::printf(" %.3f / %.3f (first %zu ticks) | %.1f |\n", plain->at(0.5),
                    grid.at(0.5, plain->ms.size()), plain->ms.size(),
                    plain->at(0.5) / std::max(grid.at(0.5, plain->ms.size()), 1e-9));
    else
        std::printf(" - | - |\n");
    std::fflush(stdout);
}

// Frames of `sprites` units spread over the view (and as many again out of view), with the
// software renderer into a 1920 x 1080 surface, as the window draws them without a GPU.
void frames(int32_t sprites, int count) {
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return;
    }
    Match m({1, {1920, 1080}, std::nullopt}, pictures().sizes());
    World& w = m.arrange();
    for (int32_t k = 0; k < sprites; ++k) {
        addUnit(w, k % 2 ? UnitKind::kozkatona : UnitKind::ellpuffancs, 20 + (k * 37) % 1880,
                20 + (k * 53) % 900, static_cast<uint8_t>(k % 2));
        addUnit(w, UnitKind::puffancs, 2500 + (k * 37) % 3000, 1500 + (k * 53) % 2500, 0);
        w.units.back().selected = true;
    }
    for (int32_t k = 0; k < sprites; k += 10)
        w.units[static_cast<std::size_t>(k)].selected = true;  // some health bars too
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, w.screenW, w.screenH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    TTF_Font* font = TTF_OpenFont(findSansFont().c_str(), 15);
    Timing t;
    {
        SdlCanvas canvas(r, pictures(), font);
        for (int k = 0; k < count + 3; ++k) {
            const auto a = Clock::now();
            FormPaint(w, canvas, {100, 1000});
            SDL_RenderPresent(r);
            if (k >= 3)  // the first frames make the text textures
                t.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        }
    }
    t.unitsAtEnd = w.unitCount;
    char name[96];
    std::snprintf(name, sizeof name, "frame 1920 x 1080, %d sprites in view (%d in all)", sprites,
                  w.unitCount);
    row(name, t, nullptr);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false, gridOnly = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--grid-only") == 0)
            gridOnly = true;
        else if (std::strcmp(argv[i], "--cpu-time") == 0)
            cpuTime = true;
        else if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc)
            only = argv[++i];
        else
            return std::fprintf(stderr,
                                "usage: skirmish_scenes [--quick] [--scene NAME] [--grid-only] "
                                "[--cpu-time]\n"),
                   2;
    }
    skipPlain = gridOnly;
    auto wanted = [&](const char* name) { return only.empty() || only == name; };
    std::printf(
        "| scene | ticks | median ms | p99 ms | slowest ms | total | units at end |"
        " median ms plain / grid, same ticks | ratio |\n|---|---|---|---|---|---|---|---|---|\n");
    if (wanted("armies")) {
        for (int32_t n : {1000, 2000, 5000, 10000}) {
            const uint64_t ticks = quick ? 50 : 500;
            // Plain scans grow with the square of the army: fewer ticks tell their median.
            const uint64_t plainTicks = n >= 5000 ? 20 : (quick ? 20 : 100);
            auto make = [n](Match& m) { armies(n, m); };
            const Timing grid = timeTicks(make, ticks, false);
            const Timing plain = timeTicks(make, plainTicks, true);
            char name[64];
            std::snprintf(name, sizeof name, "armies, %d units", n);
            row(name, grid, &plain);
        }
    }
    if (wanted("standing")) {
        for (int32_t n : {1000, 2000, 4000, 10000}) {
            auto make = [n](Match& m) { standing(n, m); };
            const Timing grid = timeTicks(make, quick ? 50 : 200, false);
            const Timing plain = timeTicks(make, n >= 4000 ? 10 : (quick ? 10 : 50), true);
            char name[64];
            std::snprintf(name, sizeof name, "standing blocks, %d units", n);
            row(name, grid, &plain);
        }
    }
    if (wanted("crowd")) {
        auto make = [](Match& m) { crowd(1000, m); };
        const Timing grid = timeTicks(make, quick ? 200 : 2000, false);
        const Timing plain = timeTicks(make, quick ? 200 : 2000, true);
        row("idle crowd, 1000 workers on one spot", grid, &plain);
    }
    if (wanted("hour")) {
        const uint64_t ticks = quick ? 36000 : 360000;
        const Timing grid = timeTicks(started, ticks, false);
        const Timing plain = timeTicks(started, quick ? 36000 : 80000, true);
        row(quick ? "unattended, seed 8, 6 minutes" : "unattended hour, seed 8", grid, &plain);
    }
    if (wanted("frame")) frames(2000, quick ? 20 : 200);
    return 0;
}
