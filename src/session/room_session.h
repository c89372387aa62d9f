// A match played through a room of a match server, for the window and the page alike: the same
// face as `Session` (input, key, advance, frame, takeCues, ended), plus the bytes the platform
// carries. It holds no socket: the platform sends `hello()` once the connection is open, hands
// every message the server sends to `received`, sends what `takeOutgoing()` gives after each
// call, and says `lost` when the connection is gone.
//
// Before the start there is no match: `started()` is false and `waitingLines()` says who is in
// the room and the link to send the friend (the window's start card and the page's box show
// them). From `start` on, a `Session` plays the match the room's player machine runs
// (`session()`, for the platform code that takes one): the person's input and keys reach it as
// ever, their commands go to the server, and the ticks are the room's turns: each turn's ten
// ticks run as the wall time gives them once it has come (the room's clock), and when many are
// queued (a rejoin's catch-up) they run at full speed in slices, a frame's worth per `advance`,
// the progress shown. The game's own speed and pause keys do nothing: the room's speed is the
// room's, and P asks the room for a pause (each person has a few) or ends the one under way.
// F2 (`PlayerKey::links`) shows each player's round trip and input delay.
//
// Watching (`watch`): the hello is the watch message, the turns the room sends its watchers (a
// fixed delay behind the players) run as a player's do, a late watcher's first as a catch-up in
// slices; nothing is given (the person's orders go nowhere, the view scrolls freely), no pause is
// asked, and the frame says "Watching" with the room's code. It ends with the match as a
// player's does, its recording the room's.
//
// What the frame says over the view, in the person's language: a turn late (nothing from the
// server for `kLateTurnMs`) and who is waited for, a player who left or came back, a desync the
// referee named, the lost connection or a refusal, the catch-up's progress, the link figures.
//
// Typical use (the window's loop and the page's module do the same):
//   RoomSession room(sizes, options);
//   socket.send(room.hello());
//   each frame: for every message m from the socket: room.received(m);
//               for (auto& b : room.takeOutgoing()) socket.send(b);
//               room.advance(elapsedMs); draw room.frame(...) over room.world(); play takeCues().
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "match/room.h"
#include "session/session.h"
#include "world/texts.h"

namespace skirmish {

// Nothing from the server for this long while a turn is due: the frame says who is waited for.
inline constexpr double kLateTurnMs = 300;
// Queued ticks past this many are a catch-up: run at full speed, a slice per `advance`.
inline constexpr uint64_t kCatchUpFromTicks = 5 * kRoomTurnTicks;
// How long a player who came back is said.
inline constexpr double kBackShownMs = 3000;
// The most ticks one `advance` runs while catching up (a frame's work: a 20-minute match is
// 120,000 ticks).
inline constexpr int kCatchUpSliceTicks = 2000;

struct RoomSessionOptions {
    // Create a room with `settings` (its people and level), or join the one of `code` (with
    // `watch`, watch it: `create` is false then).
    bool create = true;
    bool watch = false;
    RoomSettings settings{};
    std::string code;
    // Who this person is to the room (1-32 of A-Za-z0-9:+._-).
    std::string name = "person";
    // The server's address as the friend opens it ("http://HOST:P/"): the link shown is it
    // with "?join=CODE".
    std::string server;
    // The language of what the room says (the match's own texts are in the room's).
    uint8_t language = kEnglish;
    SessionOptions session{};
};

// The server's refusal `why` in `language`: its fixed reasons a person meets (no such room, the
// room is full, ...) in that language's words, any other as the server said it.
std::string refusalWords(const std::string& why, uint8_t language);

// What a watcher's end says: which side won, else that the match is over.
Text watchEndText(const World& w);

class RoomSession {
  public:
    RoomSession(const LoadedSizes& sizes, RoomSessionOptions options);
    ~RoomSession();
    RoomSession(const RoomSession&) = delete;
    RoomSession& operator=(const RoomSession&) = delete;

    // ---- the bytes
    // The connection's first message: create, join or watch.
    std::string hello() const;
    // A message from the server. False once the server refused us, sent what cannot be read, or
    // the connection was lost: `error()` says which in English (for a program's standard error),
    // and the frame or the waiting lines show it in the person's language.
    bool received(const std::string& bytes);
    // The connection closed or could not be made: `why` is shown.
    void lost(const std::string& why);
    // What to send now, in order.
    std::vector<std::string> takeOutgoing();
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // ---- before the start
    bool started() const { return session_ != nullptr; }
    // The room's code and link, once the server gave the seat (empty before): the link to join
    // it, or to watch it when this machine watches; and the link to watch it.
    const std::string& code() const;
    std::string link() const;
    std::string watchLink() const;
    bool watching() const { return options_.watch; }
    // Who is in the room and who is waited for, the link to send, or what went wrong: the
    // lines to show before the start, in the person's language.
    std::vector<std::string> waitingLines() const;

    // ---- the match, as Session's (each does nothing before the start)
    void input(const Input& in);
    void key(PlayerKey k);
    // Runs the ticks the wall time and the room's turns give; returns how many ran. The time
    // counts before the start too (the lateness of the server).
    int advance(double elapsedMs);
    FrameOptions frame(bool allBars) const;
    std::vector<Cue> takeCues();
    bool takeRedraw();
    // The person left the match (the exit box's Yes, the end button): the platform closes the
    // connection. Not before, even once the room is over: its end stays shown.
    bool ended() const;
    // The room's match is over here: its last turn has run and its recording is whole.
    bool over() const { return player_->over(); }
    // The session playing the match, once started (null before).
    Session* session() { return session_.get(); }
    const Session* session() const { return session_.get(); }
    const World& world() const;

    // ---- what the room says
    // Turns still to run, and whether they are run as a catch-up now.
    uint64_t queuedTicks() const;
    bool catchingUp() const { return catchingUp_; }
    bool linksShown() const { return linksShown_; }
    // The room's recording: the whole of it once the room is over (the same bytes the server
    // writes), else the turns run so far ended where this machine stands, as the room ends a
    // match at its tick limit. Empty before the start.
    std::string recording() const;
    const RoomPlayer& player() const { return *player_; }
    // A watcher's words for the match's end: which side won, in the screen's language (empty
    // for a player, and before the match is decided).
    std::string endCaption() const;

  private:
    class Pace;
    int ticksNow(int due);
    void stepOne();
    void giveCommands();
    std::vector<std::string> roomLines() const;
    // Player `p`'s name as the room's header gives it ("(you)" after this machine's).
    std::string playerName(uint8_t p) const;
    uint8_t language() const;

    RoomSessionOptions options_;
    std::unique_ptr<RoomPlayer> player_;
    std::unique_ptr<Pace> pace_;
    std::unique_ptr<Session> session_;
    std::vector<std::string> outgoing_;
    std::string error_;
    std::string shownError_;  // the same in the person's language, where it is ours to say
    double now_ = 0, heardAt_ = 0;
    bool catchingUp_ = false, linksShown_ = false;
    bool pauseAsked_ = false;              // a pause or a resume sent, not yet answered
    uint32_t pausesAsked_ = 0;             // of this person's few
    std::vector<std::string> shownLines_;  // the room's lines last drawn
    uint64_t catchUpFrom_ = 0;             // the tick the catch-up under way began at
    // A wait for a dropped player or a pause, as the server said it and when.
    struct Said {
        std::optional<RoomPause> said;
        double at = 0;
        uint32_t left(double now) const {
            const auto gone = static_cast<uint32_t>(std::max(0.0, now - at) / 1000);
            return said && said->seconds > gone ? said->seconds - gone : 0;
        }
    };
    Said wait_, pause_;
    // The players back after they left, and until when that is said.
    std::vector<std::pair<uint8_t, double>> back_;
};

}  // namespace skirmish
