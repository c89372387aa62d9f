// Writing a recording as the match goes, and judging a replay against it.
#include "match/recording.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "match/hash.h"

namespace skirmish {
namespace {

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
        case Input::key:
            return line + " key " + std::to_string(in.code);
        case Input::keepGroup:
            return line + " group keep " + std::to_string(in.code);
        case Input::selectGroup:
            return line + " group select " + std::to_string(in.code);
        case Input::showGroup:
            return line + " group show " + std::to_string(in.code);
    }
    return line;
}

Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

bool Recorder::create(const std::string& path, std::string& error) {
    path_ = path;
    // Opened without emptying it: a game that cannot start leaves an old file as it was.
    file_ = std::fopen(path.c_str(), "a");
    if (!file_)
        return error = "cannot write the recording " + path + ": " + std::strerror(errno), false;
    return true;
}

void Recorder::writeHeader(const MatchStart& start, uint8_t language) {
    if (!file_) return;
    // Emptied now (a device such as /dev/null has nothing to empty).
    struct stat st {};
    if (fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fileno(file_), 0) != 0)
        error_ = "cannot write the recording " + path_ + ": " + std::strerror(errno);
    write(
        "# Skirmish recording: skirmish-sim --replay FILE checks it, skirmish --replay FILE shows "
        "it");
    write("seed " + std::to_string(start.seed));
    write("screen " + std::to_string(start.screen.w) + "x" + std::to_string(start.screen.h));
    write("language " + std::to_string(language));
}

bool Recorder::open(const std::string& path, const MatchStart& start, uint8_t language,
                    std::string& error) {
    if (!create(path, error)) return false;
    writeHeader(start, language);
    if (failed()) return error = error_, false;
    return true;
}

bool Recorder::resume(const std::string& path, uint64_t endOffset, uint64_t tick,
                      std::string& error) {
    path_ = path;
    std::error_code ec;
    std::filesystem::resize_file(path, endOffset, ec);
    if (ec) return error = "cannot write the recording " + path + ": " + ec.message(), false;
    file_ = std::fopen(path.c_str(), "a");
    if (!file_)
        return error = "cannot write the recording " + path + ": " + std::strerror(errno), false;
    write(std::to_string(tick) + " resume");
    return true;
}

void Recorder::write(const std::string& line) {
    if (!file_ || failed()) return;
    const std::string whole = line + "\n";
    if (std::fwrite(whole.data(), 1, whole.size(), file_) != whole.size() ||
        std::fflush(file_) != 0)
        error_ = "cannot write the recording " + path_ + ": " + std::strerror(errno);
}

void Recorder::input(uint64_t tick, const Input& in) {
    write(scriptLine(tick, in));
}

std::string endLine(const Match& m) {
    return "end " + std::to_string(m.world().tick) + " " + hex16(stateHash(m.world())) + " " +
           std::to_string(m.host().draws());
}

void Recorder::finish(const Match& m) {
    write(endLine(m));
    if (file_ && std::fclose(file_) != 0 && !failed())
        error_ = "cannot write the recording " + path_ + ": " + std::strerror(errno);
    file_ = nullptr;
}

ReplayCheck checkReplay(const ScriptHeader& h, const Match& m) {
    ReplayCheck c;
    c.ended = h.endTick.has_value();
    c.tick = m.world().tick;
    c.hash = stateHash(m.world());
    c.draws = m.host().draws();
    c.recorded = h.endHash.value_or(0);
    c.recordedDraws = h.endDraws;
    c.matches = c.ended && c.tick == *h.endTick && c.hash == c.recorded &&
                (!h.endDraws || *h.endDraws == c.draws);
    return c;
}

std::string ReplayCheck::summary() const {
    const std::string at = "tick " + std::to_string(tick) + ", hash " + hex16(hash);
    if (!ended) return "the recording has no end line (cut off?): replayed to " + at;
    if (matches) return "replay matches the recording: " + at;
    if (recordedDraws && *recordedDraws != draws && hash == recorded)
        return "replay differs from the recording: the generator drew " + std::to_string(draws) +
               " numbers, the recording " + std::to_string(*recordedDraws) + ", at " + at;
    return "replay differs from the recording: recorded hash " + hex16(recorded) + ", replayed " +
           at;
}

Resumed resumeRecording(const std::string& path, const LoadedSizes& sizes, Recorder& recorder) {
    Resumed out;
    auto refuse = [&](int status, std::string message) {
        out.status = status;
        out.message = std::move(message);
        return std::move(out);
    };
    Script script;
    std::string error;
    if (!openScript(path, true, script, error)) return refuse(2, error);
    const MatchStart start = recordedStart(script.header());
    Match m(start, sizes, std::move(script));
    m.run(kMaxTick);
    if (!m.drain()) return refuse(2, path + ": " + m.error());
    const ScriptHeader& h = m.script().header();
    const ReplayCheck check = checkReplay(h, m);
    if (!check.ended || m.script().reader->cutLine())
        return refuse(2, path + ": the recording has no end line (cut off?): nothing to resume");
    if (!check.matches) return refuse(1, path + ": " + check.summary());
    if (!recorder.resume(path, *h.endOffset, m.world().tick, error)) return refuse(1, error);
    out.message = check.summary();
    m.detachScript();
    m.host().reopen();
    out.match.emplace(std::move(m));
    return out;
}

}  // namespace skirmish
