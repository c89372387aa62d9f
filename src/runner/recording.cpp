// Writing a recording as the match goes, and judging a replay against it.
#include "runner/recording.h"

namespace skirmish {
namespace {

// Writes a match's inputs as script lines and compares a replay with the recorded end. A Recorder
// goes through open, input for each event, then finish; without an open file, its writes do
// nothing. checkReplay takes the end line from the script's header and sets it beside the replayed
// world, and summary puts the result into words.
const char* buttonName(MouseButton b) {
    switch (b) {
        case MouseButton::left:
            return "left";
        case MouseButton::right:
            return "right";
        default:
            return "middle";
    }
}

}  // namespace

std::string scriptLine(uint64_t tick, const Input& in) {
    std::string line = std::to_string(tick);
    const std::string at = " " + std::to_string(in.x) + " " + std::to_string(in.y);
    switch (in.kind) {
        case Input::move:
            return line + " move" + at;
        case Input::press:
            return line + " press " + buttonName(in.button) + at;
        case Input::release:
            return line + " release " + buttonName(in.button) + at;
        // A key line has the code but no position: "120 key 32".
        case Input::key:
            return line + " key " + std::to_string(in.code);
    }
    return line;
}

Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

bool Recorder::open(const std::string& path, uint32_t seed, int32_t screenW, int32_t screenH,
                    uint8_t language, std::string& error) {
    // On failure file_ stays null, so the game can go on calling input and finish without
    // recording.
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return error = "cannot write the recording " + path, false;
    write(
        "# Skirmish recording: skirmish-sim --replay FILE checks it, skirmish --replay FILE shows "
        "it");
    write("seed " + std::to_string(seed));
    write("screen " + std::to_string(screenW) + "x" + std::to_string(screenH));
    write("language " + std::to_string(language));
    return true;
}

void Recorder::write(const std::string& line) {
    if (!file_) return;
    const std::string whole = line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), file_);
    std::fflush(file_);
}

void Recorder::input(uint64_t tick, const Input& in) {
    write(scriptLine(tick, in));
}

void Recorder::finish(const World& w) {
    write("end " + std::to_string(w.tick) + " " + hex16(stateHash(w)));
    if (file_) std::fclose(file_);
    // Null keeps the destructor from closing the file twice, and turns later writes into no-ops.
    file_ = nullptr;
}

ReplayCheck checkReplay(const ScriptHeader& h, const World& w) {
    ReplayCheck c;
    c.ended = h.endTick.has_value();
    c.tick = w.tick;
    c.hash = stateHash(w);
    // 0 only fills the gap when no hash was recorded; ended tells whether there is an end line.
    c.recorded = h.endHash.value_or(0);
    // ended comes first because it guards the reading of endTick.
    c.matches = c.ended && w.tick == *h.endTick && c.hash == c.recorded;
    return c;
}

std::string ReplayCheck::summary() const {
    const std::string at = "tick " + std::to_string(tick) + ", hash " + hex16(hash);
    // Tested before matches, which is false here too: a cut-off recording is not a differing one.
    if (!ended) return "the recording has no end line (cut off?): replayed to " + at;
    if (matches) return "replay matches the recording: " + at;
    return "replay differs from the recording: recorded hash " + hex16(recorded) + ", replayed " +
           at;
}

}  // namespace skirmish
