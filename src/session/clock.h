// The clock (kTicksPerSecond ticks a second at full speed) every way of playing in real time
// runs on (the window, the page, the watcher): a fixed step, at most a tenth of a second caught
// up at once after a stall (the game slows down rather than racing), and a speed in percent.
#pragma once

#include <algorithm>

#include "world/world.h"

namespace skirmish {

inline constexpr double kTickMs = 1000.0 / kTicksPerSecond;

class GameClock {
  public:
    explicit GameClock(int speedPercent = 100) { setSpeed(speedPercent); }
    // The step is 10 ms x 100 / percent, and the catch-up clamp scales with the speed.
    void setSpeed(int percent) {
        step_ = kTickMs * 100 / percent;
        most_ = std::max(1, kMostCaughtUp * percent / 100);
    }
    // The steps due after `elapsedMs` more of wall time; a backlog beyond the clamp is dropped.
    int due(double elapsedMs) {
        carry_ += std::max(0.0, elapsedMs);
        int n = static_cast<int>(carry_ / step_);
        carry_ -= n * step_;
        if (n > most_) n = most_, carry_ = 0;
        return n;
    }
    // Wall time until the next step is due.
    double msToNext() const { return std::max(0.0, step_ - carry_); }

  private:
    static constexpr int kMostCaughtUp = 10;  // steps at full speed: 100 ms
    double step_ = kTickMs, carry_ = 0;
    int most_ = kMostCaughtUp;
};

}  // namespace skirmish
