// Writes the game's sound effects as short WAV files (22,050 Hz, 16-bit, mono), synthesised by
// session/cue_sounds.h, for the window to play.
//
//   gen_sounds OUTDIR    OUTDIR/hangok/*.wav
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "session/cue_sounds.h"

namespace {

using namespace skirmish;

// Turns each cue into one WAV file: main walks the cue numbers, and this function writes a 44-byte
// header followed by the samples, in one forward pass since every size is known from the sample
// count.
bool writeWav(const std::vector<int16_t>& pcm, const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    // Integers go out in the machine's own byte order, which matches WAV only on a little-endian
    // host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(pcm.size() * 2);
    // The RIFF size leaves out its own first 8 bytes: 1000 samples make 2000 data bytes, a size of
    // 2036 and a file of 2044.
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVE", 4);
    out.write("fmt ", 4), u32(16), u16(1), u16(1), u32(kCueSoundRate), u32(kCueSoundRate * 2),
        u16(2), u16(16);
    out.write("data", 4), u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(bytes));
    // Stream failure sticks, so this one test also covers a failed open.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_sounds OUTDIR\n");
        return 2;
    }
    for (int k = 0; k < kCueCount; ++k) {
        const Cue cue = static_cast<Cue>(k);
        const std::filesystem::path path = std::filesystem::path(argv[1]) / cueSoundFile(cue);
        if (!writeWav(cueSound(cue), path)) {
            std::fprintf(stderr, "gen_sounds: cannot write %s\n", path.c_str());
            // The first failure ends the run; files already written stay.
            return 1;
        }
    }
    return 0;
}
