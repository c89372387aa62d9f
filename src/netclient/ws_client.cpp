/*
 * Reads and writes the links that name a match server or a room on it, and keeps one WebSocket to
 * that server, plain or over TLS. Its operations are asynchronous but run on the caller's thread:
 * handlers run only while connect, send, receive, close or the destructor turns the io_context.
 * Once connect has opened the stream, one read stays pending and queues what arrives; receive
 * empties that queue, and send waits for its own write. When the connection ends, the first reason
 * is kept, and later calls report it.
 */
#include "netclient/ws_client.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cctype>
#include <deque>
#include <variant>

#include "match/room.h"

namespace skirmish {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;

// How long a server may take a message we send before it counts as gone, and how long a goodbye
// is waited for.
constexpr std::chrono::seconds kSendWait{10};
constexpr std::chrono::seconds kCloseWait{2};

// A room's code as a link carries it: letters and digits.
constexpr std::size_t kMaxCodeChars = 64;

bool isHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

// Names and IPv4 addresses hold no colon, so one marks an IPv6 address: "::1" becomes "[::1]", and
// the port's colon can follow.
std::string hostInLink(const std::string& host) {
    return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

}  // namespace

std::string ServerLink::server() const {
    return std::string(tls ? "https://" : "http://") + hostInLink(host) + ":" +
           std::to_string(port) + "/";
}

std::string ServerLink::room(const std::string& roomCode) const {
    return server() + "?join=" + roomCode;
}

std::string ServerLink::watching(const std::string& roomCode) const {
    return server() + "?watch=" + roomCode;
}

// Reads from left to right, `at` being the place reached in what follows the scheme: host, port,
// optional slash, query. A refusal fills in `error`; a success leaves it untouched.
std::optional<ServerLink> parseServerLink(const std::string& text, std::string& error) {
    const auto refuse = [&](const std::string& why) -> std::optional<ServerLink> {
        error = "\"" + text + "\" is not a server's link (" + why +
                "): a link is http://HOST:PORT/, or http://HOST:PORT/?join=CODE for a room "
                "(?watch=CODE to watch it; https:// for a server behind TLS)";
        return std::nullopt;
    };
    std::string rest;
    bool known = false;
    ServerLink link;
    for (const char* scheme : {"http://", "https://", "skirmish://"}) {
        const std::string s = scheme;
        if (text.size() >= s.size()) {
            std::string head = text.substr(0, s.size());
            for (char& c : head)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (head == s) {
                rest = text.substr(s.size()), known = true;
                link.tls = s == "https://";
                if (link.tls) link.port = 443;
            }
        }
    }
    if (!known) {
        const std::size_t colon = text.find("://");
        if (colon != std::string::npos && colon > 0)
            return refuse("the server is reached by http://, https:// or skirmish://, not " +
                          text.substr(0, colon + 3));
        return refuse("it starts with none of http://, https:// and skirmish://");
    }
    std::size_t at = 0;
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) return refuse("its [ has no ]");
        // The brackets stay out of the host: in "[::1]:8080/" `close` is 4, the host is "::1" and
        // `at` becomes 5, the colon before the port.
        link.host = rest.substr(1, close - 1);
        for (const char c : link.host)
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return refuse("[" + link.host + "] is no IPv6 address");
        at = close + 1;
    } else {
        while (at < rest.size() && isHostChar(rest[at]))
            ++at;
        link.host = rest.substr(0, at);
    }
    if (link.host.empty()) return refuse("it names no host");
    if (at < rest.size() && rest[at] == ':') {
        const std::size_t from = ++at;
        while (at < rest.size() && std::isdigit(static_cast<unsigned char>(rest[at])))
            ++at;
        const std::string digits = rest.substr(from, at - from);
        // The length is tested before std::stoul, which throws on an empty string or an overflow.
        // Five digits reach 99999 at most, so the range is tested too: "65536" is refused.
        if (digits.empty() || digits.size() > 5 || std::stoul(digits) == 0 ||
            std::stoul(digits) > 65535 || (at < rest.size() && rest[at] != '/' && rest[at] != '?'))
            return refuse("its port is a number from 1 to 65535");
        link.port = static_cast<uint16_t>(std::stoul(digits));
    }
    if (at < rest.size() && rest[at] == '/') ++at;
    if (at < rest.size() && rest[at] != '?')
        return refuse(rest[at] == '#' || rest[at] == '@' || rest[at] == ':'
                          ? std::string("it has ") + rest[at] + " after the host"
                          : "it has a path, " + rest.substr(at));
    if (at < rest.size()) {
        const std::string query = rest.substr(at + 1);
        link.watch = query.rfind("watch=", 0) == 0;
        if (query.rfind("join=", 0) != 0 && !link.watch)
            return refuse("its query is join=CODE or watch=CODE, not " + query);
        // Everything after the first = is taken as the code, so a second parameter is refused with
        // it: the & in "join=AB&x=1" is neither letter nor digit.
        link.code = query.substr(query.find('=') + 1);
        if (link.code.empty() || link.code.size() > kMaxCodeChars ||
            !std::all_of(link.code.begin(), link.code.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            return refuse("a room's code is letters and digits, not \"" + link.code + "\"");
    }
    return link;
}

// The state the handlers point into, so it must stay at one address while any is pending. `io` is
// declared before the stream, and so destroyed after it, because the stream uses it.
struct WebSocketClient::Impl {
    using Plain = websocket::stream<beast::tcp_stream>;
    using Secure = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

    asio::io_context io;
    // The certificates the system trusts (SSL_CERT_FILE and SSL_CERT_DIR name others).
    asio::ssl::context tls{asio::ssl::context::tls_client};
    std::variant<Plain, Secure> stream{std::in_place_type<Plain>, io};
    beast::flat_buffer buffer;
    std::deque<std::string> inbox;
    bool open = false;
    std::optional<std::string> ended;  // why the connection is over

    // Runs the connection's work until `done` or the deadline: whether `done` came.
    // Calls `f` with the WebSocket, plain or over TLS.
    template <typename F>
    decltype(auto) with(F&& f) {
        return std::visit(std::forward<F>(f), stream);
    }
    beast::tcp_stream& tcp() {
        return with([](auto& ws) -> beast::tcp_stream& { return beast::get_lowest_layer(ws); });
    }

    template <typename Done>
    bool runUntil(Done done, Clock::time_point deadline) {
        while (!done()) {
            if (io.stopped()) io.restart();
            // No handler run means that time is up or that no work is left. In the second case
            // `done` can no longer come, and without the stopped() test this would loop on.
            if (io.run_one_until(deadline) == 0 && (io.stopped() || Clock::now() >= deadline))
                return done();
        }
        return true;
    }

    // The first reason wins: closing the socket makes pending operations fail as well, and their
    // errors must not replace the cause.
    void end(const std::string& why) {
        if (!ended) ended = why;
        open = false;
        beast::error_code ignored;
        tcp().socket().close(ignored);
    }

    // One read always waits for the server's next message; each that comes is kept in order.
    void read() {
        with([this](auto& ws) { read(ws); });
    }
    template <typename WS>
    void read(WS& ws) {
        // The handler starts the next read itself, so there is one at a time, and none after an
        // error. An aborted read comes from closing the socket here, so it gives no reason.
        ws.async_read(buffer, [this, &ws](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == websocket::error::closed) {
                    const std::string reason(ws.reason().reason.c_str());
                    end("the server closed the connection" + (reason.empty() ? "" : ": " + reason));
                } else if (ec != asio::error::operation_aborted) {
                    end("the connection to the server was lost (" + ec.message() + ")");
                }
                return;
            }
            inbox.push_back(beast::buffers_to_string(buffer.data()));
            buffer.consume(buffer.size());
            read(ws);
        });
    }

    // Drops the socket and lets every operation on it finish, so that none outlives us.
    void drop() {
        beast::error_code ignored;
        tcp().socket().close(ignored);
        // A context that ran out of work stays stopped until restarted. run_for returns as soon as
        // the aborted handlers are done, so the wait is only an upper limit.
        io.restart();
        io.run_for(kCloseWait);
    }
};

WebSocketClient::WebSocketClient() : impl_(std::make_unique<Impl>()) {}

// Sends no close frame, unlike close(). The handlers are run out before impl_ is destroyed, since
// they point into it.
WebSocketClient::~WebSocketClient() {
    impl_->drop();
}

bool WebSocketClient::connect(const ServerLink& link, std::chrono::milliseconds wait,
                              std::string& error) {
    Impl& s = *impl_;
    const std::string where = hostInLink(link.host) + ":" + std::to_string(link.port);
    beast::error_code ec;
    if (link.tls) {
        s.tls.set_default_verify_paths(ec);
        s.tls.set_verify_mode(asio::ssl::verify_peer);
        // Built after the verify mode is set, because a TLS session takes its settings from the
        // context when created, and before tcp() is called, because this replaces the socket.
        s.stream.emplace<Impl::Secure>(s.io, s.tls);
    }
    // The name is looked up as the system does (a name's own timeouts), then everything else
    // within `wait`.
    asio::ip::tcp::resolver resolver(s.io);
    const auto found = resolver.resolve(link.host, std::to_string(link.port), ec);
    if (ec) return error = "cannot find the server " + link.host + ": " + ec.message(), false;
    auto& tcp = s.tcp();
    // One deadline covers the TCP connection and both handshakes: with a wait of 5 s, a connection
    // made in 2 s leaves 3 s for the rest. The stream itself fails an operation that is late, so
    // the runUntil calls below need no deadline of their own.
    tcp.expires_after(wait);
    bool done = false;
    tcp.async_connect(found, [&](beast::error_code e, const auto&) { ec = e, done = true; });
    s.runUntil([&] { return done; }, Clock::time_point::max());
    if (ec)
        return error = "cannot reach the server at " + where + ": " +
                       (ec == beast::error::timeout ? "no answer" : ec.message()),
               false;
    // Small messages go at once, not held back for the acknowledgement of the last.
    tcp.socket().set_option(asio::ip::tcp::no_delay(true), ec);
    if (auto* secure = std::get_if<Impl::Secure>(&s.stream)) {
        // The server's certificate must be for the host the link names (and the name is sent,
        // for a proxy that serves several).
        auto& ssl = secure->next_layer();
        if (!SSL_set_tlsext_host_name(ssl.native_handle(), link.host.c_str()))
            return error = "cannot ask " + link.host + " for its certificate", false;
        ssl.set_verify_callback(asio::ssl::host_name_verification(link.host));
        done = false;
        ssl.async_handshake(asio::ssl::stream_base::client,
                            [&](beast::error_code e) { ec = e, done = true; });
        s.runUntil([&] { return done; }, Clock::time_point::max());
        if (ec) {
            s.drop();
            return error = "no secure connection to the server at " + where + ": " +
                           (ec == beast::error::timeout ? "no answer" : ec.message()),
                   false;
        }
    }
    done = false;
    s.with([&](auto& ws) {
        // A longer message fails the read, which ends the connection as lost.
        ws.read_message_max(kMaxMessageBytes);
        ws.set_option(websocket::stream_base::decorator([](websocket::request_type& r) {
            r.set(beast::http::field::user_agent, "skirmish/" SKIRMISH_VERSION);
        }));
        ws.async_handshake(where, "/ws", [&](beast::error_code e) { ec = e, done = true; });
    });
    s.runUntil([&] { return done; }, Clock::time_point::max());
    if (ec) {
        s.drop();
        return error = "the server at " + where + " opened no match connection: " +
                       (ec == beast::error::timeout ? "no answer" : ec.message()),
               false;
    }
    // From now on the connection waits as long as the game does; every wait is the caller's.
    tcp.expires_never();
    s.with([](auto& ws) { ws.text(true); });
    s.open = true;
    // This only starts the read; its handler first runs when a later call turns the io_context.
    s.read();
    return true;
}

bool WebSocketClient::send(const std::string& text, std::string& error) {
    Impl& s = *impl_;
    if (!s.open) return error = s.ended.value_or("not connected to a server"), false;
    bool done = false;
    beast::error_code ec;
    s.with([&](auto& ws) {
        // The buffer refers to the caller's string without copying it, so send must not return
        // while the write is still under way.
        ws.async_write(asio::buffer(text),
                       [&](beast::error_code e, std::size_t) { ec = e, done = true; });
    });
    if (!s.runUntil([&] { return done; }, Clock::now() + kSendWait)) {
        s.end("the server took no message for " + std::to_string(kSendWait.count()) + " s");
        // The closed socket aborts the write, and its handler still refers to `ec` and `done`
        // here, so it is given time to run.
        s.runUntil([&] { return done; }, Clock::now() + kCloseWait);
    } else if (ec) {
        s.end("the connection to the server was lost (" + ec.message() + ")");
    }
    if (!s.open) return error = *s.ended, false;
    return true;
}

WebSocketClient::Received WebSocketClient::receive(std::string& message,
                                                   std::chrono::milliseconds wait,
                                                   std::string& error) {
    Impl& s = *impl_;
    // Queued messages go out before the end is reported, so what the server sent just before
    // closing is not lost. An ended connection is not waited on.
    if (s.inbox.empty() && s.open)
        s.runUntil([&] { return !s.inbox.empty() || !s.open; }, Clock::now() + wait);
    if (!s.inbox.empty()) {
        message = std::move(s.inbox.front());
        s.inbox.pop_front();
        return Received::message;
    }
    if (!s.open) {
        error = s.ended.value_or("not connected to a server");
        return Received::ended;
    }
    return Received::nothing;
}

void WebSocketClient::close() {
    Impl& s = *impl_;
    if (s.open) {
        bool done = false;
        s.with([&](auto& ws) {
            ws.async_close(websocket::close_code::normal, [&](beast::error_code) { done = true; });
        });
        s.runUntil([&] { return done; }, Clock::now() + kCloseWait);
        // The read then ends with the server's close frame, or the socket is dropped.
        s.runUntil([&] { return !s.open; }, Clock::now() + kCloseWait);
        // Changes no reason if the read has already ended the connection; otherwise later calls to
        // send or receive report this one.
        s.end("the connection is closed");
    }
    s.drop();
}

}  // namespace skirmish
