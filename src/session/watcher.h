// Watching a recorded match: the match plays from its recording at the watcher's speed, and the
// watcher looks through a view of their own (camera, exit box, minimap) that their input moves,
// so nothing they do reaches the match. The window feeds it wall-clock steps and input and draws
// `frame()`; the tests drive it the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "match/match.h"
#include "match/recording.h"
#include "session/cues.h"
#include "ui/replay_bar.h"

namespace skirmish {

enum class WatchKey { pause, slower, faster, ahead, view };

class Watcher {
  public:
    // `lastTick`: where the recording ends, read beforehand (0 when unknown); `malformed`: what
    // that reading found wrong with it, if anything (the replay says it when it gets there).
    Watcher(Match match, uint64_t lastTick, std::string malformed = {});

    // One of the watcher's own controls: pause, slower and faster through 1x, 2x, 4x and 8x, ten
    // seconds ahead, and the next view (side 0's, side 1's, the whole field, round again).
    void control(WatchKey k);
    // Whose view the match is watched from (ui/replay_bar.h), at first its first player's side's.
    // A recording made before rules version 4 has one, side 0's: false for any other, and nothing
    // changes. A side's view starts on its town hall; the whole field's keeps the camera where
    // it is.
    bool watchFrom(WatchView v);
    WatchView watching() const { return watching_; }
    // Whether the recording has a choice of views (from rules version 4).
    bool hasViews() const { return match_.world().rules.has(Change::sides); }
    // Input for the watcher's view: scrolling, the minimap, the exit box, a click on the
    // timeline (a jump there, when it is ahead). `host` is the window's: the box's Yes closes it.
    void input(const Input& in, Host& host);
    // Runs what `steps` wall-clock ticks give at the current speed, unless paused or done.
    // While a long jump is under way, runs the next part of it instead. Returns the ticks run.
    int run(int steps);
    // Runs ahead without drawing to `tick` (or the recording's end, if sooner), all at once.
    void jumpTo(uint64_t tick);
    // A jump as the watcher's controls ask for it: a slice at once and the rest in the next
    // calls of `run`; meanwhile `jumping` says how far it has come (0 to 1).
    void startJump(uint64_t tick);
    std::optional<double> jumping() const;
    // Where a jump under way is going.
    std::optional<uint64_t> jumpTarget() const { return jumpTarget_; }
    // Stops a jump where it has come to.
    void cancelJump() { jumpTarget_.reset(); }
    // The watcher quits before the end: the verdict is what is known so far (a malformed file
    // is malformed, status 2; otherwise nothing was compared, status 0).
    void stop();

    // The recording has been played to its end, or could not be.
    bool done() const { return done_; }
    // Once done: the same line skirmish-sim prints (for a malformed recording, "line N: what"),
    // and its exit status (0 the replay matches, 1 it differs, 2 the recording is malformed).
    const std::string& summary() const { return summary_; }
    // The language of its summary: the recording's messages'.
    uint8_t language() const {
        return match_.script().reader ? match_.script().reader->language() : kEnglish;
    }
    int exitStatus() const { return status_; }

    // The match as the watcher sees it now, for the next frame drawn (its beams are then gone).
    const World& frame();
    // What the last frame showed (before the first: the start), its beams too; asks for nothing.
    const World& shown() const { return view_; }
    const Match& match() const { return match_; }
    ReplayStatus status() const;
    int speed() const { return speed_; }
    // Told of every cue of the ticks run at the watcher's speed (a jump runs silent).
    void onCue(std::function<void(Cue)> listener) { listener_ = std::move(listener); }
    bool paused() const { return paused_; }

  private:
    bool tickOnce();
    void finish();
    // The watcher's view takes the choice: its side and person, the refusals the match tells
    // that person, the end as the side has it, the whole field's reach.
    void seeAsChosen();
    // From rules version 4 the alerts are the watcher's own, under their own camera: what of the
    // side watched a tick hit, from its health before the tick.
    struct Health {
        uint32_t id;
        uint8_t hp;
    };
    void keepHealth();
    void noteHits();

    Match match_;
    World view_;  // the match's state under the watcher's View
    uint64_t lastTick_;
    std::string malformed_;
    std::optional<uint64_t> jumpTarget_;
    uint64_t jumpFrom_ = 0;
    int speed_ = 1;
    bool paused_ = false;
    bool done_ = false;
    int status_ = 0;
    std::string summary_;
    std::function<void(Cue)> listener_;
    WatchView watching_ = WatchView::side0;
    std::vector<Health> unitsHealth_, buildingsHealth_;
};

// A recording opened to watch: its header first (the window's size follows from it), then read
// through once for where it ends (the timeline needs it from the start), in slices so that the
// window can show how far it has come, then started from its header.
class WatchOpening {
  public:
    // What is wrong with the file is said in `language`.
    bool open(const std::string& path, const LoadedSizes& sizes, std::string& error,
              uint8_t language = kEnglish);
    const MatchStart& start() const { return start_; }
    // Reads up to `lines` more events; false once the whole file is read.
    bool read(int lines);
    double progress() const;  // 0 to 1
    // The watcher, started from the header. False with what is wrong.
    bool finish(std::optional<Watcher>& out, std::string& error);

  private:
    std::string path_;
    LoadedSizes sizes_{};
    Script first_;
    MatchStart start_;
    uint64_t last_ = 0, size_ = 0;
    std::string malformed_;  // the replay reports it where it comes, or when the watcher quits
    uint8_t language_ = kEnglish;
};
// All of it at once. False with what is wrong.
bool watchRecording(const std::string& path, const LoadedSizes& sizes, std::optional<Watcher>& out,
                    std::string& error, uint8_t language = kEnglish);

}  // namespace skirmish
