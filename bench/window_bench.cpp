// Frames drawn into a real window with each of SDL's render drivers, to choose the fast path.
// Needs a display: DISPLAY=:1 build/test/bench/skirmish_window_bench
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include "match/hash.h"
#include "match/match.h"
#include "platform/picture_files.h"
#include "platform/sdl_canvas.h"
#include "ui/render.h"
#include "world/create.h"

namespace {

using namespace skirmish;

// Times a fixed scene drawn with one SDL render driver into a borderless window as large as the
// desktop. The hints come first because SDL reads them when it makes the window and renderer. Each
// call sets SDL up and, once drawing is done, shuts it down again, so one driver's run leaves no
// window or renderer to the next.
void frames(benchmark::State& state, const char* driver, bool framebufferAcceleration) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, framebufferAcceleration ? "1" : "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        state.SkipWithError("no display");
        return;
    }
    PictureFiles files;
    std::string error;
    if (!loadPictureFiles(SKIRMISH_ASSETS, files, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SDL_DisplayMode mode;
    SDL_GetDesktopDisplayMode(0, &mode);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, mode.w, mode.h, SDL_WINDOW_BORDERLESS);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    TTF_Font* font = TTF_OpenFont(findSansFont().c_str(), 15);
    {
        // The block ends the canvas before the font and renderer it was given are destroyed below.
        SdlCanvas canvas(renderer, files, font);
        Match m({1, {mode.w, mode.h}, std::nullopt}, files.sizes());
        World& w = m.arrange();
        // Fifteen to a row, 40 pixels apart, sides alternating: unit 59 stands at x 660, y 220.
        for (int i = 0; i < 60; ++i)
            addUnit(w, UnitKind::kozkatona, 100 + (i % 15) * 40, 100 + (i / 15) * 40, i % 2);
        for (Tpuffancsok& u : w.units)
            u.selected = true;
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer, &info);
        // Names the driver in use: the hint is a request, and SDL may fall back to another one.
        state.SetLabel(info.name);
        for (auto _ : state) {
            SDL_Event e;
            // Empties the event queue inside the timed loop, so that the window keeps responding.
            while (SDL_PollEvent(&e)) {
            }
            SDL_RenderClear(renderer);
            FormPaint(w, canvas, {100, 650});
            SDL_RenderPresent(renderer);
        }
    }
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
}

void BM_FrameOpenGL(benchmark::State& state) {
    frames(state, "opengl", true);
}
void BM_FrameSoftware(benchmark::State& state) {
    frames(state, "software", false);
}
BENCHMARK(BM_FrameOpenGL)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FrameSoftware)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
