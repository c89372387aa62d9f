// Script parsing and delivery.
#include "match/script.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "match/fields.h"
#include "match/match.h"
#include "match/output_file.h"
#include "match/verbs.h"
#include "world/texts.h"

namespace skirmish {
namespace {

using Values = std::initializer_list<std::pair<std::string_view, std::string>>;

std::string at(int line, const std::string& what, uint8_t language) {
    return filled(Text::msgAtLine, language, {{"line", std::to_string(line)}, {"what", what}});
}
std::string at(int line, Text t, uint8_t language, Values values = {}) {
    return at(line, filled(t, language, values), language);
}

// A header or trailer line: the words a recording starts and ends with.
std::string beyond(int64_t tick, uint8_t language) {
    return filled(Text::msgBeyondLongest, language,
                  {{"tick", std::to_string(tick)}, {"most", std::to_string(kMaxTick)}});
}

// `lastTick` is the last event's, when there was one.
bool headerLine(const std::vector<std::string>& words, int line, std::optional<uint64_t> lastTick,
                ScriptHeader& h, std::string& error, uint8_t lang) {
    const std::string& verb = words[0];
    auto count = [&](std::size_t n) {
        if (words.size() == n) return true;
        error =
            at(line, Text::msgTakesValues, lang, {{"verb", verb}, {"n", std::to_string(n - 1)}});
        return false;
    };
    // What is wrong with the line, and false.
    auto refuse = [&](Text t, Values values = {}) {
        return error = at(line, t, lang, values), false;
    };
    if (verb == "end") {
        int64_t tick = 0, draws = 0;
        if (words.size() != 3 && words.size() != 4) return refuse(Text::msgEndTakes);
        if (!toInt(words[1], 0, INT64_MAX, tick))
            return refuse(Text::msgNotTick, {{"word", words[1]}});
        if (static_cast<uint64_t>(tick) > kMaxTick)
            return error = at(line, beyond(tick, lang), lang), false;
        if (lastTick && static_cast<uint64_t>(tick) < *lastTick)
            return refuse(Text::msgEndBeforeLast,
                          {{"tick", std::to_string(tick)}, {"last", std::to_string(*lastTick)}});
        uint64_t hash = 0;
        const auto [p, ec] =
            std::from_chars(words[2].data(), words[2].data() + words[2].size(), hash, 16);
        if (ec != std::errc{} || p != words[2].data() + words[2].size() || words[2].size() != 16)
            return refuse(Text::msgNotHash, {{"word", words[2]}});
        if (words.size() == 4) {
            if (!toInt(words[3], 0, INT64_MAX, draws))
                return refuse(Text::msgNotDraws, {{"word", words[3]}});
            h.endDraws = static_cast<uint64_t>(draws);
        }
        h.endTick = static_cast<uint64_t>(tick);
        h.endHash = hash;
        return true;
    }
    if (!isHeaderLine(verb)) return refuse(Text::msgNotTick, {{"word", verb}});
    if (lastTick) return refuse(Text::msgBeforeFirstEvent, {{"verb", verb}});
    if ((verb == "seed" && h.seed) || (verb == "screen" && h.screen) ||
        (verb == "language" && h.language) || (verb == "difficulty" && h.difficulty) ||
        (verb == "full-view" && h.fullView) || (verb == "rules" && h.rules) ||
        (verb == "guard" && h.guard) || (verb == "unit-boxes" && h.unitBoxes))
        return refuse(Text::msgGivenTwice, {{"verb", verb}});
    int64_t v = 0;
    if (verb == "seed") {
        if (!count(2)) return false;
        if (!toInt(words[1], 0, UINT32_MAX, v))
            return refuse(Text::msgNotSeed, {{"word", words[1]}});
        h.seed = static_cast<uint32_t>(v);
        return true;
    }
    if (verb == "screen") {
        if (!count(2)) return false;
        const auto x = words[1].find('x');
        int64_t sw = 0, sh = 0;
        if (x == std::string::npos || !toInt(words[1].substr(0, x), kMinScreenW, kMaxScreen, sw) ||
            !toInt(words[1].substr(x + 1), kMinScreenH, kMaxScreen, sh))
            return refuse(Text::msgNotScreen, {{"word", words[1]}});
        h.screen = Size{static_cast<int32_t>(sw), static_cast<int32_t>(sh)};
        return true;
    }
    if (verb == "language") {
        if (!count(2)) return false;
        if (!toInt(words[1], 0, 1, v)) return refuse(Text::msgLanguageValue);
        h.language = static_cast<uint8_t>(v);
        return true;
    }
    if (verb == "difficulty") {
        if (!count(2)) return false;
        const std::optional<Difficulty> d = difficultyNamed(words[1]);
        if (!d) return refuse(Text::msgDifficultyValue);
        h.difficulty = *d;
        return true;
    }
    for (auto [name, field] :
         {std::pair{"full-view", &ScriptHeader::fullView}, std::pair{"guard", &ScriptHeader::guard},
          std::pair{"unit-boxes", &ScriptHeader::unitBoxes}}) {
        if (verb != name) continue;
        if (!count(2)) return false;
        if (words[1] != "on" && words[1] != "off")
            return refuse(Text::msgOnOrOff, {{"verb", verb}});
        h.*field = words[1] == "on";
        return true;
    }
    if (verb == "player") {
        if (!count(3)) return false;
        const uint8_t version = h.rules.value_or(kFirstRulesVersion);
        if (version < versionOf(Change::sides))
            return refuse(Text::msgLaterRules, {{"word", verb},
                                                {"since", std::to_string(versionOf(Change::sides))},
                                                {"version", std::to_string(version)}});
        if (h.players.size() >= kMaxPlayers)
            return refuse(Text::msgTooManyPlayers, {{"n", std::to_string(kMaxPlayers)}});
        if (!toInt(words[1], 0, kSides - 1, v))
            return refuse(Text::msgPlayerSide, {{"word", words[1]}});
        if (!isPlayerName(words[2])) return refuse(Text::msgPlayerName, {{"word", words[2]}});
        h.players.push_back({static_cast<uint8_t>(v), words[2]});
        return true;
    }
    if (verb == "rules") {
        if (!count(2)) return false;
        if (!toInt(words[1], 0, INT64_MAX, v) || v < kFirstRulesVersion)
            return refuse(Text::msgNotRules, {{"word", words[1]}});
        if (v > kLatestRulesVersion)
            return refuse(Text::msgNewerRules, {{"given", words[1]},
                                                {"first", std::to_string(kFirstRulesVersion)},
                                                {"last", std::to_string(kLatestRulesVersion)}});
        h.rules = static_cast<uint8_t>(v);
        return true;
    }
    return refuse(Text::msgNotTick, {{"word", verb}});
}

}  // namespace

ScriptReader::ScriptReader(ScriptBytes& in, bool dropCutLastLine, uint8_t language)
    : in_(in), dropCutLastLine_(dropCutLastLine), language_(language) {}

// Reads one line of at most kMaxLineLength characters. False at the end of the input.
bool ScriptReader::readLine(std::string& text, bool& complete, std::string& error) {
    text.clear();
    complete = false;
    lineStart_ = offset_;
    for (;;) {
        const int c = in_.next();
        if (c < 0) return !text.empty();
        ++offset_;
        if (c == '\n') {
            complete = true;
            return true;
        }
        if (c == '\0' || (c < 0x20 && c != '\t' && c != '\r'))
            return error = at(line_ + 1, Text::msgControlCharacter, language_), false;
        if (text.size() >= kMaxLineLength)
            return error = at(line_ + 1, Text::msgLineTooLong, language_,
                              {{"most", std::to_string(kMaxLineLength)}}),
                   false;
        text.push_back(static_cast<char>(c));
    }
}

bool ScriptReader::nextEvent(ScriptEvent& e, std::string& error) {
    std::string text;
    bool complete = false;
    while (readLine(text, complete, error)) {
        ++line_;
        // A byte-order mark, as some editors write, is not part of the first line.
        std::size_t marked = 0;
        if (line_ == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, marked = 3);
        if (const auto hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        // Words are what white space (of the C locale) separates.
        std::vector<std::string> words;
        std::vector<std::size_t> ends;  // where each word ends in `text`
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
            ends.push_back(end);
            at = end;
        }
        wholeBytes_ = offset_;
        const bool cut = !complete && dropCutLastLine_;
        if (cut) {
            // A recording ends every line it writes: an unfinished last one was cut off
            // mid-write (a kill, a full disk) and is left out. Only an end line whose tick and
            // hash are whole is read, as an editor that strips the file's last newline leaves
            // it: the hash has all its 16 digits, so a cut in it or before it is seen; the draws
            // after it may be cut short, so they are left out, from the file too when the match
            // is picked up again.
            wholeBytes_ = lineStart_;
            if (words.size() < 3 || words[0] != "end") return cutLine_ = true, false;
            words.resize(3);
            wholeBytes_ = lineStart_ + marked + ends[2];
        }
        if (words.empty()) continue;
        const std::optional<EndLine> end = end_;
        bool isEvent = false;
        std::string cutError;  // a cut line's fault is that it was cut: left out, not said
        if (!parseLine(words, e, isEvent, cut ? cutError : error)) {
            if (!cut) return false;
            wholeBytes_ = lineStart_;
            return cutLine_ = true, false;
        }
        if (end) {
            // Only the match picked up again at the end line's tick may follow it; the end line
            // becomes the check the replay makes there.
            if (!isEvent || e.words[0] != "resume" || e.tick != end->tick)
                return error = at(line_, Text::msgAfterEnd, language_), false;
            e.checkpoint = end;
            end_.reset();
            header_.endTick.reset(), header_.endHash.reset(), header_.endDraws.reset();
        }
        if (isEvent) return true;
    }
    return false;
}

bool ScriptReader::parseLine(std::vector<std::string>& words, ScriptEvent& e, bool& isEvent,
                             std::string& error) {
    int64_t t = 0;
    if (!toInt(words[0], 0, INT64_MAX, t)) {
        if (!headerLine(words, line_, eventsSeen_ ? std::optional(lastTick_) : std::nullopt,
                        header_, error, language_))
            return false;
        if (words[0] == "end")
            end_ = EndLine{*header_.endTick, *header_.endHash, header_.endDraws, line_};
        return true;
    }
    if (static_cast<uint64_t>(t) > kMaxTick)
        return error = at(line_, beyond(t, language_), language_), false;
    if (words.size() == 1) return error = at(line_, Text::msgNoEventAfterTick, language_), false;
    words.erase(words.begin());
    std::string what;
    // A recording made before versions were written plays by the first.
    if (!checkVerb(words, what, language_, header_.rules.value_or(kFirstRulesVersion)))
        return error = at(line_, what, language_), false;
    if (eventsSeen_ && static_cast<uint64_t>(t) < lastTick_)
        return error = at(line_, Text::msgTickBeforeLineAbove, language_,
                          {{"tick", std::to_string(t)}}),
               false;
    eventsSeen_ = true;
    lastTick_ = static_cast<uint64_t>(t);
    isEvent = true;
    e.tick = static_cast<uint64_t>(t);
    e.line = line_;
    e.words = std::move(words);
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

std::unique_ptr<ScriptBytes> openScriptFile(const std::string& path, std::string& error,
                                            uint8_t language, bool shared) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    const auto refuse = [&](Text t) {
        return error = filled(t, language, {{"path", path}}), nullptr;
    };
    if (ec || !std::filesystem::exists(status)) return refuse(Text::msgNoSuchFile);
    if (!std::filesystem::is_regular_file(status)) return refuse(Text::msgNotRegularFile);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return refuse(Text::msgCannotRead);
    if (shared) shareInput(f);
    return std::make_unique<FileBytes>(f);
}

bool parseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error,
                 uint8_t language) {
    TextBytes in(text);
    ScriptReader reader(in, false, language);
    if (!reader.readHeader(error)) return false;
    for (ScriptEvent e; reader.take(e, error);)
        out.push_back(std::move(e));
    return error.empty();
}

bool applyEvent(World& w, MatchHost& host, const ScriptEvent& e, std::string& error,
                uint8_t language) {
    std::string what;
    // A line read was checked already; a line given by a program is checked now.
    const VerbSpec* spec =
        e.words.empty() ? nullptr : checkVerb(e.words, what, language, w.rules.version);
    if (!spec || !spec->apply(w, host, e.words, what, language))
        return error = at(e.line,
                          e.words.empty() ? std::string(text(Text::msgNoEvent, language)) : what,
                          language),
               false;
    return true;
}

}  // namespace skirmish
