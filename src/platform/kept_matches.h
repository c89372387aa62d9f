// The matches the start card keeps: each one begun from the card is recorded into a folder of
// the person's data folder, and the card lists them for watching, the latest first.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/start_card.h"
#include "world/startup.h"
#include "world/world.h"

namespace skirmish {

// $XDG_DATA_HOME/skirmish/matches when that is an absolute path, else
// $HOME/.local/share/skirmish/matches when $HOME is one; empty: nowhere to keep them (a relative
// path in either is ignored, as the XDG rules say).
std::filesystem::path keptMatchesFolder(const char* dataHome, const char* home);
std::filesystem::path keptMatchesFolder();
// The recordings kept there (regular files named as newKeptMatch names them), the latest first.
std::vector<std::filesystem::path> keptMatches(const std::filesystem::path& folder);
// A name for a match begun at `now` on `level` ("2026-12-19_00-45-12_easy.txt"), one that is
// not taken yet; the folder is made if missing. Empty, with why, when it cannot be.
std::filesystem::path newKeptMatch(const std::filesystem::path& folder, Difficulty level,
                                   std::time_t now, std::string& error);
// How the card names a kept match: "2026-12-19 00:45:12 · easy".
std::string keptMatchName(const std::filesystem::path& file);
// The kept match as the card lists it: its name, and how it ended and when, as its last lines
// say, or for a recording made before they said it, by replaying it to the moment the match was
// decided (or to its end line, left undecided), no further than kKeptReplayTicks; no outcome
// when it cannot be told so. What was read is remembered for as long as the file keeps its size
// and time.
inline constexpr uint64_t kKeptReplayTicks = 5 * 60 * kTicksPerSecond;
KeptMatch keptMatch(const std::filesystem::path& file, const LoadedSizes& sizes);

}  // namespace skirmish
