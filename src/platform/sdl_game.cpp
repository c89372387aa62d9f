// Window, event loop and timers. A fixed 10 ms step on the performance counter drives the tick;
// the computer timer rides on the same game clock. At most one frame is drawn per pass and
// only when a tick ran or the window needs it; the loop sleeps until the next tick is due.
#include "platform/sdl_game.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/picture_files.h"
#include "platform/sdl_canvas.h"
#include "sim/tick.h"
#include "ui/input.h"
#include "ui/keyboard.h"
#include "ui/render.h"
#include "world/startup.h"

namespace skirmish {
namespace {

constexpr double kTickSeconds = 0.010;
constexpr int kMaxCatchUpTicks = 10;  // after a stall the game slows down instead of racing
constexpr int kFontPixels = 15;
constexpr const char* kWindowCaption = "Form1";  // the title the task bar shows

class WindowHost final : public Host {
  public:
    explicit WindowHost(uint32_t seed) : rng_(seed) {}
    uint32_t random(uint32_t n) override { return rng_.below(n); }
    Point pointer() const override {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        return {x, y};
    }
    void close() override { closing_ = true; }
    bool closing() const { return closing_; }

  private:
    Rng rng_;
    bool closing_ = false;
};

// Without a GPU, SDL's OpenGL renderer runs on a software rasteriser that is several times
// slower than SDL's own software renderer; where a GPU device exists, ask the driver what it is
// before choosing (a virtual display may still rasterise in software).
bool glIsSoftware() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return true;
    std::string name;
    if (SDL_GLContext ctx = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned kGlRenderer = 0x1F01;
        if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            if (const unsigned char* s = get(kGlRenderer)) name = reinterpret_cast<const char*>(s);
        SDL_GL_DeleteContext(ctx);
    }
    SDL_DestroyWindow(probe);
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (name.empty() || name.find(soft) != std::string::npos) return true;
    return false;
}

// A machine without a GPU device node has no hardware OpenGL to find: asking would only load the
// GL stack (about 0.2 s and 60 MB) to learn that it is a software rasteriser.
bool gpuDevicePresent() {
    const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (soft && *soft && std::string(soft) != "0") return false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

void chooseRenderer() {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (asked && *asked) return;  // the user's SDL settings win
    if (!gpuDevicePresent() || glIsSoftware()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

int32_t keyCode(SDL_Keycode k) {
    switch (k) {
        case SDLK_LEFT:
            return kKeyLeft;
        case SDLK_UP:
            return kKeyUp;
        case SDLK_RIGHT:
            return kKeyRight;
        case SDLK_DOWN:
            return kKeyDown;
        case SDLK_l:
            return kKeyL;
        case SDLK_ESCAPE:
            return kKeyEsc;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return kKeyEnter;
        case SDLK_y:
            return kKeyY;
        case SDLK_n:
            return kKeyN;
        default:
            return 0;
    }
}

bool mouseButton(Uint8 b, MouseButton& out) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            out = MouseButton::left;
            return true;
        case SDL_BUTTON_RIGHT:
            out = MouseButton::right;
            return true;
        case SDL_BUTTON_MIDDLE:
            out = MouseButton::middle;
            return true;
        default:
            return false;
    }
}

// Returns true when the frame must be drawn again.
bool handle(const SDL_Event& e, World& w, WindowHost& host) {
    MouseButton button;
    switch (e.type) {
        case SDL_QUIT:
            host.close();
            return false;
        case SDL_KEYDOWN:
            if (int32_t code = keyCode(e.key.keysym.sym)) onKeyDown(w, host, code);
            return false;
        case SDL_MOUSEBUTTONDOWN:
            if (mouseButton(e.button.button, button))
                onMouseDown(w, host, button, e.button.x, e.button.y);
            return false;
        case SDL_MOUSEBUTTONUP:
            if (mouseButton(e.button.button, button))
                onMouseUp(w, host, button, e.button.x, e.button.y);
            return false;
        case SDL_MOUSEMOTION:
            onMouseMove(w, e.motion.x, e.motion.y);
            return false;
        case SDL_WINDOWEVENT:
            return e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
        default:
            return false;
    }
}

struct Sdl {
    bool video = false, ttf = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    TTF_Font* font = nullptr;
    ~Sdl() {
        if (font) TTF_CloseFont(font);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (ttf) TTF_Quit();
        if (video) SDL_Quit();
    }
};

int fail(const std::string& message) {
    std::fprintf(stderr, "skirmish: %s\n", message.c_str());
    return 1;
}

// With SKIRMISH_REPORT_FIRST_FRAME set, the game says on stderr when its first frame is on the
// screen, for the start-up benchmark; it then plays on as usual.
void reportFirstFrame() {
    static bool reported = false;
    if (reported || !std::getenv("SKIRMISH_REPORT_FIRST_FRAME")) return;
    reported = true;
    std::fprintf(stderr, "skirmish: first frame presented\n");
    std::fflush(stderr);
}

void drawFrame(World& world, const WindowHost& host, SdlCanvas& canvas, SDL_Renderer* renderer) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    FormPaint(world, canvas, host.pointer());
    SDL_RenderPresent(renderer);
    reportFirstFrame();
    world.beams.clear();  // a beam is seen on one frame only
}

// Ticks on a fixed step, handles input between them and draws after them, until closing.
void runLoop(World& world, WindowHost& host, SdlCanvas& canvas, SDL_Renderer* renderer) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const auto tickCounts = static_cast<Uint64>(kTickSeconds * frequency);
    Uint64 next = SDL_GetPerformanceCounter() + tickCounts;
    bool redraw = true;
    while (!host.closing()) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            redraw = handle(e, world, host) || redraw;
        if (host.closing()) break;

        int ran = 0;
        Uint64 now = SDL_GetPerformanceCounter();
        while (now >= next && ran < kMaxCatchUpTicks) {
            advance(world, host);
            next += tickCounts;
            ++ran;
        }
        if (now >= next) next = now + tickCounts;  // too far behind: drop the backlog
        if (ran > 0 || redraw) {
            drawFrame(world, host, canvas, renderer);
            redraw = false;
        }
        now = SDL_GetPerformanceCounter();
        if (now < next) {
            // Sleep until the next tick, waking at once for input.
            const auto ms = static_cast<int>((next - now) * 1000 / static_cast<Uint64>(frequency));
            if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
        }
    }
}

}  // namespace

int runGame() {
    Sdl sdl;
    // Pictures first: a broken one stops the game before any window opens.
    PictureFiles pictures;
    std::string error;
    if (!loadPictureFiles("", pictures, error)) return fail(error);

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0)
        return fail(std::string("no display to open the game window on: ") + SDL_GetError());
    sdl.video = true;
    // Without a display SDL falls back to drawing into memory, where nobody could see the game.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy")
        return fail("no display to open the game window on (is DISPLAY or WAYLAND_DISPLAY set?)");
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return fail(std::string("cannot read the screen size: ") + SDL_GetError());
    if (TTF_Init() != 0)
        return fail(std::string("cannot start the font engine: ") + TTF_GetError());
    sdl.ttf = true;
    const std::string fontFile = findSansFont();
    if (fontFile.empty())
        return fail("no sans-serif font found by fontconfig (install fonts-dejavu-core)");
    sdl.font = TTF_OpenFont(fontFile.c_str(), kFontPixels);
    if (!sdl.font) return fail(fontFile + ": cannot open font: " + TTF_GetError());

    chooseRenderer();
    // Borderless over the whole screen at once; the full-screen state is asked for after the
    // first frame is up, since the request waits for the window manager (on X11 up to 0.1 s).
    sdl.window = SDL_CreateWindow(kWindowCaption, 0, 0, mode.w, mode.h, SDL_WINDOW_BORDERLESS);
    if (!sdl.window) return fail(std::string("cannot open the window: ") + SDL_GetError());
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
    if (!sdl.renderer) return fail(std::string("cannot draw in the window: ") + SDL_GetError());
    SdlCanvas canvas(sdl.renderer, pictures, sdl.font);
    if (!canvas.ok()) return fail(canvas.error());

    const auto seed = static_cast<uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFFFFu);
    WindowHost host(seed);
    World world;
    FormCreate(world, mode.w, mode.h, pictures.sizes(), host);

    drawFrame(world, host, canvas, sdl.renderer);
    SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    runLoop(world, host, canvas, sdl.renderer);
    return 0;
}

}  // namespace skirmish
