// Start-up talks to the display before anything can be shown. A display that takes the
// connection and then never answers would hold the game there without a word; while the watch
// is armed, it gives up after a few seconds instead: a line naming the display, status 1.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace skirmish {

inline constexpr int kDisplayAnswerSeconds = 8;

class DisplayWatch {
  public:
    DisplayWatch();
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

    // The display has `kDisplayAnswerSeconds` from now to answer, until `disarm`.
    void arm();
    void disarm();

  private:
    void watch();
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false, stopping_ = false;
    std::chrono::steady_clock::time_point deadline_;
    std::thread thread_;
};

}  // namespace skirmish
