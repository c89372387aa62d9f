// The match server on one port: the page's files over HTTP and the rooms over WebSocket at /ws,
// on one thread. Every connection is outside input: its messages are limited in size and in
// rate, one that says nothing at first is closed, and one that does wrong is closed alone.
#pragma once

#include <cstdint>
#include <string>

#include "match/room.h"
#include "world/startup.h"

namespace skirmish {

// The most connections at once (of the page's files and of the rooms together); one more is
// closed as soon as it comes.
inline constexpr std::size_t kMaxConnections = 4096;
// A connection that has said nothing this long after it opened is closed.
inline constexpr int kFirstWordSeconds = 10;
// The most messages a second one connection may send (more is refused).
inline constexpr int kMaxMessagesPerSecond = 200;

// For tests of slow links: every message to and from each client waits `ms` and up to
// `jitterMs` more on the way (drawn from a generator seeded by the connection's number), each
// connection's messages in the order they came, as TCP keeps them. The WebSocket's own pings are
// not held. With `only`, the only connection held is the `only`-th WebSocket to open (from 1).
struct LinkHold {
    uint32_t ms = 0, jitterMs = 0;
    uint64_t only = 0;  // 0: every connection
    bool any() const { return ms != 0 || jitterMs != 0; }
};
// The longest hold a test may ask for, each way (and as much jitter again).
inline constexpr uint32_t kMaxHoldMs = 10000;

struct ServerSettings {
    uint16_t port = 8080;  // 0: a port the system gives
    bool lan = false;      // every address (else 127.0.0.1 alone)
    LinkHold hold;         // none: every message goes on at once
    std::string site;      // the page's folder; empty: no page, the rooms alone
    std::string matches;   // where the rooms' recordings go
    LoadedSizes sizes;
    bool stopWithInput = false;           // stop when standard input closes
    uint64_t tickLimit = kRoomTickLimit;  // where every room's match ends, decided or not
    // For measuring: every line of news and, once each turn of the clock is done, "clock N DUE
    // WOKE SENT DONE" go to this file too: N counts the clock's turns from 0; DUE is when it was
    // due, WOKE when the clock's timer woke the server, SENT when every room's turn had been
    // handed to its connections, DONE when every referee had run it, on the steady clock in ns
    // since its epoch (the clock every program on the machine reads). A room's turn 0 is closed
    // by the clock's next turn after the news of its start.
    std::string clockLog;
    // The threads the rooms' referees run on, the connections' own among them (0: the
    // machine's, up to 8).
    unsigned refereeThreads = 0;
};

// Serves until SIGINT or SIGTERM (or the end of standard input, when asked): 0 then. Its first
// line on standard output is "serving http://HOST:PORT/", then a line for each room's news. 1
// with a message on standard error when it cannot listen.
int serve(const ServerSettings& settings);

}  // namespace skirmish
