// skirmish-sim: the game without a window or real time, driven by a script.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/offscreen.h"
#include "platform/picture_files.h"
#include "runner/runner.h"

namespace {

using namespace skirmish;

constexpr const char* kUsage =
    "usage: skirmish-sim [--seed N] [--ticks N] [--screen WxH] [--assets DIR] [--script FILE]\n"
    "                    [--json FILE|-] [--frame FILE.bmp] [--hash-every N] [--plain-scans]\n";

struct Options {
    uint32_t seed = 0;
    bool seeded = false;
    uint64_t ticks = 0;
    int32_t screenW = 1920, screenH = 1080;
    std::string assets, script, json, frame;
    uint64_t hashEvery = 0;
    bool plainScans = false;  // every query scans the lists: the reference for the grid
};

bool number(const char* s, uint64_t max, uint64_t& out) {
    char* end = nullptr;
    if (!s || !*s || *s == '-') return false;
    out = std::strtoull(s, &end, 10);
    return *end == '\0' && out <= max;
}

bool parseArgs(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; i += 2) {  // every option but the flags takes one value
        const std::string a = argv[i];
        if (a == "--plain-scans") {
            o.plainScans = true;
            --i;
            continue;
        }
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        uint64_t n = 0;
        if (!v) return error = a + " needs a value", false;
        if (a == "--seed") {
            if (!number(v, UINT32_MAX, n))
                return error = "--seed takes a number from 0 to 4294967295", false;
            o.seed = static_cast<uint32_t>(n), o.seeded = true;
        } else if (a == "--ticks") {
            if (!number(v, UINT64_MAX / 2, o.ticks))
                return error = "--ticks takes a whole number", false;
        } else if (a == "--hash-every") {
            if (!number(v, UINT64_MAX / 2, o.hashEvery))
                return error = "--hash-every takes a whole number", false;
        } else if (a == "--screen") {
            int w = 0, h = 0;
            char x = 0, rest = 0;
            if (std::sscanf(v, "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 64 ||
                h < 160 || w > 16384 || h > 16384)
                return error = "--screen takes WxH, e.g. 1920x1080", false;
            o.screenW = w, o.screenH = h;
        } else if (a == "--assets") {
            o.assets = v;
        } else if (a == "--script") {
            o.script = v;
        } else if (a == "--json") {
            o.json = v;
        } else if (a == "--frame") {
            o.frame = v;
        } else {
            return error = "unknown option " + a, false;
        }
    }
    return true;
}

int run(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseArgs(argc, argv, o, error)) {
        std::fprintf(stderr, "skirmish-sim: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (!o.seeded)
        o.seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());

    std::vector<ScriptEvent> events;
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        if (!in) {
            std::fprintf(stderr, "skirmish-sim: cannot read script %s\n", o.script.c_str());
            return 2;
        }
        if (!parseScript(in, events, error)) {
            std::fprintf(stderr, "skirmish-sim: %s: %s\n", o.script.c_str(), error.c_str());
            return 2;
        }
    }

    PictureFiles pictures;
    if (!loadPictureFiles(o.assets, pictures, error)) {
        std::fprintf(stderr, "skirmish-sim: %s\n", error.c_str());
        return 1;
    }
    ScriptHost host(o.seed);
    World w;
    FormCreate(w, o.screenW, o.screenH, pictures.sizes(), host);
    w.plainScans = o.plainScans;

    const RunResult result = runScript(w, host, events, o.ticks, [&](const World& now) {
        if (o.hashEvery > 0 && now.tick % o.hashEvery == 0)
            std::printf("%llu %s\n", static_cast<unsigned long long>(now.tick),
                        hex16(stateHash(now)).c_str());
    });
    if (!result.ok) {
        std::fprintf(stderr, "skirmish-sim: %s: %s\n", o.script.c_str(), result.error.c_str());
        return 2;
    }
    if (result.closed)
        std::printf("game closed at tick %llu\n", static_cast<unsigned long long>(w.tick));

    if (!o.json.empty()) {
        const std::string text = toJson(w, result.closed).dump(2) + "\n";
        if (o.json == "-") {
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else {
            std::ofstream out(o.json);
            if (!(out << text)) {
                std::fprintf(stderr, "skirmish-sim: cannot write %s\n", o.json.c_str());
                return 1;
            }
        }
    }
    if (!o.frame.empty()) {
        SurfacePtr frame = renderOffscreen(w, pictures, host.pointer(), error);
        if (!frame || SDL_SaveBMP(frame.get(), o.frame.c_str()) != 0) {
            std::fprintf(stderr, "skirmish-sim: cannot write frame %s: %s\n", o.frame.c_str(),
                         frame ? SDL_GetError() : error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return run(argc, argv);
}
