// Script parsing and delivery.
#include "match/script.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "match/fields.h"
#include "match/match.h"
#include "match/verbs.h"

namespace skirmish {
namespace {

// Accepts only a string that is one decimal number from first to last character: "12x", "+5", " 7"
// and "" are refused. When the number parses but lies outside lo to hi, `out` has already been
// written, so a caller may use it only after true.
bool toInt(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc{} && p == end && out >= lo && out <= hi;
}

std::string at(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// A header or trailer line: the words a recording starts and ends with.
std::string beyond(int64_t tick) {
    return "tick " + std::to_string(tick) + " is beyond the longest match (" +
           std::to_string(kMaxTick) + " ticks: 30 days)";
}

// `lastTick` is the last event's, when there was one.
bool headerLine(const std::vector<std::string>& words, int line, std::optional<uint64_t> lastTick,
                ScriptHeader& h, std::string& error) {
    // parseLine comes here when the first word is not a whole number from 0 up, and nextEvent has
    // dropped lines without words, so words[0] exists.
    const std::string& verb = words[0];
    // `n` counts the name too: count(2) asks for one value after it, and the message therefore
    // gives n - 1.
    auto count = [&](std::size_t n) {
        if (words.size() == n) return true;
        error = at(line, "\"" + verb + "\" takes " + std::to_string(n - 1) + " values");
        return false;
    };
    if (verb == "end") {
        int64_t tick = 0, draws = 0;
        // Three words are the end line without draws, four the one with them.
        if (words.size() != 3 && words.size() != 4)
            return error = at(line, "\"end\" takes a tick, a hash and the generator's draws"),
                   false;
        if (!toInt(words[1], 0, INT64_MAX, tick))
            return error = at(line, "\"" + words[1] + "\" is not a tick number"), false;
        if (static_cast<uint64_t>(tick) > kMaxTick) return error = at(line, beyond(tick)), false;
        // An end tick equal to the last event's is accepted; only an earlier one is refused.
        if (lastTick && static_cast<uint64_t>(tick) < *lastTick)
            return error = at(line, "the end tick " + std::to_string(tick) +
                                        " comes before the last event's tick " +
                                        std::to_string(*lastTick)),
                   false;
        uint64_t hash = 0;
        const auto [p, ec] =
            std::from_chars(words[2].data(), words[2].data() + words[2].size(), hash, 16);
        // The length test makes the leading zeros part of the form: "00000000000000ff" is read as
        // 255, while "ff" is refused although it parses.
        if (ec != std::errc{} || p != words[2].data() + words[2].size() || words[2].size() != 16)
            return error = at(line, "\"" + words[2] + "\" is not a 16-digit hexadecimal hash"),
                   false;
        if (words.size() == 4) {
            if (!toInt(words[3], 0, INT64_MAX, draws))
                return error = at(line, "\"" + words[3] + "\" is not a number of draws"), false;
            h.endDraws = static_cast<uint64_t>(draws);
        }
        // The three end fields are stored after the last check that can fail, so a refused end
        // line leaves the header as it was.
        h.endTick = static_cast<uint64_t>(tick);
        h.endHash = hash;
        return true;
    }
    // A negative tick such as "-5" also ends here, since it was refused as a number before this
    // function was called.
    if (!isHeaderLine(verb))
        return error = at(line, "\"" + verb + "\" is not a tick number"), false;
    // The end line has returned above, so this order rule binds the other header lines and not the
    // one that closes a recording.
    if (lastTick)
        return error = at(line, "\"" + verb + "\" must come before the first event"), false;
    // A filled optional is the mark that its line was seen. A second end line is not caught here
    // but in nextEvent, which knows whether a resume came between the two.
    if ((verb == "seed" && h.seed) || (verb == "screen" && h.screen) ||
        (verb == "language" && h.language) || (verb == "difficulty" && h.difficulty) ||
        (verb == "full-view" && h.fullView) || (verb == "rules" && h.rules) ||
        (verb == "guard" && h.guard) || (verb == "unit-boxes" && h.unitBoxes))
        return error = at(line, "\"" + verb + "\" is given twice"), false;
    int64_t v = 0;
    if (verb == "seed") {
        if (!count(2)) return false;
        if (!toInt(words[1], 0, UINT32_MAX, v))
            return error = at(line, "\"" + words[1] + "\" is not a seed from 0 to 4294967295"),
                   false;
        h.seed = static_cast<uint32_t>(v);
        return true;
    }
    if (verb == "screen") {
        if (!count(2)) return false;
        const auto x = words[1].find('x');
        int64_t sw = 0, sh = 0;
        // The missing "x" is tested first because the substr calls need a real position. "800x600"
        // splits into "800" and "600"; "800x600x2" leaves "600x2" for the height, which toInt
        // refuses.
        if (x == std::string::npos || !toInt(words[1].substr(0, x), kMinScreenW, kMaxScreen, sw) ||
            !toInt(words[1].substr(x + 1), kMinScreenH, kMaxScreen, sh))
            return error = at(line, "\"" + words[1] + "\" is not a screen size such as 1920x1080"),
                   false;
        h.screen = Size{static_cast<int32_t>(sw), static_cast<int32_t>(sh)};
        return true;
    }
    if (verb == "language") {
        if (!count(2)) return false;
        if (!toInt(words[1], 0, 1, v))
            return error = at(line, "language must be 0 (Hungarian) or 1 (English)"), false;
        h.language = static_cast<uint8_t>(v);
        return true;
    }
    if (verb == "difficulty") {
        if (!count(2)) return false;
        const std::optional<Difficulty> d = difficultyNamed(words[1]);
        if (!d) return error = at(line, "difficulty must be beginner, easy, normal or hard"), false;
        h.difficulty = *d;
        return true;
    }
    // The three on/off lines share one body, with a pointer to member choosing the field. The word
    // is checked before it is stored, so false can only have come from "off".
    for (auto [name, field] :
         {std::pair{"full-view", &ScriptHeader::fullView}, std::pair{"guard", &ScriptHeader::guard},
          std::pair{"unit-boxes", &ScriptHeader::unitBoxes}}) {
        if (verb != name) continue;
        if (!count(2)) return false;
        if (words[1] != "on" && words[1] != "off")
            return error = at(line, verb + " must be on or off"), false;
        h.*field = words[1] == "on";
        return true;
    }
    if (verb == "rules") {
        if (!count(2)) return false;
        if (!toInt(words[1], 0, INT64_MAX, v) || v < kFirstRulesVersion)
            return error = at(line, "\"" + words[1] + "\" is not a rules version"), false;
        // A version above the known ones gets its own message, so that the player learns the
        // recording is well formed but needs a newer game.
        if (v > kRulesVersion)
            return error = at(line, "the match was played by rules " + words[1] +
                                        ", newer than this game's (it knows rules " +
                                        std::to_string(kFirstRulesVersion) + " to " +
                                        std::to_string(kRulesVersion) +
                                        "): a newer Skirmish replays it"),
                   false;
        h.rules = static_cast<uint8_t>(v);
        return true;
    }
    // Each name that headerLines() lists has a branch above. A name added to that list without a
    // branch here would be refused by this line.
    return error = at(line, "\"" + verb + "\" is not a tick number"), false;
}

}  // namespace

// The reader keeps a reference to the bytes, so `in` must outlive it.
ScriptReader::ScriptReader(ScriptBytes& in, bool dropCutLastLine)
    : in_(in), dropCutLastLine_(dropCutLastLine) {}

// Reads one line of at most kMaxLineLength characters. False at the end of the input.
bool ScriptReader::readLine(std::string& text, bool& complete, std::string& error) {
    text.clear();
    complete = false;
    for (;;) {
        const int c = in_.next();
        // Text left without a newline still counts as a line, with `complete` false. After a final
        // newline nothing is left, so "a\n" gives one line and not two.
        if (c < 0) return !text.empty();
        ++offset_;
        if (c == '\n') {
            complete = true;
            return true;
        }
        // The carriage return passes and is later split off as white space, so files with CRLF
        // line ends read the same. Bytes from 0x80 up pass too. The message adds 1 because
        // nextEvent advances line_ only after a line was read.
        if (c == '\0' || (c < 0x20 && c != '\t' && c != '\r'))
            return error = at(line_ + 1, "not text (a control character)"), false;
        // The newline has returned above and is not counted: a line of exactly 4096 characters is
        // read, and the next character is refused.
        if (text.size() >= kMaxLineLength)
            return error = at(line_ + 1,
                              "longer than " + std::to_string(kMaxLineLength) + " characters"),
                   false;
        text.push_back(static_cast<char>(c));
    }
}

// Reads on until a line holds an event, storing header lines in header_ on the way. False has two
// meanings, told apart by `error`: empty at the end or at a dropped last line, set on a malformed
// one.
bool ScriptReader::nextEvent(ScriptEvent& e, std::string& error) {
    std::string text;
    bool complete = false;
    while (readLine(text, complete, error)) {
        ++line_;
        // A byte-order mark, as some editors write, is not part of the first line.
        if (line_ == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        // The comment is cut before the words are split, so "#" starts one even inside a word:
        // "seed 5#x" reads as "seed 5".
        if (const auto hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        // Words are what white space (of the C locale) separates.
        std::vector<std::string> words;
        const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        for (std::size_t at = 0; at < text.size();) {
            if (space(text[at])) {
                ++at;
                continue;
            }
            std::size_t end = at;
            while (end < text.size() && !space(text[end]))
                ++end;
            words.emplace_back(text, at, end - at);
            at = end;
        }
        // A recording ends every line it writes; an unfinished last one was cut off mid-write,
        // unless it is the end line, written whole at once: an editor that strips the file's
        // last newline leaves it so, and it is read (the replay then checks it).
        if (!complete && dropCutLastLine_ && (words.empty() || words[0] != "end")) {
            cutLine_ = true;
            return false;
        }
        // Moves past blank, comment and header lines as well, but not past a dropped one. For "5
        // clear\n9 cle" with dropping on, it stays at 8 while offset_ reaches 13.
        wholeBytes_ = offset_;
        if (words.empty()) continue;
        // Copied before parseLine, which overwrites end_ when it meets another end line. Blank and
        // comment lines have been skipped above, so they may follow an end line.
        const std::optional<EndLine> end = end_;
        bool isEvent = false;
        if (!parseLine(words, e, isEvent, error)) return false;
        if (end) {
            // Only the match picked up again at the end line's tick may follow it; the end line
            // becomes the check the replay makes there.
            if (!isEvent || e.words[0] != "resume" || e.tick != end->tick)
                return error =
                           at(line_, "nothing may follow the end line but a resume at its tick"),
                       false;
            e.checkpoint = end;
            end_.reset();
            // The header must describe the last end line alone. A later one with three words does
            // not touch endDraws, so draws left from the earlier line would be taken for its own.
            header_.endTick.reset(), header_.endHash.reset(), header_.endDraws.reset();
        }
        if (isEvent) return true;
    }
    return false;
}

bool ScriptReader::parseLine(std::vector<std::string>& words, ScriptEvent& e, bool& isEvent,
                             std::string& error) {
    int64_t t = 0;
    // The first word decides the kind of line: a whole number from 0 up makes it an event,
    // anything else a header or end line.
    if (!toInt(words[0], 0, INT64_MAX, t)) {
        // Tick 0 is a real tick, so lastTick_ alone cannot say that no event came yet; eventsSeen_
        // does.
        if (!headerLine(words, line_, eventsSeen_ ? std::optional(lastTick_) : std::nullopt,
                        header_, error))
            return false;
        if (words[0] == "end")
            end_ = EndLine{*header_.endTick, *header_.endHash, header_.endDraws, line_};
        return true;
    }
    if (static_cast<uint64_t>(t) > kMaxTick) return error = at(line_, beyond(t)), false;
    if (words.size() == 1) return error = at(line_, "no event after the tick number"), false;
    words.erase(words.begin());
    std::string what;
    if (!checkVerb(words, what)) return error = at(line_, what), false;
    // Equal ticks pass, so several events may share one tick.
    if (eventsSeen_ && static_cast<uint64_t>(t) < lastTick_)
        return error = at(line_, "tick " + std::to_string(t) + " comes before the line above"),
               false;
    eventsSeen_ = true;
    lastTick_ = static_cast<uint64_t>(t);
    isEvent = true;
    e.tick = static_cast<uint64_t>(t);
    e.line = line_;
    e.words = std::move(words);
    // Callers reuse one ScriptEvent for many lines; without this, the checkpoint of an earlier
    // resume would stick to the events after it.
    e.checkpoint.reset();
    return true;
}

bool ScriptReader::readHeader(std::string& error) {
    // Header lines come first; the first event is kept for the first call of `take`. What the
    // caller's string held before says nothing of this file.
    error.clear();
    // A script without events leaves nothing pending and still succeeds, as `error` stays empty.
    havePending_ = nextEvent(pending_, error);
    return error.empty();
}

// Hands out the event readHeader kept, then reads on. `error` is not cleared here, so a caller
// that tells the end from a failure by it must pass it in empty.
bool ScriptReader::take(ScriptEvent& e, std::string& error) {
    if (havePending_) {
        e = std::move(pending_);
        havePending_ = false;
        return true;
    }
    return nextEvent(e, error);
}

// The events are checked and dropped; what remains of the pass is header_, cutLine_ and the byte
// counts.
bool ScriptReader::drain(std::string& error) {
    for (ScriptEvent e; take(e, error);) {
    }
    return error.empty();
}

std::unique_ptr<ScriptBytes> openScriptFile(const std::string& path, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return error = "cannot read " + path + ": no such file", nullptr;
    if (!std::filesystem::is_regular_file(status))
        return error = "cannot read " + path + ": not a regular file", nullptr;
    // Binary mode keeps the bytes as they are on disk, so that wholeBytes() is a true position in
    // the file.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return error = "cannot read " + path, nullptr;
    // FileBytes owns the handle from here and closes it in its destructor.
    return std::make_unique<FileBytes>(f);
}

// Appends to `out` without clearing it; on failure the events before the malformed line stay
// there. The reader is made without dropCutLastLine, so a last line lacking its newline is read
// like the others.
bool parseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    TextBytes in(text);
    ScriptReader reader(in);
    if (!reader.readHeader(error)) return false;
    for (ScriptEvent e; reader.take(e, error);)
        out.push_back(std::move(e));
    return error.empty();
}

bool applyEvent(World& w, MatchHost& host, const ScriptEvent& e, std::string& error) {
    std::string what;
    // A line read was checked already; a line given by a program is checked now.
    const VerbSpec* spec = e.words.empty() ? nullptr : checkVerb(e.words, what);
    // checkVerb reads the first word unasked, which is why empty words are turned away before it.
    // The row it returns carries the function that does the work.
    if (!spec || !spec->apply(w, host, e.words, what))
        return error = at(e.line, e.words.empty() ? "no event" : what), false;
    return true;
}

}  // namespace skirmish
