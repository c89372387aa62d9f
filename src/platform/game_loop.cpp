// The loops, their clock and the frame.
#include "platform/game_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "match/cues.h"
#include "match/help.h"
#include "platform/sdl_input.h"
#include "ui/camera.h"
#include "ui/render.h"
#include "ui/screen.h"
#include "ui/widgets.h"

namespace skirmish {
namespace {

constexpr double kTickSeconds = 0.010;
constexpr int kMaxCatchUpSteps = 10;  // after a stall the game slows down instead of racing

// The game's clock: a fixed step on the performance counter, 10 ms at the original speed, and
// at most 100 ms of wall time caught up in one pass (kMaxCatchUpSteps at 100%).
class Clock {
  public:
    explicit Clock(int speedPercent = 100)
        : frequency_(static_cast<double>(SDL_GetPerformanceFrequency())),
          next_(SDL_GetPerformanceCounter()) {
        setSpeed(speedPercent);
        next_ += step_;
    }
    // The game's speed: the step is 10 ms x 100 / percent, and the catch-up clamp scales with it.
    void setSpeed(int percent) {
        step_ = static_cast<Uint64>(kTickSeconds * frequency_ * 100 / percent);
        maxSteps_ = std::max(1, kMaxCatchUpSteps * percent / 100);
    }
    // Steps due now, at most the clamp; a longer backlog is dropped.
    int due() {
        int n = 0;
        const Uint64 now = SDL_GetPerformanceCounter();
        while (now >= next_ && n < maxSteps_) {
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
    Uint64 step_ = 1, next_;
    int maxSteps_ = kMaxCatchUpSteps;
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

bool withProgress(const std::function<bool()>& step, const std::function<double()>& progress,
                  Size screenSize, uint8_t language, LongWork work, Screen& screen) {
    const Uint64 second = SDL_GetPerformanceFrequency(), began = SDL_GetPerformanceCounter();
    Uint64 drawn = 0;
    while (step()) {
        for (SDL_Event e; SDL_PollEvent(&e);)
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
                return false;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now - began >= second / 10 && now - drawn >= second / 20) {
            SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
            SDL_RenderClear(screen.renderer);
            drawProgress(*screen.canvas, screenSize, language, work, progress());
            SDL_RenderPresent(screen.renderer);
            drawn = now;
        }
    }
    return true;
}

void playLoop(Match& match, Screen& screen, Recorder* recorder, PlayOptions options) {
    Clock clock(options.speedPercent);
    Sound& sound = *screen.sound;
    sound.setMuted(options.muted);
    World& w = match.world();
    bool paused = false, altHeld = false, redraw = true, quit = false, helpOpen = false;
    int speed = options.speedPercent;
    std::string notice;
    Uint64 noticeUntil = 0;
    int lastDigit = 0;
    Uint64 lastDigitAt = 0;
    const Uint64 second = SDL_GetPerformanceFrequency();
    auto give = [&](const Input& in) {
        if (recorder) recorder->input(w.tick, in);
        match.input(in);
        redraw = true;  // while paused no tick would draw the change
    };
    while (!quit && !match.closed()) {
        SDL_Event e;
        // Nothing reaches the game after it has been told to close.
        while (!quit && !match.closed() && SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                quit = true;
                break;
            }
            redraw = needsRedraw(e) || altChanged(e, altHeld) || redraw;
            const Uint64 now = SDL_GetPerformanceCounter();
            if (const auto k = playKeyOf(e)) {
                redraw = true;
                switch (*k) {
                    case PlayKey::help:
                        helpOpen = !helpOpen;
                        break;
                    case PlayKey::pause:
                        if (!helpOpen) paused = !paused;
                        break;
                    case PlayKey::slower:
                        speed = std::max(kSlowest, speed - kSpeedStep);
                        clock.setSpeed(speed);
                        break;
                    case PlayKey::faster:
                        speed = std::min(kFastest, speed + kSpeedStep);
                        clock.setSpeed(speed);
                        break;
                    case PlayKey::mute:
                        sound.setMuted(!sound.muted());
                        break;
                }
                continue;
            }
            // The help screen holds the game: Esc closes it, nothing else reaches the match.
            if (helpOpen) {
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) helpOpen = false;
                redraw = true;
                continue;
            }
            if (auto group = groupInputOf(e)) {
                // The same digit again soon after: to the group.
                if (group->kind == Input::selectGroup && group->code == lastDigit &&
                    now - lastDigitAt < second * 4 / 10)
                    group->kind = Input::showGroup;
                lastDigit = group->kind == Input::keepGroup ? 0 : group->code;
                lastDigitAt = now;
                give(*group);
                continue;
            }
            const auto in = inputOf(e);
            if (!in) continue;
            if (in->kind == Input::press && in->button == MouseButton::left && !w.view.exitPrompt &&
                widgetAt(w, {in->x, in->y}) == Widget::none)
                for (uint8_t k = 0; k < w.buttonCount; ++k)
                    if (iconUnder(w, w.buttons[k], in->x, in->y)) {
                        sound.play(Cue::click);
                        break;
                    }
            // While paused every input works as while running; only the ticks stop.
            give(*in);
            if (in->kind == Input::key && in->code == kKeyHome && !w.view.exitPrompt &&
                !hasMainBuilding(w)) {
                notice = noMainBuildingText(w.language);
                noticeUntil = now + 2 * second;
            }
        }
        if (quit || match.closed()) break;
        // The pause and the help stop the ticks, and with them the computer's timer.
        const int due = clock.due();
        const int ran = paused || helpOpen ? 0 : due;
        for (int k = 0; k < ran; ++k) {
            const CueWatch before = sound.available() ? cueWatch(w) : CueWatch{};
            match.step();
            if (sound.available())
                for (Cue c : cuesOf(before, w))
                    sound.play(c);
        }
        if (recorder && recorder->failed() && notice.empty()) redraw = true;  // say it at once
        if (!notice.empty() && SDL_GetPerformanceCounter() >= noticeUntil) {
            notice.clear();
            redraw = true;
        }
        if (ran > 0 || redraw) {
            FrameOptions frame;
            frame.paused = paused;
            frame.allBars = altHeld;
            frame.speedPercent = speed;
            if (recorder && recorder->failed())
                frame.notice = recordingLostText(w.language, recorder->path());
            else
                frame.notice = notice;
            if (helpOpen) frame.help = helpLines(w);
            present(w, screen, match.host().pointer(), frame);
            w.beams.clear();  // a beam is seen on one frame only
            redraw = false;
        }
        clock.wait();
    }
}

int watchLoop(Watcher& watcher, Screen& screen, const std::string& path) {
    Clock clock;
    if (screen.sound->available()) watcher.onCue([&](Cue c) { screen.sound->play(c); });
    WatcherHost host;
    bool altHeld = false, redraw = true, reported = false;
    const auto report = [&] {
        if (watcher.exitStatus() == 2)
            std::fprintf(stderr, "skirmish: %s: %s\n", path.c_str(), watcher.summary().c_str());
        else
            std::printf("%s\n", watcher.summary().c_str());
        std::fflush(stdout);
        reported = true;
    };
    while (!host.closing()) {
        SDL_Event e;
        while (!host.closing() && SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                host.close();
                break;
            }
            altChanged(e, altHeld);
            redraw = true;  // the watcher's view changes with their own input
            // A long jump shows its progress; Esc stops it where it has come to.
            if (watcher.jumping()) {
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) watcher.cancelJump();
                continue;
            }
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
            report();
            redraw = true;
        }
        if (const auto j = watcher.jumping()) {
            const World& w = watcher.match().world();
            SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
            SDL_RenderClear(screen.renderer);
            drawProgress(*screen.canvas, {w.screenW, w.screenH}, w.language, LongWork::jumping, *j);
            SDL_RenderPresent(screen.renderer);
            redraw = true;  // the frame where the jump ends
            continue;
        }
        if (ran > 0 || redraw) {
            const ReplayStatus status = watcher.status();
            FrameOptions frame;
            frame.allBars = altHeld;
            present(watcher.frame(), screen, host.pointer(), frame, &status);
            redraw = false;
        }
        if (watcher.done())
            SDL_WaitEventTimeout(nullptr, 100);
        else
            clock.wait();
    }
    // Quit before the end: what is known so far is said all the same.
    if (!watcher.done()) {
        watcher.stop();
        report();
    }
    return watcher.exitStatus();
}

}  // namespace skirmish
