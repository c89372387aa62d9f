// The window's connection to a match server: a WebSocket on a thread of its own, so that no
// frame waits for the network. The loop hands it the messages to send and takes those that came,
// both in order; once the connection is over, `ended` says why.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "netclient/ws_client.h"

namespace skirmish {

class RoomConnection {
  public:
    // Connects to the link's server at once, on its thread; `first` is the first message sent.
    RoomConnection(ServerLink link, std::string first);
    // Says goodbye to the server and waits for the thread.
    ~RoomConnection();
    RoomConnection(const RoomConnection&) = delete;
    RoomConnection& operator=(const RoomConnection&) = delete;

    void send(std::string message);
    // The messages that came since the last call.
    std::vector<std::string> take();
    // Why the connection is over (it could not be made, the server closed it, a send failed);
    // nothing while it is open or being made. The messages that came before are still taken.
    std::optional<std::string> ended() const;

  private:
    void run();

    ServerLink link_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> out_;
    std::vector<std::string> in_;
    std::optional<std::string> ended_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace skirmish
