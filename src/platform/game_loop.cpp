// The loops, their clock and the frame.
#include "platform/game_loop.h"

#include <cstdio>
#include <cstdlib>

#include "platform/sdl_input.h"
#include "ui/render.h"

namespace skirmish {
namespace {

constexpr double kTickSeconds = 0.010;
constexpr int kMaxCatchUpSteps = 10;  // after a stall the game slows down instead of racing

// The game's clock: a fixed 10 ms step on the performance counter, at most kMaxCatchUpSteps
// caught up in one pass.
class Clock {
  public:
    Clock()
        : frequency_(static_cast<double>(SDL_GetPerformanceFrequency())),
          step_(static_cast<Uint64>(kTickSeconds * frequency_)),
          next_(SDL_GetPerformanceCounter() + step_) {}
    // Steps due now, at most kMaxCatchUpSteps; a longer backlog is dropped.
    int due() {
        int n = 0;
        const Uint64 now = SDL_GetPerformanceCounter();
        while (now >= next_ && n < kMaxCatchUpSteps) {
            next_ += step_;
            ++n;
        }
        if (now >= next_) next_ = now + step_;  // too far behind
        return n;
    }
    // Sleeps until the next step, waking at once for input.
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

// With SKIRMISH_REPORT_FIRST_FRAME set, the game says on stderr when its first frame is on the
// screen, for the start-up benchmark; it then plays on as usual.
void reportFirstFrame() {
    static bool reported = false;
    if (reported || !std::getenv("SKIRMISH_REPORT_FIRST_FRAME")) return;
    reported = true;
    std::fprintf(stderr, "skirmish: first frame presented\n");
    std::fflush(stderr);
}

void present(const World& w, Screen& screen, Point pointer, const FrameOptions& options,
             const ReplayStatus* replay = nullptr) {
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
    FormPaint(w, *screen.canvas, pointer, options);
    if (replay) drawReplayStatus(w, *screen.canvas, *replay);
    SDL_RenderPresent(screen.renderer);
    reportFirstFrame();
}

// Alt held shows every health bar; it is read from the keyboard's state on every key event.
bool altChanged(const SDL_Event& e, bool& altHeld) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    const bool alt = (SDL_GetModState() & KMOD_ALT) != 0;
    const bool changed = alt != altHeld;
    altHeld = alt;
    return changed;
}

bool needsRedraw(const SDL_Event& e) {
    return e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                         e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
}

// The watcher's view has no match behind it: a host that closes the window and whose numbers
// nothing that matters draws.
class WatcherHost final : public Host {
  public:
    uint32_t random(uint32_t n) override { return rng_.below(n); }
    Point pointer() const override { return pointer_; }
    void close() override { closing_ = true; }
    bool closing() const { return closing_; }
    void movePointer(Point p) { pointer_ = p; }

  private:
    Rng rng_{0};
    Point pointer_{};
    bool closing_ = false;
};

}  // namespace

void drawFirstFrame(const World& w, Screen& screen) {
    present(w, screen, {}, {});
}

void playLoop(Match& match, Screen& screen, Recorder* recorder) {
    Clock clock;
    bool paused = false, altHeld = false, redraw = true, quit = false, told = false;
    World& w = match.world();
    while (!quit && !match.closed()) {
        SDL_Event e;
        // Nothing reaches the game after it has been told to close.
        while (!quit && !match.closed() && SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                quit = true;
                break;
            }
            redraw = needsRedraw(e) || altChanged(e, altHeld) || redraw;
            if (isPauseKey(e)) {
                paused = !paused;
                redraw = true;
                continue;
            }
            const auto in = inputOf(e);
            if (!in) continue;
            // While paused the player may scroll, switch the language and use the exit box and
            // the minimap; a press on the battlefield or the panel's icons does nothing.
            if (paused && in->kind == Input::press && !controlAt(w, {in->x, in->y})) continue;
            if (recorder) recorder->input(w.tick, *in);
            match.input(*in);
            redraw = redraw || paused;  // while paused no tick will draw the change
        }
        if (quit || match.closed()) break;
        // The pause stops the ticks, and with them the computer's timer, which counts ticks.
        const int due = clock.due();
        const int ran = paused ? 0 : due;
        for (int k = 0; k < ran; ++k)
            match.step();
        if (recorder && recorder->failed() && !told) told = redraw = true;  // say it at once
        if (ran > 0 || redraw) {
            present(w, screen, match.host().pointer(),
                    {paused, altHeld,
                     told ? recordingLostText(w.language, recorder->path()) : std::string()});
            w.beams.clear();  // a beam is seen on one frame only
            redraw = false;
        }
        clock.wait();
    }
}

int watchLoop(Watcher& watcher, Screen& screen, const std::string& path) {
    Clock clock;
    WatcherHost host;
    bool altHeld = false, redraw = true, reported = false;
    while (!host.closing()) {
        SDL_Event e;
        while (!host.closing() && SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                host.close();
                break;
            }
            altChanged(e, altHeld);
            redraw = true;  // the watcher's view changes with their own input
            if (const auto k = watchKeyOf(e)) {
                watcher.control(*k);
                continue;
            }
            if (const auto in = inputOf(e)) {
                if (in->kind != Input::key) host.movePointer({in->x, in->y});
                watcher.input(*in, host);
            }
        }
        if (host.closing()) break;
        const int ran = watcher.run(clock.due());
        if (watcher.done() && !reported) {
            if (watcher.exitStatus() == 2)
                std::fprintf(stderr, "skirmish: %s: %s\n", path.c_str(), watcher.summary().c_str());
            else
                std::printf("%s\n", watcher.summary().c_str());
            std::fflush(stdout);
            reported = true;
            redraw = true;
        }
        if (ran > 0 || redraw) {
            const ReplayStatus status = watcher.status();
            present(watcher.frame(), screen, host.pointer(), FrameOptions{false, altHeld, {}},
                    &status);
            redraw = false;
        }
        if (watcher.done())
            SDL_WaitEventTimeout(nullptr, 100);
        else
            clock.wait();
    }
    return watcher.done() ? watcher.exitStatus() : 0;
}

}  // namespace skirmish
