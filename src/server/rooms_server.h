// The match server's rooms, with no socket: each connection's first message creates a room or
// joins one by its code, every later one goes to its room; the clock closes the turns of every
// started room; a room's recording is written to its file as it grows, and the referee's view
// of the world whenever a client's hash differed. What is to be sent comes back as outgoing
// messages; what happened is told one line at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "match/room.h"

namespace skirmish {

// The most rooms at once: each holds a match of its own.
inline constexpr std::size_t kMaxRooms = 1024;
// How long a room that is over stays for the hashes of its last turn (its clock's turns).
inline constexpr uint32_t kOverTurns = 50;

// The referee's world where a client's hash differed, written on a thread of its own: a long
// match takes a while to run again, and every room's turns go on meanwhile.
class RefereeViews {
  public:
    RefereeViews(std::string matches, const LoadedSizes& sizes,
                 std::function<void(const std::string&)> say);
    // Writes every view asked for, then ends.
    ~RefereeViews();
    RefereeViews(const RefereeViews&) = delete;
    RefereeViews& operator=(const RefereeViews&) = delete;
    // The room `code`'s recording so far, run to the desync's tick.
    void write(const std::string& code, const std::string& recording, const RoomDesync& d);

  private:
    struct Job {
        std::string code, recording;
        RoomDesync desync;
    };
    void run();
    void make(const Job& job);

    std::string matches_;
    LoadedSizes sizes_;
    std::function<void(const std::string&)> say_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool ending_ = false;
    std::thread thread_;
};

// Threads that run a batch of jobs that share nothing, the caller's thread among them, and
// wait until the whole batch is done.
class Workers {
  public:
    // `threads` besides the caller's (0: the caller runs every job).
    explicit Workers(unsigned threads);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    // job(0) ... job(jobs - 1), each once, on any of the threads; back when all are done.
    void run(std::size_t jobs, const std::function<void(std::size_t)>& job);
    // The threads a batch runs on, the caller's included.
    unsigned threads() const { return static_cast<unsigned>(threads_.size()) + 1; }

  private:
    void work();
    // Runs jobs of the batch while there are any; the lock is held between them.
    void take(std::unique_lock<std::mutex>& hold);

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t jobs_ = 0, next_ = 0, finished_ = 0;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

// The referees' threads when nothing says how many: the machine's, up to 8 (the server's own
// thread is one of them).
unsigned defaultRefereeThreads();

class RoomsServer {
  public:
    // Where the rooms' files go (made when the first is written), the pictures' sizes the
    // matches are played with, and who hears what happened (a line each, without its newline;
    // from the referee's views' thread too). The rooms' referees run on `refereeThreads`
    // threads, the caller's among them.
    RoomsServer(std::string matches, const LoadedSizes& sizes,
                std::function<void(const std::string&)> say, uint64_t tickLimit = kRoomTickLimit,
                unsigned refereeThreads = 1);
    ~RoomsServer();
    RoomsServer(const RoomsServer&) = delete;
    RoomsServer& operator=(const RoomsServer&) = delete;

    std::vector<Outgoing> receive(Connection c, const std::string& bytes);
    std::vector<Outgoing> left(Connection c);
    // The clock: closes the open turn of every started room.
    std::vector<Outgoing> closeTurns();
    // The same in two halves: every room's turn, to be sent at once, then what the rooms' referees
    // say once each has run that turn (they run side by side, a room on one thread), its
    // recording written. Nothing else is asked in between.
    std::vector<Outgoing> sendTurns();
    std::vector<Outgoing> refereeTurns();
    // Writes what every room has and lets the files go (the server stops).
    void closeAll();

    std::size_t rooms() const { return rooms_.size(); }
    // The referees' threads, for other work of the same kind between the clock's turns.
    Workers& workers() { return referees_; }

  private:
    struct Kept {
        std::unique_ptr<Room> room;
        std::set<Connection> members;  // every connection it seated, gone or not
        bool told = false;             // its start was told
        std::FILE* file = nullptr;
        std::string path;
        std::size_t written = 0;  // bytes of the recording in the file
        bool failed = false;
        std::size_t desyncs = 0;      // the room's evidence written so far
        std::set<uint64_t> evidence;  // the ticks whose referee's world is written
        uint32_t overFor = 0;         // turns of the clock since the end
        uint32_t dueMs = 0;           // the clock's time given to the room and not yet turned
    };
    std::vector<Outgoing> first(Connection c, const std::string& bytes);
    // What a room said: told, written, and the room dropped once it is over or empty.
    void after(const std::string& code);
    void write(Kept& k);
    void finish(Kept& k);
    void desync(Kept& k, const RoomDesync& d);
    void drop(const std::string& code, const std::string& why);
    std::string newCode();
    bool folderReady();
    // Why a join or watch of a code no room has is refused: its room's match is over (its
    // recording kept), or it closed before its match began, or there never was such a room.
    std::string whyNoRoom(const std::string& code) const;

    std::string matches_;
    LoadedSizes sizes_;
    std::function<void(const std::string&)> say_;
    uint64_t tickLimit_;  // where every room's match ends
    std::map<std::string, Kept> rooms_;
    // Every seated connection's room; a connection whose room has ended stays with an empty
    // code, so that what it still sends is dropped in silence.
    std::map<Connection, std::string> roomOf_;
    // The codes of the rooms that are gone (the last kGoneKept of them), and whether their match
    // had begun.
    static constexpr std::size_t kGoneKept = 100000;
    std::map<std::string, bool> gone_;
    std::deque<std::string> goneOrder_;
    std::vector<std::string> sent_;  // the rooms whose turn is sent, their referees' still to run
    Workers referees_;
    RefereeViews views_;  // last: it ends first, once every view asked for is written
};

}  // namespace skirmish
