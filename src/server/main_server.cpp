// skirmish-server: the page and the rooms of matches between friends, on one port.
//   skirmish-server [--port P] [--matches DIR] [--site DIR] [--lan] [--assets DIR]
//                   [--stop-with-stdin]
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "match/output_file.h"
#include "match/picture_sizes.h"
#include "match/verbs.h"
#include "programs/options.h"
#include "server/server.h"

namespace {

using namespace skirmish;

// main looks the options up by these exact names, so a renamed one has to change in both places.
// It narrows --port to 16 bits and --referees to unsigned without a check of its own, so the upper
// bounds here, 65535 and 64, have to stay within those types.
constexpr OptionSpec kServerOptions[] = {
    {"--port", OptionKind::number, "P", "the port to listen on (8080; 0: one the system gives)", 0,
     65535},
    {"--lan", OptionKind::flag, "",
     "listen on every address, for friends on the same network (else on 127.0.0.1 alone)"},
    {"--site", OptionKind::folder, "DIR",
     "the page's folder (web/site beside the program's folder; without one, the rooms alone)"},
    {"--matches", OptionKind::folder, "DIR",
     "where each room's recording is written, CODE.txt (matches, made when needed)"},
    {"--assets", OptionKind::folder, "DIR", "where the pictures are"},
    {"--stop-with-stdin", OptionKind::flag, "", "stop when standard input ends (besides a signal)"},
    {"--hold", OptionKind::text, "MS[:JITTER]",
     "for tests of slow links: every message to and from each client waits MS ms and up to "
     "JITTER ms more on the way, in its connection's order"},
    {"--hold-only", OptionKind::number, "K",
     "with --hold: the K-th WebSocket connection to open is the only one held (from 1)", 1,
     UINT32_MAX},
    {"--ticks", OptionKind::number, "N",
     "every room's match ends at tick N, decided or not (an hour of play when not given)", 1,
     kRoomTickLimit},
    {"--referees", OptionKind::number, "N",
     "the rooms' referees run on N threads, the connections' among them (the cores, up to 8)", 1,
     64},
    {"--clock-log", OptionKind::file, "FILE",
     "for measuring: the news and when each turn of the clock was due (steady clock, ns) in FILE"},
};

// The synopsis is written by hand while the list below it comes from the table: a new option shows
// up in the list by itself but has to be added to these lines.
std::string usage() {
    return "usage: skirmish-server [--port P] [--lan] [--site DIR] [--matches DIR] [--assets DIR]\n"
           "                       [--hold MS[:JITTER] [--hold-only K]]\n"
           "                       [--stop-with-stdin] [--ticks N] [--referees N]\n"
           "                       [--clock-log FILE]\n"
           "       skirmish-server --help | --version\n" +
           optionHelp(kServerOptions);
}

// The page built beside the program: build/web/site for build/test/skirmish-server.
std::string siteBeside() {
    // The link names the running program wherever it was started from, so the working directory
    // plays no part. The first parent_path drops the program's name and the second its folder,
    // which leaves "build" in the example. Without an index.html there the answer is empty.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    const std::filesystem::path site = exe.parent_path().parent_path() / "web" / "site";
    return std::filesystem::is_regular_file(site / "index.html", ec) ? site.string() : "";
}

// "MS" or "MS:JITTER".
bool readHold(const std::string& text, LinkHold& hold) {
    // With no colon, substr up to npos is the whole text and the jitter stays 0: "40" gives 40 and
    // 0, "40:10" gives 40 and 10. `hold` is left as it was when either number is refused.
    const std::size_t colon = text.find(':');
    int64_t ms = 0, jitter = 0;
    if (!toInt(text.substr(0, colon), 0, kMaxHoldMs, ms) ||
        (colon != std::string::npos && !toInt(text.substr(colon + 1), 0, kMaxHoldMs, jitter)))
        return false;
    // This replaces the whole of `hold`, its `only` included, so main sets that member after this
    // call.
    hold = {static_cast<uint32_t>(ms), static_cast<uint32_t>(jitter)};
    return true;
}

}  // namespace

// A mistake on the command line ends with 2, a missing folder or missing pictures with 1, and
// otherwise the status is what serve() returns. Help and version answer before any folder is
// looked at. Options not given leave the defaults of ServerSettings in place.
int main(int argc, char** argv) {
    writeFailuresNotSignals();
    GivenOptions given;
    std::string error;
    if (!parseOptions(kServerOptions, argc, argv, given, error)) {
        std::fprintf(stderr, "skirmish-server: %s (skirmish-server --help lists the options)\n",
                     error.c_str());
        return 2;
    }
    if (given.has("--help")) return printAnswer("skirmish-server", usage());
    if (given.has("--version"))
        return printAnswer("skirmish-server",
                           std::string("skirmish-server ") + SKIRMISH_VERSION + "\n");
    ServerSettings s;
    if (given.has("--port")) s.port = static_cast<uint16_t>(given.number("--port"));
    s.lan = given.has("--lan");
    s.stopWithInput = given.has("--stop-with-stdin");
    // readHold writes straight into the settings and runs only when the option was given.
    if (given.has("--hold") && !readHold(given.text("--hold"), s.hold)) {
        std::fprintf(stderr,
                     "skirmish-server: --hold %s: MS or MS:JITTER, each a whole number of ms "
                     "from 0 to %u (skirmish-server --help lists the options)\n",
                     given.text("--hold").c_str(), kMaxHoldMs);
        return 2;
    }
    if (given.has("--hold-only")) {
        if (!given.has("--hold")) {
            std::fprintf(stderr,
                         "skirmish-server: --hold-only goes with --hold (skirmish-server --help "
                         "lists the options)\n");
            return 2;
        }
        s.hold.only = given.number("--hold-only");
    }
    if (given.has("--ticks")) s.tickLimit = given.number("--ticks");
    if (given.has("--clock-log")) s.clockLog = given.text("--clock-log");
    if (given.has("--referees"))
        s.refereeThreads = static_cast<unsigned>(given.number("--referees"));
    s.matches = given.has("--matches") ? given.text("--matches") : "matches";
    std::error_code ec;
    // A folder that was asked for and is not there stops the program, whereas a page merely not
    // found beside it costs a warning: s.site is then empty and the rooms are served without a
    // page.
    if (given.has("--site")) {
        s.site = given.text("--site");
        if (!std::filesystem::is_directory(s.site, ec)) {
            std::fprintf(stderr, "skirmish-server: --site %s: no such folder\n", s.site.c_str());
            return 1;
        }
    } else if ((s.site = siteBeside()).empty()) {
        std::fprintf(stderr,
                     "skirmish-server: no page beside the program (--site DIR names one): the "
                     "rooms alone\n");
    }
    std::string folder = given.has("--assets") ? given.text("--assets") : "";
    // The search runs only when no folder was named, and the sizes are loaded only when there is a
    // folder to load from. Either failure leaves its reason in `error`, so one message serves
    // both.
    if ((folder.empty() && !findPictureFolder(folder, error)) ||
        !loadPictureSizes(folder, s.sizes, error)) {
        std::fprintf(stderr, "skirmish-server: %s\n", error.c_str());
        return 1;
    }
    return serve(s);
}
