// The match server's connections on Boost.Beast and Asio, all on one thread: the listener, an
// HTTP connection for the page's files that becomes a WebSocket connection at /ws, the clock of
// the turns, and the ways it stops. A connection has a number, and what the rooms have to send
// reaches connections by their numbers; one that is gone is simply not there any more.
#include "server/server.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "server/http_site.h"
#include "server/rooms_server.h"

namespace skirmish {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr auto kTurnTime = std::chrono::milliseconds(100);
constexpr auto kFirstWord = std::chrono::seconds(kFirstWordSeconds);
// What a request may carry (the page asks with GET: no body to speak of).
constexpr std::size_t kMaxRequestHeader = 16 * 1024, kMaxRequestBody = 16 * 1024;
// A peer that reads nothing while this much waits for it is closed: what is sent to it is never
// kept without end.
constexpr std::size_t kMaxQueuedBytes = 16 << 20;
constexpr auto kWriteTime = std::chrono::seconds(60);
// A quiet WebSocket is pinged after half this time and closed when nothing came by the end.
constexpr auto kQuietTime = std::chrono::seconds(60);

std::string_view text(beast::string_view s) {
    return {s.data(), s.size()};
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// One connection counted while it is open.
struct Slot {
    std::shared_ptr<std::size_t> open;
    explicit Slot(std::shared_ptr<std::size_t> o) : open(std::move(o)) { ++*open; }
    ~Slot() { --*open; }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
};

class WsSession;

// What the connections share: the site, the rooms and who is connected.
class Hub {
  public:
    Hub(asio::io_context& ioc, const ServerSettings& s);
    ~Hub();
    bool listen(std::string& error);
    std::string link() const;
    void start();
    void stop();

    Site& site() { return site_; }
    const LinkHold& hold() const { return settings_.hold; }
    Connection joined(std::weak_ptr<WsSession> session);
    void received(Connection c, const std::string& bytes);
    void gone(Connection c);

  private:
    void accept();
    void turn();
    void deliver(std::vector<Outgoing> out);
    void deliverSideBySide(std::vector<Outgoing> out);
    void watchInput();
    // A line of news: on standard output, and in the clock's log when there is one.
    void news(const std::string& line);
    // "clock N DUE WOKE SENT DONE": when the clock's turn N was due, when its timer woke the
    // server, when every room's turn had been handed to its connections and when every referee
    // had run it.
    void logClock(std::array<Clock::time_point, 3> times);

    asio::io_context& ioc_;
    ServerSettings settings_;
    tcp::acceptor acceptor_;
    asio::steady_timer clock_, retry_;
    asio::signal_set signals_;
    Site site_;
    RoomsServer rooms_;
    std::map<Connection, std::weak_ptr<WsSession>> sessions_;
    Connection next_ = 1;
    std::shared_ptr<std::size_t> open_ = std::make_shared<std::size_t>(0);
    Clock::time_point nextTurn_;
    bool stopping_ = false;
    std::FILE* clockLog_ = nullptr;
    std::mutex clockLogLock_;  // the referee's views tell their news from a thread of their own
    uint64_t clockTurns_ = 0;
    std::thread watcher_;
    int wake_[2] = {-1, -1};
};

// What a test's slow link (--hold) holds one way: each message with the time it goes on, in the
// order it came.
struct HeldWay {
    struct Held {
        Clock::time_point due;
        std::string bytes;
        bool close;
    };
    explicit HeldWay(const asio::any_io_executor& e) : timer(e) {}
    asio::steady_timer timer;
    std::deque<Held> messages;
    Clock::time_point last{};  // when the message held last goes on
};

class WsSession : public std::enable_shared_from_this<WsSession> {
  public:
    WsSession(tcp::socket s, Hub& hub, std::unique_ptr<Slot> slot, Clock::time_point opened)
        : ws_(std::move(s)),
          hub_(hub),
          slot_(std::move(slot)),
          opened_(opened),
          firstWord_(ws_.get_executor()),
          refilled_(opened),
          heldIn_(ws_.get_executor()),
          heldOut_(ws_.get_executor()) {}

    void run(http::request<http::string_body> request) {
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout t{};
        t.handshake_timeout = kFirstWord;  // the opening and the closing handshakes
        t.idle_timeout = kQuietTime;
        t.keep_alive_pings = true;
        ws_.set_option(t);
        ws_.read_message_max(kMaxMessageBytes);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& r) { r.set(http::field::server, "skirmish-server"); }));
        ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->begin();
        });
    }

    // Sends a message; `close` closes the connection after it (a refusal).
    void send(const std::string& bytes, bool close) {
        if (closing_ || finished_) return;
        queued_ += bytes.size();
        if (queued_ > kMaxQueuedBytes) return drop();
        closing_ = close;
        if (held()) return hold(heldOut_, bytes, close);
        queue_.push_back({bytes, close});
        if (!writing_) writeNext();
    }

  private:
    void begin() {
        id_ = hub_.joined(weak_from_this());
        draws_ = id_ * 0x9e3779b97f4a7c15ull;
        firstWord_.expires_at(opened_ + kFirstWord);
        firstWord_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec && !self->spoke_) self->drop();
        });
        read();
    }

    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->onRead(ec);
        });
    }

    void onRead(beast::error_code ec) {
        if (ec) return finish();
        const std::string bytes = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        if (!closing_) hear(bytes);
        if (!finished_) read();  // a refused connection reads on until its close is answered
    }

    void hear(const std::string& bytes) {
        const auto now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - refilled_).count();
        tokens_ =
            std::min<double>(kMaxMessagesPerSecond, tokens_ + seconds * kMaxMessagesPerSecond);
        refilled_ = now;
        if (!ws_.got_text()) return send("refused messages are text, not binary", true);
        if (tokens_ < 1)
            return send(
                "refused more than " + std::to_string(kMaxMessagesPerSecond) + " messages a second",
                true);
        tokens_ -= 1;
        spoke_ = true;
        firstWord_.cancel();
        if (held()) return hold(heldIn_, bytes, false);
        hub_.received(id_, bytes);
    }

    // Whether this connection's link is a test's slow one.
    bool held() const {
        const LinkHold& h = hub_.hold();
        return h.any() && (h.only == 0 || h.only == id_);
    }

    // A test's slow link: the message goes on after the hold and its jitter, never before the
    // one held before it.
    void hold(HeldWay& way, const std::string& bytes, bool close) {
        const LinkHold& h = hub_.hold();
        const uint64_t jitter = h.jitterMs ? draw() % (uint64_t{h.jitterMs} + 1) : 0;
        way.last = std::max(way.last, Clock::now() + std::chrono::milliseconds(h.ms + jitter));
        way.messages.push_back({way.last, bytes, close});
        if (way.messages.size() == 1) waitHeld(way);
    }

    void waitHeld(HeldWay& way) {
        way.timer.expires_at(way.messages.front().due);
        way.timer.async_wait([self = shared_from_this(), &way](beast::error_code ec) {
            if (!ec) self->release(way);
        });
    }

    // What is due goes on: what came to the room, or what the room sends out; a connection
    // that closed meanwhile is gone for the room once all it sent has come.
    void release(HeldWay& way) {
        const auto now = Clock::now();
        while (!way.messages.empty() && way.messages.front().due <= now) {
            HeldWay::Held m = std::move(way.messages.front());
            way.messages.pop_front();
            if (&way == &heldIn_) {
                hub_.received(id_, m.bytes);
            } else if (!finished_) {
                queue_.push_back({std::move(m.bytes), m.close});
                if (!writing_) writeNext();
            }
        }
        if (!way.messages.empty()) return waitHeld(way);
        if (&way == &heldIn_ && finished_) hub_.gone(id_);
    }

    // The jitter's generator (splitmix64).
    uint64_t draw() {
        uint64_t z = (draws_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    void writeNext() {
        if (queue_.empty()) {
            writing_ = false;
            return;
        }
        writing_ = true;
        ws_.text(true);
        ws_.async_write(
            asio::buffer(queue_.front().first),
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->written(ec); });
    }

    void written(beast::error_code ec) {
        const auto [bytes, close] = std::move(queue_.front());
        queued_ -= bytes.size();
        queue_.pop_front();
        if (ec) return drop();
        if (!close) return writeNext();
        // The refusal's reason goes in the close frame too, as much as fits there.
        std::string_view reason = bytes;
        if (reason.substr(0, 8) == "refused ") reason.remove_prefix(8);
        websocket::close_reason why(websocket::close_code::policy_error);
        reason = reason.substr(0, why.reason.max_size());
        why.reason.assign(reason.data(), reason.size());
        ws_.async_close(why, [self = shared_from_this()](beast::error_code) {});
    }

    // Gone at once, without a word (silent, or reading nothing of what it is sent).
    void drop() {
        closing_ = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).close();
    }

    void finish() {
        if (finished_) return;
        finished_ = true;
        firstWord_.cancel();
        if (id_ && heldIn_.messages.empty()) hub_.gone(id_);
    }

    websocket::stream<beast::tcp_stream> ws_;
    Hub& hub_;
    std::unique_ptr<Slot> slot_;
    Clock::time_point opened_;
    asio::steady_timer firstWord_;
    beast::flat_buffer buffer_;
    Connection id_ = 0;
    bool spoke_ = false, closing_ = false, writing_ = false, finished_ = false;
    std::deque<std::pair<std::string, bool>> queue_;
    std::size_t queued_ = 0;
    double tokens_ = kMaxMessagesPerSecond;
    Clock::time_point refilled_;
    HeldWay heldIn_, heldOut_;
    uint64_t draws_ = 0;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(tcp::socket s, Hub& hub, std::unique_ptr<Slot> slot, Clock::time_point opened)
        : stream_(std::move(s)), hub_(hub), slot_(std::move(slot)), opened_(opened) {}

    void read() {
        parser_.emplace();
        parser_->header_limit(kMaxRequestHeader);
        parser_->body_limit(kMaxRequestBody);
        // The first request within the first word's time, and each next within as long.
        stream_.expires_at(std::max(Clock::now(), opened_) + kFirstWord);
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

  private:
    void onRead(beast::error_code ec) {
        if (ec) return shut();
        http::request<http::string_body>& request = parser_->get();
        const std::string_view target = text(request.target());
        if (websocket::is_upgrade(request)) {
            if (target.substr(0, target.find('?')) != "/ws") return refuseUpgrade(request);
            std::make_shared<WsSession>(stream_.release_socket(), hub_, std::move(slot_), opened_)
                ->run(parser_->release());
            return;
        }
        const std::string_view method = text(request.method_string());
        SiteAnswer a = hub_.site().answer(
            SiteQuestion{method, target, text(request[http::field::if_none_match]),
                         text(request[http::field::accept_encoding])});
        const bool keep = request.keep_alive();
        const unsigned version = request.version();
        auto fill = [&](auto& response) {
            for (const auto& [name, value] : a.headers)
                response.set(name, value);
            response.set(http::field::server, "skirmish-server");
            response.keep_alive(keep);
            response.content_length(a.length);
        };
        stream_.expires_after(kWriteTime);
        if (method == "HEAD" || a.status == 304) {
            http::response<http::empty_body> response{static_cast<http::status>(a.status), version};
            fill(response);
            if (a.status == 304) response.erase(http::field::content_length);
            write(http::message_generator(std::move(response)), keep);
        } else {
            http::response<http::string_body> response{static_cast<http::status>(a.status), version,
                                                       std::move(a.body)};
            fill(response);
            write(http::message_generator(std::move(response)), keep);
        }
    }

    void refuseUpgrade(const http::request<http::string_body>& request) {
        http::response<http::string_body> response{http::status::not_found, request.version(),
                                                   "the rooms are at /ws\n"};
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        response.keep_alive(false);
        response.prepare_payload();
        write(http::message_generator(std::move(response)), false);
    }

    void write(http::message_generator message, bool keep) {
        beast::async_write(stream_, std::move(message),
                           [self = shared_from_this(), keep](beast::error_code ec, std::size_t) {
                               if (ec || !keep) return self->shut();
                               self->read();
                           });
    }

    void shut() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    Hub& hub_;
    std::unique_ptr<Slot> slot_;
    Clock::time_point opened_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

// The machine's first address on a network (not the loopback), for the link a friend opens.
std::string networkAddress() {
    std::string found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
            char text[INET_ADDRSTRLEN];
            const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found = text;
        }
        freeifaddrs(list);
    }
    if (found.empty()) {
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) == 0 && name[0]) found = name;
    }
    return found.empty() ? "127.0.0.1" : found;
}

// Room for every connection and the files beside them, as far as the system lets.
void enoughFiles() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return;
    const rlim_t want = kMaxConnections + 256;
    if (r.rlim_cur >= want) return;
    r.rlim_cur = r.rlim_max == RLIM_INFINITY ? want : std::min<rlim_t>(want, r.rlim_max);
    setrlimit(RLIMIT_NOFILE, &r);
}

Hub::Hub(asio::io_context& ioc, const ServerSettings& s)
    : ioc_(ioc),
      settings_(s),
      acceptor_(ioc),
      clock_(ioc),
      retry_(ioc),
      signals_(ioc, SIGINT, SIGTERM),
      site_(s.site),
      rooms_(
          s.matches, s.sizes, [this](const std::string& line) { news(line); }, s.tickLimit,
          s.refereeThreads ? s.refereeThreads : defaultRefereeThreads()) {}

Hub::~Hub() {
    if (watcher_.joinable()) {
        const char byte = 0;
        while (::write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
        }
        watcher_.join();
    }
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
    if (clockLog_) std::fclose(clockLog_);
}

bool Hub::listen(std::string& error) {
    if (!settings_.clockLog.empty() && !(clockLog_ = std::fopen(settings_.clockLog.c_str(), "w"))) {
        error = "cannot write the clock's log " + settings_.clockLog + ": " + std::strerror(errno);
        return false;
    }
    beast::error_code ec;
    const auto port = settings_.port;
    tcp::endpoint at(asio::ip::make_address_v4("127.0.0.1"), port);
    if (settings_.lan) {
        // Every address of IPv6 and IPv4 alike where the system has IPv6; else IPv4's.
        at = tcp::endpoint(asio::ip::address_v6::any(), port);
        acceptor_.open(at.protocol(), ec);
        if (!ec) acceptor_.set_option(asio::ip::v6_only(false), ec);
        if (ec) {
            acceptor_.close(ec);
            ec.clear();
            at = tcp::endpoint(asio::ip::address_v4::any(), port);
        }
    }
    if (!acceptor_.is_open()) acceptor_.open(at.protocol(), ec);
    if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_.bind(at, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        error = "cannot listen on " +
                (settings_.lan ? std::string("port ") : std::string("127.0.0.1:")) +
                std::to_string(port) + ": " + ec.message();
    return !ec;
}

std::string Hub::link() const {
    beast::error_code ec;
    const auto port = acceptor_.local_endpoint(ec).port();
    return "http://" + (settings_.lan ? networkAddress() : std::string("127.0.0.1")) + ":" +
           std::to_string(port) + "/";
}

void Hub::start() {
    accept();
    nextTurn_ = Clock::now() + kTurnTime;
    turn();
    signals_.async_wait([this](beast::error_code ec, int) {
        if (!ec) stop();
    });
    if (settings_.stopWithInput) watchInput();
}

void Hub::stop() {
    if (stopping_) return;
    stopping_ = true;
    beast::error_code ignored;
    acceptor_.close(ignored);
    clock_.cancel();
    retry_.cancel();
    signals_.cancel(ignored);
    rooms_.closeAll();
    ioc_.stop();
}

// Standard input is read on a thread of its own until it ends; the server stops then.
void Hub::watchInput() {
    if (pipe(wake_) != 0) return;
    watcher_ = std::thread([this] {
        for (;;) {
            pollfd fds[2] = {{0, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return;
            char bytes[4096];
            if (fds[0].revents && ::read(0, bytes, sizeof bytes) <= 0) break;
        }
        asio::post(ioc_, [this] { stop(); });
    });
}

void Hub::accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (stopping_ || ec == asio::error::operation_aborted) return;
        if (ec) {
            // Out of files for the moment (every connection open): try again a little later.
            retry_.expires_after(std::chrono::milliseconds(100));
            retry_.async_wait([this](beast::error_code e) {
                if (!e) accept();
            });
            return;
        }
        if (*open_ >= kMaxConnections) {
            beast::error_code ignored;
            socket.close(ignored);
        } else {
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);  // a turn goes out at once
            std::make_shared<HttpSession>(std::move(socket), *this, std::make_unique<Slot>(open_),
                                          Clock::now())
                ->read();
        }
        accept();
    });
}

void Hub::turn() {
    clock_.expires_at(nextTurn_);
    clock_.async_wait([this](beast::error_code ec) {
        if (ec) return;
        // Turns a late clock missed are made up one by one, up to a second of them.
        const auto due = nextTurn_;
        nextTurn_ += kTurnTime;
        const auto now = Clock::now();
        if (nextTurn_ + std::chrono::seconds(1) < now) nextTurn_ = now + kTurnTime;
        // Every room's turn goes out before any referee runs it: a turn's clients never wait
        // for the other rooms' referees.
        const auto closing = now;
        deliverSideBySide(rooms_.sendTurns());
        const auto sent = Clock::now();
        deliver(rooms_.refereeTurns());
        if (clockLog_) logClock({due, closing, sent});
        turn();
    });
}

void Hub::news(const std::string& line) {
    say(line);
    if (!clockLog_) return;
    std::lock_guard<std::mutex> hold(clockLogLock_);
    std::fprintf(clockLog_, "%s\n", line.c_str());
    std::fflush(clockLog_);
}

void Hub::logClock(std::array<Clock::time_point, 3> times) {
    const auto ns = [](Clock::time_point t) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
    };
    std::lock_guard<std::mutex> hold(clockLogLock_);
    std::fprintf(clockLog_, "clock %llu %lld %lld %lld %lld\n",
                 static_cast<unsigned long long>(clockTurns_++), ns(times[0]), ns(times[1]),
                 ns(times[2]), ns(Clock::now()));
    std::fflush(clockLog_);
}

Connection Hub::joined(std::weak_ptr<WsSession> session) {
    const Connection c = next_++;
    sessions_.emplace(c, std::move(session));
    return c;
}

void Hub::received(Connection c, const std::string& bytes) {
    if (!stopping_) deliver(rooms_.receive(c, bytes));
}

void Hub::gone(Connection c) {
    sessions_.erase(c);
    if (!stopping_) deliver(rooms_.left(c));
}

void Hub::deliver(std::vector<Outgoing> out) {
    for (const Outgoing& o : out) {
        const auto at = sessions_.find(o.to);
        if (at == sessions_.end()) continue;
        if (const auto session = at->second.lock()) session->send(o.bytes, o.close);
    }
}

// Handing a message to a connection's socket costs a system call, and on the loopback the
// receiver's side of it too: a thousand connections' turns one after the other took 14 ms. So
// the connections are handed theirs side by side, on the referees' threads, each connection's
// messages in their order on one thread. This thread waits for them in the clock's handler
// meanwhile and runs nothing else, so each connection is still touched by one thread at a
// time; what completes later completes here.
void Hub::deliverSideBySide(std::vector<Outgoing> out) {
    std::stable_sort(out.begin(), out.end(),
                     [](const Outgoing& a, const Outgoing& b) { return a.to < b.to; });
    struct Batch {
        std::shared_ptr<WsSession> session;
        std::size_t from, to;
    };
    std::vector<Batch> batches;
    for (std::size_t k = 0; k < out.size();) {
        std::size_t end = k;
        while (end < out.size() && out[end].to == out[k].to)
            ++end;
        const auto at = sessions_.find(out[k].to);
        if (at != sessions_.end())
            if (auto session = at->second.lock()) batches.push_back({std::move(session), k, end});
        k = end;
    }
    rooms_.workers().run(batches.size(), [&](std::size_t b) {
        for (std::size_t k = batches[b].from; k < batches[b].to; ++k)
            batches[b].session->send(out[k].bytes, out[k].close);
    });
}

}  // namespace

int serve(const ServerSettings& settings) {
    enoughFiles();
    asio::io_context ioc(1);
    Hub hub(ioc, settings);
    std::string error;
    if (!hub.listen(error)) {
        std::fprintf(stderr, "skirmish-server: %s\n", error.c_str());
        return 1;
    }
    say("serving " + hub.link());
    hub.start();
    ioc.run();
    return 0;
}

}  // namespace skirmish
