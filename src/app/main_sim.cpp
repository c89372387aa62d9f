// skirmish-sim: the game without a window or real time, driven by a script.
// Frames need SDL's software renderer: the browser build of the runner has none and refuses
// --frame.
#ifndef __EMSCRIPTEN__
#define SKIRMISH_FRAMES 1
#define SDL_MAIN_HANDLED
#include <SDL.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "match/hash.h"
#include "match/picture_sizes.h"
#include "match/recording.h"
#ifdef SKIRMISH_FRAMES
#include "platform/offscreen.h"
#include "platform/picture_files.h"
#endif
#include "runner/json.h"

namespace {

using namespace skirmish;

constexpr const char* kUsage =
    "usage: skirmish-sim [--seed N] [--ticks N] [--screen WxH] [--assets DIR] [--script FILE]\n"
    "                    [--json FILE|-] [--frame FILE.bmp] [--hash-every N] [--plain-scans]\n"
    "       skirmish-sim --replay FILE [--ticks N] [--assets DIR] [--json FILE|-]\n"
    "                    [--frame FILE.bmp] [--hash-every N] [--plain-scans]\n"
    "       skirmish-sim --help | --version\n";

struct Options {
    uint32_t seed = 0;
    bool seeded = false;
    uint64_t ticks = 0;
    int32_t screenW = 1920, screenH = 1080;
    bool screenGiven = false, ticksGiven = false;
    std::string assets, script, replay, json, frame;
    uint64_t hashEvery = 0;
    bool plainScans = false;  // every query scans the lists: the reference for the grid
    bool version = false, help = false;
};

bool number(const char* s, uint64_t max, uint64_t& out) {
    char* end = nullptr;
    if (!s || !*s || *s == '-') return false;
    out = std::strtoull(s, &end, 10);
    return *end == '\0' && out <= max;
}

bool parseArgs(int argc, char** argv, Options& o, std::string& error) {
    std::set<std::string> seen;
    for (int i = 1; i < argc; i += 2) {  // every option but the flags takes one value
        const std::string a = argv[i];
        if (a.rfind("--", 0) == 0 && !seen.insert(a).second)
            return error = a + " is given twice", false;
        if (a == "--version" || a == "--help" || a == "-h") {
            (a == "--version" ? o.version : o.help) = true;
            --i;
            continue;
        }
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
            o.ticksGiven = true;
        } else if (a == "--hash-every") {
            if (!number(v, UINT64_MAX / 2, o.hashEvery))
                return error = "--hash-every takes a whole number", false;
        } else if (a == "--screen") {
            int w = 0, h = 0;
            char x = 0, rest = 0;
            if (std::sscanf(v, "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < kMinScreenW ||
                h < kMinScreenH || w > kMaxScreen || h > kMaxScreen)
                return error = "--screen takes WxH, e.g. 1920x1080", false;
            o.screenW = w, o.screenH = h, o.screenGiven = true;
        } else if (a == "--assets") {
            o.assets = v;
        } else if (a == "--script") {
            o.script = v;
        } else if (a == "--replay") {
            o.replay = v;
        } else if (a == "--json") {
            o.json = v;
        } else if (a == "--frame") {
#ifndef SKIRMISH_FRAMES
            return error = "--frame needs the desktop build", false;
#endif
            o.frame = v;
        } else {
            return error = "unknown option " + a, false;
        }
    }
    if (!o.replay.empty() && (o.seeded || o.screenGiven || !o.script.empty()))
        return error = "--replay takes the seed and the screen from the recording", false;
    return true;
}

int run(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseArgs(argc, argv, o, error)) {
        std::fprintf(stderr, "skirmish-sim: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (o.help) return std::fputs(kUsage, stdout), 0;
    if (o.version) return std::printf("skirmish-sim %s\n", SKIRMISH_VERSION), 0;

    // Events are read as the run goes: a script of any length takes little memory.
    const bool replaying = !o.replay.empty();
    const std::string source = replaying ? o.replay : o.script;
    Script script;
    if (!source.empty() && !openScript(source, replaying, script, error)) {
        std::fprintf(stderr, "skirmish-sim: %s\n", error.c_str());
        return 2;
    }
    MatchStart start{0, {o.screenW, o.screenH}, std::nullopt};
    if (replaying) {
        start = recordedStart(script.header());
        // To its end line, or its last whole line without one; --ticks stops it sooner.
        if (!o.ticksGiven) o.ticks = kMaxTick;
    } else if (script.reader) {
        // Header lines of a plain script are defaults; the command line wins.
        const ScriptHeader& header = script.header();
        if (header.seed && !o.seeded) o.seed = *header.seed, o.seeded = true;
        if (header.screen && !o.screenGiven) start.screen = *header.screen;
        start.language = header.language;
    }
    if (!replaying) {
        if (!o.seeded)
            o.seed =
                static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        start.seed = o.seed;
    }

    // Only a frame needs pixels; a run needs the sizes, read from the pictures' headers.
#ifdef SKIRMISH_FRAMES
    PictureFiles pictures;
#endif
    LoadedSizes sizes{};
    // --assets wins; otherwise the working directory, then the installed pictures.
    std::string folder = o.assets;
    const bool found = !folder.empty() || findPictureFolder(folder, error);
#ifdef SKIRMISH_FRAMES
    const bool loaded = found && (o.frame.empty() ? loadPictureSizes(folder, sizes, error)
                                                  : loadPictureFiles(folder, pictures, error));
    if (!o.frame.empty()) sizes = pictures.sizes();
#else
    const bool loaded = found && loadPictureSizes(folder, sizes, error);
#endif
    if (!loaded) {
        std::fprintf(stderr, "skirmish-sim: %s\n", error.c_str());
        return 1;
    }
    Match match(start, sizes, std::move(script));
    const World& w = match.world();
    match.world().plainScans = o.plainScans;

    const auto began = std::chrono::steady_clock::now();
    auto lastWord = began;
    const RunResult result = match.run(o.ticks, [&](const World& now) {
        if (o.hashEvery > 0 && now.tick % o.hashEvery == 0)
            std::printf("%llu %s\n", static_cast<unsigned long long>(now.tick),
                        hex16(stateHash(now)).c_str());
        // A long replay says every ten seconds how far it has come.
        if (replaying && now.tick % 4096 == 0) {
            const auto t = std::chrono::steady_clock::now();
            if (t - lastWord >= std::chrono::seconds(10)) {
                lastWord = t;
                const auto& end = match.script().header().endTick;
                std::fprintf(stderr, "skirmish-sim: replaying, tick %llu%s\n",
                             static_cast<unsigned long long>(now.tick),
                             end ? (" of " + std::to_string(*end)).c_str() : "");
            }
        }
    });
    if (!result.ok) {
        std::fprintf(stderr, "skirmish-sim: %s: %s\n", source.c_str(), result.error.c_str());
        return 2;
    }
    if (result.closed)
        std::printf("game closed at tick %llu\n", static_cast<unsigned long long>(w.tick));
    int status = 0;
    if (replaying) {
        if (!match.drain()) {
            std::fprintf(stderr, "skirmish-sim: %s: %s\n", source.c_str(), match.error().c_str());
            return 2;
        }
        const ReplayCheck check = checkReplay(match.script().header(), match);
        const auto& end = match.script().header().endTick;
        if (match.script().reader->cutLine())
            std::printf("the last line was cut off and left out\n");
        if (o.ticksGiven && !result.closed && end && w.tick < *end) {
            std::printf(
                "replay stopped by --ticks at tick %llu, before the recording's end at "
                "tick %llu: not compared\n",
                static_cast<unsigned long long>(w.tick), static_cast<unsigned long long>(*end));
        } else {
            std::printf("%s\n", check.summary().c_str());
            status = replayStatus(check);
        }
    }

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
#ifdef SKIRMISH_FRAMES
    if (!o.frame.empty()) {
        SurfacePtr frame = renderOffscreen(w, pictures, match.host().pointer(), error);
        if (!frame || SDL_SaveBMP(frame.get(), o.frame.c_str()) != 0) {
            std::fprintf(stderr, "skirmish-sim: cannot write frame %s: %s\n", o.frame.c_str(),
                         frame ? SDL_GetError() : error.c_str());
            return 1;
        }
    }
#endif
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    return run(argc, argv);
}
