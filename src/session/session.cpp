// A match as a person plays it.
#include "session/session.h"

#include <algorithm>
#include <array>

#include "session/help.h"
#include "ui/camera.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/widgets.h"
#include "world/texts.h"

namespace skirmish {
namespace {

// The player's buildings by kind, in the order of BuildingKind.
constexpr Text kBuildingNames[] = {Text::nameTownHall, Text::nameHouse, Text::nameBarracks,
                                   Text::nameLaserTower};

// How many of the player's buildings of each kind (town hall, house, barracks, tower) stand
// finished: of the view's side, by their plain kinds from rules version 4.
std::array<int32_t, 4> playersFinished(const World& w) {
    std::array<int32_t, 4> n{};
    for (int32_t j = 0; j < w.buildingCount; ++j) {
        const Tepuletek& b = w.buildings[static_cast<std::size_t>(j)];
        const auto kind =
            static_cast<std::size_t>(w.rules.has(Change::sides) ? plainKind(b.kind) : b.kind);
        if (b.side == w.view.side && b.complete && kind < n.size()) ++n[kind];
    }
    return n;
}

// What is at no health now, and so falls at one of the next ticks: where, and how big.
std::vector<Wreck> dying(const World& w) {
    std::vector<Wreck> out;
    for (const Tpuffancsok& u : w.units)
        if (u.hp == 0) out.push_back({u.x, u.y, w.size(u.sprite), false, 1});
    for (const Tepuletek& b : w.buildings)
        if (b.hp == 0) out.push_back({b.x, b.y, w.size(b.sprite), true, 1});
    return out;
}

}  // namespace

Session::Session(Match match, Recorder* recorder, SessionOptions options)
    : own_(std::move(match)),
      match_(*own_),
      recorder_(recorder),
      clock_(options.speedPercent),
      speed_(options.speedPercent),
      muted_(options.muted),
      hintsOn_(options.hints),
      touch_(options.touch) {
    followHints();
}

Session::Session(Match& match, TickPace& pace, SessionOptions options)
    : match_(match),
      pace_(&pace),
      recorder_(nullptr),
      clock_(100),
      speed_(100),
      muted_(options.muted),
      hintsOn_(options.hints),
      touch_(options.touch) {
    followHints();
}

void Session::input(const Input& in) {
    if (finished_ || match_.closed()) return;
    redraw_ = true;  // while paused no tick would draw the change
    // The help screen holds the game: Esc closes it, nothing else reaches the match but a key
    // let go (held before the help opened, it would scroll on after it closed).
    // On a short screen its pages turn: the down or right arrow, Space, a click or a tap on to
    // the next, the up or left arrow back.
    if (helpOpen_ && in.kind != Input::keyUp) {
        if (in.kind == Input::key && in.code == kKeyEsc) helpOpen_ = false;
        if (in.kind == Input::key &&
            (in.code == kKeyDown || in.code == kKeyRight || in.code == kKeySpace))
            ++helpPage_;
        if (in.kind == Input::key && (in.code == kKeyUp || in.code == kKeyLeft)) --helpPage_;
        if (in.kind == Input::press && in.button == MouseButton::left) ++helpPage_;
        return;
    }
    Input given = in;
    if (in.kind == Input::keepGroup || in.kind == Input::selectGroup) {
        // The same digit again soon after: to the group.
        if (in.kind == Input::selectGroup && in.code == lastDigit_ &&
            now_ - lastDigitAt_ < kDoublePressMs)
            given.kind = Input::showGroup;
        lastDigit_ = in.kind == Input::keepGroup ? 0 : in.code;
        lastDigitAt_ = now_;
    }
    const World& w = match_.world();
    if (given.kind == Input::press && given.button == MouseButton::left && !w.view.exitPrompt &&
        widgetAt(w, {given.x, given.y}) == Widget::none)
        for (uint8_t k = 0; k < w.buttonCount; ++k)
            if (iconUnder(w, w.buttons[k], given.x, given.y)) {
                cues_.push_back(Cue::click);
                break;
            }
    // While paused every input works as while running; only the ticks stop.
    if (recorder_) recorder_->input(w.tick, given);
    match_.input(given);
    if (given.kind == Input::key && given.code == kKeyHome && !w.view.exitPrompt &&
        !hasMainBuilding(w))
        notice(noMainBuildingText(w.language));
    followHints();
    if (match_.closed()) finish();
}

void Session::key(PlayerKey k) {
    redraw_ = true;
    switch (k) {
        case PlayerKey::help:
            helpOpen_ = !helpOpen_;
            helpPage_ = 0;
            break;
        case PlayerKey::pause:
            if (!helpOpen_ && !pace_) paused_ = !paused_;
            break;
        case PlayerKey::slower:
            if (pace_) break;
            speed_ = std::max(kSlowest, speed_ - kSpeedStep);
            clock_.setSpeed(speed_);
            break;
        case PlayerKey::faster:
            if (pace_) break;
            speed_ = std::min(kFastest, speed_ + kSpeedStep);
            clock_.setSpeed(speed_);
            break;
        case PlayerKey::links:
            break;
        case PlayerKey::mute:
            muted_ = !muted_;
            break;
        case PlayerKey::hints:
            if (!hintsOn_) {
                // Gone for good after a win: H brings them back, for this match and the next.
                hintsOn_ = hintsBack_ = true;
                hintsHidden_ = false;
            } else {
                hintsHidden_ = !hintsHidden_;
            }
            redraw_ = true;
            break;
    }
    followHints();  // a raid's hint is answered by the pause or a slower game
}

void Session::followHints() {
    if (!hintsOn_) return;
    hintWatch_.slowed = paused_ || speed_ < 100;
    const Hint next = hintFor(match_.world(), hintWatch_);
    if (next != hint_) hint_ = next, redraw_ = true;
}

int Session::advance(double elapsedMs) {
    now_ += std::max(0.0, elapsedMs);
    const int due = clock_.due(elapsedMs);
    if (!notice_.empty() && now_ >= noticeUntil_) {
        notice_.clear();
        redraw_ = true;
    }
    if (recorder_ && recorder_->failed() && !lostShown_) lostShown_ = redraw_ = true;  // at once
    // The pause and the help stop the ticks, and with them the computer's timer; a match others
    // play on is paced by theirs.
    if (finished_ || match_.closed() || ((paused_ || helpOpen_) && !pace_)) return 0;
    const int ticks = pace_ ? pace_->ticks(due) : due;
    const bool quiet = pace_ && pace_->quiet();
    const World& w = match_.world();
    const std::array<int32_t, 4> readyBefore = playersFinished(w);
    for (int k = 0; k < ticks; ++k) {
        const bool listen = listening_ && !quiet;
        const CueWatch before = listen ? cueWatch(w) : CueWatch{};
        const std::vector<Wreck> falling = quiet ? std::vector<Wreck>{} : dying(w);
        if (pace_)
            pace_->step();
        else
            match_.step();
        if (!quiet) noteFallen(falling);
        if (listen)
            for (Cue c : cuesOf(before, w))
                cues_.push_back(c);
    }
    if (quiet) return ticks;
    // A building of the player's finished: said for a while at the top.
    const std::array<int32_t, 4> readyAfter = playersFinished(w);
    for (std::size_t k = 0; k < readyAfter.size(); ++k)
        if (readyAfter[k] > readyBefore[k])
            notice(filled(Text::buildingReady, w.language,
                          {{"name", std::string(text(kBuildingNames[k], w.language))}}));
    followHints();
    return ticks;
}

void Session::noteFallen(const std::vector<Wreck>& before) {
    const World& w = match_.world();
    std::erase_if(fallen_, [&](const Fallen& f) { return f.until <= w.tick; });
    if (before.empty()) return;
    const std::vector<Wreck> now = dying(w);
    for (const Wreck& d : before) {
        const bool stays = std::any_of(now.begin(), now.end(), [&](const Wreck& n) {
            return n.x == d.x && n.y == d.y && n.building == d.building;
        });
        if (!stays) fallen_.push_back({d, w.tick + (d.building ? kWreckTicks : kFlashTicks)});
    }
}

FrameOptions Session::frame(bool allBars) const {
    const World& w = match_.world();
    FrameOptions f;
    f.paused = paused_;
    f.allBars = allBars;
    f.speedPercent = speed_;
    f.notice = recorder_ && recorder_->failed() ? recordingLostText(w.language, recorder_->path())
                                                : notice_;
    if (helpOpen_) {
        f.help = helpLines(w, touch_);
        if (!hintsOn_) f.help.emplace_back(text(Text::helpHintsBack, w.language));
        if (pace_) f.help.emplace_back(text(Text::helpRoomLinks, w.language));
        f.helpPage = helpPage_;
    }
    f.touch = touch_;
    f.hint = hintText(shownHint(), w.language, touch_);
    for (const Fallen& k : fallen_) {
        if (k.until <= w.tick) continue;
        Wreck shown = k.wreck;
        shown.left = static_cast<double>(k.until - w.tick) /
                     static_cast<double>(shown.building ? kWreckTicks : kFlashTicks);
        f.wrecks.push_back(shown);
    }
    return f;
}

bool Session::takeRedraw() {
    const bool r = redraw_;
    redraw_ = false;
    return r;
}

std::vector<Cue> Session::takeCues() {
    std::vector<Cue> out;
    out.swap(cues_);
    if (muted_) out.clear();
    return out;
}

void Session::notice(const std::string& text) {
    notice_ = text;
    noticeUntil_ = now_ + kNoticeMs;
}

void Session::finish() {
    if (finished_) return;
    finished_ = true;
    if (recorder_ && recorder_->isOpen()) recorder_->finish(match_);
    if (onEnd_) onEnd_(*this);
}

}  // namespace skirmish
