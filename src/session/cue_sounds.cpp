// Synthesising the cues' sounds.
#include "session/cue_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace skirmish {
namespace {

constexpr int kRate = kCueSoundRate;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;  // -1 .. 1

// A tone from `f0` to `f1` Hz over `seconds`, with a short attack and an exponential decay;
// `square` adds odd harmonics for a harder edge.
Samples tone(double f0, double f1, double seconds, double decay, double square = 0) {
    // The fraction of a sample is cut off: 0.025 s at 22,050 Hz is 551.25, which gives 551
    // samples.
    const int n = static_cast<int>(seconds * kRate);
    Samples s(static_cast<size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double f = f0 + (f1 - f0) * t;
        // The phase is summed sample by sample, not computed as frequency times time, so the wave
        // stays continuous while the pitch glides.
        phase += 2 * kPi * f / kRate;
        double v = std::sin(phase);
        if (square > 0) v += square * (std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5);
        // The volume climbs from zero over the first 4 ms (about 88 samples), since a sudden start
        // can be heard as a click.
        const double attack = std::min(1.0, i / (0.004 * kRate));
        // t runs from 0 to 1 over the tone, so the decay is per tone, not per second: a decay of 5
        // ends near exp(-5), under 1% of full volume, whatever the length.
        s[static_cast<size_t>(i)] = v * attack * std::exp(-decay * t);
    }
    return s;
}

Samples mix(const std::vector<Samples>& parts) {
    size_t n = 0;
    for (const Samples& p : parts)
        n = std::max(n, p.size());
    Samples out(n, 0.0);
    // Dividing by the number of parts keeps the sum within -1 .. 1 as long as each part is; a
    // shorter part counts as silence after its end.
    for (const Samples& p : parts)
        for (size_t i = 0; i < p.size(); ++i)
            out[i] += p[i] / static_cast<double>(parts.size());
    return out;
}

Samples then(Samples a, const Samples& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Samples notes(const std::vector<double>& freqs, double each, double last) {
    Samples out;
    for (size_t k = 0; k < freqs.size(); ++k)
        out = then(out, tone(freqs[k], freqs[k], k + 1 == freqs.size() ? last : each, 3, 0.3));
    return out;
}

// A low rumble: a falling tone under deterministic noise.
Samples rumble() {
    Samples s = tone(220, 60, 0.6, 4, 0.6);
    uint32_t x = 12345;
    for (size_t i = 0; i < s.size(); ++i) {
        // Unsigned arithmetic wraps by definition, so the fixed seed gives the same noise on each
        // call.
        x = x * 1103515245u + 12345u;
        // Bits 16 to 30 give 0 .. 32767, mapped to -1 .. just under 1.
        const double noise = ((x >> 16) & 0x7FFF) / 16384.0 - 1.0;
        s[i] = 0.6 * s[i] + 0.4 * noise * std::exp(-4.0 * static_cast<double>(i) / s.size());
    }
    return s;
}

// Samples beyond full scale are clamped before the conversion; the peak of 32000 fits an int16_t,
// where a larger value could not be held.
std::vector<int16_t> pcm(const Samples& s, double volume) {
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(s[i] * volume, -1.0, 1.0) * 32000));
    return out;
}

}  // namespace

std::vector<int16_t> cueSound(Cue cue) {
    switch (cue) {
        case Cue::laser:  // a laser shot
            return pcm(tone(1900, 350, 0.16, 5, 0.8), 0.5);
        case Cue::alert:
            return pcm(then(tone(880, 880, 0.11, 2), tone(660, 660, 0.16, 3)), 0.6);
        case Cue::trained:
            return pcm(notes({523, 659, 784}, 0.07, 0.16), 0.5);
        case Cue::built:
            return pcm(
                mix({tone(523, 523, 0.45, 4), tone(659, 659, 0.45, 4), tone(784, 784, 0.45, 4)}),
                0.7);
        case Cue::lost:
            return pcm(rumble(), 0.8);
        case Cue::victory:
            return pcm(notes({523, 659, 784, 1047}, 0.13, 0.6), 0.6);
        case Cue::defeat:
            return pcm(notes({392, 349, 311, 262}, 0.22, 0.7), 0.6);
        case Cue::click:
            return pcm(tone(2200, 1800, 0.025, 6), 0.4);
    }
    return {};
}

}  // namespace skirmish
