// Writing a recording as the match goes, and judging a replay against it.
#include "match/recording.h"

#include "world/texts.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "match/hash.h"
#include "match/output_file.h"
#include "match/verbs.h"

namespace skirmish {

// Writes a match out line by line, and later replays such a file, judges the replay and goes on
// writing it. Recorder sends its input, command and end lines through one private write, to a file
// or to memory, and its first error stops further lines. A new file goes create, writeHeader,
// input or command, finish. A resumed one goes through Resumption: open holds the file, replay
// runs the match, finish compares it using checkReplay and only then lets Recorder::resume change
// the file. The readers of a file's end share tailOf, which looks at the last 4096 bytes alone.
std::string scriptLine(uint64_t tick, const Input& in) {
    return std::to_string(tick) + " " + inputWords(in);
}

// A recorder destroyed without finish closes its file without writing an end line, so a replay has
// no final state to compare there.
Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

void Recorder::release() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool Recorder::create(const std::string& path, std::string& error) {
    path_ = path;
    // Opened without emptying it: a game that cannot start leaves an old file as it was.
    file_ = openOutput(path, error, "the recording ");
    // On refusal the stream is closed again, so isOpen() is false and writeHeader cannot empty a
    // file someone else has.
    if (file_ && !holdOutput(file_, path, error, "the recording ")) {
        std::fclose(file_);
        file_ = nullptr;
    }
    return file_ != nullptr;
}

std::string headerLines(const MatchStart& start, uint8_t language) {
    std::string h = "seed " + std::to_string(start.seed) + "\nscreen " +
                    std::to_string(start.screen.w) + "x" + std::to_string(start.screen.h) +
                    "\nlanguage " + std::to_string(language) + "\nrules " +
                    std::to_string(start.rules.version) + "\n";
    // The level and the view only where they are not the defaults.
    if (start.rules.difficulty != Difficulty::normal)
        h += "difficulty " + std::string(difficultyName(start.rules.difficulty)) + "\n";
    if (start.rules.fullView) h += "full-view on\n";
    if (start.rules.guard) h += "guard on\n";
    if (start.rules.unitBoxes) h += "unit-boxes on\n";
    if (start.rules.has(Change::sides))
        for (uint8_t p = 0; p < start.rules.players && p < kMaxPlayers; ++p)
            h += "player " + std::to_string(start.rules.playerSides[p]) + " " +
                 (p < start.playerNames.size() ? start.playerNames[p] : std::string("person")) +
                 "\n";
    return h;
}

// A failure to empty the file lands in error_, after which each write here does nothing and open
// returns the message.
void Recorder::writeHeader(const MatchStart& start, uint8_t language) {
    if (!file_) return;
    // Emptied now (a device such as /dev/null has nothing to empty).
    emptyOutput(file_, path_, error_, "the recording ");
    write(
        "# Skirmish recording: skirmish-sim --replay FILE checks it, skirmish --replay FILE shows "
        "it");
    const std::string lines = headerLines(start, language);
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = lines.find('\n', at);
        write(lines.substr(at, end - at));
        at = end + 1;
    }
}

bool Recorder::open(const std::string& path, const MatchStart& start, uint8_t language,
                    std::string& error) {
    if (!create(path, error)) return false;
    writeHeader(start, language);
    if (failed()) return error = error_, false;
    return true;
}

// Works in order: cut the torn tail, look at the last byte left, move to the end, append. The
// stream opened by create stands at the start of the file, so without the seek the resume line
// would overwrite the header.
bool Recorder::resume(uint64_t wholeBytes, uint64_t tick, std::string& error) {
    if (!file_) return error = "cannot write the recording " + path_ + ": it is not open", false;
    const auto cannot = [&] { return error = cannotWrite("the recording ", path_, errno), false; };
    // Only a line cut off mid-write goes: what a kill or a full disk left, which nothing reads.
    struct stat st {};
    const int fd = ::fileno(file_);
    if (::fstat(fd, &st) != 0) return cannot();
    // A file no longer than wholeBytes is left alone, as ftruncate would pad a shorter one with
    // zero bytes.
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > wholeBytes &&
        ::ftruncate(fd, static_cast<off_t>(wholeBytes)) != 0)
        return cannot();
    // An end line an editor left without its newline gets one before the resume line.
    bool unended = false;
    // A second stream is needed because file_ is write-only. Closing it does not drop the hold: a
    // flock belongs to the open that took it. An empty file is skipped, having no last byte.
    if (std::FILE* in = wholeBytes > 0 ? std::fopen(path_.c_str(), "rb") : nullptr) {
        unended = std::fseek(in, -1, SEEK_END) == 0 && std::fgetc(in) != '\n';
        std::fclose(in);
    }
    if (std::fseek(file_, 0, SEEK_END) != 0) return cannot();
    // Appended, not added to a literal: g++'s optimiser warns of a false overlap (-Wrestrict).
    write(std::string(unended ? "\n" : "").append(std::to_string(tick)).append(" resume"));
    return true;
}

void Recorder::keep(const MatchStart& start, uint8_t language) {
    inMemory_ = true;
    kept_ = headerLines(start, language);
}

void Recorder::write(const std::string& line) {
    if (inMemory_) {
        kept_ += line + "\n";
        return;
    }
    // After one failed write to the file, later lines are dropped, so none follows a gap.
    if (!file_ || failed()) return;
    const std::string whole = line + "\n";
    if (std::fwrite(whole.data(), 1, whole.size(), file_) != whole.size() ||
        std::fflush(file_) != 0)
        error_ = cannotWrite("the recording ", path_, errno);
}

void Recorder::input(uint64_t tick, const Input& in) {
    write(scriptLine(tick, in));
}

void Recorder::command(uint64_t tick, const std::string& words) {
    write(std::to_string(tick) + " " + words);
}

std::string endLine(const Match& m) {
    return "end " + std::to_string(m.world().tick) + " " + hex16(stateHash(m.world())) + " " +
           std::to_string(m.host().draws());
}

namespace {
// Indexed by the numeric value of Outcome, when written and when read back, so the order must
// follow that enum.
constexpr std::string_view kOutcomeWords[] = {"undecided", "won", "lost"};

// The file's last bytes, where its end is told.
std::string tailOf(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return {};
    constexpr long kTail = 4096;
    std::string tail(kTail, '\0');
    // The seek fails when the file is shorter than kTail, and reading then starts at the
    // beginning; a 300-byte file gives a 300-byte string.
    if (std::fseek(in, -kTail, SEEK_END) != 0) std::rewind(in);
    tail.resize(std::fread(tail.data(), 1, tail.size(), in));
    std::fclose(in);
    return tail;
}
}  // namespace

std::optional<RecordedOutcome> outcomeNamed(const std::string& path) {
    const std::string tail = tailOf(path);
    // Later matches replace earlier ones, so a file with several such comments gives the newest.
    std::optional<RecordedOutcome> found;
    for (std::size_t at = 0; at < tail.size();) {
        std::size_t end = tail.find('\n', at);
        if (end == std::string::npos) break;  // a cut last line says nothing
        std::string_view line(tail.data() + at, end - at);
        at = end + 1;
        if (!line.starts_with("# ")) continue;
        line.remove_prefix(2);
        for (std::size_t k = 0; k < std::size(kOutcomeWords); ++k) {
            const std::string prefix = std::string(kOutcomeWords[k]) + " at tick ";
            if (!line.starts_with(prefix)) continue;
            const std::string_view digits = line.substr(prefix.size());
            uint64_t tick = 0;
            const auto [p, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), tick);
            // The number must fill the rest of the line: "# won at tick 20950" gives 20950, while
            // "# won at tick 20950x" is passed over.
            if (ec == std::errc{} && p == digits.data() + digits.size() && !digits.empty())
                found = RecordedOutcome{static_cast<Outcome>(k), tick};
        }
    }
    return found;
}

void Recorder::finish(const Match& m) {
    const World& w = m.world();
    const RecordedOutcome how = w.decided ? RecordedOutcome{w.decided->outcome, w.decided->tick}
                                          : RecordedOutcome{{}, w.tick};
    if (w.rules.has(Change::sides) && how.outcome != Outcome::undecided) {
        // `how` is told from the viewer's side, so a loss means the other of sides 0 and 1 won: a
        // viewer on side 0 who lost writes "# side 1 won".
        const auto side = how.outcome == Outcome::won ? w.view.side : 1 - w.view.side;
        write("# side " + std::to_string(side) + " won at tick " + std::to_string(how.tick));
    } else {
        write("# " + std::string(kOutcomeWords[static_cast<std::size_t>(how.outcome)]) +
              " at tick " + std::to_string(how.tick));
    }
    write(endLine(m));
    if (inMemory_) return;
    std::string error;
    // The stream is closed even after an earlier failure, but the earlier message is kept as the
    // one that explains the loss.
    if (file_ && !closeOutput(file_, path_, error, "the recording ") && !failed()) error_ = error;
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
    c.check = m.lastCheck();
    // The order guards the optionals: endTick is read only once `ended` holds. Draws count only if
    // the end line gives them, and a failed check along the way spoils the match even when the end
    // agrees.
    c.matches = c.ended && c.tick == *h.endTick && c.hash == c.recorded &&
                (!h.endDraws || *h.endDraws == c.draws) && (!c.check || c.check->matches);
    return c;
}

std::string ReplayCheck::summary(uint8_t language) const {
    const auto say = [language](Text t,
                                std::initializer_list<std::pair<std::string_view, std::string>> v) {
        return filled(t, language, v);
    };
    const std::string at =
        say(Text::msgReplayAt, {{"tick", std::to_string(tick)}, {"hash", hex16(hash)}});
    // A failed check on the way outranks the final comparison, because what follows it starts from
    // a state that already differs.
    if (check && !check->matches) {
        const Match::Check& k = *check;
        const std::string tickOf = std::to_string(k.recorded.tick),
                          line = std::to_string(k.recorded.line);
        // Same hash but other draw counts: the message names the draws, as printing two equal
        // hashes would explain nothing.
        if (k.hash == k.recorded.hash && k.recorded.draws && *k.recorded.draws != k.draws)
            return say(Text::msgReplayDiffersAtEndDraws,
                       {{"tick", tickOf},
                        {"line", line},
                        {"draws", std::to_string(k.draws)},
                        {"recorded", std::to_string(*k.recorded.draws)}});
        return say(Text::msgReplayDiffersAtEndHash,
                   {{"tick", tickOf},
                    {"line", line},
                    {"recorded", hex16(k.recorded.hash)},
                    {"at", say(Text::msgReplayAt,
                               {{"tick", std::to_string(tick)}, {"hash", hex16(k.hash)}})}});
    }
    if (!ended) {
        std::string said = say(Text::msgNoEndLine, {{"at", at}});
        if (check)
            said +=
                say(Text::msgMatchesToEndLine, {{"tick", std::to_string(check->recorded.tick)}});
        return said;
    }
    if (matches) return say(Text::msgReplayMatches, {{"at", at}});
    if (recordedDraws && *recordedDraws != draws && hash == recorded)
        return say(Text::msgReplayDiffersDraws, {{"draws", std::to_string(draws)},
                                                 {"recorded", std::to_string(*recordedDraws)},
                                                 {"at", at}});
    return say(Text::msgReplayDiffersHash, {{"recorded", hex16(recorded)}, {"at", at}});
}

bool Resumption::open(const std::string& path, const LoadedSizes& sizes, Recorder& recorder,
                      std::string& error) {
    path_ = path;
    recorder_ = &recorder;
    Script script;
    if (!openScript(path, true, script, error, kEnglish, false)) return false;
    // Held before its inputs are read: nothing else writes it between the replay and the resume
    // line.
    if (!recorder.create(path, error)) return false;
    lastTick_ = lastTickNamed(path);
    match_.emplace(recordedStart(script.header()), sizes, std::move(script));
    return true;
}

bool Resumption::replay(uint64_t ticks) {
    const uint64_t before = match_->world().tick;
    match_->run(std::min(kMaxTick, before + ticks));
    // Any shortfall means the replay is over. The clamp is left out of the comparison: at kMaxTick
    // a further call cannot reach before + ticks and returns false, which ends the loop in
    // resumeRecording.
    return match_->world().tick == before + ticks && !match_->failed();
}

double Resumption::progress() const {
    const uint64_t tick = match_->world().tick;
    // Without a known last tick there is nothing to divide by, so it reports 1. At tick 300 of
    // 1200 it returns 0.25.
    if (lastTick_ == 0 || tick >= lastTick_) return 1;
    return static_cast<double>(tick) / static_cast<double>(lastTick_);
}

uint64_t lastTickNamed(const std::string& path) {
    // The last lines are enough: ticks never go back down a recording.
    const std::string tail = tailOf(path);
    uint64_t last = 0;
    for (std::size_t at = 0; at < tail.size();) {
        std::size_t end = tail.find('\n', at);
        if (end == std::string::npos) end = tail.size();
        std::string_view line(tail.data() + at, end - at);
        at = end + 1;
        if (line.starts_with("end ")) line.remove_prefix(4);
        uint64_t tick = 0;
        std::size_t digits = 0;
        // Nineteen digits fit in 64 bits. A longer number leaves a digit where a space or the
        // line's end is required, so the line is ignored rather than wrapped round.
        for (; digits < line.size() && digits < 19 && line[digits] >= '0' && line[digits] <= '9';
             ++digits)
            tick = tick * 10 + static_cast<uint64_t>(line[digits] - '0');
        if (digits > 0 && (digits == line.size() || line[digits] == ' '))
            last = std::max(last, std::min(tick, kMaxTick));
    }
    return last;
}

Resumed Resumption::finish() {
    Resumed out;
    // Releases the file for other writers on every refusal. `out` is moved from, so each caller
    // returns at once.
    auto refuse = [&](int status, std::string message) {
        recorder_->release();
        out.status = status;
        out.message = std::move(message);
        return std::move(out);
    };
    Match& m = *match_;
    if (!m.drain()) return refuse(2, path_ + ": " + m.error());
    const ReplayCheck check = checkReplay(m.script().header(), m);
    if (replayStatus(check) != 0) return refuse(1, path_ + ": " + check.summary());
    std::string error;
    // Last of the steps that can fail, and the first that changes the file, so a recording that
    // does not replay to its end is left as it was.
    if (!recorder_->resume(m.script().reader->wholeBytes(), m.world().tick, error))
        return refuse(1, error);
    out.message = check.summary();
    // The script is let go only now, since the check and wholeBytes above were read through it.
    m.detachScript();
    m.host().reopen();
    out.match.emplace(std::move(m));
    match_.reset();
    return out;
}

Resumed resumeRecording(const std::string& path, const LoadedSizes& sizes, Recorder& recorder) {
    Resumption r;
    std::string error;
    if (!r.open(path, sizes, recorder, error)) {
        Resumed out;
        out.status = 2;
        out.message = error;
        return out;
    }
    while (r.replay(kMaxTick)) {
    }
    return r.finish();
}

}  // namespace skirmish
