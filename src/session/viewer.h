// A recording as a person watches it, one for the window and the page, above the watcher as the
// session is above the match: the watcher, its clock, and the host of the watcher's own view (the
// pointer and the exit box's Yes). A platform hands over the mouse, the keys by their meaning,
// the wall-clock time and a canvas; the viewer does the rest, a long jump's progress and Esc
// during it included.
#pragma once

#include <cstdint>

#include "session/clock.h"
#include "session/keys.h"
#include "session/watcher.h"
#include "ui/canvas.h"
#include "ui/render.h"

namespace skirmish {

class Viewer {
  public:
    explicit Viewer(Watcher watcher) : watcher_(std::move(watcher)) {}

    // The mouse: the pointer goes where it happened, then the watcher's view takes it.
    void mouse(const Input& in);
    // A key by its meaning (`ctrl` held, `repeat` held down). While a long jump is under way Esc
    // stops it where it has come to and every other key waits; otherwise the watcher's keys
    // (pause, speed, ahead, whose view) and the view's (scrolling, the exit box). True when it
    // was taken.
    bool key(const KeyMeaning& m, bool ctrl, bool repeat);
    // `ms` of wall time since the last call: the ticks it gives at the watcher's speed, or the
    // next part of a jump. Returns the ticks run.
    int advance(double ms);
    // Draws what the watcher sees now: a long jump's progress on black, or the frame with the
    // replay's strip.
    void draw(Canvas& c, const FrameOptions& options);
    // Until when nothing needs running (ms), for a loop that sleeps between frames.
    double msToNext() const { return clock_.msToNext(); }

    // The exit box's Yes was given.
    bool closing() const { return host_.closing; }
    Point pointer() const { return host_.at; }
    Watcher& watcher() { return watcher_; }
    const Watcher& watcher() const { return watcher_; }

  private:
    // The watcher's view has no match behind it: closing is all its host does that matters.
    struct ViewHost final : Host {
        uint32_t random(uint32_t n) override { return rng.below(n); }
        Point pointer() const override { return at; }
        void close() override { closing = true; }
        Rng rng{0};
        Point at{};
        bool closing = false;
    };

    Watcher watcher_;
    GameClock clock_;
    ViewHost host_;
};

}  // namespace skirmish
