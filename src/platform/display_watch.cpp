// The watch over the display's first answers.
#include "platform/display_watch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace skirmish {

DisplayWatch::DisplayWatch() : thread_([this] { watch(); }) {}

DisplayWatch::~DisplayWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DisplayWatch::arm() {
    {
        std::lock_guard lock(mutex_);
        armed_ = true;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(kDisplayAnswerSeconds);
    }
    changed_.notify_all();
}

void DisplayWatch::disarm() {
    {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }
    changed_.notify_all();
}

void DisplayWatch::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!armed_) {
            changed_.wait(lock);
            continue;
        }
        if (changed_.wait_until(lock, deadline_) != std::cv_status::timeout || !armed_ || stopping_)
            continue;
        const char* x = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const std::string name = wayland && *wayland ? wayland : x && *x ? x : "";
        std::fprintf(stderr, "skirmish: the display %s does not answer (gave up after %d s)\n",
                     name.c_str(), kDisplayAnswerSeconds);
        // The main thread is held inside the display's library: nothing else can end it. Nothing
        // has been written yet that an exit without clean-up could lose.
        std::_Exit(1);
    }
}

}  // namespace skirmish
