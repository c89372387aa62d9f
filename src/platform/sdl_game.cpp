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
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/picture_files.h"
#include "platform/sdl_canvas.h"
#include "runner/recording.h"
#include "runner/runner.h"
#include "sim/tick.h"
#include "ui/input.h"
#include "ui/keyboard.h"
#include "ui/minimap.h"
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
    // Where the last mouse event happened, not where the pointer is now: what the game reads is
    // then always what a recording of its input says.
    Point pointer() const override { return pointer_; }
    void close() override { closing_ = true; }
    bool closing() const { return closing_; }
    void movePointer(Point p) { pointer_ = p; }

  private:
    Rng rng_;
    Point pointer_{};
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
        case SDLK_HOME:
            return kKeyHome;
        default:
            return 0;
    }
}

// Left and right as themselves; the middle and any extra button as "middle", which selects
// nothing but, released, ends a rectangle drag like any button.
MouseButton mouseButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return MouseButton::left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::right;
        default:
            return MouseButton::middle;
    }
}

// The game's input in an SDL event, if it holds any.
std::optional<Input> inputOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            if (int32_t code = keyCode(e.key.keysym.sym)) return Input{Input::key, {}, 0, 0, code};
            return std::nullopt;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return Input{e.type == SDL_MOUSEBUTTONDOWN ? Input::press : Input::release,
                         mouseButton(e.button.button), e.button.x, e.button.y, 0};
        case SDL_MOUSEMOTION:
            return Input{Input::move, {}, e.motion.x, e.motion.y, 0};
        default:
            return std::nullopt;
    }
}

// Hands the input to the game, the pointer first, and writes it down when recording.
void deliverInput(const Input& in, World& w, WindowHost& host, Recorder* recorder) {
    if (in.kind != Input::key) host.movePointer({in.x, in.y});
    if (recorder) recorder->input(w.tick, in);
    deliver(w, host, in);
}

// The window's own state: the pause, which no rule knows of, and Alt held.
struct WindowState {
    bool paused = false;
    bool altHeld = false;
    FrameOptions frame() const { return {paused, altHeld}; }
};

bool isPauseKey(const SDL_Event& e) {
    return e.type == SDL_KEYDOWN && e.key.repeat == 0 &&
           (e.key.keysym.sym == SDLK_p || e.key.keysym.sym == SDLK_PAUSE);
}

// Returns true when the frame must be drawn again.
bool handle(const SDL_Event& e, World& w, WindowHost& host, WindowState& state,
            Recorder* recorder) {
    if (e.type == SDL_QUIT) {
        host.close();
        return false;
    }
    if (e.type == SDL_WINDOWEVENT)
        return e.window.event == SDL_WINDOWEVENT_EXPOSED ||
               e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
    bool altChanged = false;
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        const bool alt = (SDL_GetModState() & KMOD_ALT) != 0;
        altChanged = alt != state.altHeld;
        state.altHeld = alt;
        if (isPauseKey(e)) {
            state.paused = !state.paused;
            return true;
        }
    }
    const auto in = inputOf(e);
    if (!in) return altChanged;
    // While paused the player may scroll, switch the language and use the exit box and the
    // minimap; a press on the battlefield or the panel's icons does nothing.
    if (state.paused && in->kind == Input::press && !controlAt(w, {in->x, in->y}))
        return altChanged;
    deliverInput(*in, w, host, recorder);
    return altChanged || state.paused;  // while paused no tick will draw the change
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

int fail(const std::string& message, int status = 1) {
    std::fprintf(stderr, "skirmish: %s\n", message.c_str());
    return status;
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

void drawFrame(World& world, const WindowHost& host, SdlCanvas& canvas, SDL_Renderer* renderer,
               const FrameOptions& options = {}) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    FormPaint(world, canvas, host.pointer(), options);
    SDL_RenderPresent(renderer);
    reportFirstFrame();
    world.beams.clear();  // a beam is seen on one frame only
}

// The game's clock: a fixed 10 ms step on the performance counter, at most kMaxCatchUpTicks
// caught up in one pass.
class Clock {
  public:
    Clock()
        : frequency_(static_cast<double>(SDL_GetPerformanceFrequency())),
          step_(static_cast<Uint64>(kTickSeconds * frequency_)),
          next_(SDL_GetPerformanceCounter() + step_) {}
    // Ticks due now, at most kMaxCatchUpTicks; a longer backlog is dropped.
    int due() {
        int n = 0;
        const Uint64 now = SDL_GetPerformanceCounter();
        while (now >= next_ && n < kMaxCatchUpTicks) {
            next_ += step_;
            ++n;
        }
        if (now >= next_) next_ = now + step_;  // too far behind
        return n;
    }
    // Sleeps until the next tick, waking at once for input.
    void wait() const {
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now >= next_) return;
        const auto ms = static_cast<int>((next_ - now) * 1000 / static_cast<Uint64>(frequency_));
        if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
    }

  private:
    double frequency_;
    Uint64 step_, next_;
};

// Ticks on a fixed step, handles input between them and draws after them, until closing.
void runLoop(World& world, WindowHost& host, SdlCanvas& canvas, SDL_Renderer* renderer,
             Recorder* recorder) {
    Clock clock;
    WindowState state;
    bool redraw = true;
    while (!host.closing()) {
        SDL_Event e;
        // Nothing reaches the game after it has been told to close.
        while (!host.closing() && SDL_PollEvent(&e))
            redraw = handle(e, world, host, state, recorder) || redraw;
        if (host.closing()) break;
        // The pause stops the ticks, and with them the computer's timer, which counts ticks.
        const int due = clock.due();
        const int ran = state.paused ? 0 : due;
        for (int k = 0; k < ran; ++k)
            advance(world, host);
        if (ran > 0 || redraw) {
            drawFrame(world, host, canvas, renderer, state.frame());
            redraw = false;
        }
        clock.wait();
    }
}

// What the watcher of a replay sees: the match as recorded, through a camera of their own, with
// an exit box of their own. Their input reaches only this view, which is refreshed from the
// match before every frame, so a click on the battlefield changes nothing.
void refreshView(World& view, const World& match) {
    const int32_t camX = view.camX, camY = view.camY;
    std::optional<ExitPrompt> prompt = view.exitPrompt;
    const Widget pressed = view.pressed;
    const bool minimapHeld = view.minimapHeld;
    view = match;
    view.camX = camX, view.camY = camY;
    view.exitPrompt = std::move(prompt);
    view.pressed = pressed;
    view.minimapHeld = minimapHeld;
    for (Beam& b : view.beams) {  // drawn with the match's camera: move them to the watcher's
        b.x1 += camX - match.camX, b.x2 += camX - match.camX;
        b.y1 += camY - match.camY, b.y2 += camY - match.camY;
    }
}

// Plays a recording at the game's speed: its inputs reach the match at their ticks, exactly as
// skirmish-sim delivers them, until its end line or its last input.
void runReplay(World& match, ScriptReader& reader, WindowHost& host, SdlCanvas& canvas,
               SDL_Renderer* renderer) {
    ScriptHost matchHost(*reader.header().seed);
    World view = match;
    view.camX = view.camY = 0;
    Clock clock;
    WindowState state;
    ScriptEvent pending;
    std::string error;
    bool have = reader.take(pending, error);
    bool over = false, redraw = true;
    while (!host.closing()) {
        SDL_Event e;
        while (!host.closing() && SDL_PollEvent(&e)) {
            handle(e, view, host, state, nullptr);
            redraw = true;  // the watcher's view changes with their own input
        }
        if (host.closing()) break;
        const int due = clock.due();
        const int ran = over || state.paused ? 0 : due;
        for (int k = 0; k < ran && !over; ++k) {
            while (have && pending.tick <= match.tick && !matchHost.closed()) {
                if (!applyEvent(match, matchHost, pending, error)) break;
                have = reader.take(pending, error);
            }
            const auto& end = reader.header().endTick;
            over = matchHost.closed() || !error.empty() || (end && match.tick >= *end) ||
                   (!end && !have);
            if (over) {
                if (error.empty()) reader.drain(error);
                std::printf("%s\n", checkReplay(reader.header(), match).summary().c_str());
                if (!error.empty()) std::printf("stopped: %s\n", error.c_str());
                std::fflush(stdout);
                break;
            }
            advance(match, matchHost);
        }
        if (ran > 0 || redraw) {
            refreshView(view, match);
            match.beams.clear();
            drawFrame(view, host, canvas, renderer, state.frame());
            redraw = false;
        }
        if (over)
            SDL_WaitEventTimeout(nullptr, 100);
        else
            clock.wait();
    }
}

}  // namespace

int runGame(const GameOptions& options) {
    Sdl sdl;
    // Pictures first: a broken one stops the game before any window opens.
    PictureFiles pictures;
    std::string error, folder;
    if (!findPictureFolder(folder, error) || !loadPictureFiles(folder, pictures, error))
        return fail(error);

    // A recording to show is read up to its first input before anything opens, so a bad one
    // is reported like a bad picture.
    std::ifstream replayFile;
    std::istringstream none;
    const bool replaying = !options.replay.empty();
    if (replaying && !openScriptFile(options.replay, replayFile, error)) return fail(error, 2);
    ScriptReader reader(replaying ? static_cast<std::istream&>(replayFile) : none, true);
    if (!reader.readHeader(error)) return fail(options.replay + ": " + error, 2);
    if (replaying && (!reader.header().seed || !reader.header().screen))
        return fail(options.replay + ": a recording starts with its seed and screen", 2);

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

    // The game's screen: the whole display, a window of the asked size, or what was recorded.
    int32_t width = mode.w, height = mode.h;
    if (replaying) width = reader.header().screen->w, height = reader.header().screen->h;
    if (options.windowW) width = *options.windowW, height = *options.windowH;
    const bool fullScreen = width == mode.w && height == mode.h && !options.windowW;

    chooseRenderer();
    // Borderless over the whole screen at once; the full-screen state is asked for after the
    // first frame is up, since the request waits for the window manager (on X11 up to 0.1 s).
    sdl.window = fullScreen
                     ? SDL_CreateWindow(kWindowCaption, 0, 0, width, height, SDL_WINDOW_BORDERLESS)
                     : SDL_CreateWindow(kWindowCaption, SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (!sdl.window) return fail(std::string("cannot open the window: ") + SDL_GetError());
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
    if (!sdl.renderer) return fail(std::string("cannot draw in the window: ") + SDL_GetError());
    SdlCanvas canvas(sdl.renderer, pictures, sdl.font);
    if (!canvas.ok()) return fail(canvas.error());

    uint32_t seed = static_cast<uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFFFFu);
    if (options.seed) seed = *options.seed;
    if (replaying) seed = *reader.header().seed;
    WindowHost host(seed);
    World world;
    if (replaying) {
        // The match runs on the recorded screen; the window shows as much of it as fits.
        ScriptHost matchHost(seed);
        FormCreate(world, reader.header().screen->w, reader.header().screen->h, pictures.sizes(),
                   matchHost);
        world.language = reader.header().language.value_or(0);
    } else {
        FormCreate(world, width, height, pictures.sizes(), host);
        if (options.language) world.language = *options.language;
    }

    Recorder recorder;
    if (!options.record.empty() &&
        !recorder.open(options.record, seed, width, height, world.language, error))
        return fail(error);

    drawFrame(world, host, canvas, sdl.renderer);
    if (fullScreen) SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (replaying)
        runReplay(world, reader, host, canvas, sdl.renderer);
    else
        runLoop(world, host, canvas, sdl.renderer, recorder.isOpen() ? &recorder : nullptr);
    if (recorder.isOpen()) recorder.finish(world);
    return 0;
}

}  // namespace skirmish
