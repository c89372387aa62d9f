// Recordings: a match written as it is played, in the script language, so that skirmish-sim
// and the window can play it again exactly. A header says how the match began, one line per
// input says when the game received it, and an end line gives the last tick, its state hash and
// how many numbers the generator had drawn.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "match/match.h"
#include "ui/input.h"

namespace skirmish {

// The script line of an input received before tick `tick`, e.g. "120 press left 400 300".
std::string scriptLine(uint64_t tick, const Input& in);

// The header lines of a match that begins so, each ending in a newline: its seed, screen,
// language and rules version, then its level and view where they are not the defaults.
std::string headerLines(const MatchStart& start, uint8_t language);

class Recorder {
  public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Opens the file (created if missing, nothing written yet) and holds it: while this recorder
    // has it, another game or runner that would write it is refused. False with a message naming
    // it, the file as it was.
    bool create(const std::string& path, std::string& error);
    // The header: how the match begins.
    void writeHeader(const MatchStart& start, uint8_t language);
    // Both at once. False with a message.
    bool open(const std::string& path, const MatchStart& start, uint8_t language,
              std::string& error);
    // Goes on writing the recording `create` holds, whose match has been replayed to its last
    // whole line (the first `wholeBytes` bytes; a line cut off mid-write after them is dropped):
    // its end line stays, as the check a replay makes there, and a resume line at `tick` follows
    // it. Until that line is whole on disk the file replays as it did.
    bool resume(uint64_t wholeBytes, uint64_t tick, std::string& error);
    bool isOpen() const { return file_ != nullptr || inMemory_; }
    // A recording kept in memory instead of a file (each lockstep machine's, to be compared byte
    // for byte): the header now, the lines as they come, all of it in `kept()`.
    void keep(const MatchStart& start, uint8_t language);
    const std::string& kept() const { return kept_; }
    // Lets the file go as it is, with nothing more written: another writer may have it now.
    void release();
    // A write has failed (a full disk, a device that takes nothing): what follows is lost, and
    // `error()` names the file and why. The match goes on; the game says so and exits non-zero.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }
    // Every line is written whole and flushed, so a killed game leaves every line before.
    void input(uint64_t tick, const Input& in);
    // A command run at `tick` (a script line without its tick), as the lockstep turns run it.
    void command(uint64_t tick, const std::string& words);
    // The last lines: a comment that says how the match ended ("# won at tick 20950", or
    // "undecided" for a match left before it was decided), which the start card reads without
    // replaying the file, then the end line: the tick the game closed at, the state hash and the
    // generator's draws. From rules version 4 the comment names the side that won ("# side 1
    // won at tick 20950"), the same words on every player's machine.
    void finish(const Match& m);

  private:
    void write(const std::string& line);
    std::FILE* file_ = nullptr;
    bool inMemory_ = false;
    std::string kept_;
    std::string path_;
    std::string error_;
};

// The end line of a match as it stands: "end TICK HASH DRAWS".
std::string endLine(const Match& m);
// How a recording says the match ended: the outcome and the tick it was decided at (the last
// tick, undecided). Read from the last such comment in the file's last lines; none in a file
// written before the comment was.
struct RecordedOutcome {
    Outcome outcome = Outcome::undecided;
    uint64_t tick = 0;
};
std::optional<RecordedOutcome> outcomeNamed(const std::string& path);

// How a replay of a recording compares with it.
struct ReplayCheck {
    bool ended = false;    // the recording has its end line
    bool matches = false;  // ... and the replay reached the same tick, hash and draws
    // The last end line kept where the match was picked up again, and how the replay met it.
    std::optional<Match::Check> check;
    uint64_t tick = 0;      // where the replay stopped
    uint64_t hash = 0;      // the replay's hash there
    uint64_t draws = 0;     // the replay's generator draws there
    uint64_t recorded = 0;  // the recorded hash
    std::optional<uint64_t> recordedDraws;
    // What the replay found, in `language`.
    std::string summary(uint8_t language = kEnglish) const;
};
ReplayCheck checkReplay(const ScriptHeader& h, const Match& m);
// The exit status a replay ends with: 0 it matches (or has no end to compare, but every check
// on the way matched), 1 it differs.
inline int replayStatus(const ReplayCheck& c) {
    return (c.check && !c.check->matches) || (c.ended && !c.matches) ? 1 : 0;
}

// A recording picked up again: replayed to its last whole line and checked against every end
// line it has, then the match handed on at that tick with the recorder writing on into the same
// file. In steps, so that the window can open first (nothing is written before `finish`) and
// show how far the replay has come.
struct Resumed {
    std::optional<Match> match;  // empty when the recording cannot go on
    int status = 0;              // then 1 (it does not replay to its own end) or 2 (unreadable)
    std::string message;         // the replay's line, or what is wrong
};
class Resumption {
  public:
    // Holds the recording for `recorder` (no other game or runner may write it meanwhile) and
    // reads its header. False with what is wrong (status 2).
    bool open(const std::string& path, const LoadedSizes& sizes, Recorder& recorder,
              std::string& error);
    // Replays up to `ticks` more ticks; false once the replay has gone as far as it goes.
    bool replay(uint64_t ticks);
    // How far the replay has come, from 0 to 1: its tick against the last tick the file names.
    double progress() const;
    // The last tick the file names: where the replay is going.
    uint64_t lastTick() const { return lastTick_; }
    const Match& match() const { return *match_; }
    // Judges the replay and, when it holds, writes the resume line and hands the match on.
    Resumed finish();

  private:
    std::string path_;
    std::optional<Match> match_;
    Recorder* recorder_ = nullptr;
    uint64_t lastTick_ = 0;
};

// The last tick a recording's file names (its end line's, or its last input's), read from the
// file's last lines; 0 when none can be read.
uint64_t lastTickNamed(const std::string& path);
// All three steps at once.
Resumed resumeRecording(const std::string& path, const LoadedSizes& sizes, Recorder& recorder);

}  // namespace skirmish
