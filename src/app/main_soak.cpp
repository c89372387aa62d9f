// skirmish-soak: plays many seeds of random input for many ticks and checks after every tick
// what must always hold. Meant for the sanitizer build, where any read outside a list stops it.
//   skirmish-soak [--seeds N] [--first-seed S] [--ticks M] [--screen WxH] [--assets DIR]
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "match/picture_sizes.h"
#include "match/script.h"
#include "runner/random_play.h"

namespace {

using namespace skirmish;

struct Options {
    uint64_t seeds = 4, firstSeed = 1, ticks = 100000;
    int32_t screenW = 640, screenH = 480;
    std::string assets;
};

constexpr const char* kUsage =
    "usage: skirmish-soak [--seeds N] [--first-seed S] [--ticks M] [--screen WxH] [--assets DIR]\n";

bool parse(int argc, char** argv, Options& o, bool& help, std::string& error) {
    std::set<std::string> seen;
    for (int i = 1; i < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            help = true;
            return true;
        }
        if (!seen.insert(a).second) return error = a + " is given twice", false;
        if (i + 1 >= argc) return error = a + " needs a value", false;
        const std::string v = argv[i + 1];
        char* end = nullptr;
        const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
        const bool number = !v.empty() && v[0] != '-' && *end == '\0';
        if (a == "--seeds" && number && n >= 1 && n <= 100000)
            o.seeds = n;
        else if (a == "--first-seed" && number && n <= UINT32_MAX)
            o.firstSeed = n;
        else if (a == "--ticks" && number && n <= 100000000)
            o.ticks = n;
        else if (a == "--screen" && std::sscanf(v.c_str(), "%dx%d", &o.screenW, &o.screenH) == 2 &&
                 o.screenW >= kMinScreenW && o.screenH >= kMinScreenH && o.screenW <= 4096 &&
                 o.screenH <= 4096)
            continue;
        else if (a == "--assets")
            o.assets = v;
        else
            return error = "bad option or value: " + a + " " + v, false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    bool help = false;
    if (!parse(argc, argv, o, help, error)) {
        std::fprintf(stderr, "skirmish-soak: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (help) return std::fputs(kUsage, stdout), 0;
    LoadedSizes sizes{};
    std::string folder = o.assets;
    if ((folder.empty() && !findPictureFolder(folder, error)) ||
        !loadPictureSizes(folder, sizes, error)) {
        std::fprintf(stderr, "skirmish-soak: %s\n", error.c_str());
        return 1;
    }
    for (uint64_t k = 0; k < o.seeds; ++k) {
        const SoakResult r =
            soak(static_cast<uint32_t>(o.firstSeed + k), o.ticks, o.screenW, o.screenH, sizes);
        std::printf("%s\n", r.report.c_str());
        std::fflush(stdout);
        if (!r.ok) return 1;
    }
    std::printf("%llu seeds x %llu ticks: every invariant held after every tick\n",
                static_cast<unsigned long long>(o.seeds), static_cast<unsigned long long>(o.ticks));
    return 0;
}
