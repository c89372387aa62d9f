// The hints' mark in the config folder.
#include "platform/hints_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skirmish {

// Keeps one fact, that the first-match hints are done, as the mere existence of a file: its text
// is not read back here. hintsDoneFile picks the path, and the other functions take it as given.
// An empty path means nothing is kept: hintsDone says false, while keepHintsDone and
// forgetHintsDone succeed without touching the disk.
std::filesystem::path hintsDoneFile(const char* configHome, const char* home) {
    const auto absolute = [](const char* p) { return p && *p == '/'; };
    if (absolute(configHome)) return std::filesystem::path(configHome) / "skirmish" / "hints-done";
    if (absolute(home)) return std::filesystem::path(home) / ".config" / "skirmish" / "hints-done";
    return {};
}

std::filesystem::path hintsDoneFile() {
    return hintsDoneFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

bool hintsDone(const std::filesystem::path& file) {
    struct stat st {};
    // lstat looks at the name itself, so a link to a regular file gives false where stat would
    // give true.
    return !file.empty() && ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool keepHintsDone(const std::filesystem::path& file, std::string& error) {
    if (file.empty() || hintsDone(file)) return true;
    const auto cannot = [&](int err) {
        // With O_EXCL, open fails with EEXIST on a name already taken, even by a dangling link;
        // these words tell the person more than the system's text.
        error = "cannot keep " + file.string() + " (the hints stay on): " +
                (err == EEXIST || err == ELOOP ? std::string("something else has that name")
                                               : std::string(std::strerror(err)));
        return false;
    };
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return cannot(ec.value());
    // Only a file made now: whatever else has the name (a link, dangling or not, a pipe, a
    // folder) is left alone, and nothing waits for a pipe's reader.
    const int fd = ::open(file.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return cannot(errno);
    static constexpr char kText[] = "won a match: the first-match hints are done\n";
    const bool written = ::write(fd, kText, sizeof kText - 1) == sizeof kText - 1;
    // Saved now because close may change errno before the message is made.
    const int err = errno;
    if (::close(fd) != 0 || !written) return cannot(written ? errno : err);
    return true;
}

bool forgetHintsDone(const std::filesystem::path& file, std::string& error) {
    // unlink runs only when the mark is there, so a missing mark counts as success.
    if (!hintsDone(file) || ::unlink(file.c_str()) == 0) return true;
    error = "cannot take away " + file.string() + ": " + std::strerror(errno);
    return false;
}

}  // namespace skirmish
