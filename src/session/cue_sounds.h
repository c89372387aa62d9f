// The cues' sounds, synthesised: tones, sweeps, chords and envelopes, 16-bit mono at 22,050 Hz.
// The build writes them as WAV files for the window; the page's module makes them at start, so
// they cost the page nothing to fetch. No recorded sound comes from anywhere else. (Sound never
// changes a match, so the maths library's sine here is no matter of the rules.)
#pragma once

#include <cstdint>
#include <vector>

#include "session/cues.h"

namespace skirmish {

inline constexpr int kCueSoundRate = 22050;

std::vector<int16_t> cueSound(Cue cue);

}  // namespace skirmish
