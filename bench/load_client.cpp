// skirmish_load: many rooms of two headless players against one skirmish-server, to measure what
// the server does under load.
//
//   skirmish_load --link http://127.0.0.1:P/ --clock-log FILE [--rooms 500] [--threads 8]
//                 [--rate 50] [--reaction 300] [--server-pid PID] [--matches DIR] [--json FILE]
//
// Each room is made by one client (`create 1,1`) and joined by a second; both play their seat
// with the reference player through `RoomPlayer`, exactly as the runner does, over Beast
// WebSockets. The clients are shared out over a few threads, each with an io_context of its own
// (a room's two clients on one thread). The server is started by whoever runs this, with
// `--clock-log FILE` and a `--ticks` limit so that every room ends by itself; the rooms are made
// `--rate` a second.
//
// What it measures:
// - a turn's arrival against its close: the server's clock log says when each turn of its clock
//   was due (the steady clock, CLOCK_MONOTONIC, which every process on the machine shares) and,
//   between those lines, when each room started: turn K of a room is closed by the K-th clock
//   turn after its start. Each client stamps a message as its read completes, before anything
//   is run (the turn is run later, from the thread's queue), so a busy client thread does not
//   make the server look late.
// - the hashes: every client's hash goes to the server's referee; a client told `desync` is
//   counted, and so is every line of the server's news saying one of these rooms' hashes differed.
// - the recordings: both clients' recordings and the server's MATCHES/CODE.txt are the same
//   bytes.
// - the server's CPU and memory, from /proc/PID/stat and /proc/PID/status, sampled every 250 ms:
//   before the first room, and over the time every room was playing at once.
//
// The figures are printed as lines; --json writes them as one object too. Status 0 when every
// room ended with no error, no desync and the same recordings everywhere; 1 otherwise; 2 for a
// bad command line.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "match/picture_sizes.h"
#include "match/room.h"
#include "netclient/ws_client.h"
#include "players/reference_player.h"
#include "programs/options.h"

namespace {

using namespace skirmish;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

constexpr OptionSpec kOptions[] = {
    {"--link", OptionKind::text, "http://HOST:P/", "the server"},
    {"--clock-log", OptionKind::file, "FILE", "the server's --clock-log"},
    {"--rooms", OptionKind::number, "N", "rooms of two (500)", 1, 2000},
    {"--threads", OptionKind::number, "N", "the threads the clients' matches run on (8)", 1, 64},
    {"--net-threads", OptionKind::number, "N", "the threads of the clients' sockets (2)", 1, 64},
    {"--give-up", OptionKind::number, "S", "stop after S seconds whatever is left (900)", 1, 86400},
    {"--rate", OptionKind::number, "N", "rooms made a second (50)", 1, 10000},
    {"--reaction", OptionKind::number, "MS", "the reference players' reaction (300)", 10, 60000},
    {"--server-pid", OptionKind::number, "PID", "the server's process, for its CPU and memory", 1,
     UINT32_MAX},
    {"--matches", OptionKind::folder, "DIR", "the server's --matches: its recordings compared"},
    {"--json", OptionKind::file, "FILE", "the figures as JSON"},
    {"--assets", OptionKind::folder, "DIR", "where the pictures are (the build's)"},
};

// ---- the server's process

struct ProcSample {
    int64_t at = 0;         // steady clock, ns
    double cpuSeconds = 0;  // user and system
    double rssMb = 0, peakMb = 0;
    int playing = 0;  // rooms playing then
};

bool sampleProcess(long pid, ProcSample& s) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which is in parentheses and may hold spaces.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> f;
    for (std::string w; fields >> w;)
        f.push_back(w);
    if (f.size() < 13) return false;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    s.cpuSeconds = (std::stod(f[11]) + std::stod(f[12])) / tick;  // utime, stime
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        const auto kb = [&](const char* key) {
            return line.rfind(key, 0) == 0 ? std::stod(line.substr(std::strlen(key))) / 1024 : -1;
        };
        if (const double v = kb("VmRSS:"); v >= 0) s.rssMb = v;
        if (const double v = kb("VmHWM:"); v >= 0) s.peakMb = v;
    }
    return true;
}

// ---- the clients

struct RoomRun;

// One seat: a WebSocket to the server, a RoomPlayer and the reference player. Its socket lives on
// a network thread, which only reads, stamps and writes; its match runs on a work thread (a
// room's two seats on the same one), so that running turns never delays a stamp.
class Client : public std::enable_shared_from_this<Client> {
  public:
    Client(asio::io_context& net, asio::io_context& work, RoomRun& room, int seat,
           const LoadedSizes& sizes, uint32_t reactionMs)
        : ws_(net), work_(work), room_(room), seat_(seat), player_(sizes), reference_(reactionMs) {}

    // From any thread.
    void start(const tcp::endpoint& at, const std::string& host, std::string first);
    // On the work thread.
    void fail(const std::string& why);

    // Once every thread has stopped.
    const RoomPlayer& player() const { return player_; }
    const std::vector<int64_t>& arrivals() const { return arrivals_; }
    const std::string& error() const { return error_; }
    bool done() const { return done_; }

  private:
    // On the network thread.
    void read();
    void writeNext();
    void lost(const std::string& why);
    // On the work thread.
    void handle(const std::string& bytes);
    void send(std::vector<std::string> messages);
    void finish();

    websocket::stream<beast::tcp_stream> ws_;
    asio::io_context& work_;
    RoomRun& room_;
    int seat_;
    // The network thread's.
    beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    bool writing_ = false, closing_ = false, closeWhenSent_ = false;
    std::vector<int64_t> arrivals_;  // by turn: when it was read
    // The work thread's.
    RoomPlayer player_;
    ReferencePlayer reference_;
    uint64_t looked_ = UINT64_MAX;
    std::string error_;
    std::atomic<bool> done_{false};
};

struct Totals {
    std::atomic<int> playing{0}, done{0};
};

// A room's two seats; touched on their work thread.
struct RoomRun {
    std::shared_ptr<Client> seats[2];
    std::string code;
    tcp::endpoint at;
    std::string host;
    Totals* totals = nullptr;
    bool counted = false, ended = false;
    void joinSecond() { seats[1]->start(at, host, RoomPlayer::joinMessage(code, "load-b")); }
    // Both seats are done (over, or failed).
    void seatDone() {
        if (!ended && seats[0]->done() && seats[1]->done()) {
            ended = true;
            if (counted) totals->playing--;
            totals->done++;
        }
    }
};

void Client::start(const tcp::endpoint& at, const std::string& host, std::string first) {
    asio::post(ws_.get_executor(), [self = shared_from_this(), at, host, first] {
        beast::get_lowest_layer(self->ws_).expires_after(std::chrono::seconds(30));
        beast::get_lowest_layer(self->ws_).async_connect(
            at, [self, host, first](beast::error_code ec) {
                if (ec) return self->lost("cannot connect: " + ec.message());
                beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
                beast::get_lowest_layer(self->ws_).expires_never();
                self->ws_.set_option(
                    websocket::stream_base::timeout::suggested(beast::role_type::client));
                self->ws_.async_handshake(host, "/ws", [self, first](beast::error_code e) {
                    if (e) return self->lost("no WebSocket: " + e.message());
                    self->queue_.push_back(first);
                    self->writeNext();
                    self->read();
                });
            });
    });
}

void Client::read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) {
            if (!self->closing_) self->lost("the connection ended: " + ec.message());
            return;
        }
        const int64_t at = nowNs();
        std::string bytes = beast::buffers_to_string(self->buffer_.data());
        self->buffer_.consume(self->buffer_.size());
        // The turns come in order, one a message (the player refuses any other order).
        if (bytes.rfind("turn ", 0) == 0) self->arrivals_.push_back(at);
        asio::post(self->work_, [self, bytes = std::move(bytes)] { self->handle(bytes); });
        self->read();
    });
}

void Client::writeNext() {
    if (closing_) return;
    if (queue_.empty()) {
        writing_ = false;
        if (closeWhenSent_) {
            closing_ = true;
            ws_.async_close(websocket::close_code::normal,
                            [self = shared_from_this()](beast::error_code) {});
        }
        return;
    }
    writing_ = true;
    ws_.text(true);
    ws_.async_write(asio::buffer(queue_.front()),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec) return self->lost("cannot send: " + ec.message());
                        self->queue_.pop_front();
                        self->writeNext();
                    });
}

void Client::lost(const std::string& why) {
    asio::post(work_, [self = shared_from_this(), why] { self->fail(why); });
}

void Client::handle(const std::string& bytes) {
    if (done_) return;
    const bool wasStarted = player_.started();
    std::vector<std::string> replies;
    if (!player_.receive(bytes, replies)) return fail(player_.error());
    if (player_.desync()) return fail("desync: " + *player_.desync());
    if (seat_ == 0 && room_.code.empty() && !player_.code().empty()) {
        room_.code = player_.code();
        room_.joinSecond();
    }
    if (!wasStarted && player_.started() && seat_ == 0) {
        room_.counted = true;
        room_.totals->playing++;
    }
    if (player_.over()) {
        send(std::move(replies));
        return finish();
    }
    if (player_.started() && player_.match().world().tick != looked_) {
        Match& match = player_.match();
        looked_ = match.world().tick;
        for (const Input& in : reference_.act(match.world()))
            match.input(in);
        for (std::string& m : player_.give(match.takeGiven()))
            replies.push_back(std::move(m));
    }
    send(std::move(replies));
}

void Client::send(std::vector<std::string> messages) {
    if (messages.empty()) return;
    asio::post(ws_.get_executor(), [self = shared_from_this(), messages = std::move(messages)] {
        for (const std::string& m : messages)
            self->queue_.push_back(m);
        if (!self->writing_) self->writeNext();
    });
}

void Client::fail(const std::string& why) {
    if (done_) return;
    error_ = why;
    done_ = true;
    asio::post(ws_.get_executor(), [self = shared_from_this()] {
        self->closing_ = true;
        beast::error_code ignored;
        beast::get_lowest_layer(self->ws_).socket().close(ignored);
    });
    room_.seatDone();
    // The other seat has no reason to wait for the room's end.
    for (auto& s : room_.seats)
        if (s && s.get() != this && !s->done()) s->fail("the other seat failed");
}

void Client::finish() {
    done_ = true;
    // Closed once what is queued (the last hash) is sent.
    asio::post(ws_.get_executor(), [self = shared_from_this()] {
        self->closeWhenSent_ = true;
        if (!self->writing_) self->writeNext();
    });
    room_.seatDone();
}

// ---- the figures

// The median, the 90th, 99th and 99.9th percentiles and the largest of some milliseconds, and
// the same as a line.
nlohmann::json spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const auto at = [&](double p) {
        if (v.empty()) return 0.0;
        return v[std::min(v.size() - 1,
                          static_cast<std::size_t>(p / 100 * static_cast<double>(v.size())))];
    };
    return {{"median", at(50)}, {"p90", at(90)},  {"p99", at(99)},
            {"p999", at(99.9)}, {"max", at(100)}, {"count", v.size()}};
}

std::string spreadText(const nlohmann::json& s) {
    char text[200];
    std::snprintf(text, sizeof text, "median %.2f ms, p90 %.2f, p99 %.2f, p99.9 %.2f, max %.2f",
                  s["median"].get<double>(), s["p90"].get<double>(), s["p99"].get<double>(),
                  s["p999"].get<double>(), s["max"].get<double>());
    return text;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The clock's log: when each clock turn was due, and the clock turn each room's turn 0 is closed
// by (the next after the line saying it started). The "differed" lines of the news counted.
struct ClockLog {
    std::vector<int64_t> due, woke, sent, done;
    std::map<std::string, std::size_t> firstTurn;
    std::map<std::string, int> differed;  // by room
};

bool readClockLog(const std::string& path, ClockLog& log, std::string& error) {
    std::ifstream f(path);
    if (!f) return error = "cannot read the clock's log " + path, false;
    for (std::string line; std::getline(f, line);) {
        unsigned long long n = 0;
        long long due = 0, woke = 0, sent = 0, done = 0;
        char code[17] = {};
        if (std::sscanf(line.c_str(), "clock %llu %lld %lld %lld %lld", &n, &due, &woke, &sent,
                        &done) == 5) {
            if (n != log.due.size()) return error = "the clock's log skips at: " + line, false;
            log.due.push_back(due);
            log.woke.push_back(woke);
            log.sent.push_back(sent);
            log.done.push_back(done);
        } else if (std::sscanf(line.c_str(), "room %16[0-9a-f] started", code) == 1 &&
                   line.size() == 5 + 16 + 8) {
            log.firstTurn[code] = log.due.size();
        } else if (std::sscanf(line.c_str(), "room %16[0-9a-f]: player", code) == 1 &&
                   line.find(" differed from the referee's ") != std::string::npos) {
            ++log.differed[code];
        }
    }
    return true;
}

int run(int argc, char** argv) {
    GivenOptions given;
    std::string error;
    if (!parseOptions(kOptions, argc, argv, given, error) || !given.has("--link") ||
        !given.has("--clock-log")) {
        std::fprintf(stderr, "skirmish_load: %s\n",
                     error.empty() ? "--link and --clock-log are needed" : error.c_str());
        return 2;
    }
    if (given.has("--help")) {
        std::printf("%s", optionHelp(kOptions).c_str());
        return 0;
    }
    const auto link = parseServerLink(given.text("--link"), error);
    if (!link || link->tls) {
        std::fprintf(stderr, "skirmish_load: %s\n", link ? "no TLS here" : error.c_str());
        return 2;
    }
    const auto option = [&](const char* name, uint64_t otherwise) {
        return given.has(name) ? given.number(name) : otherwise;
    };
    const std::size_t rooms = option("--rooms", 500), threads = option("--threads", 8),
                      netThreads = option("--net-threads", 2);
    const auto giveUp = std::chrono::seconds(option("--give-up", 900));
    const uint64_t rate = option("--rate", 50);
    const auto reaction = static_cast<uint32_t>(option("--reaction", 300));
    const long pid =
        given.has("--server-pid") ? static_cast<long>(given.number("--server-pid")) : 0;
    LoadedSizes sizes;
    const std::string folder = given.has("--assets") ? given.text("--assets") : SKIRMISH_ASSETS;
    if (!loadPictureSizes(folder, sizes, error)) {
        std::fprintf(stderr, "skirmish_load: %s\n", error.c_str());
        return 2;
    }
    // A socket for every client and some to spare.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    beast::error_code ec;
    const auto address = asio::ip::make_address(link->host, ec);
    if (ec) {
        std::fprintf(stderr, "skirmish_load: the server's host is an address here, not %s\n",
                     link->host.c_str());
        return 2;
    }
    const tcp::endpoint at(address, link->port);
    const std::string host = link->host + ":" + std::to_string(link->port);

    Totals totals;
    // The work threads' contexts first, then the network threads'.
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    for (std::size_t t = 0; t < threads + netThreads; ++t) {
        contexts.push_back(std::make_unique<asio::io_context>(1));
        work.push_back(asio::make_work_guard(*contexts.back()));
    }
    std::vector<std::unique_ptr<RoomRun>> runs;
    for (std::size_t r = 0; r < rooms; ++r) {
        auto run = std::make_unique<RoomRun>();
        asio::io_context& worker = *contexts[r % threads];
        asio::io_context& net = *contexts[threads + r % netThreads];
        for (int seat = 0; seat < 2; ++seat)
            run->seats[seat] = std::make_shared<Client>(net, worker, *run, seat, sizes, reaction);
        run->at = at, run->host = host, run->totals = &totals;
        runs.push_back(std::move(run));
    }
    ProcSample before;
    if (pid && !sampleProcess(pid, before)) {
        std::fprintf(stderr, "skirmish_load: no process %ld to measure\n", pid);
        return 2;
    }
    std::vector<std::thread> pool;
    for (auto& ioc : contexts)
        pool.emplace_back([&ioc] { ioc->run(); });

    const auto began = Clock::now();
    rusage usageBefore{};
    getrusage(RUSAGE_SELF, &usageBefore);
    std::vector<ProcSample> samples;
    std::size_t made = 0;
    bool gaveUp = false;
    while (totals.done.load() < static_cast<int>(rooms)) {
        const auto now = Clock::now();
        if (now - began > giveUp) {
            gaveUp = true;
            break;
        }
        for (; made < rooms && now >= began + std::chrono::microseconds(made * 1000000 / rate);
             ++made) {
            RoomRun& run = *runs[made];
            run.seats[0]->start(run.at, run.host, RoomPlayer::createMessage({}, "load-a"));
        }
        ProcSample s;
        if (pid && sampleProcess(pid, s)) {
            s.at = nowNs();
            s.playing = totals.playing.load();
            samples.push_back(s);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - began).count();
    rusage usageAfter{};
    getrusage(RUSAGE_SELF, &usageAfter);
    work.clear();
    for (auto& ioc : contexts)
        ioc->stop();
    for (std::thread& t : pool)
        t.join();

    // ---- what happened
    ClockLog log;
    if (!readClockLog(given.text("--clock-log"), log, error)) {
        std::fprintf(stderr, "skirmish_load: %s\n", error.c_str());
        return 1;
    }
    int failed = 0, desyncs = 0, differentRecordings = 0, unknownStart = 0, beyondLog = 0;
    std::map<std::string, int> errors;
    std::vector<double> late;
    uint64_t turns = 0, turnsRun = 0;
    std::size_t firstClock = SIZE_MAX;
    int differed = 0;  // the server's word of a client's hash, in these rooms
    for (const auto& run : runs) {
        if (const auto d = log.differed.find(run->code); d != log.differed.end())
            differed += d->second;
        bool ok = run->ended;
        if (!ok) ++errors["not over when the load gave up"];
        for (const auto& seat : run->seats) {
            if (!seat->error().empty()) {
                ok = false;
                if (seat->error().rfind("desync", 0) == 0) ++desyncs;
                ++errors[seat->error().substr(0, 60)];
            }
        }
        if (!ok) {
            ++failed;
            continue;
        }
        const std::string& a = run->seats[0]->player().recording();
        bool same = a == run->seats[1]->player().recording();
        if (given.has("--matches"))
            same = same && a == readFile(given.text("--matches") + "/" + run->code + ".txt");
        differentRecordings += !same;
        const auto first = log.firstTurn.find(run->code);
        if (first == log.firstTurn.end()) {
            ++unknownStart;
            continue;
        }
        firstClock = std::min(firstClock, first->second);
        for (const auto& seat : run->seats) {
            turnsRun += seat->player().turnsRun();
            for (std::size_t k = 0; k < seat->arrivals().size(); ++k) {
                const std::size_t clock = first->second + k;
                if (clock >= log.due.size()) {
                    ++beyondLog;
                    continue;
                }
                late.push_back(static_cast<double>(seat->arrivals()[k] - log.due[clock]) / 1e6);
                ++turns;
            }
        }
    }
    // The server with every room playing at once: the samples from the first to the last with
    // all of them.
    const ProcSample* from = nullptr;
    const ProcSample* to = nullptr;
    double peakMb = before.peakMb;
    for (const ProcSample& s : samples) {
        peakMb = std::max(peakMb, s.peakMb);
        if (s.playing == static_cast<int>(rooms)) {
            if (!from) from = &s;
            to = &s;
        }
    }
    nlohmann::json figures;
    figures["rooms"] = rooms;
    figures["failed"] = failed;
    figures["desyncs"] = desyncs;
    figures["server_differed"] = differed;
    figures["recordings_differ"] = differentRecordings;
    figures["turns"] = turns;
    figures["turns_run"] = turnsRun;
    figures["wall_s"] = wall;
    figures["gave_up"] = gaveUp;
    figures["late_ms"] = spread(late);
    // The server's side of it, each clock turn from the first room's first: every room's turn
    // handed to the connections, and every referee done, after the turn was due.
    std::vector<double> woke, sent, done;
    for (std::size_t k = firstClock; k < log.due.size(); ++k) {
        woke.push_back(static_cast<double>(log.woke[k] - log.due[k]) / 1e6);
        sent.push_back(static_cast<double>(log.sent[k] - log.due[k]) / 1e6);
        done.push_back(static_cast<double>(log.done[k] - log.due[k]) / 1e6);
    }
    figures["woke_ms"] = spread(woke);
    figures["sent_ms"] = spread(sent);
    figures["refereed_ms"] = spread(done);
    const double clientCpu =
        static_cast<double>(usageAfter.ru_utime.tv_sec - usageBefore.ru_utime.tv_sec +
                            usageAfter.ru_stime.tv_sec - usageBefore.ru_stime.tv_sec) +
        static_cast<double>(usageAfter.ru_utime.tv_usec - usageBefore.ru_utime.tv_usec +
                            usageAfter.ru_stime.tv_usec - usageBefore.ru_stime.tv_usec) /
            1e6;
    figures["client_cpu_cores"] = clientCpu / wall;

    std::printf("rooms: %zu of two, %d failed, %d desyncs told, %d differed in the server's news\n",
                rooms, failed, desyncs, differed);
    for (const auto& [what, n] : errors)
        std::printf("  %d seats: %s\n", n, what.c_str());
    std::printf("recordings: %d rooms' differ between their clients and the server\n",
                differentRecordings);
    if (unknownStart)
        std::printf("rooms whose start the clock's log does not say: %d\n", unknownStart);
    if (beyondLog) std::printf("turns read after the clock's log ends: %d\n", beyondLog);
    std::printf("turns: %llu run by the clients, %llu read after their close: %s\n",
                static_cast<unsigned long long>(turnsRun), static_cast<unsigned long long>(turns),
                spreadText(figures["late_ms"]).c_str());
    std::printf("the server's clock, %zu turns after they were due: woken %s\n", sent.size(),
                spreadText(figures["woke_ms"]).c_str());
    std::printf("  every room's turn sent: %s\n", spreadText(figures["sent_ms"]).c_str());
    std::printf("  every referee done after it was due: %s\n",
                spreadText(figures["refereed_ms"]).c_str());
    std::printf(
        "clients: %.1f s in all%s, %.2f cores of CPU on %zu threads and %zu for the "
        "sockets\n",
        wall, gaveUp ? " (gave up)" : "", clientCpu / wall, threads, netThreads);
    if (pid) {
        figures["server_before_mb"] = before.rssMb;
        figures["server_peak_mb"] = peakMb;
        if (from && to && to->at > from->at) {
            const double seconds = static_cast<double>(to->at - from->at) / 1e9;
            const double cores = (to->cpuSeconds - from->cpuSeconds) / seconds;
            figures["all_playing_s"] = seconds;
            figures["server_cores"] = cores;
            figures["server_rss_mb"] = to->rssMb;
            figures["server_core_ms_per_room_s"] = cores * 1000 / static_cast<double>(rooms);
            figures["server_mb_per_room"] = (to->rssMb - before.rssMb) / static_cast<double>(rooms);
            std::printf(
                "server: with all %zu rooms playing (%.1f s): %.3f cores, %.3f ms of CPU a room "
                "each second; %.1f MB resident (%.1f before the rooms): %.3f MB a room; peak "
                "%.1f MB\n",
                rooms, seconds, cores, cores * 1000 / static_cast<double>(rooms), to->rssMb,
                before.rssMb, (to->rssMb - before.rssMb) / static_cast<double>(rooms), peakMb);
        } else {
            std::printf("server: the rooms never all played at once (a lower --rate?)\n");
        }
    }
    if (given.has("--json")) {
        std::ofstream(given.text("--json")) << figures.dump(1) << "\n";
    }
    return failed || gaveUp || differentRecordings || differed || unknownStart || beyondLog ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    return run(argc, argv);
}
