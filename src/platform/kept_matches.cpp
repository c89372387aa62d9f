// The kept matches' folder and names.
#include "platform/kept_matches.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <system_error>

#include "match/match.h"
#include "match/recording.h"

namespace skirmish {
namespace {

// "YYYY-MM-DD_HH-MM-SS_level" with an optional "-N" when two matches began in one second.
const std::regex& keptName() {
    // Built on the first call and then shared. keptMatchName reads the groups by number (1 the
    // date, 2 to 4 the time, 5 the level), so a new group must not shift them. The names
    // newKeptMatch makes have to fit this pattern, or keptMatches leaves them out of the list.
    static const std::regex name(
        R"((\d{4}-\d{2}-\d{2})_(\d{2})-(\d{2})-(\d{2})_([a-z]+)(-\d+)?\.txt)");
    return name;
}

}  // namespace

std::filesystem::path keptMatchesFolder(const char* dataHome, const char* home) {
    // Null, empty and relative values all fail this test, so each falls through to the next
    // choice.
    const auto absolute = [](const char* p) { return p && *p == '/'; };
    if (absolute(dataHome)) return std::filesystem::path(dataHome) / "skirmish" / "matches";
    if (absolute(home))
        return std::filesystem::path(home) / ".local" / "share" / "skirmish" / "matches";
    return {};
}

std::filesystem::path keptMatchesFolder() {
    return keptMatchesFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::vector<std::filesystem::path> keptMatches(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    if (folder.empty()) return found;
    // The error_code forms keep a missing or unreadable folder from throwing: the loop ends and
    // what was found so far is returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        // is_regular_file follows links, so a link to a recording would pass without the second
        // test.
        if (it->is_regular_file(ec) && !it->is_symlink(ec) &&
            std::regex_match(p.filename().string(), keptName()))
            found.push_back(p);
    }
    // The stamp runs from year to second with padded digits, so comparing names as text compares
    // times, and the greatest name is the latest.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.filename().string() > b.filename().string();
    });
    return found;
}

// Only picks the name and makes the folder; the file itself is not created, so the name is not
// taken until the caller writes it.
std::filesystem::path newKeptMatch(const std::filesystem::path& folder, Difficulty level,
                                   std::time_t now, std::string& error) {
    if (folder.empty()) {
        error = "no folder to keep matches in (neither XDG_DATA_HOME nor HOME is an absolute path)";
        return {};
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder.string() + ": " + ec.message();
        return {};
    }
    std::tm t{};
    localtime_r(&now, &t);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &t);
    const std::string base = std::string(stamp) + "_" + std::string(difficultyName(level));
    // The first try has no suffix, then come -2 up to -99.
    for (int n = 1; n < 100; ++n) {
        const std::filesystem::path p =
            folder / (base + (n == 1 ? "" : "-" + std::to_string(n)) + ".txt");
        // symlink_status does not follow links, so even a link that points nowhere counts as a
        // taken name.
        if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
    }
    error = "too many matches begun in one second in " + folder.string();
    return {};
}

std::string keptMatchName(const std::filesystem::path& file) {
    std::smatch m;
    const std::string name = file.filename().string();
    // A file named otherwise is shown under its own name.
    if (!std::regex_match(name, m, keptName())) return name;
    return m[1].str() + " " + m[2].str() + ":" + m[3].str() + ":" + m[4].str() + "  ·  " +
           m[5].str();
}

KeptMatch keptMatch(const std::filesystem::path& file, const LoadedSizes& sizes) {
    KeptMatch kept(keptMatchName(file));
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    const auto time = std::filesystem::last_write_time(file, ec);
    if (ec) return kept;
    struct Read {
        std::uintmax_t size;
        std::filesystem::file_time_type time;
        KeptMatch kept;
    };
    // Lives as long as the program and is keyed by path. It has no lock, so calls need to stay on
    // one thread.
    static std::map<std::string, Read> read;
    if (const auto it = read.find(file.string());
        it != read.end() && it->second.size == size && it->second.time == time)
        return it->second.kept;
    Script script;
    std::string error;
    if (const auto said = outcomeNamed(file.string())) {
        // Its last lines say it: nothing to replay.
        kept.outcome = said->outcome;
        kept.ticks = said->tick;
    } else if (openScript(file.string(), true, script, error)) {
        // A recording made before they said it is replayed, as far as a moment's work goes (a
        // few minutes of play): the card opens at once however many long matches it lists.
        const MatchStart start = recordedStart(script.header());
        // The script is moved into the match, so `start` has to be read from its header
        // beforehand.
        Match m(start, sizes, std::move(script));
        while (!m.world().decided && m.world().tick < kKeptReplayTicks && m.stepScripted()) {
        }
        const World& w = m.world();
        // A replay stopped by the tick limit is neither decided nor over, so it gets no outcome,
        // unlike one that reached its end undecided.
        if (!m.failed() && (w.decided || m.over())) {
            kept.outcome = w.decided ? w.decided->outcome : Outcome::undecided;
            kept.ticks = w.decided ? w.decided->tick : w.tick;
        }
    }
    // Failures are remembered too, so a recording that is unreadable or too long is not tried
    // again until its size or time changes.
    read[file.string()] = {size, time, kept};
    return kept;
}

}  // namespace skirmish
