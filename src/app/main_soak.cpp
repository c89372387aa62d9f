// skirmish-soak: plays many seeds of random input for many ticks and checks after every tick
// what must always hold. Meant for the sanitizer build, where any read outside a list stops it.
//   skirmish-soak [--seeds N] [--first-seed S] [--ticks M] [--screen WxH] [--assets DIR]
//                 [--difficulty LEVEL] [--full-view] [--guard] [--unit-boxes]
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "match/match.h"
#include "match/output_file.h"
#include "match/picture_sizes.h"
#include "match/script.h"
#include "players/random_play.h"
#include "programs/options.h"

namespace {

using namespace skirmish;

// Plays a run of consecutive seeds, one match each, and turns the outcome into an exit status. The
// option table drives both the parsing and the help text; parse() turns the arguments into an
// Options, and main() copies its screen and rules into a fresh MatchStart for each seed. The
// picture sizes are loaded once, before the first seed, and handed to each match. The first seed
// whose soak fails ends the run, after an attempt to save its script for replay. The status is 2
// for bad arguments, 1 for a failed soak, pictures that cannot be loaded or output that cannot be
// written, and 0 otherwise.
constexpr OptionSpec kSoakOptions[] = {
    {"--seeds", OptionKind::number, "N", "how many seeds to play, one after another", 1, 100000},
    {"--first-seed", OptionKind::number, "S", "the first seed", 0, UINT32_MAX},
    {"--ticks", OptionKind::number, "M", "ticks of random play for each seed", 0, kMaxTick},
    {"--screen", OptionKind::size, "WxH", "the screen the matches are played on (640x480)", 0,
     kMaxScreen, 1, kMinScreenW, kMinScreenH},
    {"--assets", OptionKind::folder, "DIR", "where the pictures are"},
    {"--two", OptionKind::flag, "",
     "matches of two people, one a side (rules version 4): the random player gives both "
     "players' commands, and the first's clicks through its view"},
    SKIRMISH_RULE_OPTIONS,
};

std::string usage() {
    return "usage: skirmish-soak [--seeds N] [--first-seed S] [--ticks M] [--screen WxH] "
           "[--assets DIR]\n"
           "                     [--difficulty LEVEL] [--full-view] [--guard] [--unit-boxes] "
           "[--two]\n"
           "       skirmish-soak --help | --version\n" +
           optionHelp(kSoakOptions);
}

struct Options {
    // Held in 64 bits so that adding a 32-bit first seed and the seed count cannot wrap before
    // parse() compares the sum with the last seed.
    uint64_t seeds = 4, firstSeed = 1, ticks = 100000;
    Size screen{640, 480};
    Rules rules;
    std::string assets;
    bool two = false;
    bool help = false, version = false;
};

bool parse(int argc, char** argv, Options& o, std::string& error) {
    GivenOptions given;
    if (!parseOptions(kSoakOptions, argc, argv, given, error)) return false;
    o.help = given.has("--help");
    o.version = given.has("--version");
    if (given.has("--seeds")) o.seeds = given.number("--seeds");
    if (given.has("--first-seed")) o.firstSeed = given.number("--first-seed");
    if (given.has("--ticks")) o.ticks = given.number("--ticks");
    if (given.has("--screen")) o.screen = given.size("--screen");
    if (given.has("--assets")) o.assets = given.text("--assets");
    o.rules = rulesFrom(given);
    // Must follow rulesFrom(), whose result would otherwise overwrite the version, player count
    // and sides set here.
    if ((o.two = given.has("--two"))) {
        o.rules.version = kLatestRulesVersion;
        o.rules.players = 2;
        o.rules.playerSides = {0, 1};
    }
    // The last seed played is firstSeed + seeds - 1: first seed 4294967295 passes with one seed,
    // but with two the sum is 4294967296 and is refused.
    if (o.firstSeed + o.seeds - 1 > UINT32_MAX)
        return error = "--first-seed " + std::to_string(o.firstSeed) + " and --seeds " +
                       std::to_string(o.seeds) + " go past the last seed, 4294967295",
               false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    writeFailuresNotSignals();
    Options o;
    std::string error;
    if (!parse(argc, argv, o, error)) {
        std::fprintf(stderr, "skirmish-soak: %s (skirmish-soak --help lists the options)\n",
                     error.c_str());
        return 2;
    }
    // Answered before the pictures are looked for, so help and version work without a picture
    // folder.
    if (o.help) return printAnswer("skirmish-soak", usage());
    if (o.version)
        return printAnswer("skirmish-soak",
                           std::string("skirmish-soak ") + SKIRMISH_VERSION + "\n");
    LoadedSizes sizes{};
    std::string folder = o.assets;
    // A folder given with --assets skips the search; otherwise findPictureFolder() must succeed
    // before anything is loaded.
    if ((folder.empty() && !findPictureFolder(folder, error)) ||
        !loadPictureSizes(folder, sizes, error)) {
        std::fprintf(stderr, "skirmish-soak: %s\n", error.c_str());
        return 1;
    }
    for (uint64_t k = 0; k < o.seeds; ++k) {
        MatchStart start;
        // The cast loses nothing, because parse() has refused runs that go past UINT32_MAX.
        start.seed = static_cast<uint32_t>(o.firstSeed + k);
        start.screen = o.screen;
        start.rules = o.rules;
        const SoakResult r = soak(start, o.ticks, sizes);
        std::printf("%s\n", r.report.c_str());
        // Pushes each report out at once, so it is not lost in the buffer if a later seed aborts
        // the process.
        std::fflush(stdout);
        if (!r.ok) {
            // The whole run, to replay: skirmish-sim --script FILE --ticks N.
            const std::string path = "soak-seed-" + std::to_string(o.firstSeed + k) + ".txt";
            std::string error;
            // Held as every output is: a file another game or runner writes or reads is refused.
            std::FILE* f = openOutput(path, error);
            // Clearing f after closing it sends a refused file to the error message below instead
            // of the write.
            if (f && !holdOutput(f, path, error, "", Hold::whereLocksAre))
                std::fclose(f), f = nullptr;
            // The order matters: the file is emptied only once it is held, and the replay line is
            // printed only if the full script was written and the close succeeded.
            if (f && emptyOutput(f, path, error) &&
                std::fwrite(r.script.data(), 1, r.script.size(), f) == r.script.size() &&
                closeOutput(f, path, error))
                std::printf("the whole run is in %s: skirmish-sim --script %s --ticks %llu\n",
                            path.c_str(), path.c_str(), static_cast<unsigned long long>(o.ticks));
            else
                std::fprintf(stderr, "skirmish-soak: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("%llu seeds x %llu ticks: every invariant held after every tick\n",
                static_cast<unsigned long long>(o.seeds), static_cast<unsigned long long>(o.ticks));
    // Buffered output can fail as late as this flush, so a run whose invariants all held still
    // returns 1 if its report could not be delivered.
    if (!flushStandardOutput(error)) {
        std::fprintf(stderr, "skirmish-soak: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
