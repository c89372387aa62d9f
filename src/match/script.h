// The script language: one timed event a line, the header lines a recording starts with and the
// end line it finishes with, read as a match goes so that a script of any length takes little
// memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "world/world.h"

namespace skirmish {

class MatchHost;

// What an end line says of the match at its tick: the state hash and the generator's draws.
struct EndLine {
    uint64_t tick = 0;
    uint64_t hash = 0;
    std::optional<uint64_t> draws;  // absent in recordings made before it was written
    int line = 0;
};

// One line of a script: delivered after tick `tick` - 1 and before tick `tick`.
struct ScriptEvent {
    uint64_t tick = 0;
    int line = 0;
    std::vector<std::string> words;  // the event, without the tick number
    // A match picked up again keeps the end line it had: a `resume` carries it, and the replay
    // checks the match against it before going on.
    std::optional<EndLine> checkpoint;
};

inline constexpr int32_t kMinScreenW = 64, kMinScreenH = 160, kMaxScreen = 16384;
inline constexpr std::size_t kMaxLineLength = 4096;
// The longest match a script or recording may describe: a day of play, far longer than a
// sitting, and short enough that a replay of it ends. A later tick is refused on its line as
// malformed, so no file of a few bytes keeps a replay running for days; a long replay shows how far
// it has come, and can be stopped.
inline constexpr uint64_t kMaxTick = 24ull * 60 * 60 * kTicksPerSecond;

// What a recording says besides its events: how the match began (seed, screen, language, before
// the first event) and how it ended (the last tick, the state hash and the generator's draws
// then, as the last line).
struct ScriptHeader {
    std::optional<uint32_t> seed;
    std::optional<Size> screen;
    std::optional<uint8_t> language;
    // "difficulty LEVEL" and "full-view on|off": without them, the normal level and the view that
    // stops at the panel.
    std::optional<Difficulty> difficulty;
    std::optional<bool> fullView;
    // "guard on|off" and "unit-boxes on|off": the options beyond the level's own.
    std::optional<bool> guard, unitBoxes;
    // "rules N": the version of the rules the match was played by (1 without the line).
    std::optional<uint8_t> rules;
    // From rules version 4, "player SIDE WHO" a line: the players in their order (0 first), the
    // side each plays and who they are ("reference:300", "window"); a side no player plays is
    // the computer's. Without the lines one person plays side 0.
    struct Player {
        uint8_t side = 0;
        std::string who;
        bool operator==(const Player&) const = default;
    };
    std::vector<Player> players;
    std::optional<uint64_t> endTick;
    std::optional<uint64_t> endHash;
    std::optional<uint64_t> endDraws;  // absent in recordings made before it was written
};

// Where a script's bytes come from: a file or text in memory. Plain reads, no streams: the
// browser's module carries no stream library.
class ScriptBytes {
  public:
    virtual ~ScriptBytes() = default;
    // The next byte (0-255), or -1 at the end.
    virtual int next() = 0;
};

// A script's text in memory.
class TextBytes final : public ScriptBytes {
  public:
    explicit TextBytes(std::string text) : text_(std::move(text)) {}
    int next() override {
        return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : -1;
    }

  private:
    std::string text_;
    std::size_t at_ = 0;
};

// A script file, read a block at a time; a read error ends it like its end.
class FileBytes final : public ScriptBytes {
  public:
    explicit FileBytes(std::FILE* f) : f_(f) {}
    ~FileBytes() override { std::fclose(f_); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    int next() override {
        if (at_ == size_) {
            size_ = std::fread(buffer_, 1, sizeof buffer_, f_);
            at_ = 0;
            if (size_ == 0) return -1;
        }
        return buffer_[at_++];
    }

  private:
    std::FILE* f_;
    unsigned char buffer_[65536];
    std::size_t at_ = 0, size_ = 0;
};

// Reads a script a line at a time. Lines longer than kMaxLineLength or holding control
// characters are refused as not text.
class ScriptReader {
  public:
    // With `dropCutLastLine`, a last line without its newline (a recording cut off while it was
    // being written) is left out instead of read.
    // What is wrong with a line is said in `language`.
    explicit ScriptReader(ScriptBytes& in, bool dropCutLastLine = false,
                          uint8_t language = kEnglish);
    // Reads the header lines up to the first event. False with "line N: what".
    bool readHeader(std::string& error);
    const ScriptHeader& header() const { return header_; }
    // The next event; false at the end (error empty) or on a malformed line (error set).
    bool take(ScriptEvent& e, std::string& error);
    // The last line was cut off and left out. A recording's cut line is what a kill or a full
    // disk leaves in the middle of a write: the replay and a resume both leave it out.
    bool cutLine() const { return cutLine_; }
    // The bytes read up to the end of the last whole line: where a resumed match writes on.
    uint64_t wholeBytes() const { return wholeBytes_; }
    uint64_t bytesRead() const { return offset_; }
    // The language its messages are in.
    uint8_t language() const { return language_; }
    // Reads what is left, so that the end line is known after a run that stopped early (the game
    // closed); inputs after the close are not for the game. False on a malformed line.
    bool drain(std::string& error);

  private:
    bool readLine(std::string& text, bool& complete, std::string& error);
    bool nextEvent(ScriptEvent& e, std::string& error);
    bool parseLine(std::vector<std::string>& words, ScriptEvent& e, bool& isEvent,
                   std::string& error);

    ScriptBytes& in_;
    bool dropCutLastLine_;
    ScriptHeader header_;
    ScriptEvent pending_;
    bool havePending_ = false;
    bool eventsSeen_ = false;
    bool cutLine_ = false;
    uint64_t lastTick_ = 0;
    uint64_t offset_ = 0;  // bytes read so far
    uint64_t wholeBytes_ = 0;
    uint64_t lineStart_ = 0;      // where the line being read began
    std::optional<EndLine> end_;  // the end line just read, until what follows it is known
    int line_ = 0;
    uint8_t language_;
};

// Opens a script or a recording for reading; it must be a regular file (a directory or a
// device is refused before anything is read). Null with "cannot read PATH: why". While it is
// open no other game or runner writes it (`shared`), unless the reader is its writer too.
std::unique_ptr<ScriptBytes> openScriptFile(const std::string& path, std::string& error,
                                            uint8_t language = kEnglish, bool shared = true);

// Parses a whole script; on the first malformed line returns false with "line N: what".
bool parseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error,
                 uint8_t language = kEnglish);
// Applies one event. False (with a message) when it names an entry that does not exist.
bool applyEvent(World& w, MatchHost& host, const ScriptEvent& e, std::string& error,
                uint8_t language = kEnglish);

}  // namespace skirmish
