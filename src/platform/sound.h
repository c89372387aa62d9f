// The game's sound effects through SDL2_mixer: one short WAV a cue, drawn at build time beside
// the pictures (hangok/). Sound is an aid: a machine without an audio device plays silently
// and says nothing, a missing sound file is named once on stderr and that cue stays silent,
// and nothing here reaches the match.
#pragma once

#include <array>
#include <string>

#include "session/cues.h"

struct Mix_Chunk;

namespace skirmish {

class Sound {
  public:
    Sound() = default;
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Opens the audio device and loads the sounds from `folder`. False (and silent from then on)
    // when there is no device; a missing file only silences its cue.
    bool open(const std::string& folder);
    bool available() const { return open_; }
    void play(Cue cue);
    void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }
    // Waits until every sound has played (at the end of a test).
    void drain() const;

  private:
    std::array<Mix_Chunk*, kCueCount> chunks_{};
    bool open_ = false, muted_ = false;
};

}  // namespace skirmish
