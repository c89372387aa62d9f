// skirmish-sim: the game without a window or real time, driven by a script.
// Frames need SDL's software renderer: the browser build of the runner has none and refuses
// --frame.
#ifndef __EMSCRIPTEN__
#define SKIRMISH_FRAMES 1
// So do the rooms of a match server: the page plays them through the browser's own WebSocket.
#define SKIRMISH_ROOMS 1
#define SDL_MAIN_HANDLED
#include <SDL.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "match/hash.h"
#include "match/lockstep.h"
#include "match/output_file.h"
#include "match/picture_sizes.h"
#include "match/recording.h"
#include "match/room.h"
#include "match/verbs.h"
#ifdef SKIRMISH_ROOMS
#include "netclient/ws_client.h"
#endif
#include "programs/options.h"
#ifdef SKIRMISH_FRAMES
#include "platform/offscreen.h"
#include "platform/picture_files.h"
#endif
#include "players/reference_player.h"
#include "runner/json.h"
#include "sim/outcome.h"

namespace {

using namespace skirmish;

constexpr OptionSpec kSimOptions[] = {
    {"--seed", OptionKind::number, "N", "the match's seed; the clock's when not given", 0,
     UINT32_MAX},
    {"--ticks", OptionKind::number, "N", "how many ticks to run; caps a replay", 0, kMaxTick},
    {"--screen", OptionKind::size, "WxH", "the screen the match is played on (1920x1080)", 0,
     kMaxScreen, 1, kMinScreenW, kMinScreenH},
    {"--assets", OptionKind::folder, "DIR", "where the pictures are"},
    {"--script", OptionKind::file, "FILE", "timed input events, one a line"},
    {"--replay", OptionKind::file, "FILE", "a recording, checked against its end line"},
    {"--json", OptionKind::file, "FILE|-", "the world at the end as JSON (- for standard output)",
     0, 0, 1, 0, 0, "", true},
    {"--frame", OptionKind::file, "FILE.bmp", "the last frame as a picture"},
    {"--hash-every", OptionKind::number, "N", "print the state hash every N ticks", 1, kMaxTick},
    {"--plain-scans", OptionKind::flag, "", "no spatial grid: every query scans the lists"},
    {"--player", OptionKind::text, "reference[:MS]",
     "a player plays the match through a person's inputs until it is decided (or --ticks); "
     "`reference:MS` looks every MS ms, as --reaction says"},
    {"--reaction", OptionKind::number, "MS",
     "how often the player looks and acts, in ms of game time (300 quick, 3000 a newcomer)", 10,
     60000},
    {"--record", OptionKind::file, "FILE", "write the match as a recording (with --player)"},
    {"--link", OptionKind::numbers, "DELAY,JITTER,LOSS",
     "the player's match on two machines in lockstep turns, through a link of DELAY ms, up to "
     "JITTER ms more and LOSS % of packets lost and sent again (with --player)",
     0, 10000, 1, 0, 0, "", false, 3},
    {"--desync-at", OptionKind::number, "TICK",
     "the last machine's generator draws once more before TICK, a desync to be named (with "
     "--link or --players; with --create or --join, this seat's, which the server names)",
     0, kMaxTick},
    {"--players", OptionKind::text, "SIDE0,SIDE1",
     "a match of several players (rules version 4), each on a machine of its own in lockstep "
     "turns: each side `computer` or reference players joined by + (`reference:MS` looks every "
     "MS ms)"},
    {"--create", OptionKind::text, "LINK",
     "makes a room on the match server at LINK (http://HOST:P/), says the room's link on the "
     "first line and plays its first seat with --player"},
    {"--join", OptionKind::text, "LINK",
     "plays the room of LINK (http://HOST:P/?join=CODE) with --player, in its next free seat"},
    {"--watch", OptionKind::text, "LINK",
     "watches the room of LINK (http://HOST:P/?watch=CODE, or its ?join= link) to its end, the "
     "room's watch delay behind its players, and writes its recording with --record"},
    {"--wait", OptionKind::number, "S",
     "with --create: in 1 v 1, the seconds the room waits for a seat that dropped before its "
     "side gives up (60 by default; 0: none)",
     0, kMaxDropWaitSeconds},
    {"--after", OptionKind::choice, "win|computer",
     "with --create: what comes when a dropped seat is not back after the wait: its side gives "
     "up and the other wins (win, by default), or the computer plays it (computer)",
     0, 0, 1, 0, 0, "win|computer"},
    {"--people", OptionKind::numbers, "P0,P1",
     "with --create: the people on each side (1,1, one a side, by default; 2,0 two against the "
     "computer)",
     0, kMaxPlayers, 1, 0, 0, "", false, 2},
    {"--times", OptionKind::file, "FILE",
     "with --create or --join, for measuring: when this seat gave each command, ran each turn's "
     "commands and changed its input delay, a line each (the steady clock's ns)"},
    SKIRMISH_RULE_OPTIONS,
};

std::string usage() {
    return "usage: skirmish-sim [--seed N] [--ticks N] [--screen WxH] [--assets DIR] [--script "
           "FILE]\n"
           "                    [--json FILE|-] [--frame FILE.bmp] [--hash-every N] "
           "[--plain-scans]\n"
           "       skirmish-sim --player reference [--reaction MS] [--difficulty LEVEL] "
           "[--full-view] [--guard] [--unit-boxes]\n"
           "                    [--seed N] [--screen WxH] [--ticks N] [--record FILE]\n"
           "                    [--link DELAY,JITTER,LOSS [--desync-at TICK]]\n"
           "       skirmish-sim --players SIDE0,SIDE1 [--link DELAY,JITTER,LOSS] [--seed N] "
           "[--difficulty LEVEL]\n"
           "                    [--screen WxH] [--ticks N] [--record FILE] [--desync-at TICK]\n"
           "       skirmish-sim --create http://HOST:P/ --player reference[:MS] [--people P0,P1] "
           "[--wait S] [--after win|computer]\n"
           "                    [--difficulty LEVEL] [--ticks N] [--record FILE]\n"
           "       skirmish-sim --join http://HOST:P/?join=CODE --player reference[:MS] [--ticks "
           "N]\n"
           "                    [--record FILE] [--desync-at TICK] [--times FILE]\n"
           "       skirmish-sim --watch http://HOST:P/?watch=CODE [--record FILE]\n"
           "       skirmish-sim --replay FILE [--ticks N] [--assets DIR] [--json FILE|-]\n"
           "                    [--frame FILE.bmp] [--hash-every N] [--plain-scans]\n"
           "       skirmish-sim --help | --version\n" +
           optionHelp(kSimOptions);
}

struct Options {
    uint32_t seed = 0;
    bool seeded = false;
    uint64_t ticks = 0;
    int32_t screenW = 1920, screenH = 1080;
    bool screenGiven = false, ticksGiven = false;
    std::string assets, script, replay, json, frame;
    uint64_t hashEvery = 0;
    bool plainScans = false;  // every query scans the lists: the reference for the grid
    bool player = false;      // the reference player plays
    uint32_t reactionMs = 300;
    std::string record;
    std::optional<Link> link;
    std::optional<uint64_t> desyncAt;
    // --players: each side's reference players by their reaction times (none: the computer's).
    std::vector<std::vector<uint32_t>> sides;
    // --create and --join: the match server's link, and who plays each side of a new room.
    std::string create, join;
    bool watch = false;  // --watch: the room of `join` watched
    uint32_t dropWait = kDropWaitSeconds;
    AfterWait afterWait = AfterWait::win;
    std::string times;  // --times: when the seat gave and ran commands
    std::array<uint8_t, kSides> people{1, 1};
#ifdef SKIRMISH_ROOMS
    ServerLink server;
#endif
    Rules rules;
    bool rulesGiven = false;
    bool version = false, help = false;
};

// "reference:300+reference,computer": each side's reference players by their reaction times,
// none for the computer's side.
bool parseSides(const std::string& text, std::vector<std::vector<uint32_t>>& sides,
                std::string& error) {
    const auto refuse = [&](const std::string& why) {
        return error = "--players " + text + ": " + why, false;
    };
    std::size_t players = 0;
    for (std::size_t at = 0;;) {
        const std::size_t comma = text.find(',', at);
        const std::string side = text.substr(at, comma == std::string::npos ? comma : comma - at);
        std::vector<uint32_t> reactions;
        if (side != "computer")
            for (std::size_t p = 0;;) {
                const std::size_t plus = side.find('+', p);
                const std::string one = side.substr(p, plus == std::string::npos ? plus : plus - p);
                int64_t ms = 300;
                if (one.rfind("reference", 0) != 0 ||
                    (one.size() > 9 && (one[9] != ':' || !toInt(one.substr(10), 10, 60000, ms))))
                    return refuse(
                        "a side is `computer` or reference players joined by +, each "
                        "`reference` or `reference:MS` (MS from 10 to 60000), not \"" +
                        one + "\"");
                reactions.push_back(static_cast<uint32_t>(ms));
                if (plus == std::string::npos) break;
                p = plus + 1;
            }
        players += reactions.size();
        sides.push_back(std::move(reactions));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    if (sides.size() != kSides) return refuse("it names the match's two sides, SIDE0,SIDE1");
    if (players == 0) return refuse("a reference player plays one side at least");
    if (players > kMaxPlayers)
        return refuse("a match takes at most " + std::to_string(kMaxPlayers) + " players");
    return true;
}

// --create and --join: the server's link, and what goes with a room's match (its seed, its screen
// and its turns are the server's).
bool parseRoomArgs(const GivenOptions& given, Options& o, std::string& error) {
    if (given.has("--create")) o.create = given.text("--create");
    if (given.has("--join")) o.join = given.text("--join");
    if (given.has("--watch")) {
        if (!o.join.empty() || given.has("--create"))
            return error = "--watch goes without --create and --join", false;
        o.join = given.text("--watch");
        o.watch = true;
    }
    if (given.has("--wait")) {
        if (o.create.empty()) return error = "--wait goes with --create", false;
        o.dropWait = static_cast<uint32_t>(given.number("--wait"));
    }
    if (given.has("--after")) {
        if (o.create.empty()) return error = "--after goes with --create", false;
        o.afterWait = given.text("--after") == "win" ? AfterWait::win : AfterWait::computer;
    }
    if (given.has("--people")) {
        if (o.create.empty()) return error = "--people goes with --create", false;
        const std::vector<uint64_t> n = given.numbers("--people");
        if (n[0] + n[1] == 0 || n[0] + n[1] > kMaxPlayers)
            return error =
                       "--people names from 1 to " + std::to_string(kMaxPlayers) + " people in all",
                   false;
        o.people = {static_cast<uint8_t>(n[0]), static_cast<uint8_t>(n[1])};
    }
    if (o.create.empty() && o.join.empty()) return true;
#ifndef SKIRMISH_ROOMS
    return error = "--create and --join need the desktop build", false;
#else
    const char* mode = !o.create.empty() ? "--create" : o.watch ? "--watch" : "--join";
    if (!o.create.empty() && !o.join.empty())
        return error =
                   "--create and --join do not go together: one makes a room, the other "
                   "plays one made already",
               false;
    if (o.watch && (o.player || o.ticksGiven || o.desyncAt || given.has("--times")))
        return error = "--watch plays no seat: no --player, --ticks, --desync-at or --times", false;
    if (!o.player && !o.watch)
        return error = std::string(mode) + " plays a seat with --player", false;
    if (o.seeded || o.screenGiven || o.hashEvery || o.link || given.has("--players") ||
        !o.script.empty() || !o.replay.empty())
        return error = std::string(mode) +
                       " plays the server's match, its seed, screen and turns the room's: no "
                       "--seed, --screen, --hash-every, --link, --players, --script or --replay",
               false;
    if (given.has("--full-view") || given.has("--guard") || given.has("--unit-boxes") ||
        (!o.join.empty() && o.rulesGiven))
        return error = "a room is made with its level alone (--difficulty, with --create)", false;
    const std::string& text = o.create.empty() ? o.join : o.create;
    const std::optional<ServerLink> link = parseServerLink(text, error);
    if (!link) return error = std::string(mode) + ": " + error, false;
    if (!o.create.empty() && !link->code.empty())
        return error = "--create makes a room on a server: its link is " + link->server() +
                       ", without ?join=",
               false;
    if (!o.join.empty() && link->code.empty())
        return error = std::string(mode) + " takes a room's link, " +
                       (o.watch ? link->watching("CODE") : link->room("CODE")) +
                       ", as its creator was given it",
               false;
    if (link->watch && !o.watch)
        return error = "--join plays a seat: a watch link (?watch=CODE) goes with --watch", false;
    o.server = *link;
    return true;
#endif
}

bool parseArgs(int argc, char** argv, Options& o, std::string& error) {
    GivenOptions given;
    if (!parseOptions(kSimOptions, argc, argv, given, error)) return false;
    o.help = given.has("--help");
    o.version = given.has("--version");
    o.plainScans = given.has("--plain-scans");
    if ((o.seeded = given.has("--seed"))) o.seed = static_cast<uint32_t>(given.number("--seed"));
    if ((o.ticksGiven = given.has("--ticks"))) o.ticks = given.number("--ticks");
    if (given.has("--hash-every")) o.hashEvery = given.number("--hash-every");
    if ((o.screenGiven = given.has("--screen"))) {
        const Size s = given.size("--screen");
        o.screenW = s.w, o.screenH = s.h;
    }
    if (given.has("--assets")) o.assets = given.text("--assets");
    if (given.has("--script")) o.script = given.text("--script");
    if (given.has("--replay")) o.replay = given.text("--replay");
    if (given.has("--json")) o.json = given.text("--json");
    if (given.has("--frame")) {
#ifndef SKIRMISH_FRAMES
        return error = "--frame needs the desktop build", false;
#endif
        o.frame = given.text("--frame");
    }
    o.player = given.has("--player");
    if (given.has("--reaction")) o.reactionMs = static_cast<uint32_t>(given.number("--reaction"));
    if (o.player) {
        const std::string& p = given.text("--player");
        int64_t ms = 0;
        if (p != "reference" &&
            (p.rfind("reference:", 0) != 0 || !toInt(p.substr(10), 10, 60000, ms)))
            return error =
                       "--player takes reference or reference:MS (MS from 10 to 60000), not \"" +
                       p + "\"",
                   false;
        if (ms != 0 && given.has("--reaction"))
            return error = "--player " + p + " names its reaction itself: no --reaction", false;
        if (ms != 0) o.reactionMs = static_cast<uint32_t>(ms);
    }
    if (given.has("--record")) o.record = given.text("--record");
    if (given.has("--link")) {
        const std::vector<uint64_t> n = given.numbers("--link");
        if (n[2] > 90) return error = "--link loses at most 90 % of the packets", false;
        o.link = Link{static_cast<uint32_t>(n[0]), static_cast<uint32_t>(n[1]),
                      static_cast<uint32_t>(n[2])};
    }
    if (given.has("--desync-at")) o.desyncAt = given.number("--desync-at");
    if (given.has("--players") && !parseSides(given.text("--players"), o.sides, error))
        return false;
    o.rules = rulesFrom(given);
    o.rulesGiven = given.has("--difficulty") || given.has("--full-view") || given.has("--guard") ||
                   given.has("--unit-boxes");
    if (!parseRoomArgs(given, o, error)) return false;
    if (given.has("--times")) o.times = given.text("--times");
    if (!o.times.empty() && o.create.empty() && o.join.empty())
        return error = "--times goes with --create or --join", false;
    if (!o.replay.empty() && (o.seeded || o.screenGiven || !o.script.empty() || o.rulesGiven))
        return error = "--replay takes the seed, the screen and the rules from the recording",
               false;
    const bool players = !o.sides.empty();
    if (players && (o.player || given.has("--reaction")))
        return error = "--players names each player's reaction itself: no --player or --reaction",
               false;
    if ((o.player || players) && (!o.replay.empty() || !o.script.empty()))
        return error = std::string(players ? "--players" : "--player") +
                       " plays a match of its own: no --script or --replay",
               false;
    if ((given.has("--reaction") || (!o.record.empty() && !o.watch) || o.link) && !o.player &&
        !players)
        return error =
                   "--reaction, --record and --link go with --player or --players (--record with "
                   "--watch too)",
               false;
    if (o.desyncAt && !o.link && !players && o.create.empty() && o.join.empty())
        return error = "--desync-at goes with --link, --players, --create or --join", false;
    // An output onto the file being read would overwrite what was just checked.
    const std::string& input = o.replay.empty() ? o.script : o.replay;
    std::error_code ec;
    for (const auto& [option, output] :
         {std::pair<const char*, const std::string&>{"--json", o.json}, {"--frame", o.frame}})
        if (!input.empty() && !output.empty() && output != "-" &&
            std::filesystem::equivalent(input, output, ec))
            return error = std::string(option) + " names " + output + ", the file it reads", false;
    // Two outputs onto one file would garble it, however the file is named (it may not be there
    // yet).
    const auto where = [](const std::string& path) {
        std::error_code e;
        const std::filesystem::path p = std::filesystem::weakly_canonical(path, e);
        return e ? std::filesystem::path(path) : p;
    };
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--json", &o.json}, {"--frame", &o.frame}, {"--record", &o.record}};
    for (std::size_t i = 0; i < std::size(outputs); ++i)
        for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
            const std::string &a = *outputs[i].second, &b = *outputs[j].second;
            if (!a.empty() && !b.empty() && a != "-" && where(a) == where(b))
                return error = std::string(outputs[i].first) + " and " + outputs[j].first +
                               " name the same file, " + b,
                       false;
        }
    return true;
}

// The files the run writes at its end, opened and held at its start.
struct Outputs {
    std::FILE* json = nullptr;
    std::FILE* frame = nullptr;
#ifdef SKIRMISH_FRAMES
    const PictureFiles* pictures = nullptr;
#endif
};

// Writes the world as it ends to --json and --frame: the exit status, 0 when all was written.
int writeOutputs(const Options& o, Outputs& out, const Match& match, bool closed) {
    std::string error;
    const World& w = match.world();
    if (!o.json.empty()) {
        const std::string text = toJson(w, closed).dump(2) + "\n";
        if (o.json == "-") {
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else if (!emptyOutput(out.json, o.json, error) ||
                   std::fwrite(text.data(), 1, text.size(), out.json) != text.size() ||
                   !closeOutput(out.json, o.json, error)) {
            if (error.empty()) error = cannotWrite("", o.json, errno);
            std::fprintf(stderr, "skirmish-sim: %s\n", error.c_str());
            return 1;
        }
    }
#ifdef SKIRMISH_FRAMES
    if (!o.frame.empty()) {
        SurfacePtr frame = renderOffscreen(w, *out.pictures, match.host().pointer(), error);
        if (!frame) {
            std::fprintf(stderr, "skirmish-sim: cannot draw the frame: %s\n", error.c_str());
            return 1;
        }
        if (!emptyOutput(out.frame, o.frame, error) ||
            SDL_SaveBMP_RW(frame.get(), SDL_RWFromFP(out.frame, SDL_FALSE), 1) != 0 ||
            !closeOutput(out.frame, o.frame, error)) {
            std::fprintf(stderr, "skirmish-sim: %s\n",
                         error.empty() ? ("cannot write " + o.frame + ": " + SDL_GetError()).c_str()
                                       : error.c_str());
            return 1;
        }
    }
#endif
    return 0;
}

// The reference player plays until the match is decided or --ticks runs out; the last line says
// which, and when.
int playReference(const Options& o, const MatchStart& start, const LoadedSizes& sizes,
                  Outputs& outputs) {
    std::string error;
    Recorder recorder;
    Match match(start, sizes);
    match.usePlainScans(o.plainScans);
    if (!o.record.empty() && !recorder.open(o.record, start, match.world().language, error)) {
        std::fprintf(stderr, "skirmish-sim: %s\n", error.c_str());
        return 1;
    }
    ReferencePlayer player(o.reactionMs);
    const uint64_t limit = o.ticksGiven ? o.ticks : kReferenceTickLimit;
    const World& w = match.world();
    Outcome outcome = Outcome::undecided;
    while (w.tick < limit && outcome == Outcome::undecided && !match.closed()) {
        for (const Input& in : player.act(w)) {
            if (recorder.isOpen()) recorder.input(w.tick, in);
            match.input(in);
        }
        match.step();
        if (o.hashEvery > 0 && w.tick % o.hashEvery == 0)
            std::printf("%llu %s\n", static_cast<unsigned long long>(w.tick),
                        hex16(stateHash(w)).c_str());
        outcome = outcomeOf(w);
    }
    if (recorder.isOpen()) {
        recorder.finish(match);
        if (recorder.failed()) {
            std::fprintf(stderr, "skirmish-sim: %s\n", recorder.error().c_str());
            return 1;
        }
    }
    const char* said = outcome == Outcome::won    ? "won"
                       : outcome == Outcome::lost ? "lost"
                                                  : "undecided";
    std::printf("%s at tick %llu\n", said, static_cast<unsigned long long>(w.tick));
    return writeOutputs(o, outputs, match, match.closed());
}

// A desync named by a machine: it and the machine whose hash differed are run again from the
// commands run, to the end of the turn that parted them (the machine `nudged` with its planted
// extra draw), and the fields of their JSON views that differ there are printed. Status 3.
int reportDesync(const Desync& d, const MatchStart& start, const LoadedSizes& sizes,
                 const std::vector<TurnClient::Ran>& ran, PlayerId nudged,
                 std::optional<uint64_t> nudgeAt, PlayerId me = 0) {
    std::string error;
    std::vector<Match> again;
    again.reserve(2);
    for (const PlayerId p : {me, d.player}) {
        again.emplace_back(start, sizes);
        if (start.rules.has(Change::commands)) again.back().seat(p);
        MatchTurns sim(again.back());
        if (p == nudged && nudgeAt) sim.nudgeAt(*nudgeAt);
        std::size_t next = 0;
        while (again.back().world().tick < d.tick) {
            for (; next < ran.size() && ran[next].tick == again.back().world().tick; ++next)
                sim.apply(ran[next].player, ran[next].command, error);
            sim.tick();
        }
    }
    std::string fields;
    for (const std::string& f :
         differingFields(toJson(again[0].world(), false), toJson(again[1].world(), false)))
        fields += (fields.empty() ? "" : ", ") + f;
    if (const uint64_t a = again[0].host().draws(), b = again[1].host().draws(); a != b)
        fields += (fields.empty() ? "" : ", ") + std::string("the generator's draws (") +
                  std::to_string(a) + ", " + std::to_string(b) + ")";
    std::printf("desync at tick %llu: %s\n", static_cast<unsigned long long>(d.tick),
                fields.empty() ? "the hashes differ" : fields.c_str());
    return 3;
}

// The turn the furthest machine has reached: where a decided match ends on every machine.
uint64_t furthestTurn(const std::vector<TurnClient>& machines) {
    uint64_t furthest = 0;
    for (const TurnClient& m : machines)
        furthest = std::max(furthest, m.turn());
    return furthest;
}

// How the machines' turns ended: 0 when every machine ran them, else the status, said (a bad
// message or a desync, whose report names the fields that differ; `nudged` is the machine whose
// generator --desync-at nudged).
int turnsFailed(const std::vector<TurnClient>& machines, const MatchStart& start,
                const LoadedSizes& sizes, PlayerId nudged, std::optional<uint64_t> nudgeAt) {
    for (const TurnClient& m : machines)
        if (!m.error().empty()) {
            std::fprintf(stderr, "skirmish-sim: %s\n", m.error().c_str());
            return 1;
        }
    for (PlayerId p = 0; p < machines.size(); ++p)
        if (const auto& d = machines[p].desync())
            return reportDesync(*d, start, sizes, machines[0].ran(), nudged, nudgeAt, p);
    return 0;
}

// A machine that waits for ever: nothing can come any more once the clock is far past the last
// turn. True, said, when the turns stopped.
bool turnsStopped(uint64_t ms, uint64_t lastTurn, const TurnClient& first) {
    if (ms <= lastTurn * 100 + 600000) return false;
    std::fprintf(stderr, "skirmish-sim: the turns stopped at turn %llu\n",
                 static_cast<unsigned long long>(first.turn()));
    return true;
}

// The reference player's match on two machines, the player's and a second one that runs the
// same match from the same commands, in lockstep turns through the simulated link: both must
// run every command at the same tick and end in the same state, and the recording each would
// write is the same, byte for byte. A desync is named by its tick and the fields that differ
// (status 3).
int playLinked(const Options& o, const MatchStart& start, const LoadedSizes& sizes,
               Outputs& outputs) {
    std::string error;
    std::vector<Match> matches;
    matches.reserve(2);
    for (int k = 0; k < 2; ++k) {
        matches.emplace_back(start, sizes);
        matches.back().usePlainScans(o.plainScans);
    }
    std::vector<MatchTurns> sims{MatchTurns(matches[0]), MatchTurns(matches[1])};
    if (o.desyncAt) sims[1].nudgeAt(*o.desyncAt);
    LoopbackNetwork net(2, *o.link, start.seed);
    const TurnConfig config;
    std::vector<TurnClient> machines;
    for (PlayerId p = 0; p < 2; ++p)
        machines.emplace_back(p, std::vector<PlayerId>{0, 1}, config, net.endpoint(p), sims[p]);
    Recorder recorder;
    if (!o.record.empty() && !recorder.open(o.record, start, matches[0].world().language, error)) {
        std::fprintf(stderr, "skirmish-sim: %s\n", error.c_str());
        return 1;
    }
    ReferencePlayer player(o.reactionMs);
    const uint64_t limit = o.ticksGiven ? o.ticks : kReferenceTickLimit;
    const uint64_t lastTurn = (limit + config.ticksPerTurn - 1) / config.ticksPerTurn;
    const World& w = matches[0].world();
    std::size_t recorded = 0;
    uint64_t looked = UINT64_MAX, endTurn = lastTurn;
    bool stopped = false;
    // A millisecond of the link's clock a step; a turn takes 100 ms, as at the game's speed.
    for (uint64_t ms = 0; !stopped; ++ms) {
        const uint64_t due = std::min(endTurn, ms / 100 + 1);
        if (w.tick != looked) {
            looked = w.tick;
            for (const Input& in : player.act(w))
                machines[0].give(inputWords(in));
        }
        for (TurnClient& m : machines)
            stopped = !m.update(due) || stopped;
        for (const auto& ran = machines[0].ran(); recorded < ran.size(); ++recorded)
            if (recorder.isOpen()) recorder.command(ran[recorded].tick, ran[recorded].command);
        // Decided: every machine runs to the turn the furthest one has reached.
        if (endTurn == lastTurn && outcomeOf(w) != Outcome::undecided)
            endTurn = furthestTurn(machines);
        if (machines[0].turn() == endTurn && machines[1].turn() == endTurn) break;
        if (turnsStopped(ms, lastTurn, machines[0])) return 1;
        net.advance(1);
    }
    if (const int failed = turnsFailed(machines, start, sizes, 1, o.desyncAt)) return failed;
    if (machines[0].ran() != machines[1].ran()) {
        std::fprintf(stderr, "skirmish-sim: the machines ran different commands\n");
        return 3;
    }
    if (recorder.isOpen()) {
        recorder.finish(matches[0]);
        if (recorder.failed()) {
            std::fprintf(stderr, "skirmish-sim: %s\n", recorder.error().c_str());
            return 1;
        }
    }
    const Outcome outcome = outcomeOf(w);
    const char* said = outcome == Outcome::won    ? "won"
                       : outcome == Outcome::lost ? "lost"
                                                  : "undecided";
    std::printf("%s at tick %llu\n", said, static_cast<unsigned long long>(w.tick));
    return writeOutputs(o, outputs, matches[0], false);
}

// The end of a match of players: its recording written to --record, the side that won, the
// outputs.
int endPlayers(const Options& o, Outputs& outputs, const Match& match, std::FILE* recordFile,
               const std::string& recording) {
    std::string error;
    if (recordFile &&
        (!emptyOutput(recordFile, o.record, error) ||
         std::fwrite(recording.data(), 1, recording.size(), recordFile) != recording.size() ||
         !closeOutput(recordFile, o.record, error, "the recording "))) {
        if (error.empty()) error = cannotWrite("the recording ", o.record, errno);
        std::fprintf(stderr, "skirmish-sim: %s\n", error.c_str());
        return 1;
    }
    const World& w = match.world();
    if (const auto side = winner(w))
        std::printf("side %u won at tick %llu\n", static_cast<unsigned>(*side),
                    static_cast<unsigned long long>(w.decided ? w.decided->tick : w.tick));
    else
        std::printf("undecided at tick %llu\n", static_cast<unsigned long long>(w.tick));
    return writeOutputs(o, outputs, match, false);
}

// --record's file, opened and held from the start of a match of players to its end, when it is
// written whole.
bool holdRecording(const Options& o, std::FILE*& file, std::string& error) {
    return o.record.empty() ||
           ((file = openOutput(o.record, error)) &&
            holdOutput(file, o.record, error, "the recording ", Hold::required));
}

// One person alone against the computer waits for nobody: the match runs their commands at its
// next tick, as the window does.
int playAlone(const Options& o, const MatchStart& start, const LoadedSizes& sizes, Outputs& outputs,
              std::FILE* recordFile, uint32_t reactionMs) {
    Match match(start, sizes);
    match.usePlainScans(o.plainScans);
    match.seat(0);
    Recorder recorder;
    recorder.keep(start, match.world().language);
    ReferencePlayer player(reactionMs);
    const uint64_t limit = o.ticksGiven ? o.ticks : kReferenceTickLimit;
    const World& w = match.world();
    while (w.tick < limit && !winner(w)) {
        for (const Input& in : player.act(w))
            match.input(in);
        const uint64_t tick = w.tick;
        match.step();
        for (const PlayerCommand& c : match.ranLastStep())
            recorder.command(tick, commandText(c));
        if (o.hashEvery > 0 && w.tick % o.hashEvery == 0)
            std::printf("%llu %s\n", static_cast<unsigned long long>(w.tick),
                        hex16(stateHash(w)).c_str());
    }
    recorder.finish(match);
    return endPlayers(o, outputs, match, recordFile, recorder.kept());
}

// A match of several players (rules version 4), each on a machine of its own that runs the whole
// match, in lockstep turns through the simulated link: a player's clicks become commands through
// its own view, the turns carry them to every machine, and every machine runs them at the same
// tick. Every turn the machines' hashes are compared (a desync is named by its tick and the
// fields that differ, status 3), and so is every machine's recording, byte for byte, at the end.
// The last line says which side won, and when.
int playPlayers(const Options& o, MatchStart start, const LoadedSizes& sizes, Outputs& outputs) {
    start.rules.version = kLatestRulesVersion;
    start.rules.players = 0;
    std::vector<uint32_t> reactions;
    for (uint8_t side = 0; side < o.sides.size(); ++side)
        for (const uint32_t ms : o.sides[side]) {
            start.rules.playerSides[start.rules.players++] = side;
            start.playerNames.push_back("reference:" + std::to_string(ms));
            reactions.push_back(ms);
        }
    const std::size_t n = reactions.size();
    std::string error;
    std::FILE* recordFile = nullptr;
    if (!holdRecording(o, recordFile, error)) {
        std::fprintf(stderr, "skirmish-sim: %s\n", error.c_str());
        return 1;
    }
    std::vector<Match> matches;
    std::vector<MatchTurns> sims;
    std::vector<ReferencePlayer> people;
    std::vector<Recorder> recorders(n);
    matches.reserve(n);
    sims.reserve(n);
    for (PlayerId p = 0; p < n; ++p) {
        matches.emplace_back(start, sizes);
        matches.back().usePlainScans(o.plainScans);
        matches.back().seat(p);
        matches.back().commandsThroughTurns();
        sims.emplace_back(matches.back());
        people.emplace_back(reactions[p]);
        recorders[p].keep(start, matches.back().world().language);
    }
    if (o.desyncAt) sims.back().nudgeAt(*o.desyncAt);
    if (n == 1) return playAlone(o, start, sizes, outputs, recordFile, reactions[0]);
    LoopbackNetwork net(n, o.link.value_or(Link{}), start.seed);
    const TurnConfig config;
    std::vector<PlayerId> everyone;
    for (PlayerId p = 0; p < n; ++p)
        everyone.push_back(p);
    std::vector<TurnClient> machines;
    machines.reserve(n);
    for (PlayerId p = 0; p < n; ++p)
        machines.emplace_back(p, everyone, config, net.endpoint(p), sims[p]);
    const uint64_t limit = o.ticksGiven ? o.ticks : kReferenceTickLimit;
    const uint64_t lastTurn = (limit + config.ticksPerTurn - 1) / config.ticksPerTurn;
    std::vector<uint64_t> looked(n, UINT64_MAX);
    std::vector<std::size_t> recorded(n, 0);
    uint64_t endTurn = lastTurn;
    bool stopped = false;
    // A millisecond of the link's clock a step; a turn takes 100 ms, as at the game's speed.
    for (uint64_t ms = 0; !stopped; ++ms) {
        const uint64_t due = std::min(endTurn, ms / 100 + 1);
        for (PlayerId p = 0; p < n; ++p) {
            const World& w = matches[p].world();
            if (w.tick == looked[p]) continue;
            looked[p] = w.tick;
            for (const Input& in : people[p].act(w))
                matches[p].input(in);
            for (const PlayerCommand& c : matches[p].takeGiven())
                machines[p].give(commandText(c));
        }
        for (TurnClient& m : machines)
            stopped = !m.update(due) || stopped;
        for (PlayerId p = 0; p < n; ++p)
            for (const auto& ran = machines[p].ran(); recorded[p] < ran.size(); ++recorded[p])
                recorders[p].command(ran[recorded[p]].tick, ran[recorded[p]].command);
        // Decided: every machine runs to the turn the furthest one has reached.
        if (endTurn == lastTurn && winner(matches[0].world())) endTurn = furthestTurn(machines);
        if (std::all_of(machines.begin(), machines.end(),
                        [&](const TurnClient& m) { return m.turn() == endTurn; }))
            break;
        if (turnsStopped(ms, lastTurn, machines[0])) return 1;
        net.advance(1);
    }
    if (const int failed =
            turnsFailed(machines, start, sizes, static_cast<PlayerId>(n - 1), o.desyncAt))
        return failed;
    for (PlayerId p = 0; p < n; ++p) {
        recorders[p].finish(matches[p]);
        if (recorders[p].kept() != recorders[0].kept()) {
            std::fprintf(stderr, "skirmish-sim: the recordings of players 0 and %u differ\n",
                         static_cast<unsigned>(p));
            return 3;
        }
    }
    return endPlayers(o, outputs, matches[0], recordFile, recorders[0].kept());
}

#ifdef SKIRMISH_ROOMS
// How long connecting may take, how long a receive waits before the player looks again, and
// how long the server may say nothing once the match has begun (it sends a turn every 100 ms)
// before it counts as gone.
constexpr std::chrono::seconds kConnectWait{10};
constexpr std::chrono::milliseconds kReceiveWait{100};
constexpr std::chrono::seconds kServerSilence{30};

// The room's recording as it stands, ended where this seat left it, as the room ends a match at
// its tick limit.
std::string endedHere(const RoomPlayer& room) {
    Recorder end;
    end.keep(room.match().start(), room.match().world().language);
    const std::size_t header = end.kept().size();
    end.finish(room.match());
    return room.recording() + end.kept().substr(header);
}

// --times: when this seat gave each command, ran each turn's commands and changed its input delay,
// on the steady clock every program on the machine reads (ns since its epoch), so that a
// command's way from one seat's person to another's screen can be measured:
//   gave NS TICK COMMAND      a command sent, asked to run at TICK
//   ran NS TURN TICK COMMAND  a command of turn TURN run, at TICK
//   delay NS TURNS            the input delay, at the first turn and whenever it changes
class SeatTimes {
  public:
    SeatTimes() = default;
    SeatTimes(const SeatTimes&) = delete;
    SeatTimes& operator=(const SeatTimes&) = delete;
    ~SeatTimes() {
        if (file_) std::fclose(file_);
    }
    bool open(const std::string& path, std::string& error) {
        return (file_ = openOutput(path, error, "the times ")) &&
               holdOutput(file_, path, error, "the times ", Hold::whereLocksAre);
    }
    // The messages just sent: each command's ("cmd TICK COMMAND").
    void gave(const std::vector<std::string>& messages) {
        if (!file_) return;
        const long long now = ns();
        for (const std::string& m : messages)
            if (m.rfind("cmd ", 0) == 0) std::fprintf(file_, "gave %lld %s\n", now, m.c_str() + 4);
    }
    // A message from the server just read: a turn's commands ("turn N", then "TICK COMMAND"
    // lines) have run, with the input delay as it is now.
    void heard(const std::string& message, uint32_t delayTurns) {
        if (!file_ || message.rfind("turn ", 0) != 0) return;
        const long long now = ns();
        const std::size_t end = message.find('\n');
        const std::string turn = message.substr(5, end == std::string::npos ? end : end - 5);
        for (std::size_t at = end; at != std::string::npos && at + 1 < message.size();) {
            const std::size_t next = message.find('\n', at + 1);
            const std::string line =
                message.substr(at + 1, next == std::string::npos ? next : next - at - 1);
            if (!line.empty())
                std::fprintf(file_, "ran %lld %s %s\n", now, turn.c_str(), line.c_str());
            at = next;
        }
        if (delayTurns != delay_)
            std::fprintf(file_, "delay %lld %u\n", now, static_cast<unsigned>(delay_ = delayTurns));
        std::fflush(file_);  // read as it grows: a test waits for a turn there
    }

  private:
    static long long ns() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::FILE* file_ = nullptr;
    uint32_t delay_ = 0;
};

// A seat in a room of a match server, played by the reference player: the room made (its link
// the first line) or joined, every turn the server closes run as it comes, the player's commands
// sent a little ahead, and the room's recording written at the end, the same bytes the server
// and every other seat write. With --ticks the seat leaves at that tick, sending nothing to run
// after it, and its recording ends there. The last line says which side won, and when. A
// refused or lost connection is status 1, a desync the server saw status 3.
int playRoom(const Options& o, const LoadedSizes& sizes, Outputs& outputs) {
    std::string error;
    const auto fail = [](const std::string& why) {
        std::fprintf(stderr, "skirmish-sim: %s\n", why.c_str());
        return 1;
    };
    std::FILE* recordFile = nullptr;
    if (!holdRecording(o, recordFile, error)) return fail(error);
    SeatTimes times;
    if (!o.times.empty() && !times.open(o.times, error)) return fail(error);
    WebSocketClient server;
    if (!server.connect(o.server, kConnectWait, error)) return fail(error);
    const bool creating = !o.create.empty();
    const std::string name = "reference:" + std::to_string(o.reactionMs);
    RoomSettings settings;
    settings.people = o.people;
    settings.difficulty = o.rules.difficulty;
    settings.dropWait = o.dropWait;
    settings.afterWait = o.afterWait;
    if (!server.send(creating  ? RoomPlayer::createMessage(settings, name)
                     : o.watch ? RoomPlayer::watchMessage(o.server.code)
                               : RoomPlayer::joinMessage(o.server.code, name),
                     error))
        return fail(error);
    RoomPlayer room(sizes);
    if (o.desyncAt) room.nudgeAt(*o.desyncAt);
    ReferencePlayer player(o.reactionMs);
    // --ticks: this seat leaves there, the match undecided for it; else the room ends it.
    const uint64_t limit = o.ticksGiven ? o.ticks : UINT64_MAX;
    bool linkSaid = !creating;
    uint64_t looked = UINT64_MAX;
    auto heard = std::chrono::steady_clock::now();
    const auto sendAll = [&](const std::vector<std::string>& messages) {
        for (const std::string& m : messages)
            if (!server.send(m, error)) return false;
        return true;
    };
    while (!room.over()) {
        std::string message;
        const auto got = server.receive(message, kReceiveWait, error);
        if (got == WebSocketClient::Received::ended) return fail(error);
        if (got == WebSocketClient::Received::nothing) {
            if (room.started() && std::chrono::steady_clock::now() - heard > kServerSilence)
                return fail("the server has said nothing for " +
                            std::to_string(kServerSilence.count()) + " s");
            continue;
        }
        heard = std::chrono::steady_clock::now();
        std::vector<std::string> replies;
        const bool read = room.receive(message, replies);
        times.heard(message, room.inputDelayTurns());
        if (const auto& desync = room.desync()) {
            // "TICK WHAT", as the referee said it.
            const std::size_t space = desync->find(' ');
            std::printf("desync at tick %s: %s\n", desync->substr(0, space).c_str(),
                        desync->substr(space + 1).c_str());
            return 3;
        }
        if (!read) return fail(room.error());
        if (!sendAll(replies)) return fail(error);
        if (!linkSaid && !room.code().empty()) {
            std::printf("%s\n", o.server.room(room.code()).c_str());
            std::fflush(stdout);
            linkSaid = true;
        }
        if (!room.started() || room.over() || room.watcher()) continue;
        Match& match = room.match();
        if (match.world().tick >= limit) break;
        if (match.world().tick == looked) continue;
        looked = match.world().tick;
        if (looked == 0) match.usePlainScans(o.plainScans);
        for (const Input& in : player.act(match.world()))
            match.input(in);
        std::vector<PlayerCommand> given = match.takeGiven();
        // Nothing is sent to run where this seat has left.
        if ((room.turnsRun() + room.inputDelayTurns()) * kRoomTurnTicks >= limit) given.clear();
        const std::vector<std::string> commands = room.give(std::move(given));
        if (!sendAll(commands)) return fail(error);
        times.gave(commands);
    }
    server.close();
    return endPlayers(o, outputs, room.match(), recordFile,
                      room.over() ? room.recording() : endedHere(room));
}
#endif

int run(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseArgs(argc, argv, o, error)) {
        std::fprintf(stderr, "skirmish-sim: %s (skirmish-sim --help lists the options)\n",
                     error.c_str());
        return 2;
    }
    if (o.help) return printAnswer("skirmish-sim", usage());
    if (o.version)
        return printAnswer("skirmish-sim", std::string("skirmish-sim ") + SKIRMISH_VERSION + "\n");

    // Files to write are opened first: a path that cannot be written, or a pipe that nobody
    // reads, stops the run at once instead of after it.
    // They are held as a recording is: a file another game or runner writes or reads is refused.
    Outputs outputs;
    const auto open = [&](const std::string& path, std::FILE*& f) {
        f = openOutput(path, error);
        return f && holdOutput(f, path, error, "", Hold::whereLocksAre);
    };
    if ((!o.json.empty() && o.json != "-" && !open(o.json, outputs.json)) ||
        (!o.frame.empty() && !open(o.frame, outputs.frame))) {
        std::fprintf(stderr, "skirmish-sim: %s\n", error.c_str());
        return 1;
    }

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
        start.rules = recordedStart(header).rules;
    }
    // The level and the view as told; the version is the file's (a new match plays the newest).
    if (o.rulesGiven) {
        const uint8_t version = start.rules.version;
        start.rules = o.rules;
        start.rules.version = version;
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
#ifdef SKIRMISH_FRAMES
    outputs.pictures = &pictures;
#endif
#ifdef SKIRMISH_ROOMS
    if (!o.create.empty() || !o.join.empty()) return playRoom(o, sizes, outputs);
#endif
    if (!o.sides.empty()) return playPlayers(o, start, sizes, outputs);
    if (o.player && o.link) return playLinked(o, start, sizes, outputs);
    if (o.player) return playReference(o, start, sizes, outputs);
    Match match(start, sizes, std::move(script));
    const World& w = match.world();
    match.usePlainScans(o.plainScans);

    const auto began = std::chrono::steady_clock::now();
    auto lastWord = began;
    // Where a replay is going: its end line's tick, or its last input's.
    const uint64_t lastTick = replaying ? lastTickNamed(source) : 0;
    const RunResult result = match.run(o.ticks, [&](const World& now) {
        if (o.hashEvery > 0 && now.tick % o.hashEvery == 0)
            std::printf("%llu %s\n", static_cast<unsigned long long>(now.tick),
                        hex16(stateHash(now)).c_str());
        // A long replay says every ten seconds how far it has come.
        if (replaying && now.tick % 4096 == 0) {
            const auto t = std::chrono::steady_clock::now();
            if (t - lastWord >= std::chrono::seconds(10)) {
                lastWord = t;
                std::fprintf(stderr, "skirmish-sim: replaying, tick %llu of %llu\n",
                             static_cast<unsigned long long>(now.tick),
                             static_cast<unsigned long long>(std::max(lastTick, now.tick)));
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

    const int written = writeOutputs(o, outputs, match, result.closed);
    return written != 0 ? written : status;
}

}  // namespace

int main(int argc, char** argv) {
    writeFailuresNotSignals();
    const int status = run(argc, argv);
    // What was printed (the hashes, the JSON, the replay's verdict) must have reached its reader.
    std::string error;
    // A failed flush turns a status of 0 into 1 but leaves any other status as it is, so the
    // earlier failure is still the one reported to the caller.
    if (!flushStandardOutput(error)) {
        std::fprintf(stderr, "skirmish-sim: %s\n", error.c_str());
        return status == 0 ? 1 : status;
    }
    return status;
}
