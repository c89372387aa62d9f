// The watcher's loop: ticks from the recording, a view of their own.
#include "session/watcher.h"

#include "world/texts.h"

#include <algorithm>
#include <filesystem>

#include "sim/alerts.h"
#include "sim/outcome.h"
#include "ui/camera.h"
#include "ui/keyboard.h"

namespace skirmish {
namespace {

// A power of two, so doubling from 1 lands on it exactly and halving retraces the same steps.
constexpr int kMaxSpeed = 8;
constexpr uint64_t kAheadTicks = 10 * kTicksPerSecond;
// Ticks a jump runs before the window looks at its input again: a small part of a second.
constexpr uint64_t kJumpSlice = 20000;

// The whole field counts as side 0 here, so the end button then shows side 0's outcome.
uint8_t sideOf(WatchView v) {
    return v == WatchView::side1 ? 1 : 0;
}

// The health of `side`'s records in `list`, in the list's order (their ids' from rules version 4).
template <typename R, typename H>
void healthOf(const std::vector<R>& list, uint8_t side, std::vector<H>& out) {
    out.clear();
    for (const R& r : list)
        if (r.side == side) out.push_back({r.id, r.hp});
}

// Each of `side`'s records in `list` whose health fell since `before` is an alert's hit.
template <typename R, typename H>
void noteDrops(World& view, const std::vector<R>& list, uint8_t side,
                const std::vector<H>& before) {
    // One pass over two lists, both in rising id order. With {3: 50, 5: 40} before and {5: 38, 7:
    // 60} now, record 5 skips past 3 and is a hit, while 7 finds no match and is taken as new.
    auto at = before.begin();
    for (const R& r : list) {
        if (r.side != side) continue;
        while (at != before.end() && at->id < r.id)
            ++at;
        if (at != before.end() && at->id == r.id && r.hp < at->hp) noteHit(view, r.x, r.y, side);
    }
}

}  // namespace

Watcher::Watcher(Match match, uint64_t lastTick, std::string malformed)
    : match_(std::move(match)), lastTick_(lastTick), malformed_(std::move(malformed)) {
    view_ = match_.world();
    view_.view = View{};  // nothing open, and the view on the recorded player's town hall
    if (hasViews() && match_.world().view.side == 1) watching_ = WatchView::side1;
    // Needs `watching_` settled, and gives the view its side before the camera is sent home.
    seeAsChosen();
    homeKey(view_);
}

bool Watcher::watchFrom(WatchView v) {
    if (!hasViews()) return v == WatchView::side0;
    // Worked out before `watching_` is overwritten: choosing the side already watched leaves the
    // camera alone.
    const bool toHome = v != WatchView::whole && v != watching_;
    watching_ = v;
    view_.view.alerts.clear();
    view_.view.latestAlert.reset();
    // Comes before the centring because it sets `fullView`, which decides how far the camera may
    // go. The camera is a negative offset: on a screen 800 wide with camX -300 the centre is map x
    // 400 + 300 = 700.
    seeAsChosen();
    // Within the reach of the view it has now (the whole field's reaches further down).
    centreView(view_, view_.screenW / 2 - view_.view.camX,
               (view_.screenH - kPanelHeight) / 2 - view_.view.camY);
    if (toHome) homeKey(view_);
    return true;
}

// Safe to repeat, and it has to be: `frame` copies the match's world over `view_`, rules and end
// button included, so the choice is laid on again each time.
void Watcher::seeAsChosen() {
    if (!hasViews()) return;
    const World& m = match_.world();
    const uint8_t side = sideOf(watching_);
    view_.view.side = side;
    view_.view.player = 0;
    // The side's first player, if people play it: the match tells them of their refusals.
    for (uint8_t p = 0; p < m.rules.players && p < kMaxPlayers; ++p)
        if (m.rules.playerSides[p] == side) {
            view_.view.player = p;
            if (watching_ != WatchView::whole && m.view.player != p) match_.seat(p);
            break;
        }
    // Looked at after the seat may have changed. A side with no person in the match's seat gets no
    // refusals, nor does the whole field.
    const bool told = watching_ != WatchView::whole && m.view.side == side;
    view_.view.refusal = told ? m.view.refusal : std::nullopt;
    view_.view.refusalTicks = told ? m.view.refusalTicks : 0;
    if (view_.endButton) view_.endButton->outcome = outcomeFor(m, side);
    // Taken from the match's rules and not from the view's own, or the full view would stick after
    // leaving the whole field.
    view_.rules.fullView = m.rules.fullView || watching_ == WatchView::whole;
}

void Watcher::keepHealth() {
    const World& m = match_.world();
    healthOf(m.units, view_.view.side, unitsHealth_);
    healthOf(m.buildings, view_.view.side, buildingsHealth_);
}

// Compares against what `keepHealth` stored just before the same tick. A record removed during the
// tick is no longer in the list and raises no alert. The alerts age here, once per tick run.
void Watcher::noteHits() {
    const World& m = match_.world();
    noteDrops(view_, m.units, view_.view.side, unitsHealth_);
    noteDrops(view_, m.buildings, view_.view.side, buildingsHealth_);
    ageAlerts(view_);
}

void Watcher::control(WatchKey k) {
    switch (k) {
        case WatchKey::pause:
            paused_ = !paused_;
            break;
        case WatchKey::slower:
            // Halving 1 gives 0, at which `run` would never tick, so 1 is the floor.
            speed_ = std::max(1, speed_ / 2);
            break;
        case WatchKey::faster:
            speed_ = std::min(kMaxSpeed, speed_ * 2);
            break;
        case WatchKey::ahead:
            startJump(match_.world().tick + kAheadTicks);
            break;
        case WatchKey::view:
            // On a recording without views this asks for side 1, which `watchFrom` turns down, so
            // the key does nothing.
            watchFrom(watching_ == WatchView::side0   ? WatchView::side1
                      : watching_ == WatchView::side1 ? WatchView::whole
                                                      : WatchView::side0);
            break;
    }
}

void Watcher::input(const Input& in, Host& host) {
    if (in.kind == Input::press && in.button == MouseButton::left && !view_.view.exitPrompt)
        if (const auto t = replayTimelineTick(view_, status(), {in.x, in.y})) {
            // The match only steps forward, so a click on the past does nothing, but it is still
            // used up and does not fall through to the view.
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
    // Checked before the pause, so a jump goes on while the watcher is paused. The target is
    // passed by value, as `startJump` may clear it.
    if (jumpTarget_ && !done_) {
        const uint64_t before = match_.world().tick;
        startJump(*jumpTarget_);
        return static_cast<int>(match_.world().tick - before);
    }
    if (paused_ || done_) return 0;
    int ran = 0;
    const uint8_t side = view_.view.side;
    const bool ownAlerts = hasViews() && watching_ != WatchView::whole;
    // Wall-clock steps times speed: 3 steps at 4x are 12 ticks, fewer if the recording ends on the
    // way.
    for (int k = 0; k < steps * speed_; ++k) {
        const CueWatch before = listener_ ? cueWatch(match_.world(), side) : CueWatch{};
        if (ownAlerts) keepHealth();
        if (!tickOnce()) break;
        ++ran;
        if (ownAlerts) noteHits();
        // After `noteHits`, so that the alerts handed to `cuesOf` include this tick's hits.
        if (listener_)
            for (Cue c : hasViews() ? cuesOf(before, match_.world(), side, view_.view.alerts)
                                    : cuesOf(before, match_.world()))
                listener_(c);
    }
    return ran;
}

void Watcher::jumpTo(uint64_t tick) {
    // The alerts of the moment left behind go with it.
    if (hasViews() && match_.world().tick < tick) view_.view.alerts.clear();
    // The tick is compared first, so no step is taken once the target is reached.
    while (match_.world().tick < tick && tickOnce())
        match_.beamsShown();  // nothing is drawn on the way
}

void Watcher::finish() {
    done_ = true;
    // A recording that has not failed is still read to its end here, so an error after the last
    // tick played also makes it malformed.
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
    // `run` calls back with the same target for each slice, and the starting point must then stay
    // put for `jumping` to grow. From tick 10000 to 50000, the first slice stops at 30000, which
    // is 20000 / 40000 = 0.5, and the second arrives.
    if (!jumpTarget_ || *jumpTarget_ != tick) jumpFrom_ = match_.world().tick;
    jumpTarget_ = tick;
    jumpTo(std::min(tick, match_.world().tick + kJumpSlice));
    // A target already reached is dropped at once, so `jumping` never divides by zero.
    if (done_ || match_.world().tick >= tick) jumpTarget_.reset();
}

std::optional<double> Watcher::jumping() const {
    if (!jumpTarget_) return std::nullopt;
    const uint64_t tick = match_.world().tick;
    return static_cast<double>(tick - jumpFrom_) / static_cast<double>(*jumpTarget_ - jumpFrom_);
}

void Watcher::stop() {
    // A verdict reached by `finish` stands.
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
    // The watcher's view is set aside while the whole world is copied, then put back, or the
    // camera and exit box would be replaced by the match's.
    View mine = std::move(view_.view);
    view_ = m;
    view_.view = std::move(mine);
    view_.view.given.clear();  // a click in the watcher's view commands nobody
    if (hasViews()) {
        seeAsChosen();
    } else {
        view_.view.alerts = m.view.alerts;  // what the recorded player was warned of
        view_.view.latestAlert = m.view.latestAlert;
    }
    match_.beamsShown();  // a beam is seen on one frame only
    return view_;
}

ReplayStatus Watcher::status() const {
    // The end never lies behind the present: with an unknown end of 0 at tick 500, it is given as
    // 500.
    return {match_.world().tick,
            std::max(lastTick_, match_.world().tick),
            speed_,
            paused_,
            done_,
            hasViews() ? std::optional<WatchView>(watching_) : std::nullopt};
}

bool WatchOpening::open(const std::string& path, const LoadedSizes& sizes, std::string& error,
                        uint8_t language) {
    // Kept because `finish` opens the same file a second time.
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
        // Once something malformed is found, later calls read no further, and `last_` stays at the
        // last event read well.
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
    // The header's end tick wins; otherwise the last event's tick serves, which is complete only
    // once `read` has returned false.
    const uint64_t last = first_.header().endTick.value_or(last_);
    Script script;
    // `first_` has been read through, so the match gets a fresh script from the beginning.
    if (!openScript(path_, true, script, error, language_)) return false;
    const MatchStart start = recordedStart(script.header());  // before the script moves away
    // `malformed_` is moved out, so this is to be called once per opening.
    out.emplace(Match(start, sizes_, std::move(script)), last, std::move(malformed_));
    return true;
}

bool watchRecording(const std::string& path, const LoadedSizes& sizes, std::optional<Watcher>& out,
                    std::string& error, uint8_t language) {
    WatchOpening opening;
    if (!opening.open(path, sizes, error, language)) return false;
    // Ends at the file's end or at a malformed line. The latter is no failure here: the watcher is
    // still made and carries the message.
    while (opening.read(4096)) {
    }
    return opening.finish(out, error);
}

}  // namespace skirmish
