// The watcher's loop: ticks from the recording, a view of their own.
#include "session/watcher.h"

#include "world/texts.h"

#include <algorithm>
#include <filesystem>

#include "ui/camera.h"
#include "ui/keyboard.h"

namespace skirmish {
namespace {

constexpr int kMaxSpeed = 8;
constexpr uint64_t kAheadTicks = 10 * kTicksPerSecond;
// Ticks a jump runs before the window looks at its input again: a small part of a second.
constexpr uint64_t kJumpSlice = 20000;

}  // namespace

Watcher::Watcher(Match match, uint64_t lastTick, std::string malformed)
    : match_(std::move(match)), lastTick_(lastTick), malformed_(std::move(malformed)) {
    view_ = match_.world();
    view_.view = View{};  // nothing open, and the view on the recorded player's town hall
    homeKey(view_);
}

void Watcher::control(WatchKey k) {
    switch (k) {
        case WatchKey::pause:
            paused_ = !paused_;
            break;
        case WatchKey::slower:
            speed_ = std::max(1, speed_ / 2);
            break;
        case WatchKey::faster:
            speed_ = std::min(kMaxSpeed, speed_ * 2);
            break;
        case WatchKey::ahead:
            startJump(match_.world().tick + kAheadTicks);
            break;
    }
}

void Watcher::input(const Input& in, Host& host) {
    if (in.kind == Input::press && in.button == MouseButton::left && !view_.view.exitPrompt)
        if (const auto t = replayTimelineTick(view_, status(), {in.x, in.y})) {
            if (*t > match_.world().tick) startJump(*t);
            return;
        }
    deliver(view_, host, in);
}

bool Watcher::tickOnce() {
    if (done_) return false;
    if (!match_.stepScripted()) {
        finish();
        return false;
    }
    return true;
}

int Watcher::run(int steps) {
    if (jumpTarget_ && !done_) {
        const uint64_t before = match_.world().tick;
        startJump(*jumpTarget_);
        return static_cast<int>(match_.world().tick - before);
    }
    if (paused_ || done_) return 0;
    int ran = 0;
    for (int k = 0; k < steps * speed_; ++k) {
        const CueWatch before = listener_ ? cueWatch(match_.world()) : CueWatch{};
        if (!tickOnce()) break;
        ++ran;
        if (listener_)
            for (Cue c : cuesOf(before, match_.world()))
                listener_(c);
    }
    return ran;
}

void Watcher::jumpTo(uint64_t tick) {
    while (match_.world().tick < tick && tickOnce())
        match_.beamsShown();  // nothing is drawn on the way
}

void Watcher::finish() {
    done_ = true;
    const bool read = !match_.failed() && match_.drain();
    const ReplayCheck check = checkReplay(match_.script().header(), match_);
    summary_ = check.summary(language());
    if (!read) {
        summary_ = match_.error();  // what is malformed, as skirmish-sim says it
        status_ = 2;
    } else {
        status_ = replayStatus(check);
    }
}

void Watcher::startJump(uint64_t tick) {
    if (!jumpTarget_ || *jumpTarget_ != tick) jumpFrom_ = match_.world().tick;
    jumpTarget_ = tick;
    jumpTo(std::min(tick, match_.world().tick + kJumpSlice));
    if (done_ || match_.world().tick >= tick) jumpTarget_.reset();
}

std::optional<double> Watcher::jumping() const {
    if (!jumpTarget_) return std::nullopt;
    const uint64_t tick = match_.world().tick;
    return static_cast<double>(tick - jumpFrom_) / static_cast<double>(*jumpTarget_ - jumpFrom_);
}

void Watcher::stop() {
    if (done_) return;
    done_ = true;
    if (!malformed_.empty()) {
        summary_ = malformed_;
        status_ = 2;
        return;
    }
    summary_ = filled(
        Text::msgReplayStopped, language(),
        {{"tick", std::to_string(match_.world().tick)}, {"last", std::to_string(lastTick_)}});
    status_ = 0;
}

const World& Watcher::frame() {
    const World& m = match_.world();
    View mine = std::move(view_.view);
    view_ = m;
    view_.view = std::move(mine);
    view_.view.alerts = m.view.alerts;  // what the recorded player was warned of
    view_.view.latestAlert = m.view.latestAlert;
    match_.beamsShown();  // a beam is seen on one frame only
    return view_;
}

ReplayStatus Watcher::status() const {
    return {match_.world().tick, std::max(lastTick_, match_.world().tick), speed_, paused_, done_};
}

bool WatchOpening::open(const std::string& path, const LoadedSizes& sizes, std::string& error,
                        uint8_t language) {
    path_ = path;
    sizes_ = sizes;
    language_ = language;
    if (!openScript(path, true, first_, error, language)) return false;
    start_ = recordedStart(first_.header());
    std::error_code ec;
    size_ = std::filesystem::file_size(path, ec);
    return true;
}

bool WatchOpening::read(int lines) {
    ScriptEvent e;
    for (int k = 0; k < lines; ++k) {
        if (!malformed_.empty() || !first_.reader->take(e, malformed_)) return false;
        last_ = e.tick;
    }
    return true;
}

double WatchOpening::progress() const {
    if (size_ == 0) return 1;
    return std::min(1.0,
                    static_cast<double>(first_.reader->bytesRead()) / static_cast<double>(size_));
}

bool WatchOpening::finish(std::optional<Watcher>& out, std::string& error) {
    const uint64_t last = first_.header().endTick.value_or(last_);
    Script script;
    if (!openScript(path_, true, script, error, language_)) return false;
    const MatchStart start = recordedStart(script.header());  // before the script moves away
    out.emplace(Match(start, sizes_, std::move(script)), last, std::move(malformed_));
    return true;
}

bool watchRecording(const std::string& path, const LoadedSizes& sizes, std::optional<Watcher>& out,
                    std::string& error, uint8_t language) {
    WatchOpening opening;
    if (!opening.open(path, sizes, error, language)) return false;
    while (opening.read(4096)) {
    }
    return opening.finish(out, error);
}

}  // namespace skirmish
