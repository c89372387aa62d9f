// A match as a person plays it, for the window and the page alike: the match and its recording,
// the clock (a fixed step, the catch-up clamp, the speed, the pause, the help that holds the
// game), the player's own keys, the double press that shows a group, the notices, every sound
// cue (the click on an icon included), the outcome, and the one moment the match ends. A
// platform only translates its events into `input` and `key`, hands over the time that passed,
// draws `frame()` and plays `takeCues()`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "match/match.h"
#include "match/recording.h"
#include "session/clock.h"
#include "session/cues.h"
#include "session/hints.h"
#include "sim/outcome.h"
#include "ui/render.h"

namespace skirmish {

// The player's own keys: they reach no match and no recording. `links` shows a room's link
// figures (nothing for a match played alone).
enum class PlayerKey : uint8_t { pause, slower, faster, mute, help, hints, links };

// The game's speed in percent: - and + step it by 25 within these bounds.
inline constexpr int kSlowest = 25, kFastest = 200, kSpeedStep = 25;
// The same digit pressed again within this time shows its group.
inline constexpr double kDoublePressMs = 400;
// How long a notice (Home without a town hall) stays.
inline constexpr double kNoticeMs = 2000;
// How long, in ticks, a unit's flash and a building's wreck stay where they fell.
inline constexpr uint64_t kFlashTicks = 50, kWreckTicks = 300;

struct SessionOptions {
    int speedPercent = 100;
    bool muted = false;
    bool hints = true;   // the first-match hints (until the person has won a match)
    bool touch = false;  // the hints speak of taps, not clicks and keys
};

// Where the ticks come from when another clock paces the match (a room's turns), not the
// person's.
class TickPace {
  public:
    virtual ~TickPace() = default;
    // Of the `due` ticks the wall time gives at the game's speed, how many to run now.
    virtual int ticks(int due) = 0;
    // Runs the match's next tick.
    virtual void step() = 0;
    // The ticks run now are a catch-up: no sounds or notices come of them.
    virtual bool quiet() const { return false; }
};

class Session {
  public:
    // `recorder`: where the match is written as it goes (opened, its header written), or null.
    Session(Match match, Recorder* recorder, SessionOptions options = {});
    // A match another owns (and records), its ticks run by `pace`: the person's pause and speed
    // keys do nothing and the help does not hold the game, since others play on.
    Session(Match& match, TickPace& pace, SessionOptions options = {});
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Told once, when the match ends: closed by the exit box's Yes or the end button, or left
    // (`finish`). The recording has its end line by then.
    void onEnd(std::function<void(const Session&)> listener) { onEnd_ = std::move(listener); }
    // Cues are gathered only while someone listens (a platform without sound saves the work).
    void listen(bool on) { listening_ = on; }

    // ---- events in
    // The match's input: the mouse, the game's keys, the group keys.
    void input(const Input& in);
    void key(PlayerKey k);
    // ---- time in: runs the ticks the wall time gives; returns how many ran.
    int advance(double elapsedMs);
    double msToNextTick() const { return clock_.msToNext(); }

    // ---- what to show and play
    const World& world() const { return match_.world(); }
    Point pointer() const { return match_.host().pointer(); }
    FrameOptions frame(bool allBars) const;
    // A frame was drawn: the beams on it are dropped.
    void shown() { match_.beamsShown(); }
    // Whether anything besides ticks changed what is drawn since the last call.
    bool takeRedraw();
    std::vector<Cue> takeCues();
    bool muted() const { return muted_; }
    int speed() const { return speed_; }
    bool paused() const { return paused_; }
    bool helpOpen() const { return helpOpen_; }
    // The hint shown now (HintStep::done: none, or hidden with H).
    HintStep hint() const { return shownHint().step; }
    bool hintUnderWay() const { return shownHint().underWay; }
    // Whether the hints, gone for good after a won match, were brought back with H: the
    // platform then forgets that win.
    bool hintsBroughtBack() const { return hintsBack_; }
    // The hints speak of taps and drags from now on (a touch screen was seen).
    void useTouch(bool on) {
        if (touch_ != on) touch_ = on, redraw_ = true;
    }

    // ---- the end
    bool ended() const { return match_.closed(); }
    Outcome outcome() const { return outcomeOf(match_.world()); }
    // Writes the recording's end line and tells the listener, once; nothing reaches the match
    // after it.
    void finish();
    bool finished() const { return finished_; }
    const Match& match() const { return match_; }
    const Recorder* recorder() const { return recorder_; }
    // Whether another clock paces the match.
    bool paced() const { return pace_ != nullptr; }

  private:
    void notice(const std::string& text);

    std::optional<Match> own_;  // the match, unless another owns it
    Match& match_;
    TickPace* pace_ = nullptr;
    Recorder* recorder_;
    GameClock clock_;
    double now_ = 0;  // wall time given so far
    int speed_;
    bool muted_, paused_ = false, helpOpen_ = false, redraw_ = true, listening_ = true;
    int helpPage_ = 0;  // turned on while the help is open, from its first page
    bool finished_ = false, lostShown_ = false;
    bool hintsOn_, hintsHidden_ = false, hintsBack_ = false, touch_;
    Hint hint_;
    HintWatch hintWatch_;
    void followHints();
    Hint shownHint() const { return hintsOn_ && !hintsHidden_ ? hint_ : Hint{HintStep::done}; }
    int lastDigit_ = 0;
    double lastDigitAt_ = -1e9;
    std::string notice_;
    double noticeUntil_ = 0;
    // What fell, until the tick its flash or wreck is gone.
    struct Fallen {
        Wreck wreck;
        uint64_t until = 0;
    };
    std::vector<Fallen> fallen_;
    void noteFallen(const std::vector<Wreck>& dying);
    std::vector<Cue> cues_;
    std::function<void(const Session&)> onEnd_;
};

}  // namespace skirmish
