// Opening, emptying and closing the programs' output files.
#include "match/output_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skirmish {
// Takes an output from opening to closing on one stdio stream, and turns a failed call into a
// message built from errno. The order is openOutput, holdOutput, emptyOutput, the caller's own
// writes, then closeOutput; emptying comes after holding because truncation would otherwise wipe a
// file that another process is still using. shareInput is the reader's half of the same flock
// scheme. Failures come back as false or nullptr with `error` filled, so errno has to be read
// before a clean-up call can change it.
std::string cannotWrite(const std::string& what, const std::string& path, int err) {
    // A pipe or socket without a reader refuses a non-blocking open with ENXIO.
    if (err == ENXIO)
        return "cannot write " + what + path + ": nothing reads it (a pipe or socket)";
    return "cannot write " + what + path + ": " + std::strerror(err);
}

void writeFailuresNotSignals() {
    std::signal(SIGPIPE, SIG_IGN);
}

std::FILE* openOutput(const std::string& path, std::string& error, const std::string& what) {
    const auto cannot = [&](const std::string& p, int err) { return cannotWrite(what, p, err); };
#ifdef __EMSCRIPTEN__
    // Node's files open without O_NONBLOCK: a pipe or a socket is refused before the open waits.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
        return error = "cannot write " + what + path +
                       ": a pipe or socket (under node only files and devices are written)",
               nullptr;
#endif
    // Without O_TRUNC the old contents survive the open. O_CLOEXEC keeps a child program from
    // inheriting the descriptor, and with it any lock taken later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return error = cannot(path, errno), nullptr;
    // Writes wait as usual once a reader is there.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        error = cannot(path, errno);
        ::close(fd);
        return nullptr;
    }
    // fdopen with "w" does not truncate, unlike fopen. On success the stream owns `fd`; on failure
    // it must still be closed here.
    std::FILE* f = ::fdopen(fd, "w");
    if (!f) {
        error = cannot(path, errno);
        ::close(fd);
    }
    return f;
}

bool holdOutput(std::FILE* f, const std::string& path, std::string& error, const std::string& what,
                Hold hold) {
    struct stat st {};
    const int fd = ::fileno(f);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    const int err = errno;
    if (err == EWOULDBLOCK) {
        // Readers share a file, a writer has it alone: a share given is readers only.
        const bool read = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
        // The probe must not leave this process holding a share, which would make it look like a
        // reader to others.
        if (read) ::flock(fd, LOCK_UN);
        return error = "cannot write " + what + path + ": another game or runner is " +
                       (read ? "reading it" : "writing it"),
               false;
    }
    if (err == ENOLCK || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP) {
        if (hold == Hold::whereLocksAre) return true;
        return error = "cannot write " + what + path +
                       ": its file system keeps no locks, so another game or runner could write "
                       "it at the same time (record to a local disk instead)",
               false;
    }
    return error = cannotWrite(what, path, err), false;
}

void shareInput(std::FILE* f) {
    struct stat st {};
    const int fd = ::fileno(f);
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ::flock(fd, LOCK_SH | LOCK_NB);
}

bool emptyOutput(std::FILE* f, const std::string& path, std::string& error,
                 const std::string& what) {
    const auto cannot = [&](const std::string& p, int err) { return cannotWrite(what, p, err); };
    struct stat st {};
    const int fd = ::fileno(f);
    // Flushed first so that buffered bytes cannot land after the truncation, and rewound last
    // because the next write at an old offset, say 500, would leave 500 zero bytes before it.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (std::fflush(f) != 0 || ::ftruncate(fd, 0) != 0 || std::fseek(f, 0, SEEK_SET) != 0))
        return error = cannot(path, errno), false;
    return true;
}

bool closeOutput(std::FILE* f, const std::string& path, std::string& error,
                 const std::string& what) {
    const auto cannot = [&](const std::string& p, int err) { return cannotWrite(what, p, err); };
    // ferror stays set after an earlier failed write, so a loss is caught even when this last
    // flush succeeds.
    const bool written = std::fflush(f) == 0 && !std::ferror(f);
    const int err = errno;
    // Runs even after a failed flush, so `f` is unusable after this call whatever it returns.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) return error = cannot(path, written ? errno : err), false;
    return true;
}

bool flushStandardOutput(std::string& error) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    error = std::string("cannot write to standard output: ") + std::strerror(errno);
    return false;
}

int printAnswer(const char* program, const std::string& text) {
    std::string error;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        flushStandardOutput(error))
        return 0;
    // Empty here means fwrite itself fell short and the flush was never tried.
    if (error.empty())
        error = std::string("cannot write to standard output: ") + std::strerror(errno);
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 1;
}

}  // namespace skirmish
