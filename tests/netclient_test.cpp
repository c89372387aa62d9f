// The match server's client: the links a person is given, read or refused, and the WebSocket
// against a server of the test's own on 127.0.0.1 (a message each way, a wait with nothing, the
// server's goodbye, a dropped connection, no server, a server that is not one).
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cstdlib>
#include <functional>
#include <thread>

#include "netclient/ws_client.h"

namespace skirmish::test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Each good link is parsed and compared field by field, then parsed links are written back as
// text, and last each bad link must be refused with its own reason.
TEST(ServerLink, TheTwoFormsAreReadAndAnythingElseIsRefused) {
    struct Good {
        const char* text;
        const char* host;
        uint16_t port;
        const char* code;
        bool tls = false;
        bool watch = false;
    };
    const Good good[] = {
        {"http://127.0.0.1:8080/", "127.0.0.1", 8080, ""},
        {"http://127.0.0.1:8080", "127.0.0.1", 8080, ""},
        {"http://example.org/", "example.org", 80, ""},
        {"http://127.0.0.1:8080/?join=0123456789abcdef", "127.0.0.1", 8080, "0123456789abcdef"},
        {"skirmish://play.example.org:9/?join=Ab12", "play.example.org", 9, "Ab12"},
        {"HTTP://localhost:1?join=c0de", "localhost", 1, "c0de"},
        {"http://[::1]:65535/?join=ff", "::1", 65535, "ff"},
        {"https://play.example.org/?join=ab", "play.example.org", 443, "ab", true},
        {"HTTPS://127.0.0.1:8443", "127.0.0.1", 8443, "", true},
        {"http://127.0.0.1:8080/?watch=0123456789abcdef", "127.0.0.1", 8080, "0123456789abcdef",
         false, true},
        {"skirmish://h:9?watch=Ab12", "h", 9, "Ab12", false, true},
    };
    for (const Good& g : good) {
        std::string error;
        const auto link = parseServerLink(g.text, error);
        // An ASSERT, because the lines below dereference the link.
        ASSERT_TRUE(link) << g.text << ": " << error;
        EXPECT_EQ(link->host, g.host) << g.text;
        EXPECT_EQ(link->port, g.port) << g.text;
        EXPECT_EQ(link->code, g.code) << g.text;
        EXPECT_EQ(link->tls, g.tls) << g.text;
        EXPECT_EQ(link->watch, g.watch) << g.text;
    }
    std::string error;
    // The host was stored as ::1, so the brackets have to be put back, or its colons would run
    // into the port's.
    EXPECT_EQ(parseServerLink("http://[::1]:5/", error)->room("ab"), "http://[::1]:5/?join=ab");
    EXPECT_EQ(parseServerLink("skirmish://h:5/?join=ab", error)->server(), "http://h:5/");
    EXPECT_EQ(parseServerLink("https://h/", error)->room("ab"), "https://h:443/?join=ab");
    // The code given decides the result, and join= in the parsed link does not stop it from making
    // a watch= link.
    EXPECT_EQ(parseServerLink("http://h:5/?join=ab", error)->watching("ab"),
              "http://h:5/?watch=ab");

    struct Bad {
        const char* text;
        // Part of the message only; it is searched for anywhere in the error.
        const char* says;
    };
    // The port rows sit just outside the accepted range: 65535 is read above, 65536 and 0 are
    // refused here. A colon with nothing after it is refused too, while a link with no colon gets
    // the default port. The reasons quote the offending part, so a path is shown together with its
    // query, as in index.html?join=ab.
    const Bad bad[] = {
        {"", "none of http://, https:// and skirmish://"},
        {"127.0.0.1:8080", "none of http://, https:// and skirmish://"},
        {"wss://127.0.0.1:8080/", "by http://, https:// or skirmish://, not wss://"},
        {"ws://127.0.0.1:8080/ws", "not ws://"},
        {"http://", "names no host"},
        {"https://", "names no host"},
        {"http://:8080/", "names no host"},
        {"http://h:0/", "port is a number from 1 to 65535"},
        {"http://h:65536/", "port is a number from 1 to 65535"},
        {"http://h:/", "port is a number from 1 to 65535"},
        {"http://h:80x/", "port is a number from 1 to 65535"},
        {"http://h#top", "has # after the host"},
        {"http://h:80/ws", "has a path, ws"},
        {"http://h:80/index.html?join=ab", "has a path, index.html?join=ab"},
        {"http://user@h:80/", "has @ after the host"},
        {"http://h:80/#top", "has # after the host"},
        {"http://h:80/?room=ab", "query is join=CODE or watch=CODE, not room=ab"},
        {"http://h:80/?watch=", "letters and digits, not \"\""},
        {"http://h:80/?watching=ab", "join=CODE or watch=CODE, not watching=ab"},
        {"http://h:80/?join=", "letters and digits, not \"\""},
        {"http://h:80/?join=ab cd", "letters and digits, not \"ab cd\""},
        {"http://h:80/?join=ab&x=1", "letters and digits, not \"ab&x=1\""},
        {"http://[::1/", "its [ has no ]"},
        {"http://[nope]:1/", "[nope] is no IPv6 address"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(parseServerLink(b.text, error)) << b.text;
        EXPECT_NE(error.find(b.says), std::string::npos) << b.text << ": " << error;
        // Whatever the reason, the refusal must also show what a proper link looks like.
        EXPECT_NE(error.find("a link is http://HOST:PORT/"), std::string::npos) << error;
    }
}

// A server of one connection on a port the system gives: it accepts, and `serve` does the rest
// on its own thread.
class OneServer {
  public:
    // The socket already listens when the constructor returns, so a client may connect at once,
    // even before the thread has reached its accept.
    explicit OneServer(std::function<void(tcp::socket&)> serve) {
        acceptor_.open(tcp::v4());
        // Port 0 lets the system choose a free port, which is read back below for link().
        acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        // serve is captured by value because the parameter is gone once the constructor returns,
        // while the thread still needs it.
        thread_ = std::thread([this, serve] {
            tcp::socket s(io_);
            beast::error_code ec;
            // This blocks until somebody connects, so a test that makes a OneServer has to connect
            // to it, or the destructor's join waits on.
            acceptor_.accept(s, ec);
            // Small messages go out at once instead of being held back to be gathered. If the
            // accept failed, the socket is not open and this fails as well, so the check below
            // covers both.
            s.set_option(tcp::no_delay(true), ec);
            if (!ec) serve(s);
        });
    }
    // Joining here, before the members are destroyed, keeps the acceptor alive while the thread
    // uses it. It also means that whatever serve wrote can be read once the server is gone, and
    // that serve must come to an end.
    ~OneServer() { thread_.join(); }
    ServerLink link() const { return {"127.0.0.1", port_, ""}; }

  private:
    // Declared before the acceptor, which is built from it.
    asio::io_context io_;
    tcp::acceptor acceptor_{io_};
    uint16_t port_ = 0;
    std::thread thread_;
};

// Takes the client's WebSocket and answers each message with its echo until "bye", which it
// answers, then closes with a reason.
void echoThenBye(tcp::socket& s) {
    // The stream only borrows the socket, which belongs to the server's thread.
    websocket::stream<tcp::socket&> ws(s);
    beast::error_code ec;
    ws.accept(ec);
    // A read appends to the buffer, so it is cleared after each round; otherwise the second echo
    // would begin with the first message.
    for (beast::flat_buffer b; !ec; b.clear()) {
        ws.read(b, ec);
        if (ec) return;
        const std::string text = beast::buffers_to_string(b.data());
        ws.text(true);
        ws.write(asio::buffer(text), ec);
        if (text == "bye") {
            // The reason travels in the close frame, and the client's test expects these words at
            // the end of its error. The reads below run until ec is set, which ends the outer loop
            // too.
            ws.close({websocket::close_code::normal, "the match is over"}, ec);
            // The client's answer to the close.
            while (!ec)
                ws.read(b, ec);
        }
    }
}

TEST(WebSocketClient, MessagesGoBothWaysAndTheServersGoodbyeEndsIt) {
    // Declared before the client, so it is destroyed, and its thread joined, after the client is
    // gone.
    OneServer server(echoThenBye);
    WebSocketClient client;
    std::string error, message;
    ASSERT_TRUE(client.connect(server.link(), 10s, error)) << error;
    // Nothing is said: the wait ends with nothing.
    EXPECT_EQ(client.receive(message, 20ms, error), WebSocketClient::Received::nothing);
    // Two messages are sent before either echo is read: they must come back one at a time and in
    // order, and the line break in the second must not split it.
    ASSERT_TRUE(client.send("create 1,1 normal reference:300", error)) << error;
    ASSERT_TRUE(client.send("second\nline", error)) << error;
    ASSERT_EQ(client.receive(message, 60s, error), WebSocketClient::Received::message) << error;
    EXPECT_EQ(message, "create 1,1 normal reference:300");
    ASSERT_EQ(client.receive(message, 60s, error), WebSocketClient::Received::message) << error;
    EXPECT_EQ(message, "second\nline");
    ASSERT_TRUE(client.send("bye", error)) << error;
    // What the server said before it closed still comes first.
    ASSERT_EQ(client.receive(message, 60s, error), WebSocketClient::Received::message) << error;
    EXPECT_EQ(message, "bye");
    // The end is a result of its own, distinct from a wait with nothing, and error carries the
    // server's reason.
    ASSERT_EQ(client.receive(message, 60s, error), WebSocketClient::Received::ended);
    EXPECT_EQ(error, "the server closed the connection: the match is over");
    EXPECT_FALSE(client.send("more", error));
    EXPECT_EQ(error, "the server closed the connection: the match is over");
    client.close();
}

TEST(WebSocketClient, AConnectionDroppedIsLostAndOurCloseIsAnswered) {
    {
        // The server goes without a word.
        OneServer server([](tcp::socket& s) {
            websocket::stream<tcp::socket&> ws(s);
            beast::error_code ec;
            ws.accept(ec);
            // The TCP socket is closed straight after the handshake with no close frame, so the
            // client has no reason to report.
            s.close(ec);
        });
        WebSocketClient client;
        std::string error, message;
        ASSERT_TRUE(client.connect(server.link(), 10s, error)) << error;
        ASSERT_EQ(client.receive(message, 60s, error), WebSocketClient::Received::ended);
        // Only the start is compared, since what follows in the brackets is not fixed here.
        EXPECT_EQ(error.rfind("the connection to the server was lost (", 0), 0u) << error;
    }
    // We leave: the server reads our close.
    std::string seen;
    {
        OneServer server([&](tcp::socket& s) {
            websocket::stream<tcp::socket&> ws(s);
            beast::error_code ec;
            ws.accept(ec);
            beast::flat_buffer b;
            ws.read(b, ec);
            // A proper close frame shows up as error::closed; a connection that merely broke would
            // leave its own message in seen and fail the test with it.
            seen = ec == websocket::error::closed ? "closed" : ec.message();
        });
        WebSocketClient client;
        std::string error;
        ASSERT_TRUE(client.connect(server.link(), 10s, error)) << error;
        client.close();
    }
    // The server's thread wrote seen, and the end of the block joined it, so reading it here is no
    // race.
    EXPECT_EQ(seen, "closed");
}

TEST(WebSocketClient, NoServerOrOneThatIsNotAMatchServerIsSaid) {
    ServerLink nobody;
    {
        // A port just given up by its listener: nothing listens there.
        asio::io_context io;
        // This constructor binds and listens, and the port is noted before the block closes the
        // acceptor.
        tcp::acceptor a(io, {asio::ip::make_address("127.0.0.1"), 0});
        nobody = {"127.0.0.1", a.local_endpoint().port(), ""};
    }
    WebSocketClient client;
    std::string error;
    EXPECT_FALSE(client.connect(nobody, 10s, error));
    EXPECT_EQ(error.rfind(
                  "cannot reach the server at 127.0.0.1:" + std::to_string(nobody.port) + ": ", 0),
              0u)
        << error;

    // A web server with no match connection: its 404 is no WebSocket.
    OneServer web([](tcp::socket& s) {
        beast::flat_buffer b;
        beast::http::request<beast::http::string_body> request;
        beast::error_code ec;
        beast::http::read(s, b, request, ec);
        // 11 is HTTP version 1.1.
        beast::http::response<beast::http::string_body> response{beast::http::status::not_found,
                                                                 11};
        response.body() = "not here";
        // Sets the content length from the body, so it has to come after the body is filled in.
        response.prepare_payload();
        beast::http::write(s, response, ec);
    });
    WebSocketClient other;
    EXPECT_FALSE(other.connect(web.link(), 10s, error));
    // A different sentence from the one for no server at all: here the connection was made, but
    // the WebSocket upgrade was refused.
    EXPECT_EQ(error.rfind("the server at 127.0.0.1:" + std::to_string(web.link().port) +
                              " opened no match connection: ",
                          0),
              0u)
        << error;
}

// A server behind TLS: the certificate the system trusts, here the test's own (SSL_CERT_FILE),
// for 127.0.0.1 alone. The client reaches it by its https:// link; a name the certificate is not
// for, or a certificate nobody vouches for, is no connection, and is said.
class TlsEcho {
  public:
    TlsEcho()
        : server_([this](tcp::socket& s) {
              beast::error_code ec;
              // Three layers: the WebSocket over TLS over the borrowed socket. The TLS handshake
              // must finish before the WebSocket one can be read.
              websocket::stream<asio::ssl::stream<tcp::socket&>> ws(s, tls_);
              ws.next_layer().handshake(asio::ssl::stream_base::server, ec);
              // A client that refuses the certificate breaks off the handshake; returning lets the
              // thread end and be joined.
              if (ec) return;
              ws.accept(ec);
              beast::flat_buffer b;
              ws.read(b, ec);
              if (ec) return;
              ws.text(true);
              ws.write(b.data(), ec);
              // Keeps the connection open until the client leaves, so that the echo is not cut
              // off.
              while (!ec)
                  ws.read(b, ec);
          }) {}
    ServerLink link(const char* host) const {
        ServerLink l = server_.link();
        // The host is the name the client checks against the certificate, so a test can vary it
        // while the port stays the same.
        l.host = host;
        l.tls = true;
        return l;
    }

  private:
    static asio::ssl::context made() {
        asio::ssl::context c(asio::ssl::context::tls_server);
        c.use_certificate_chain_file(SKIRMISH_TEST_DATA "/tls/cert.pem");
        c.use_private_key_file(SKIRMISH_TEST_DATA "/tls/key.pem", asio::ssl::context::pem);
        return c;
    }
    // Declared before server_, because that member's thread uses the context: it is ready before
    // the thread starts and destroyed only after the join.
    asio::ssl::context tls_ = made();
    OneServer server_;
};

TEST(WebSocketClient, AServerBehindTlsIsReachedByItsHttpsLinkAndItsCertificateChecked) {
    const char* before = std::getenv("SSL_CERT_FILE");
    // A copy, since setenv may invalidate the pointer from getenv. The pointer itself then only
    // tells whether the variable was set, which keeps unset apart from set but empty.
    const std::string kept = before ? before : "";
    struct Case {
        const char* trusted;  // the certificates the system trusts
        const char* host;     // the link's host
        bool reached;
    };
    // Each failing row changes one thing from the first: the name, then the trusted file.
    const Case cases[] = {
        {SKIRMISH_TEST_DATA "/tls/cert.pem", "127.0.0.1", true},
        // The certificate is for 127.0.0.1, not for this name of the same machine.
        {SKIRMISH_TEST_DATA "/tls/cert.pem", "localhost", false},
        // Nobody the client trusts vouches for it.
        {SKIRMISH_TEST_DATA "/tls/none.pem", "127.0.0.1", false},
    };
    for (const Case& c : cases) {
        // Set before this round's server and client exist; the previous round's server thread was
        // joined at the end of its round.
        setenv("SSL_CERT_FILE", c.trusted, 1);
        TlsEcho server;
        WebSocketClient client;
        std::string error, message;
        const bool reached = client.connect(server.link(c.host), 10s, error);
        EXPECT_EQ(reached, c.reached) << c.host << " " << c.trusted << ": " << error;
        if (reached) {
            ASSERT_TRUE(client.send("hello over tls", error)) << error;
            ASSERT_EQ(client.receive(message, 60s, error), WebSocketClient::Received::message)
                << error;
            EXPECT_EQ(message, "hello over tls");
            client.close();
        } else {
            EXPECT_EQ(error.rfind("no secure connection to the server at ", 0), 0u) << error;
        }
    }
    if (before)
        setenv("SSL_CERT_FILE", kept.c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
}

}  // namespace
}  // namespace skirmish::test
