// The mark that the person has won a match, after which the first-match hints stay away: a file
// the game owns in the person's config folder. It is only ever a regular file the game made
// itself: nothing is written through a link or into a pipe, and a relative folder is no folder.
#pragma once

#include <filesystem>
#include <string>

namespace skirmish {

// $XDG_CONFIG_HOME/skirmish/hints-done when that is an absolute path, else
// $HOME/.config/skirmish/hints-done when $HOME is one; empty: nowhere to keep it (the hints
// then show every time). A relative path in either is ignored, as the XDG rules say.
std::filesystem::path hintsDoneFile(const char* configHome, const char* home);
// The same from the environment.
std::filesystem::path hintsDoneFile();
// Whether the mark is there: a regular file, not a link, a pipe or a folder of that name.
bool hintsDone(const std::filesystem::path& file);
// Makes the mark where it is missing, as a new regular file (never through a link, never
// waiting on a pipe). False with why when it cannot, and then nothing was written anywhere.
bool keepHintsDone(const std::filesystem::path& file, std::string& error);
// Takes the mark away (H brought the hints back): only the regular file of that name, nothing a
// link points to. False with why when it cannot.
bool forgetHintsDone(const std::filesystem::path& file, std::string& error);

}  // namespace skirmish
