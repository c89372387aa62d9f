// The rooms by their codes and the connections by their rooms. A code is 64 bits from the
// system's random source, so a room cannot be found by guessing; a first message that names no
// room there is, or cannot be read, is refused and its connection closed, and nothing a
// connection sends reaches a room other than its own.
#include "server/rooms_server.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>

#include "match/hash.h"
#include "match/lockstep.h"
#include "match/output_file.h"
#include "runner/json.h"

namespace skirmish {

namespace {

// Trouble with a file: on standard error, the room goes on.
void complain(const std::string& what) {
    std::fprintf(stderr, "skirmish-server: %s\n", what.c_str());
}

// The steady clock's milliseconds: the rooms time their links by it.
uint64_t steadyMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

std::vector<Outgoing> refusal(Connection c, const std::string& why) {
    return {Room::refusal(c, why)};
}

// Tells whether a room turned the connection away: first() enters `c` among the members only when
// no message to it asks for the close.
bool closes(const std::vector<Outgoing>& out, Connection c) {
    for (const Outgoing& o : out)
        if (o.to == c && o.close) return true;
    return false;
}

std::string peopleText(const RoomSettings& s) {
    std::string text;
    for (uint8_t side = 0; side < kSides; ++side) {
        if (side) text += ',';
        text += std::to_string(s.people[side]);
    }
    return text;
}

}  // namespace

// The thread starts inside the initializer list and uses the mutex, the queue and `ending_` at
// once. Members are initialized in the order of their declaration, so thread_ has to be declared
// after all the others.
RefereeViews::RefereeViews(std::string matches, const LoadedSizes& sizes,
                           std::function<void(const std::string&)> say)
    : matches_(std::move(matches)),
      sizes_(sizes),
      say_(std::move(say)),
      thread_([this] { run(); }) {}

RefereeViews::~RefereeViews() {
    {
        // The flag is set under the lock so that the thread cannot test it, miss the change and
        // then sleep through the notification. The join waits for the views still queued.
        std::lock_guard<std::mutex> hold(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

// Only queues the job: the replay from the first tick may be long and runs on the view thread, so
// the turns of the other rooms do not wait for it.
void RefereeViews::write(const std::string& code, const std::string& recording,
                         const RoomDesync& d) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        jobs_.push_back(Job{code, recording, d});
    }
    wake_.notify_one();
}

void RefereeViews::run() {
    for (;;) {
        std::unique_lock<std::mutex> hold(mutex_);
        wake_.wait(hold, [this] { return ending_ || !jobs_.empty(); });
        // Tests the queue and not `ending_`, so jobs left at the end are still made before the
        // thread returns.
        if (jobs_.empty()) return;
        const Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Released before the replay, so that write() can queue more while one is being made.
        hold.unlock();
        make(job);
    }
}

// Runs on the view thread, and calls say_ from it, while RoomsServer calls its own copy from other
// threads; the function handed in must bear calls at the same time.
void RefereeViews::make(const Job& job) {
    const RoomDesync& d = job.desync;
    const std::string tick = std::to_string(d.tick);
    // The referee's world at that tick is the room's recording run to it, whichever turn the
    // referee has come to since: to its last tick with every command before it, then that tick
    // (the commands of the next turn, at the tick itself, are not in the hash that differed). A
    // recording still going on ends at its last command; the ticks after it have none.
    Script script;
    std::string error;
    if (!scriptFromText(job.recording, true, script, error)) {
        complain("room " + job.code + ": no view of tick " + tick + ": " + error);
        return;
    }
    const MatchStart start = recordedStart(script.header());
    Match referee(start, sizes_, std::move(script));
    // For a difference at tick 120 this runs to 119 and the loop below takes the last step. The
    // ticks are unsigned, so tick 0 is kept from wrapping round to a huge number.
    if (d.tick > 0) referee.run(d.tick - 1);
    while (!referee.failed() && referee.world().tick < d.tick) {
        referee.beamsShown();
        referee.step();
    }
    // Compared with the hash the referee had during the match. If they differ the view is still
    // written, and the message says that the replay did not reproduce it.
    const uint64_t replayed = MatchTurns(referee).hash();
    std::error_code ec;
    std::filesystem::create_directories(matches_, ec);
    const std::string path =
        (std::filesystem::path(matches_) / (job.code + "-desync-" + tick + ".json")).string();
    std::FILE* f = openOutput(path, error, "the referee's view ");
    if (f && !holdOutput(f, path, error, "the referee's view ", Hold::whereLocksAre))
        std::fclose(f), f = nullptr;
    const std::string text = toJson(referee.world(), referee.closed()).dump(1) + "\n";
    if (f && emptyOutput(f, path, error, "the referee's view ") &&
        std::fwrite(text.data(), 1, text.size(), f) == text.size() &&
        closeOutput(f, path, error, "the referee's view "))
        say_("room " + job.code + ": the referee's world at tick " + tick + " is in " + path +
             (replayed == d.referee ? ""
                                    : " (but the replay's hash there is " + hex16(replayed) +
                                          ", not the referee's)"));
    else
        complain(error);
}

// `threads` may be 0: run() then does every job on the thread that calls it.
Workers::Workers(unsigned threads) {
    for (unsigned t = 0; t < threads; ++t)
        threads_.emplace_back([this] { work(); });
}

Workers::~Workers() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

// Called with the lock held and returns with it held, but lets go of it while a job runs. An index
// is claimed under the lock, so no two threads get the same one. Whichever thread finishes the
// last job wakes run(). A job must not throw: on a worker thread that would end the program.
void Workers::take(std::unique_lock<std::mutex>& hold) {
    while (next_ < jobs_) {
        const std::size_t k = next_++;
        hold.unlock();
        (*job_)(k);
        hold.lock();
        if (++finished_ == jobs_) done_.notify_all();
    }
}

void Workers::work() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
        // The condition is work left to claim, so a thread that wakes after the others have taken
        // everything goes back to sleep.
        wake_.wait(hold, [this] { return ending_ || next_ < jobs_; });
        if (ending_) return;
        take(hold);
    }
}

// Hands out the numbers 0 to jobs - 1 and returns when all are done, the calling thread working
// along. Only a pointer to `job` is kept, which holds because nobody uses it after the return. One
// run at a time: a second one would overwrite the counters of the first.
void Workers::run(std::size_t jobs, const std::function<void(std::size_t)>& job) {
    if (jobs == 0) return;
    std::unique_lock<std::mutex> hold(mutex_);
    job_ = &job;
    jobs_ = jobs, next_ = 0, finished_ = 0;
    if (!threads_.empty()) wake_.notify_all();
    take(hold);
    // take() comes back when nothing is left to claim, yet other threads may still be busy with
    // their last job.
    done_.wait(hold, [this] { return finished_ == jobs_; });
    jobs_ = next_ = finished_ = 0;
    job_ = nullptr;
}

unsigned defaultRefereeThreads() {
    // hardware_concurrency may give 0 when the count is not known, which becomes 1; 16 cores
    // become 8.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// The thread that calls run() counts as one of the referees, so one fewer is started: 4 asks for 3
// workers. Taking the maximum first keeps 0 from wrapping round. views_ is built from the members
// and not from the moved parameters, so these have to be declared before it.
RoomsServer::RoomsServer(std::string matches, const LoadedSizes& sizes,
                         std::function<void(const std::string&)> say, uint64_t tickLimit,
                         unsigned refereeThreads)
    : matches_(std::move(matches)),
      sizes_(sizes),
      say_(std::move(say)),
      tickLimit_(tickLimit),
      referees_(std::max(refereeThreads, 1u) - 1),
      views_(matches_, sizes_, say_) {}

// The recordings are closed first; the members go afterwards, and views_ then finishes the views
// still queued.
RoomsServer::~RoomsServer() {
    closeAll();
}

std::string RoomsServer::newCode() {
    std::random_device source;
    for (;;) {
        const uint64_t bits = (static_cast<uint64_t>(source()) << 32) | source();
        std::string code = hex16(bits);
        // Codes of rooms lately gone are passed over too, so that an old code cannot lead into a
        // new room while whyNoRoom() still remembers it.
        if (!rooms_.count(code) && !gone_.count(code)) return code;
    }
}

// gone_ holds true for a room whose match had begun. It forgets its oldest entries, and for those
// the recording in the folder still gives the right reason.
std::string RoomsServer::whyNoRoom(const std::string& code) const {
    const auto at = gone_.find(code);
    std::error_code ec;
    // A match kept in the folder is over, this server's run or an earlier one's.
    if ((at != gone_.end() && at->second) ||
        std::filesystem::exists(std::filesystem::path(matches_) / (code + ".txt"), ec))
        return "the room's match is over";
    if (at != gone_.end()) return "the room closed before its match began";
    return "no such room";
}

// roomOf_ has three states for a connection: no entry before its first message was accepted, an
// empty code once its room was dropped, and otherwise the code of its room.
std::vector<Outgoing> RoomsServer::receive(Connection c, const std::string& bytes) {
    const auto at = roomOf_.find(c);
    if (at == roomOf_.end()) return first(c, bytes);
    if (at->second.empty()) return {};  // its room has ended
    // A copy, because after() may drop the room, and drop() empties the very string that `at`
    // points to. `room` must not be used after that call either.
    const std::string code = at->second;
    Room& room = *rooms_.at(code).room;
    room.now(steadyMs());
    std::vector<Outgoing> out = room.receive(c, bytes);
    after(code);
    return out;
}

// Handles the message that brings a connection into a room. "create" makes the room and then seats
// its maker by the same path as "join"; "watch" takes no seat and returns early. A connection that
// is refused gets no entry in roomOf_, so left() has nothing to do for it.
std::vector<Outgoing> RoomsServer::first(Connection c, const std::string& bytes) {
    const std::string word = bytes.substr(0, bytes.find(' '));
    std::string code, name, why;
    if (word == "create") {
        RoomSettings settings;
        if (!Room::parseCreate(bytes, settings, name, why)) return refusal(c, why);
        if (rooms_.size() >= kMaxRooms) return refusal(c, "the server has no room for more rooms");
        code = newCode();
        // The seed is drawn here and is not part of what the creator chooses.
        settings.seed = std::random_device{}();
        settings.tickLimit = tickLimit_;
        Kept k;
        k.room = std::make_unique<Room>(code, settings, sizes_);
        rooms_.emplace(code, std::move(k));
        say_("room " + code + " created by " + name + ": " + peopleText(settings) + " " +
             std::string(difficultyName(settings.difficulty)));
    } else if (word == "join") {
        if (!Room::parseJoin(bytes, code, name, why)) return refusal(c, why);
        if (!rooms_.count(code)) return refusal(c, whyNoRoom(code));
    } else if (word == "watch") {
        if (!Room::parseWatch(bytes, code, why)) return refusal(c, why);
        const auto at = rooms_.find(code);
        if (at == rooms_.end()) return refusal(c, whyNoRoom(code));
        std::vector<Outgoing> out = at->second.room->watch(c);
        if (!closes(out, c)) {
            roomOf_[c] = code;
            at->second.members.insert(c);
        }
        after(code);
        return out;
    } else {
        return refusal(c,
                       "the first message is \"create P0,P1 LEVEL NAME\", \"join CODE NAME\" "
                       "or \"watch CODE\"");
    }
    // The code was either just created or just found, so the lookup cannot fail.
    Kept& k = rooms_.at(code);
    // Read before seat(), so that a match starting with this very seat is not reported as a
    // return.
    const bool again = k.room->started();
    std::vector<Outgoing> out = k.room->seat(c, name);
    if (!closes(out, c)) {
        roomOf_[c] = code;
        k.members.insert(c);
        if (again)
            say_("room " + code + ": player " + std::to_string(*k.room->playerOf(c)) +
                 " is back at turn " + std::to_string(k.room->turn()));
    }
    // A new room whose maker was refused a seat has nobody connected, and is dropped here.
    after(code);
    return out;
}

std::vector<Outgoing> RoomsServer::left(Connection c) {
    const auto at = roomOf_.find(c);
    if (at == roomOf_.end()) return {};
    const std::string code = at->second;
    roomOf_.erase(at);
    if (code.empty()) return {};
    Kept& k = rooms_.at(code);
    k.members.erase(c);
    // Both are read before the room hears of the departure, which may change them. A watcher has
    // no player number and leaves without a message.
    const auto player = k.room->playerOf(c);
    const bool playing = k.room->started() && !k.room->over();
    std::vector<Outgoing> out = k.room->left(c);
    if (player && playing)
        say_("room " + code + ": player " + std::to_string(*player) + " left at turn " +
             std::to_string(k.room->turn()));
    after(code);
    return out;
}

// The two halves belong together: sendTurns() leaves in sent_ the rooms that refereeTurns() goes
// through. The turns' messages come before the referees' in the result.
std::vector<Outgoing> RoomsServer::closeTurns() {
    std::vector<Outgoing> all = sendTurns(), refereed = refereeTurns();
    all.insert(all.end(), std::make_move_iterator(refereed.begin()),
               std::make_move_iterator(refereed.end()));
    return all;
}

std::vector<Outgoing> RoomsServer::sendTurns() {
    // The codes are gathered first because drop() erases from rooms_, which must not happen while
    // the map is being walked.
    std::vector<std::string> over;
    sent_.clear();
    for (const auto& [code, k] : rooms_)
        if (k.room->over())
            over.push_back(code);
        else if (k.room->started())
            sent_.push_back(code);
    // A room that is over waits a little for its last hashes, then goes.
    for (const std::string& code : over)
        if (++rooms_.at(code).overFor >= kOverTurns) drop(code, "");
    std::vector<Outgoing> all;
    // after() is left to refereeTurns(), so the rooms listed here stay in place until then. A room
    // dropped in between would make its lookup throw.
    for (const std::string& code : sent_) {
        Kept& k = rooms_.at(code);
        Room& room = *k.room;
        room.now(steadyMs());
        // The clock ticks every 100 ms: a room of another speed closes a turn every other tick,
        // or two in some.
        for (k.dueMs += kRoomTurnMs; k.dueMs >= room.turnMs(); k.dueMs -= room.turnMs()) {
            // What is left over stays in dueMs. At 150 ms a turn, the first tick brings it to 100
            // and sends nothing, the second to 200, which sends one turn and leaves 50, and the
            // third to 150, which sends one and leaves 0.
            std::vector<Outgoing> out = room.sendTurn();
            all.insert(all.end(), std::make_move_iterator(out.begin()),
                       std::make_move_iterator(out.end()));
        }
    }
    return all;
}

std::vector<Outgoing> RoomsServer::refereeTurns() {
    // The rooms are looked up on this thread, so the workers never touch the map.
    std::vector<Room*> rooms;
    for (const std::string& code : sent_)
        rooms.push_back(rooms_.at(code).room.get());
    std::vector<std::vector<Outgoing>> said(rooms.size());
    // Each job works on a room of its own and fills a slot of its own, so the jobs need no lock
    // between them.
    referees_.run(rooms.size(), [&](std::size_t k) { said[k] = rooms[k]->refereeTurn(); });
    std::vector<Outgoing> all;
    for (std::size_t k = 0; k < rooms.size(); ++k) {
        // Back on the calling thread, since this writes files and may erase rooms from the map.
        // The answers are already in `said`, so a dropped room's last messages still go out.
        after(sent_[k]);
        all.insert(all.end(), std::make_move_iterator(said[k].begin()),
                   std::make_move_iterator(said[k].end()));
    }
    sent_.clear();
    return all;
}

// Brings the server's books up to date after anything a room did: new differences, the start, the
// recording, the end. Dropping comes last because it destroys the entry that `k` refers to. A code
// with no room is passed over.
void RoomsServer::after(const std::string& code) {
    const auto at = rooms_.find(code);
    if (at == rooms_.end()) return;
    Kept& k = at->second;
    const Room& room = *k.room;
    // desyncs counts the evidence already reported, so each piece is handled once however often
    // this runs.
    for (; k.desyncs < room.desyncEvidence().size(); ++k.desyncs)
        desync(k, room.desyncEvidence()[k.desyncs]);
    if (room.started() && !k.told) {
        k.told = true;
        say_("room " + code + " started");
    }
    if (room.started()) write(k);
    // finish() sets the file to null, which keeps the end from being announced again on a later
    // call.
    if (room.over() && k.file) finish(k);
    // A room that is over leaves without a word here, as finish() has its own message for the end.
    if (room.connected() == 0)
        drop(code, room.over()      ? ""
                   : room.started() ? "ended: everyone left"
                                    : "closed: nobody waits in it");
}

bool RoomsServer::folderReady() {
    std::error_code ec;
    std::filesystem::create_directories(matches_, ec);
    if (ec) complain("cannot make the folder " + matches_ + ": " + ec.message());
    return !ec;
}

// Appends what the recording has gained since the last call: with 1200 bytes written and 1500
// there, the 300 from 1200 on. The file is opened when there is first something to write. After a
// failure `failed` stays set, so the trouble is reported once and not at every turn.
void RoomsServer::write(Kept& k) {
    const std::string& recording = k.room->recording();
    if (k.failed || recording.size() <= k.written) return;
    std::string error;
    if (!k.file) {
        k.path = (std::filesystem::path(matches_) / (k.room->code() + ".txt")).string();
        k.file = folderReady() ? openOutput(k.path, error, "the recording ") : nullptr;
        if (k.file && (!holdOutput(k.file, k.path, error, "the recording ") ||
                       !emptyOutput(k.file, k.path, error, "the recording ")))
            std::fclose(k.file), k.file = nullptr;
        if (!k.file) {
            k.failed = true;
            k.path.clear();
            // Empty when the folder could not be made, which folderReady() has already reported.
            if (!error.empty()) complain(error);
            return;
        }
    }
    const std::size_t n = recording.size() - k.written;
    // Flushed every time, so the bytes do not wait in this process's buffer until the match ends.
    if (std::fwrite(recording.data() + k.written, 1, n, k.file) != n || std::fflush(k.file) != 0) {
        complain(cannotWrite("the recording ", k.path, errno));
        k.failed = true;
        return;
    }
    k.written = recording.size();
}

// The rest is written before the file is closed. If that write fails, the closing message says so
// instead of naming the recording.
void RoomsServer::finish(Kept& k) {
    write(k);
    std::string error;
    if (k.file && !closeOutput(k.file, k.path, error, "the recording ")) complain(error);
    k.file = nullptr;
    say_("room " + k.room->code() + " ended at turn " + std::to_string(k.room->turn()) +
         (k.failed ? ": its recording could not be written" : ": its recording is " + k.path));
}

void RoomsServer::desync(Kept& k, const RoomDesync& d) {
    say_("room " + k.room->code() + ": player " + std::to_string(d.player) + "'s hash " +
         hex16(d.client) + " differed from the referee's " + hex16(d.referee) + " at tick " +
         std::to_string(d.tick));
    // Several players can differ at the same tick, but the referee's world there is one and the
    // same, so it is queued for writing only the first time.
    if (k.evidence.insert(d.tick).second) views_.write(k.room->code(), k.room->recording(), d);
}

// Closes the recording, leaves the members without a room and remembers the code. `code` must not
// refer to a string in roomOf_ or to the key in rooms_: the first is emptied and the second
// destroyed before the end.
void RoomsServer::drop(const std::string& code, const std::string& why) {
    Kept& k = rooms_.at(code);
    if (k.room->started()) write(k);
    std::string error;
    if (k.file && !closeOutput(k.file, k.path, error, "the recording ")) complain(error);
    k.file = nullptr;
    for (Connection c : k.members) {
        const auto at = roomOf_.find(c);
        // Emptied and not erased, so that receive() ignores what these connections still send
        // instead of reading it as a first message.
        if (at != roomOf_.end()) at->second.clear();
    }
    if (!why.empty()) say_("room " + code + " " + why);
    // The oldest code is forgotten when the list is full, from the map first, as its name is read
    // from the queue's front.
    if (gone_.size() >= kGoneKept) gone_.erase(goneOrder_.front()), goneOrder_.pop_front();
    gone_[code] = k.room->started();
    goneOrder_.push_back(code);
    rooms_.erase(code);
}

// Ends every room at once without messages and without entries in gone_. Rooms whose match never
// began have no recording to write.
void RoomsServer::closeAll() {
    for (auto& [code, k] : rooms_) {
        if (k.room->started()) write(k);
        std::string error;
        if (k.file && !closeOutput(k.file, k.path, error, "the recording ")) complain(error);
        k.file = nullptr;
    }
    rooms_.clear();
    roomOf_.clear();
}

}  // namespace skirmish
