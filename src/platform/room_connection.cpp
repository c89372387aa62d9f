// The window's connection to a match server, on a thread of its own.
#include "platform/room_connection.h"

#include <chrono>

namespace skirmish {
namespace {

// How long connecting may take, and how long the thread waits for a message before it looks
// for one to send.
constexpr std::chrono::seconds kConnectWait{10};
constexpr std::chrono::milliseconds kLookEvery{5};

}  // namespace

// `first` is queued before the thread starts, so it needs no lock and goes out ahead of anything
// given to send().
RoomConnection::RoomConnection(ServerLink link, std::string first) : link_(std::move(link)) {
    out_.push_back(std::move(first));
    thread_ = std::thread([this] { run(); });
}

RoomConnection::~RoomConnection() {
    {
        // The lock is released before the join: run() takes the same mutex, and holding it here
        // would leave both threads waiting.
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    // A connect still under way is waited out first, since run() looks at stop_ only inside its
    // loop.
    thread_.join();
}

void RoomConnection::send(std::string message) {
    const std::lock_guard<std::mutex> lock(mutex_);
    out_.push_back(std::move(message));
}

std::vector<std::string> RoomConnection::take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    // The swap leaves in_ empty, so each message is handed out once.
    out.swap(in_);
    return out;
}

std::optional<std::string> RoomConnection::ended() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
}

void RoomConnection::run() {
    WebSocketClient client;
    std::string error;
    const auto end = [&](const std::string& why) {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = why;
    };
    if (!client.connect(link_, kConnectWait, error)) return end(error);
    for (;;) {
        std::deque<std::string> sending;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) break;
            // Taking the whole queue lets the network sends below run unlocked, so send() and
            // take() don't wait on them.
            sending.swap(out_);
        }
        for (const std::string& m : sending)
            if (!client.send(m, error)) return end(error);
        std::string message;
        // At most one message is read per pass; on a quiet connection, one queued just after the
        // swap waits about 5 ms.
        switch (client.receive(message, kLookEvery, error)) {
            case WebSocketClient::Received::message: {
                const std::lock_guard<std::mutex> lock(mutex_);
                in_.push_back(std::move(message));
                break;
            }
            case WebSocketClient::Received::nothing:
                break;
            case WebSocketClient::Received::ended:
                return end(error);
        }
    }
    client.close();
}

}  // namespace skirmish
