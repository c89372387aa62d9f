// Recordings: a match written as it is played, in the script language, so that skirmish-sim
// and the window can play it again exactly. A header says how the match began, one line per
// input says when the game received it, and an end line gives the last tick and its state hash.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "runner/runner.h"
#include "ui/input.h"

namespace skirmish {

// The script line of an input received before tick `tick`, e.g. "120 press left 400 300".
std::string scriptLine(uint64_t tick, const Input& in);

class Recorder {
  public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates (or empties) the file and writes the header. False with a message.
    bool open(const std::string& path, uint32_t seed, int32_t screenW, int32_t screenH,
              uint8_t language, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    // Every line is written whole and flushed, so a killed game leaves every line before.
    void input(uint64_t tick, const Input& in);
    // The last line: the tick the game closed at and the state hash then.
    void finish(const World& w);

  private:
    void write(const std::string& line);
    std::FILE* file_ = nullptr;
};

// How a replay of a recording compares with it.
struct ReplayCheck {
    bool ended = false;     // the recording has its end line
    bool matches = false;   // ... and the replay reached the same hash at the same tick
    uint64_t tick = 0;      // where the replay stopped
    uint64_t hash = 0;      // the replay's hash there
    uint64_t recorded = 0;  // the recorded hash
    std::string summary() const;
};
ReplayCheck checkReplay(const ScriptHeader& h, const World& w);

}  // namespace skirmish
