// The client's side of a match server: the link a person is given read, and a WebSocket to the
// server (ws://HOST:P/ws) that sends and receives text frames, every wait bounded. One thread,
// no callbacks: the caller asks for the next message with the time it may wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace skirmish {

// A server's link: http://HOST:P/ names the server, http://HOST:P/?join=CODE a room on it and
// http://HOST:P/?watch=CODE the same room to watch;
// skirmish://... says the same, and https://... a server behind TLS (a reverse proxy's: wss://,
// its certificate checked against the system's and for HOST). HOST is a name, an IPv4 address
// or [an IPv6 one].
struct ServerLink {
    std::string host;
    uint16_t port = 80;  // 443 by default for https://
    std::string code;    // the room to join; empty when the link names only the server
    bool tls = false;
    bool watch = false;  // the room is to be watched (?watch=CODE)

    // http://HOST:P/ (https:// over TLS)
    std::string server() const;
    // http://HOST:P/?join=CODE (https:// over TLS)
    std::string room(const std::string& roomCode) const;
    // http://HOST:P/?watch=CODE (https:// over TLS)
    std::string watching(const std::string& roomCode) const;
};

// Reads a link. Nothing but the three forms above: another scheme, a path, another query, a
// fragment or a port out of range is refused with a line saying what a link looks like.
std::optional<ServerLink> parseServerLink(const std::string& text, std::string& error);

class WebSocketClient {
  public:
    WebSocketClient();
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Connects to the link's server and opens its WebSocket, within `wait`. False with why.
    bool connect(const ServerLink& link, std::chrono::milliseconds wait, std::string& error);
    // Sends one text frame; a server that takes nothing for a while has gone. False with why
    // (the connection is closed then).
    bool send(const std::string& text, std::string& error);
    enum class Received { message, nothing, ended };
    // The next message from the server, waiting at most `wait` for it: `nothing` when none came
    // meanwhile, `ended` when the connection is over (`error` says how).
    Received receive(std::string& message, std::chrono::milliseconds wait, std::string& error);
    // Says goodbye (a close frame, briefly waited for) and drops the connection.
    void close();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace skirmish
