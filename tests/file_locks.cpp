// A file system that keeps no locks, as some network file systems are: while it is asked for,
// every lock this test program takes fails with ENOLCK. The program's own `flock` is the one the
// game's code calls, so nothing else is needed to stand in for such a file system.
#include <atomic>
#include <cerrno>

#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "fixture.h"

namespace skirmish::test {
namespace {
std::atomic<bool> noLocks{false};
}
void fileSystemKeepsNoLocks(bool on) {
    noLocks = on;
}
}  // namespace skirmish::test

extern "C" int flock(int fd, int operation) {
    if (skirmish::test::noLocks) {
        errno = ENOLCK;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
