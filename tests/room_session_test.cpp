// A match through a room as the window and the page play it, in one process with no socket: two
// RoomSessions and a Room wired by a small server loop on a simulated clock (a millisecond a
// step, a turn closed every 100 ms), each session's link able to be held back. What is said
// before the start, the turns pacing the ticks, a late turn, a catch-up in slices, the room's
// keys, watching, and every session's recording the room's, byte for byte.
#include <deque>

#include "fixture.h"
#include "match/hash.h"
#include "match/room.h"
#include "players/reference_player.h"
#include "session/room_session.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

const std::string kCode = "0123456789abcdef";

bool has(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// A session at a screen: the reference player at it (none: nobody gives anything), and what the
// server sent it, held back while `held`.
struct Peer {
    Connection id = 0;
    std::unique_ptr<RoomSession> session;
    std::optional<ReferencePlayer> person;
    std::deque<std::string> down;
    bool held = false;
    bool gone = false;          // its connection closed: nothing reaches it, it sends nothing
    int mostTicksAStep = 0;     // the most ticks one advance ran
    uint64_t aheadOfTurns = 0;  // ticks run past the turns heard (never any)
    bool refused = false;
};

// The server program in small: the first message makes or finds the room, the rest goes to it,
// and a turn is closed every 100 ms once the match has begun (unless the clock is stopped).
class Wire {
  public:
    explicit Wire(RoomSettings settings) : settings_(settings) {}

    Peer& connect(RoomSessionOptions options, std::optional<uint32_t> reaction) {
        Peer& p = peers.emplace_back();
        p.id = peers.size();
        options.server = "http://127.0.0.1:8080/";
        p.session = std::make_unique<RoomSession>(fixtureSizes(), options);
        if (reaction) p.person.emplace(*reaction);
        first(p, p.session->hello());
        return p;
    }

    void step() {
        ++now;
        for (Peer& p : peers) {
            if (p.gone) continue;
            RoomSession& s = *p.session;
            while (!p.held && !p.down.empty()) {
                if (!s.received(p.down.front())) p.refused = true;
                p.down.pop_front();
            }
            if (p.person && s.started() && !s.over())
                for (const Input& in : p.person->act(s.world()))
                    s.input(in);
            const int ran = s.advance(1.0);
            p.mostTicksAStep = std::max(p.mostTicksAStep, ran);
            if (s.started()) {
                const uint64_t heard = s.player().turnsHeard() * kRoomTurnTicks;
                p.aheadOfTurns =
                    std::max(p.aheadOfTurns, s.world().tick - std::min(heard, s.world().tick));
            }
            for (const std::string& bytes : s.takeOutgoing())
                post(room->receive(p.id, bytes));
        }
        if (room) room->now(now);  // the server's clock, for the links' round trips
        if (room && room->started() && clockRuns && now % 100 == 0) post(room->closeTurn());
    }
    // The peer's connection is gone at once (the window killed).
    void drop(Peer& p) {
        p.gone = true;
        post(room->left(p.id));
    }
    // Until every session has ended, or `ms` have passed.
    void run(uint64_t ms) {
        for (const uint64_t end = now + ms; now < end && !ended();)
            step();
    }
    void runFor(uint64_t ms) {
        for (const uint64_t end = now + ms; now < end;)
            step();
    }
    bool ended() const {
        return std::all_of(peers.begin(), peers.end(),
                           [](const Peer& p) { return p.gone || p.session->over(); });
    }

    std::unique_ptr<Room> room;
    std::deque<Peer> peers;
    uint64_t now = 0;
    bool clockRuns = true;

  private:
    void first(Peer& p, const std::string& bytes) {
        std::string name, code, why;
        RoomSettings s = settings_;
        if (Room::parseCreate(bytes, s, name, why)) {
            room = std::make_unique<Room>(kCode, s, fixtureSizes());
            return post(room->seat(p.id, name));
        }
        why.clear();
        if (Room::parseWatch(bytes, code, why)) {
            if (!room || code != room->code())
                return post({Room::refusal(p.id, "no room " + code)});
            return post(room->watch(p.id));
        }
        why.clear();
        if (!Room::parseJoin(bytes, code, name, why) || !room || code != room->code())
            return post({Room::refusal(p.id, why.empty() ? "no room " + code : why)});
        post(room->seat(p.id, name));
    }
    void post(const std::vector<Outgoing>& out) {
        for (const Outgoing& o : out)
            peers[o.to - 1].down.push_back(o.bytes);
    }
    RoomSettings settings_;
};

RoomSessionOptions watching(const std::string& code = kCode) {
    RoomSessionOptions o;
    o.create = false;
    o.watch = true;
    o.code = code;
    return o;
}

RoomSettings small(uint64_t tickLimit) {
    RoomSettings s;
    s.screen = {1280, 720};
    s.seed = 7;
    s.tickLimit = tickLimit;
    return s;
}

RoomSessionOptions creating() {
    RoomSessionOptions o;
    o.name = "ann";
    return o;
}
RoomSessionOptions joining(const std::string& code = kCode) {
    RoomSessionOptions o;
    o.create = false;
    o.code = code;
    o.name = "bob";
    return o;
}

TEST(RoomSession, TwoPlayARoomPacedByItsTurnsAndWriteItsRecording) {
    Wire wire(small(3000));
    Peer& ann = wire.connect(creating(), 300);
    wire.runFor(5);
    // Alone in the room: who is there, who is awaited, and the link to send.
    ASSERT_FALSE(ann.session->started());
    const std::vector<std::string> alone = ann.session->waitingLines();
    EXPECT_TRUE(has(alone, "player 1 (you)")) << alone[0];
    EXPECT_TRUE(has(alone, "Waiting for player 2"));
    EXPECT_TRUE(has(alone, "http://127.0.0.1:8080/?join=" + kCode));
    EXPECT_EQ(ann.session->link(), "http://127.0.0.1:8080/?join=" + kCode);
    EXPECT_TRUE(ann.session->frame(false).room.empty());  // no match, nothing over it

    RoomSessionOptions hungarian = joining();
    hungarian.language = 0;  // Hungarian
    Peer& bob = wire.connect(hungarian, 300);
    wire.runFor(500);
    // Each sees the match in their own language, whatever the room's header says.
    ASSERT_TRUE(ann.session->started() && bob.session->started());
    EXPECT_EQ(ann.session->world().language, kEnglish);
    EXPECT_EQ(bob.session->world().language, 0);
    wire.run(60000);
    ASSERT_TRUE(wire.room->over());
    ASSERT_TRUE(wire.ended());
    for (Peer* p : {&ann, &bob}) {
        RoomSession& s = *p->session;
        ASSERT_FALSE(s.failed()) << s.error();
        EXPECT_EQ(s.recording(), wire.room->recording());
        EXPECT_EQ(s.world().tick, wire.room->referee()->world().tick);
        // The turns pace the ticks: never ahead of what the server sent, and a millisecond's
        // advance runs a tick or two at the game's speed, not a turn's ten at once.
        EXPECT_EQ(p->aheadOfTurns, 0u);
        EXPECT_LE(p->mostTicksAStep, 2);
        EXPECT_FALSE(s.catchingUp());
        // The end stays shown until the person leaves it.
        EXPECT_FALSE(s.ended());
        // In each person's language.
        EXPECT_TRUE(has(s.frame(false).room, p == &ann ? "The match is over" : "A meccsnek vége"));
    }
    // Both people played: their commands are in the room's recording.
    const std::string& rec = wire.room->recording();
    EXPECT_NE(rec.find(" build 0 "), std::string::npos);
    EXPECT_NE(rec.find(" build 1 "), std::string::npos);
}

// A room of two friends with the creator and one against them (2,1): the creator's create
// message asks for it, the box names everyone awaited as each comes, and the three play it to
// the room's end, two on side 0.
TEST(RoomSession, ARoomOfThreeWaitsForEachAndPlaysWithTwoOnOneSide) {
    Wire wire(small(1000));
    RoomSessionOptions three = creating();
    three.settings.people = {2, 1};
    Peer& ann = wire.connect(three, 300);
    wire.runFor(5);
    ASSERT_TRUE(wire.room);
    EXPECT_EQ(wire.room->settings().people, three.settings.people);
    EXPECT_TRUE(has(ann.session->waitingLines(), "In the room: player 1 (you)"));
    EXPECT_TRUE(has(ann.session->waitingLines(), "Waiting for player 2 and player 3"));
    Peer& bob = wire.connect(joining(), 300);
    wire.runFor(5);
    for (Peer* p : {&ann, &bob}) {
        ASSERT_FALSE(p->session->started());
        const std::vector<std::string> lines = p->session->waitingLines();
        EXPECT_TRUE(has(lines, p == &ann ? "In the room: player 1 (you) and player 2"
                                         : "In the room: player 1 and player 2 (you)"))
            << lines[0];
        EXPECT_TRUE(has(lines, "Waiting for player 3")) << lines[1];
    }
    RoomSessionOptions hungarian = joining();
    hungarian.name = "cy";
    hungarian.language = 0;
    Peer& cy = wire.connect(hungarian, 300);
    wire.run(30000);
    ASSERT_TRUE(wire.room->over());
    for (Peer* p : {&ann, &bob, &cy}) {
        ASSERT_FALSE(p->session->failed()) << p->session->error();
        EXPECT_EQ(p->session->recording(), wire.room->recording());
    }
    const std::string& rec = wire.room->recording();
    EXPECT_NE(rec.find("\nplayer 0 ann\nplayer 0 bob\nplayer 1 cy\n"), std::string::npos) << rec;
}

TEST(RoomSession, ALateTurnIsSaidAndTheRoomsKeysAreItsOwn) {
    Wire wire(small(20000));
    Peer& ann = wire.connect(creating(), std::nullopt);
    wire.connect(joining(), std::nullopt);
    wire.runFor(1000);
    RoomSession& s = *ann.session;
    ASSERT_TRUE(s.started());
    EXPECT_FALSE(has(s.frame(false).room, "Waiting for the server"));
    // The clock stops: past ~300 ms without a word from the server the frame says so.
    wire.clockRuns = false;
    wire.runFor(250);
    EXPECT_FALSE(has(s.frame(false).room, "Waiting for the server"));
    wire.runFor(150);
    EXPECT_TRUE(has(s.frame(false).room, "Waiting for the server"));
    EXPECT_TRUE(s.takeRedraw());  // the line appearing is a change to draw
    wire.clockRuns = true;
    wire.runFor(200);
    EXPECT_FALSE(has(s.frame(false).room, "Waiting for the server"));

    // The speed is the room's: the person's keys change nothing; F2 shows the link figures and
    // hides them again.
    const uint64_t before = s.world().tick;
    for (PlayerKey k : {PlayerKey::slower, PlayerKey::slower, PlayerKey::faster})
        s.key(k);
    EXPECT_EQ(s.session()->speed(), 100);
    wire.runFor(500);
    EXPECT_GE(s.world().tick, before + 40);
    // Each player's link as the server measured it (an instant link here: a round trip of a
    // millisecond or two, the delay the machine said).
    s.key(PlayerKey::links);
    const std::vector<std::string> links = s.frame(false).room;
    EXPECT_TRUE(has(links, "ann (you): round trip ")) << ::testing::PrintToString(links);
    EXPECT_TRUE(has(links, "bob: round trip "));
    EXPECT_TRUE(has(links, "input delay 200 ms"));
    // L switches them with the rest of the screen.
    s.input(Input{Input::key, MouseButton::left, 0, 0, kKeyL});
    EXPECT_TRUE(has(s.frame(false).room, "ann (te): oda-vissza "))
        << ::testing::PrintToString(s.frame(false).room);
    s.input(Input{Input::key, MouseButton::left, 0, 0, kKeyL});
    s.key(PlayerKey::links);
    EXPECT_FALSE(has(s.frame(false).room, "input delay"));
    // The help holds no game others play on, and says F2.
    s.key(PlayerKey::help);
    EXPECT_TRUE(has(s.frame(false).help, "F2"));
    const uint64_t helpAt = s.world().tick;
    wire.runFor(300);
    EXPECT_GT(s.world().tick, helpAt);
    s.key(PlayerKey::help);

    // The pause is the room's too: P asks for it, a second P before the answer sends nothing
    // more, and both screens say who paused it while no tick runs; bob's P ends it.
    RoomSession& b = *wire.peers[1].session;
    s.key(PlayerKey::pause);
    s.key(PlayerKey::pause);
    EXPECT_FALSE(s.session()->paused());  // not the game's own pause
    wire.runFor(300);
    ASSERT_TRUE(wire.room->paused());
    for (RoomSession* r : {&s, &b}) {
        EXPECT_TRUE(r->frame(false).paused);
        EXPECT_TRUE(has(r->frame(false).room, "Paused by ")) << r->frame(false).room.size();
        EXPECT_FALSE(has(r->frame(false).room, "Waiting for the server"));
    }
    const uint64_t pausedAt = b.world().tick;
    wire.runFor(1500);
    EXPECT_LE(b.world().tick, pausedAt + kRoomTurnTicks);  // at most the turn under way
    EXPECT_TRUE(has(b.frame(false).room, "s left)"));
    EXPECT_FALSE(has(b.frame(false).room, "Waiting for the server"));  // no turns while paused
    b.key(PlayerKey::pause);
    wire.runFor(500);
    EXPECT_FALSE(wire.room->paused());
    EXPECT_FALSE(has(s.frame(false).room, "Paused by "));
    EXPECT_GT(b.world().tick, pausedAt + 2 * kRoomTurnTicks);
    EXPECT_FALSE(s.failed()) << s.error();
    EXPECT_FALSE(b.failed()) << b.error();
}

TEST(RoomSession, AHeldBackLinkCatchesUpInSlicesQuietlyAndShowsItsProgress) {
    Wire wire(small(60000));
    wire.connect(creating(), 300);
    Peer& bob = wire.connect(joining(), 300);
    wire.runFor(1000);
    RoomSession& s = *bob.session;
    ASSERT_TRUE(s.started());
    // 30 s of turns pile up on bob's link, then come at once: some 3,000 ticks to catch up.
    bob.held = true;
    wire.runFor(30000);
    s.takeCues();
    bob.held = false;
    const uint64_t from = s.world().tick;
    ASSERT_GT(wire.room->turn() * kRoomTurnTicks - from, static_cast<uint64_t>(kCatchUpSliceTicks));
    std::vector<std::string> progress;
    int slices = 0;
    do {
        const uint64_t before = s.world().tick;
        wire.step();
        ++slices;
        // A frame's work at the most, and no sounds of what is caught up.
        EXPECT_LE(s.world().tick - before, static_cast<uint64_t>(kCatchUpSliceTicks));
        const std::vector<Cue> cues = s.takeCues();
        if (s.catchingUp()) {
            EXPECT_TRUE(cues.empty());
        }
        for (const std::string& l : s.frame(false).room)
            if (l.find("Catching up") != std::string::npos) progress.push_back(l);
        ASSERT_LT(slices, 100);
    } while (s.catchingUp());
    // In slices until it runs live again, its progress said as it went.
    EXPECT_GE(slices, 2);
    EXPECT_GT(s.world().tick - from, static_cast<uint64_t>(kCatchUpSliceTicks));
    EXPECT_LE(s.queuedTicks(), 2 * kRoomTurnTicks);
    ASSERT_FALSE(progress.empty());
    EXPECT_NE(progress.front(), progress.back());
    wire.run(60000);
    EXPECT_EQ(s.recording(), wire.room->recording());
}

TEST(RoomSession, ADroppedPlayerIsWaitedForAndTakesItsSeatAgainByCatchingUpInSlices) {
    RoomSettings settings = small(60000);
    settings.dropWait = 30;
    Wire wire(settings);
    Peer& ann = wire.connect(creating(), 300);
    Peer& bob = wire.connect(joining(), 300);
    wire.runFor(30000);
    RoomSession& a = *ann.session;
    ASSERT_TRUE(a.started());
    // Bob's window is gone: Ann's says so at once, and who the room waits for and how long.
    // One line while he is waited for: who, and how long.
    wire.drop(bob);
    wire.runFor(1);
    EXPECT_TRUE(has(a.frame(false).room, "Waiting for bob"));
    EXPECT_FALSE(has(a.frame(false).room, "bob left the match"));
    wire.runFor(2500);
    EXPECT_TRUE(has(a.frame(false).room, "Waiting for bob (28 s left)"))
        << ::testing::PrintToString(a.frame(false).room);
    EXPECT_FALSE(has(a.frame(false).room, "Waiting for the server"));  // the room's wait, said
    // Bob takes his seat again by his name: a new session catches up on the 300 turns so far in
    // slices of a frame's work, then plays on with Ann, who hears he is back.
    Peer& again = wire.connect(joining(), 300);
    RoomSession& b = *again.session;
    int slices = 0;
    uint64_t mostSlice = 0;
    while (!b.started() || b.catchingUp() || slices == 0) {
        const uint64_t before = b.started() ? b.world().tick : 0;
        wire.step();
        if (b.started()) mostSlice = std::max(mostSlice, b.world().tick - before), ++slices;
        ASSERT_LT(wire.now, 40000u);
    }
    EXPECT_GE(slices, 2);
    EXPECT_EQ(mostSlice, static_cast<uint64_t>(kCatchUpSliceTicks));
    EXPECT_GT(b.world().tick, 2900u);
    EXPECT_TRUE(has(a.frame(false).room, "bob is back"));
    EXPECT_FALSE(has(a.frame(false).room, "left the match"));
    wire.runFor(static_cast<uint64_t>(kBackShownMs) + 100);
    EXPECT_FALSE(has(a.frame(false).room, "is back"));
    wire.run(60000);
    EXPECT_TRUE(b.over());
    EXPECT_EQ(b.recording(), wire.room->recording());
    EXPECT_EQ(a.recording(), wire.room->recording());
}

// A room made with after=computer hands a seat not back after its wait to the computer: the
// other's screen says so in its language, and so does the person's own when they take the seat
// again and watch their side played.
TEST(RoomSession, ASeatNotBackInTimeIsSaidToBePlayedByTheComputer) {
    RoomSessionOptions made = creating();
    made.settings.dropWait = 2;
    made.settings.afterWait = AfterWait::computer;
    made.language = 0;  // Hungarian
    Wire wire(small(60000));
    Peer& ann = wire.connect(made, 300);
    Peer& bob = wire.connect(joining(), 300);
    wire.runFor(3000);
    ASSERT_TRUE(ann.session->started());
    wire.drop(bob);
    wire.runFor(1500);
    EXPECT_FALSE(has(ann.session->frame(false).room, "gép"));  // still waited for
    wire.runFor(1000);
    EXPECT_TRUE(has(ann.session->frame(false).room, "bob helyett a gép játszik"))
        << ::testing::PrintToString(ann.session->frame(false).room);
    Peer& again = wire.connect(joining(), 300);
    while (!again.session->started() || again.session->catchingUp())
        wire.step();
    EXPECT_TRUE(has(again.session->frame(false).room, "The computer plays for bob (you)"))
        << ::testing::PrintToString(again.session->frame(false).room);
}

// A seat not back after its wait gives its side up (the room's default): the other player's
// screen says why they won, and a watcher's end names the side that won, in the screen's
// language, over a summary of both sides. A watcher has no first-match hints.
TEST(RoomSession, ASideGivenUpIsSaidAndAWatchersEndNamesTheSideThatWon) {
    RoomSessionOptions made = creating();
    made.settings.dropWait = 2;
    RoomSettings settings = small(60000);
    settings.watchDelay = 1;
    Wire wire(settings);
    Peer& ann = wire.connect(made, std::nullopt);
    Peer& bob = wire.connect(joining(), std::nullopt);
    Peer& eve = wire.connect(watching(), std::nullopt);
    wire.runFor(3000);
    RoomSession& a = *ann.session;
    RoomSession& w = *eve.session;
    ASSERT_TRUE(a.started() && w.started());
    EXPECT_FALSE(a.frame(false).hint.empty());
    EXPECT_TRUE(w.frame(false).hint.empty());
    EXPECT_TRUE(w.frame(false).endCaption.empty());  // nothing decided yet
    wire.drop(bob);
    wire.runFor(2500);
    const std::vector<std::string> lines = a.frame(false).room;
    EXPECT_TRUE(has(lines, "bob did not come back: their side gave up"))
        << ::testing::PrintToString(lines);
    EXPECT_FALSE(has(lines, "Waiting for bob"));
    EXPECT_FALSE(has(lines, "left the match"));
    ASSERT_TRUE(a.world().endButton);
    EXPECT_EQ(a.world().endButton->outcome, Outcome::won);
    EXPECT_TRUE(a.frame(false).endCaption.empty());  // a player's own outcome
    EXPECT_FALSE(a.frame(false).wholeField);
    wire.runFor(1500);  // the watch delay behind
    ASSERT_TRUE(w.world().endButton);
    EXPECT_EQ(w.frame(false).endCaption, "Side 0 won");
    EXPECT_TRUE(w.frame(false).wholeField);
    EXPECT_EQ(watchEndText(w.world()), Text::watchWonSide0);  // the page's end box
    w.input(Input{Input::key, MouseButton::left, 0, 0, kKeyL});
    EXPECT_EQ(w.frame(false).endCaption, "A 0. oldal győzött");
    const uint64_t hash = stateHash(a.world());
    EXPECT_EQ(stateHash(w.world()), hash);  // words on the screen only
}

// The server's fixed reasons in the person's language; any other as the server gave it.
TEST(RoomSession, TheServersRefusalsAreSaidInThePersonsWords) {
    const struct {
        const char* why;
        uint8_t language;
        const char* said;
    } rows[] = {
        {"no such room", 0, "nincs ilyen szoba"},
        {"no such room", 1, "no such room"},
        {"the room's match is over", 0, "a szoba meccsének már vége"},
        {"the room closed before its match began", 0,
         "a szoba bezárt, mielőtt a meccse elkezdődött"},
        {"room 0123456789abcdef is full", 0, "a szoba megtelt"},
        {"room 0123456789abcdef is full", 1, "the room is full"},
        {"the server has no room for more rooms", 0, "a szerveren nincs hely több szobának"},
        {"a name is 1-32 of A-Za-z0-9:+._-", 0, "a name is 1-32 of A-Za-z0-9:+._-"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(refusalWords(r.why, r.language), r.said) << r.why;
    // Through the session: the line shown, and the error in English.
    RoomSessionOptions hu = joining();
    hu.language = 0;
    RoomSession s(fixtureSizes(), hu);
    EXPECT_FALSE(s.received("refused no such room"));
    EXPECT_EQ(s.waitingLines(),
              std::vector<std::string>{"A szerver elutasította: nincs ilyen szoba"});
    EXPECT_EQ(s.error(), "the server refused: no such room");
}

// A watcher in the room before its start follows the players the watch delay behind, gives
// nothing whatever its person does (the room refuses a watcher's every message), and ends with
// the room's recording; the creator's box shows the watch link.
TEST(RoomSession, AWatcherFollowsTheRoomBehindThePlayersAndEndsWithItsRecording) {
    RoomSettings settings = small(4000);
    settings.watchDelay = 2;  // 20 turns: 200 ticks behind
    Wire wire(settings);
    Peer& ann = wire.connect(creating(), 300);
    wire.runFor(5);
    EXPECT_TRUE(has(ann.session->waitingLines(), "Anyone may watch it by this link:"));
    EXPECT_TRUE(has(ann.session->waitingLines(), "http://127.0.0.1:8080/?watch=" + kCode));
    // A reference player at the watcher's screen: its orders, its P and its F2 go nowhere.
    Peer& eve = wire.connect(watching(), 300);
    wire.runFor(5);
    RoomSession& w = *eve.session;
    EXPECT_EQ(w.hello(), "watch " + kCode);
    EXPECT_EQ(w.link(), "http://127.0.0.1:8080/?watch=" + kCode);
    const std::vector<std::string> before = w.waitingLines();
    EXPECT_TRUE(has(before, "Watching room " + kCode)) << ::testing::PrintToString(before);
    EXPECT_TRUE(has(before, "begins once all its players are here"));
    EXPECT_FALSE(w.started());
    Peer& bob = wire.connect(joining(), 300);
    wire.runFor(1000);
    ASSERT_TRUE(w.started());
    // Its first turn comes the delay after the start: no lateness said meanwhile.
    EXPECT_EQ(w.world().tick, 0u);
    EXPECT_FALSE(has(w.frame(false).room, "Waiting for the server"));
    EXPECT_TRUE(has(w.frame(false).room, "Watching room " + kCode));
    wire.runFor(2000);
    w.key(PlayerKey::pause);
    w.key(PlayerKey::links);
    wire.runFor(500);
    EXPECT_FALSE(wire.room->paused());
    EXPECT_FALSE(has(w.frame(false).room, "Your input delay"));
    const uint64_t players = ann.session->world().tick, watched = w.world().tick;
    EXPECT_GT(watched, 0u);
    EXPECT_GE(players, watched + 190) << watched;
    EXPECT_LE(players, watched + 230) << watched;
    wire.run(60000);
    ASSERT_TRUE(wire.room->over());
    ASSERT_TRUE(w.over());  // the end came at once, with the turns held back
    EXPECT_FALSE(eve.refused);
    EXPECT_FALSE(w.failed()) << w.error();
    EXPECT_EQ(w.recording(), wire.room->recording());
    EXPECT_EQ(stateHash(w.world()), stateHash(bob.session->world()));
    EXPECT_TRUE(has(w.frame(false).room, "The match is over"));
    EXPECT_FALSE(w.ended());  // shown until the person leaves it
}

// A watcher who comes late gets the turns sent to the watchers so far at once and catches up on
// them in slices of a frame's work, then follows live; one of a room that is not there is told.
TEST(RoomSession, ALateWatcherCatchesUpInSlicesAndAnUnknownRoomIsSaid) {
    Wire wire(small(60000));
    wire.connect(creating(), 300);
    wire.connect(joining(), 300);
    wire.runFor(40000);
    Peer& eve = wire.connect(watching(), std::nullopt);
    RoomSession& w = *eve.session;
    int slices = 0;
    uint64_t mostSlice = 0;
    bool progressSaid = false;
    while (!w.started() || w.catchingUp() || slices == 0) {
        const uint64_t from = w.started() ? w.world().tick : 0;
        wire.step();
        if (w.started()) mostSlice = std::max(mostSlice, w.world().tick - from), ++slices;
        progressSaid = progressSaid || has(w.frame(false).room, "Catching up");
        ASSERT_LT(wire.now, 50000u);
    }
    EXPECT_GE(slices, 2);
    EXPECT_EQ(mostSlice, static_cast<uint64_t>(kCatchUpSliceTicks));
    EXPECT_TRUE(progressSaid);
    EXPECT_GT(w.world().tick, 2800u);  // 30 s of turns: the 40 less the delay
    wire.run(60000);
    ASSERT_TRUE(w.over());
    EXPECT_EQ(w.recording(), wire.room->recording());

    Peer& lost = wire.connect(watching("fedcba9876543210"), std::nullopt);
    wire.runFor(5);
    EXPECT_TRUE(lost.session->failed());
    EXPECT_TRUE(has(lost.session->waitingLines(), "no room fedcba9876543210"));
}

TEST(RoomSession, ARefusalOrALostConnectionIsSaid) {
    Wire wire(small(3000));
    wire.connect(creating(), std::nullopt);
    Peer& stranger = wire.connect(joining("fedcba9876543210"), std::nullopt);
    wire.runFor(5);
    EXPECT_TRUE(stranger.refused);
    EXPECT_TRUE(stranger.session->failed());
    EXPECT_FALSE(stranger.session->started());
    const std::vector<std::string> said = stranger.session->waitingLines();
    EXPECT_TRUE(has(said, "no room fedcba9876543210")) << said[0];

    RoomSession gone(fixtureSizes(), joining());
    EXPECT_FALSE(gone.failed());
    EXPECT_TRUE(has(gone.waitingLines(), "Connecting to"));
    gone.lost("cannot reach the server at 127.0.0.1:9: connection refused");
    EXPECT_TRUE(gone.failed());
    EXPECT_TRUE(has(gone.waitingLines(), "The connection to the server is lost: cannot reach"));
    EXPECT_EQ(gone.error(),  // for a program's standard error, in English whatever is shown
              "the connection to the server is lost: cannot reach the server at 127.0.0.1:9: "
              "connection refused");
    EXPECT_FALSE(gone.received("room " + kCode + " 1"));  // nothing after it
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
