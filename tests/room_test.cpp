// A room of a match server and its players' machines in one process, no socket: the seats, the
// order commands run in, the refusals, and whole matches of reference players through a small
// server loop on a simulated clock (a turn closed every 100 ms, each client's link its own
// delay), every machine's recording the room's, byte for byte.
#include <deque>

#include "fixture.h"
#include "match/hash.h"
#include "match/room.h"
#include "players/reference_player.h"
#include "sim/outcome.h"
#include "world/texts.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

const std::string kCode = "0123456789abcdef";

// The bytes of every message to `to`.
std::vector<std::string> to(const std::vector<Outgoing>& out, Connection c) {
    std::vector<std::string> bytes;
    for (const Outgoing& o : out)
        if (o.to == c) bytes.push_back(o.bytes);
    return bytes;
}

// A client of the loop: its machine, its link's delay each way, the reference player at its
// screen (none: it gives nothing), and the messages on its link in each direction.
struct Client {
    Connection id = 0;
    uint32_t delayMs = 0;
    std::unique_ptr<RoomPlayer> machine;
    std::optional<ReferencePlayer> person;
    std::deque<std::pair<uint64_t, std::string>> down, up;  // when each arrives, and what
    bool closed = false;
    uint64_t looked = UINT64_MAX;
    std::vector<std::string> sent;  // every command it sent
    uint32_t mostDelay = 0;
    std::optional<uint64_t> toldAt;  // the tick its match was at when told of a desync
    uint64_t slice = 0;  // ticks of its queued turns run a millisecond (0: each runs as it comes)
    std::vector<std::string> hashes;  // every hash it sent
};

// The server program in small: it reads a connection's first message (a create makes the room:
// the settings given here with the people and the level of the message), hands the rest to the
// room, and closes a turn every 100 ms of its clock once the match has begun.
class Server {
  public:
    explicit Server(RoomSettings base) : base_(base) {}
    Client& connect(const std::string& first, uint32_t delayMs, std::optional<uint32_t> reaction) {
        Client& c = clients.emplace_back();
        c.id = clients.size();
        c.delayMs = delayMs;
        c.machine = std::make_unique<RoomPlayer>(fixtureSizes());
        if (reaction) c.person.emplace(*reaction);
        c.up.emplace_back(now + delayMs, first);
        return c;
    }
    Client& at(Connection id) { return clients[id - 1]; }

    // One millisecond.
    void step() {
        ++now;
        for (Client& c : clients)
            while (!c.closed && !c.up.empty() && c.up.front().first <= now) {
                const std::string bytes = std::move(c.up.front().second);
                c.up.pop_front();
                post(fromClient(c.id, bytes));
            }
        for (Client& c : clients) {
            while (!c.down.empty() && c.down.front().first <= now) {
                std::vector<std::string> replies;
                const std::string bytes = std::move(c.down.front().second);
                c.down.pop_front();
                ASSERT_TRUE(c.machine->receive(bytes, replies) || c.closed)
                    << c.machine->error() << "\n"
                    << bytes;
                send(c, replies);
                if (c.machine->desync() && !c.toldAt) c.toldAt = c.machine->match().world().tick;
            }
            if (c.slice) {
                std::vector<std::string> replies;
                ASSERT_TRUE(c.machine->runQueuedTicks(c.slice, replies)) << c.machine->error();
                send(c, replies);
            }
            play(c);
        }
        if (room && room->started() && now % 100 == 0) post(room->closeTurn());
    }
    // Until the room and every machine have ended, or `ms` have passed.
    void run(uint64_t ms) {
        for (const uint64_t end = now + ms; now < end && !ended();)
            step();
    }
    bool ended() const {
        return room && room->over() &&
               std::all_of(clients.begin(), clients.end(),
                           [](const Client& c) { return c.closed || c.machine->over(); });
    }

    // The client's machine is gone at once (killed): its connection closes, whatever was on its
    // links is lost.
    void kill(Client& c) {
        c.closed = true;
        c.up.clear();
        c.down.clear();
        post(room->left(c.id));
    }
    // On until the room's match is at turn `turn`, then the client killed there: that turn.
    uint64_t killAtTurn(Client& c, uint64_t turn) {
        while (!room || !room->started() || room->turn() < turn)
            step();
        kill(c);
        return room->turn();
    }

    std::unique_ptr<Room> room;
    std::deque<Client> clients;
    uint64_t now = 0;

  private:
    std::vector<Outgoing> fromClient(Connection id, const std::string& bytes) {
        std::string code, why;
        if (room && bytes.rfind("watch ", 0) == 0)
            return Room::parseWatch(bytes, code, why) ? room->watch(id)
                                                      : std::vector{Room::refusal(id, why)};
        if (room) return room->receive(id, bytes);
        RoomSettings settings = base_;
        std::string name;
        if (!Room::parseCreate(bytes, settings, name, why)) return {Room::refusal(id, why)};
        room = std::make_unique<Room>(kCode, settings, fixtureSizes());
        return room->seat(id, name);
    }
    void send(Client& c, std::vector<std::string>& replies) {
        for (std::string& r : replies) {
            if (r.rfind("hash ", 0) == 0) c.hashes.push_back(r);
            c.up.emplace_back(now + c.delayMs, std::move(r));
        }
    }
    void post(const std::vector<Outgoing>& out) {
        for (const Outgoing& o : out) {
            Client& c = at(o.to);
            c.down.emplace_back(now + c.delayMs, o.bytes);
            c.closed = c.closed || o.close;
        }
    }
    // The person at the screen looks once a turn and acts through the machine's match.
    void play(Client& c) {
        RoomPlayer& m = *c.machine;
        if (!c.person || !m.started() || m.over() || m.match().world().tick == c.looked) return;
        c.looked = m.match().world().tick;
        for (const Input& in : c.person->act(m.match().world()))
            m.match().input(in);
        for (std::string& bytes : m.give(m.match().takeGiven())) {
            c.sent.push_back(bytes);
            c.up.emplace_back(now + c.delayMs, std::move(bytes));
        }
        c.mostDelay = std::max(c.mostDelay, m.inputDelayTurns());
    }
    RoomSettings base_;
};

RoomSettings onScreen(uint32_t seed, uint64_t tickLimit, uint32_t dropWait = kDropWaitSeconds) {
    RoomSettings s;
    s.screen = {1280, 720};
    s.seed = seed;
    s.tickLimit = tickLimit;
    s.dropWait = dropWait;
    return s;
}

// The recording's command lines: (tick, command).
std::vector<std::pair<uint64_t, std::string>> commandLines(const std::string& recording) {
    std::vector<std::pair<uint64_t, std::string>> out;
    std::size_t at = 0;
    for (std::size_t end; (end = recording.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = recording.substr(at, end - at);
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            out.emplace_back(std::stoull(line), line.substr(line.find(' ') + 1));
    }
    return out;
}

// The recording replayed by the rules alone: false with what differs.
::testing::AssertionResult replaysToItsEnd(const std::string& recording) {
    Script script;
    std::string error;
    if (!scriptFromText(recording, true, script, error))
        return ::testing::AssertionFailure() << error;
    const MatchStart start = recordedStart(script.header());
    Match replay(start, fixtureSizes(), std::move(script));
    const RunResult r = replay.run(kMaxTick);
    const ReplayCheck c = checkReplay(replay.script().header(), replay);
    if (!r.ok || !c.ended || !c.matches)
        return ::testing::AssertionFailure() << r.error << c.summary();
    return ::testing::AssertionSuccess();
}

TEST(Room, TheFirstMessagesAreReadAndTheSeatsTaken) {
    RoomSettings s;
    std::string name, code, why;
    ASSERT_TRUE(Room::parseCreate("create 2,0 hard ann", s, name, why)) << why;
    EXPECT_EQ(s.people, (std::array<uint8_t, kSides>{2, 0}));
    EXPECT_EQ(s.difficulty, Difficulty::hard);
    EXPECT_EQ(name, "ann");
    s.difficulty = Difficulty::easy;
    ASSERT_TRUE(Room::parseCreate(RoomPlayer::createMessage(s, "bob"), s, name, why)) << why;
    EXPECT_EQ(s.difficulty, Difficulty::easy);
    EXPECT_EQ(s.dropWait, kDropWaitSeconds);
    ASSERT_TRUE(Room::parseCreate("create 1,1 easy cy after=win wait=0", s, name, why)) << why;
    EXPECT_EQ(s.dropWait, 0u);
    ASSERT_TRUE(Room::parseCreate("create 1,1 easy cy wait=600", s, name, why)) << why;
    EXPECT_EQ(s.dropWait, 600u);
    EXPECT_EQ(s.afterWait, AfterWait::win);
    ASSERT_TRUE(Room::parseCreate("create 1,1 easy cy after=computer", s, name, why)) << why;
    EXPECT_EQ(s.afterWait, AfterWait::computer);
    ASSERT_TRUE(Room::parseCreate(RoomPlayer::createMessage(s, "cy"), s, name, why)) << why;
    EXPECT_EQ(s.afterWait, AfterWait::computer);
    ASSERT_TRUE(Room::parseJoin(RoomPlayer::joinMessage(kCode, "cy.2"), code, name, why)) << why;
    EXPECT_EQ(code, kCode);
    EXPECT_EQ(name, "cy.2");
    struct Row {
        const char* bytes;
        const char* says;
    };
    const Row rows[] = {
        {"create 0,0 normal ann", "1 to 4 in all"},
        {"create 3,2 normal ann", "1 to 4 in all"},
        {"create 1 normal ann", "1 to 4 in all"},
        {"create 01,1 normal ann", "1 to 4 in all"},
        {"create 1,1 insane ann", "no level \"insane\""},
        {"create 1,1 normal an/n", "a name is 1-32"},
        {"create 1,1 normal", "\"create P0,P1 LEVEL NAME [KEY=VALUE...]\""},
        {"create 1,1 normal ann wait=x",
         "wait= is the seconds a dropped seat is waited for, 0 to "
         "600: not \"x\""},
        {"create 1,1 normal ann wait=601", "0 to 600: not \"601\""},
        {"create 1,1 normal ann wait=05", "0 to 600: not \"05\""},
        {"create 1,1 normal ann after=lose",
         "after= is what comes after the wait: win (the other side wins) or computer (the "
         "computer plays the side), not \"lose\""},
        {"create 1,1 normal ann wait=5 wait=6", "the option \"wait\" twice"},
        {"create 1,1 normal ann colour=red", "no option \"colour\""},
        {"create 1,1 normal ann wait", "an option is KEY=VALUE: not \"wait\""},
        {"create 1,1 normal ann =5", "an option is KEY=VALUE"},
        {"create 1,1 normal ann watch=601",
         "watch= is the seconds the watchers follow behind, 0 "
         "to 600: not \"601\""},
        {"create 1,1 normal ann speed=49",
         "speed= is the room's speed in per cent, 50 to 200: not "
         "\"49\""},
        {"create 1,1 normal ann speed=201", "50 to 200: not \"201\""},
        {"watch 0123", "16 hexadecimal digits"},
        {"watch 0123456789abcdef ann", "\"watch CODE\""},
        {"join 0123456789ABCDEF ann", "16 hexadecimal digits"},
        {"join 0123 ann", "16 hexadecimal digits"},
        {"join 0123456789abcdef", "\"join CODE NAME\""},
    };
    for (const Row& r : rows) {
        const std::string kind = std::string(r.bytes).substr(0, 5);
        EXPECT_FALSE(kind == "creat"   ? Room::parseCreate(r.bytes, s, name, why)
                     : kind == "watch" ? Room::parseWatch(r.bytes, code, why)
                                       : Room::parseJoin(r.bytes, code, name, why))
            << r.bytes;
        EXPECT_NE(why.find(r.says), std::string::npos) << r.bytes << ": " << why;
    }

    // Seats are taken in order; one freed before the start is the next to be taken; a join the
    // room is handed seats its connection too; every seat taken starts the match.
    Room room(kCode, onScreen(7, kRoomTickLimit, 0), fixtureSizes());
    EXPECT_EQ(room.waitingFor(), (std::vector<uint8_t>{0, 1}));
    std::vector<Outgoing> out = room.seat(1, "ann");
    EXPECT_EQ(to(out, 1), (std::vector<std::string>{"room " + kCode + " 0", "waiting 1"}));
    out = room.seat(1, "ann");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].close);
    EXPECT_EQ(out[0].bytes, "refused this connection has a seat in room " + kCode + " already");
    EXPECT_EQ(to(room.seat(2, "b b"), 2), (std::vector<std::string>{"refused a name is 1-32 of "
                                                                    "A-Za-z0-9:+._-"}));
    EXPECT_EQ(
        to(room.receive(2, "join fedcba9876543210 bob"), 2),
        (std::vector<std::string>{"refused this is room " + kCode + ", not fedcba9876543210"}));
    EXPECT_TRUE(room.left(1).empty());  // nobody else to tell
    EXPECT_EQ(room.connected(), 0u);
    EXPECT_EQ(to(room.seat(2, "bob"), 2),
              (std::vector<std::string>{"room " + kCode + " 0", "waiting 1"}));
    out = room.receive(3, "join " + kCode + " cy");
    ASSERT_TRUE(room.started());
    const std::string start =
        "start\nseed 7\nscreen 1280x720\nlanguage 0\nrules 6\nplayer 0 bob\nplayer 1 cy";
    EXPECT_EQ(to(out, 2), (std::vector<std::string>{start}));
    EXPECT_EQ(to(out, 3), (std::vector<std::string>{"room " + kCode + " 1", start}));
    EXPECT_EQ(room.recording(), start.substr(6) + "\n");
    EXPECT_TRUE(room.waitingFor().empty());

    // After the start a seat left is empty, and the others hear it; the turns go on without it.
    EXPECT_EQ(to(room.left(3), 2), (std::vector<std::string>{"left 1"}));
    out = room.closeTurn();
    EXPECT_EQ(to(out, 2), (std::vector<std::string>{"turn 0"}));
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(room.turn(), 1u);
    EXPECT_EQ(room.referee()->world().tick, kRoomTurnTicks);
    EXPECT_TRUE(room.receive(2, "cmd 10 walk 0 400 300 9999").empty());
    room.closeTurn();
    // A join takes it again (no seat has its name: the first empty one) and catches up with the
    // turns closed; the others hear it is back; with every seat taken, the next is refused.
    out = room.seat(4, "dan");
    EXPECT_EQ(to(out, 4), (std::vector<std::string>{"room " + kCode + " 1", start,
                                                    "catchup 2 2\n10 walk 0 400 300 9999"}));
    EXPECT_EQ(to(out, 2), (std::vector<std::string>{"back 1"}));
    EXPECT_EQ(to(room.seat(5, "eve"), 5),
              (std::vector<std::string>{"refused the match of room " + kCode +
                                        " has begun and no seat is empty"}));
    // With both empty, the seat of the joiner's name is its own, and it hears who is still away.
    room.left(2);
    room.left(4);
    EXPECT_EQ(to(room.seat(6, "bob"), 6),
              (std::vector<std::string>{"room " + kCode + " 0", start,
                                        "catchup 2 2\n10 walk 0 400 300 9999", "left 1"}));
}

// A command goes into the first open turn at or after the tick asked, ordered by (asked tick,
// player, sequence), each at the turn's first tick, and every client gets the same turn. One the
// rules refuse at its tick (units not the giver's) is no fault of the line: it runs, and is
// recorded.
TEST(Room, CommandsRunInTheFirstOpenTurnInTheirOrder) {
    Room room(kCode, onScreen(3, kRoomTickLimit), fixtureSizes());
    room.seat(1, "ann");
    room.seat(2, "bob");
    for (const auto& [c, bytes] :
         std::vector<std::pair<Connection, std::string>>{{2, "cmd 20 walk 1 400 300 9998"},
                                                         {1, "cmd 20 walk 0 400 300 9999"},
                                                         {1, "cmd 10 walk 0 410 300 9999"},
                                                         {1, "cmd 20 walk 0 420 300 9999"},
                                                         {2, "cmd 35 walk 1 430 300 9998"}})
        EXPECT_TRUE(room.receive(c, bytes).empty()) << bytes;
    const auto turn = [&] {
        const std::vector<Outgoing> out = room.closeTurn();
        EXPECT_EQ(to(out, 1), to(out, 2));
        return to(out, 1).at(0);
    };
    EXPECT_EQ(turn(), "turn 0");
    EXPECT_EQ(turn(), "turn 1\n10 walk 0 410 300 9999");
    EXPECT_EQ(turn(),
              "turn 2\n20 walk 0 400 300 9999\n20 walk 0 420 300 9999\n"
              "20 walk 1 400 300 9998");
    // Asked for a turn closed already: the first open one, before those asked for it.
    EXPECT_TRUE(room.receive(1, "cmd 30 walk 0 440 300 9999").empty());
    EXPECT_TRUE(room.receive(2, "cmd 0 walk 1 450 300 9998").empty());
    EXPECT_EQ(turn(), "turn 3\n30 walk 1 450 300 9998\n30 walk 0 440 300 9999");
    EXPECT_EQ(turn(), "turn 4\n40 walk 1 430 300 9998");
    EXPECT_EQ(room.recording().substr(room.recording().find("player 1 bob\n") + 13),
              "10 walk 0 410 300 9999\n20 walk 0 400 300 9999\n20 walk 0 420 300 9999\n"
              "20 walk 1 400 300 9998\n30 walk 1 450 300 9998\n30 walk 0 440 300 9999\n"
              "40 walk 1 430 300 9998\n");
}

// A started room of two with three turns run, both machines' hashes in: the fixture of each
// refusal.
struct Started {
    Room room{kCode, onScreen(5, kRoomTickLimit, 0), fixtureSizes()};
    RoomPlayer ann{fixtureSizes()}, bob{fixtureSizes()};
    Started() {
        deliver(room.seat(1, "ann"));
        deliver(room.seat(2, "bob"));
        for (int k = 0; k < 3; ++k)
            deliver(room.closeTurn());
    }
    void deliver(const std::vector<Outgoing>& out) {
        for (const Outgoing& o : out) {
            std::vector<std::string> replies;
            RoomPlayer& p = o.to == 1 ? ann : bob;
            ASSERT_TRUE(p.receive(o.bytes, replies)) << p.error();
            for (const std::string& r : replies)
                EXPECT_TRUE(room.receive(o.to, r).empty()) << r;
        }
    }
};

// Every bad message is refused with its reason and its connection closed; the room is otherwise
// as it was: nothing recorded, the turns go on for the others.
TEST(Room, ABadMessageIsRefusedAndTouchesNothingElse) {
    std::string ids;
    for (int k = 0; k < 257; ++k)
        ids += " " + std::to_string(k + 1);
    struct Row {
        std::string bytes;
        std::string says;
    };
    const Row rows[] = {
        {std::string(kMaxMessageBytes + 1, 'x'), "a message is at most 65536 bytes"},
        {"cmd 40 walk 0 400 300 1\ncmd 40 walk 0 400 300 1", "a client's message is one line"},
        {"cmd 40 walk 0 400\t300 1", "without control characters"},
        {"dance 1", "no message \"dance\""},
        {"", "no message \"\""},
        {"cmd 40", "\"cmd TICK COMMAND...\""},
        {"cmd -10 walk 0 400 300 1", "not a tick: \"-10\""},
        {"cmd 040 walk 0 400 300 1", "not a tick: \"040\""},
        {"cmd 8640010 walk 0 400 300 1", "tick 8640010 is past the longest match (8640000)"},
        {"cmd 1040 walk 0 400 300 1", "tick 1040 is more than 100 turns ahead of turn 3"},
        {"cmd 40 walk 1 400 300 2", "a command of player 1 from player 0"},
        {"cmd 40 walk 0 400", "\"walk\" takes 4 values"},
        {"cmd 40 fly 0 1 2", "unknown event \"fly\""},
        {"cmd 40 resume", "not a command: \"resume\""},
        {"cmd 40 press left 1 1", "not a command: \"press\""},
        {"cmd 40  walk 0 400 300 1", "separated by one space"},
        {"cmd 40 walk 0 400 300 1 ", "separated by one space"},
        {"cmd 40 walk 0 400 300" + ids, "a command takes at most 256 ids"},
        {"cmd 40 walk 0 400 300 4294967296", "\"4294967296\" is not a whole number"},
        {"cmd 40 train 0 5 sarkany", "\"sarkany\" is not puffancs or kozkatona"},
        {"hash 3 0123456789abcdef", "a hash of turn 3, which is not closed yet"},
        {"hash 1 0123", "not a hash of 16 hexadecimal digits: \"0123\""},
        {"hash 1 0123456789ABCDEF", "not a hash of 16 hexadecimal digits"},
        {"hash one 0123456789abcdef", "not a turn: \"one\""},
        {"hash 1", "\"hash TURN HASH [DELAY]\""},
        {"hash 1 0123456789abcdef 11", "an input delay is 0 to 10 turns: not \"11\""},
        {"hash 1 0123456789abcdef x", "an input delay is 0 to 10 turns: not \"x\""},
        {"join " + kCode + " cy", "has a seat in room " + kCode + " already"},
        {"pause now", "no message \"pause\""},
        {"create 1,1 normal cy", "has a seat in room " + kCode + " already"},
    };
    for (const Row& r : rows) {
        Started s;
        const std::string before = s.room.recording();
        const std::vector<Outgoing> out = s.room.receive(1, r.bytes);
        ASSERT_EQ(out.size(), 2u) << r.bytes;
        EXPECT_EQ(out[0].to, 1u);
        EXPECT_EQ(to(out, 2), std::vector<std::string>{"left 0"});  // the other hears it
        EXPECT_TRUE(out[0].close);
        EXPECT_EQ(out[0].bytes.rfind("refused ", 0), 0u) << out[0].bytes;
        EXPECT_NE(out[0].bytes.find(r.says), std::string::npos) << r.bytes << ": " << out[0].bytes;
        const std::vector<Outgoing> next = s.room.closeTurn();
        EXPECT_EQ(to(next, 2), (std::vector<std::string>{"turn 3"})) << r.bytes;
        EXPECT_TRUE(to(next, 1).empty());  // its seat is empty now
        EXPECT_EQ(s.room.recording(), before);
        EXPECT_TRUE(s.room.desyncs().empty());
    }

    // A hash of a turn compared already (or twice) is late, not wrong; the turn's commands
    // from one player are 256 at the most, the next refused and the rest kept.
    Started s;
    EXPECT_TRUE(s.room.receive(1, "hash 0 0123456789abcdef").empty());
    EXPECT_TRUE(s.room.desyncs().empty());
    for (int k = 0; k < 256; ++k)
        ASSERT_TRUE(s.room.receive(2, "cmd 30 walk 1 400 300 " + std::to_string(k + 1)).empty());
    const std::vector<Outgoing> out = s.room.receive(2, "cmd 30 walk 1 400 300 1");
    EXPECT_EQ(to(out, 2), (std::vector<std::string>{"refused more than 256 commands in one turn"}));
    s.room.closeTurn();
    EXPECT_EQ(commandLines(s.room.recording()).size(), 256u);

    // Before the start nothing but a seat is taken: a command or a hash is refused, and its
    // seat is free again.
    RoomSettings settings = onScreen(5, kRoomTickLimit);
    settings.people = {2, 1};
    Room three(kCode, settings, fixtureSizes());
    three.seat(1, "ann");
    three.seat(2, "bob");
    for (const char* what : {"command", "hash"}) {
        const std::vector<Outgoing> refused =
            three.receive(1, what[0] == 'c' ? "cmd 0 walk 0 400 300 1" : "hash 0 0123456789abcdef");
        EXPECT_EQ(to(refused, 1), (std::vector<std::string>{"refused a " + std::string(what) +
                                                            " before the start"}));
        EXPECT_EQ(to(refused, 2), (std::vector<std::string>{"waiting 0 2"}));
        EXPECT_EQ(to(three.seat(1, "ann"), 1),
                  (std::vector<std::string>{"room " + kCode + " 0", "waiting 2"}));
    }
    EXPECT_FALSE(three.started());
}

// Whole matches of reference players through the loop, a side each or two people against the
// computer, over links of their own delays, the second machine running its turns as they come
// or queued and run a few ticks at a time: played to the decision, every machine's recording
// the room's byte for byte, and that recording replays to its own end.
TEST(Room, PlayersPlayAMatchToItsEndAndEveryRecordingIsTheRooms) {
    struct Row {
        std::array<uint8_t, kSides> people;
        uint32_t seed;
        std::vector<uint32_t> delays;
        uint64_t slice;
    };
    for (const Row& r :
         {Row{{1, 1}, 7, {20, 60}, 0}, Row{{2, 0}, 1, {30, 80}, 0}, Row{{1, 1}, 7, {20, 60}, 3}}) {
        Server server(onScreen(r.seed, 20000));
        RoomSettings settings;
        settings.people = r.people;
        server.connect(RoomPlayer::createMessage(settings, "ann"), r.delays[0], 300);
        server.run(500);  // the room is made
        Client& bob = server.connect(RoomPlayer::joinMessage(kCode, "bob"), r.delays[1], 300);
        bob.slice = r.slice;
        bob.machine->queueTurns(r.slice > 0);
        server.run(25000 * 10);
        ASSERT_TRUE(server.ended()) << server.room->turn();
        const World& w = server.room->referee()->world();
        ASSERT_TRUE(winner(w)) << "undecided at tick " << w.tick;
        const std::string& recording = server.room->recording();
        EXPECT_NE(recording.find("\n# side " + std::to_string(*winner(w)) + " won at tick "),
                  std::string::npos);
        EXPECT_NE(recording.find("player " + std::to_string(r.people[1] ? 1 : 0) + " bob\n"),
                  std::string::npos);
        for (const Client& c : server.clients) {
            EXPECT_EQ(c.machine->recording(), recording) << "client " << c.id;
            EXPECT_FALSE(c.machine->desync());
        }
        EXPECT_TRUE(server.room->desyncs().empty());
        // Both people's commands ran.
        std::array<int, 2> given{};
        for (const auto& [tick, command] : commandLines(recording))
            ++given.at(static_cast<std::size_t>(command[command.find(' ') + 1] - '0'));
        EXPECT_GT(given[0], 5);
        EXPECT_GT(given[1], 5);
        EXPECT_TRUE(replaysToItsEnd(recording));
    }
}

// A machine killed mid-match is told to the other at once and waited for; the same link takes its
// seat again:
// the new machine catches up with every turn closed (at once, or queued and run in slices),
// sends the hash of the last alone, and plays on to the end, its recording the room's.
TEST(Room, ASeatLeftIsToldAndTakenAgainByAMachineThatCatchesUp) {
    for (const uint64_t slice : {0, 4}) {
        Server server(onScreen(7, 20000));
        Client& ann = server.connect(RoomPlayer::createMessage({}, "ann"), 20, 300);
        server.run(500);
        server.kill(server.connect(RoomPlayer::joinMessage(kCode, "bob"), 60, 300));
        // Killed before the start: its seat is free again.
        for (int k = 0; k < 1000 && ann.machine->waitingFor().empty(); ++k)
            server.step();
        ASSERT_EQ(ann.machine->waitingFor(), std::vector<uint8_t>{1});
        Client& bob = server.connect(RoomPlayer::joinMessage(kCode, "bob"), 60, 300);
        const uint64_t leftAt = server.killAtTurn(bob, 300);
        ASSERT_FALSE(server.room->over());
        while (ann.machine->left().empty())
            server.step();
        EXPECT_EQ(ann.machine->left(), std::vector<uint8_t>{1});
        server.run(3000);
        EXPECT_EQ(server.room->turn(), leftAt);  // one a side: the room waits for it
        Client& again = server.connect(RoomPlayer::joinMessage(kCode, "bob"), 40, 300);
        again.slice = slice;
        again.machine->queueTurns(slice > 0);
        while (!again.machine->started() || again.machine->catchUpTurns() > 0 ||
               !ann.machine->left().empty())
            server.step();
        EXPECT_EQ(again.machine->player(), 1);
        EXPECT_TRUE(again.machine->left().empty());
        server.run(25000 * 10);
        ASSERT_TRUE(server.ended()) << server.room->turn();
        const std::string& recording = server.room->recording();
        EXPECT_EQ(ann.machine->recording(), recording);
        EXPECT_EQ(again.machine->recording(), recording);
        EXPECT_TRUE(server.room->desyncs().empty());
        EXPECT_FALSE(again.machine->desync());
        EXPECT_TRUE(replaysToItsEnd(recording));
        // Its first hash was of the last turn caught up with (past the turn it left in), then
        // one a turn; and the new machine's person played.
        ASSERT_FALSE(again.hashes.empty());
        const uint64_t first = std::stoull(again.hashes[0].substr(5));
        EXPECT_GE(first + 1, leftAt);
        EXPECT_EQ(again.hashes.size(), again.machine->turnsRun() - first);
        EXPECT_FALSE(again.sent.empty());
    }
}

// In 1 v 1 a dropped seat stops the clock's turns for the room's wait, the other told the
// seconds left each second; not back by then, its side gives up in the next turn: the other has
// won there, by a command in the recording that replays.
TEST(Room, ASeatNotBackInTimeGivesUp) {
    RoomSettings settings = onScreen(9, kRoomTickLimit);
    settings.dropWait = 2;
    Room room(kCode, settings, fixtureSizes());
    room.seat(1, "ann");
    room.seat(2, "bob");
    room.closeTurn();
    RoomPlayer ann(fixtureSizes());
    std::vector<std::string> replies;
    for (const std::string& m :
         {"room " + kCode + " 0",
          "start\n" + room.recording().substr(0, room.recording().size() - 1),
          std::string("turn 0")})
        ASSERT_TRUE(ann.receive(m, replies)) << ann.error();
    const auto said = [&](const std::vector<Outgoing>& out) {
        const std::vector<std::string> bytes = to(out, 1);
        for (const std::string& b : bytes)
            EXPECT_TRUE(ann.receive(b, replies)) << ann.error();
        return bytes;
    };
    EXPECT_EQ(said(room.left(2)), (std::vector<std::string>{"left 1", "waiting-for 1 2"}));
    EXPECT_EQ(ann.waitingForDropped(), (RoomPause{1, 2}));
    for (int k = 1; k < 20; ++k)
        EXPECT_EQ(said(room.closeTurn()), k == 10 ? std::vector<std::string>{"waiting-for 1 1"}
                                                  : std::vector<std::string>{})
            << k;
    EXPECT_EQ(room.turn(), 1u);
    EXPECT_EQ(ann.waitingForDropped(), (RoomPause{1, 1}));
    EXPECT_EQ(said(room.closeTurn()), (std::vector<std::string>{"turn 1\n10 concede 1", "over 1"}));
    EXPECT_FALSE(ann.waitingForDropped());
    ASSERT_TRUE(room.over());
    EXPECT_EQ(winner(room.referee()->world()), 0);
    EXPECT_EQ(outcomeFor(ann.match().world(), 0), Outcome::won);
    EXPECT_NE(room.recording().find("\n10 concede 1\n# side 0 won at tick 10\n"), std::string::npos)
        << room.recording();
    EXPECT_EQ(ann.recording(), room.recording());
    EXPECT_TRUE(replaysToItsEnd(room.recording()));
}

// A room made with after=computer: the seat not back after the wait is handed to the computer
// in the next turn, and the match plays on. Its person takes the seat again, catches up and
// watches: every command the reference player at its screen gives is refused, to it, and a drop
// of that seat is not waited for. Every machine's recording is the room's, and it replays.
TEST(Room, ASeatNotBackInTimeIsPlayedByTheComputerWhenTheRoomSaysSo) {
    RoomSettings asked;
    asked.dropWait = 2;
    asked.afterWait = AfterWait::computer;
    Server server(onScreen(7, 20000));
    Client& ann = server.connect(RoomPlayer::createMessage(asked, "ann"), 20, 300);
    Client& bob = server.connect(RoomPlayer::joinMessage(kCode, "bob"), 60, 300);
    const uint64_t leftAt = server.killAtTurn(bob, 300);
    ASSERT_FALSE(server.room->over());
    server.run(1900);
    EXPECT_EQ(server.room->turn(), leftAt);  // waited for
    server.run(300);
    ASSERT_FALSE(server.room->over());
    EXPECT_GT(server.room->turn(), leftAt);
    const std::vector<std::pair<uint64_t, std::string>> lines =
        commandLines(server.room->recording());
    const auto handover = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
        return l.second.rfind("handover", 0) == 0;
    });
    ASSERT_NE(handover, lines.end()) << server.room->recording();
    EXPECT_EQ(handover->second, "handover 1");
    EXPECT_EQ(handover->first, leftAt * kRoomTurnTicks);
    EXPECT_EQ(server.room->recording().find("concede"), std::string::npos);
    EXPECT_TRUE(computerPlays(server.room->referee()->world(), 1));
    EXPECT_FALSE(computerPlays(server.room->referee()->world(), 0));

    // Back: it watches the computer play its side, its commands refused.
    Client& watcher = server.connect(RoomPlayer::joinMessage(kCode, "bob"), 40, 300);
    while (!watcher.machine->started() || watcher.machine->catchUpTurns() > 0)
        server.step();
    EXPECT_TRUE(computerPlays(watcher.machine->match().world(), 1));
    bool refused = false;
    for (int k = 0; k < 20000 && !refused && !server.room->over(); ++k) {
        server.step();
        refused = watcher.machine->match().world().view.refusal == Text::refusedHandedOver;
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(watcher.sent.empty());
    // Gone again: not waited for.
    const uint64_t goneAt = server.room->turn();
    server.kill(watcher);
    EXPECT_FALSE(server.room->waiting());
    server.run(1000);
    EXPECT_GT(server.room->turn(), goneAt + 5);

    Client& last = server.connect(RoomPlayer::joinMessage(kCode, "bob"), 40, 300);
    server.run(25000 * 10);
    ASSERT_TRUE(server.ended()) << server.room->turn();
    const std::string& recording = server.room->recording();
    EXPECT_EQ(ann.machine->recording(), recording);
    EXPECT_EQ(last.machine->recording(), recording);
    EXPECT_TRUE(server.room->desyncs().empty());
    EXPECT_TRUE(replaysToItsEnd(recording));
}

// Who is waited for: a 1 v 1 seat back in time plays on; a team's seat, or a room without a
// wait, has the turns go on at once.
TEST(Room, OnlyAOneVOneRoomWaitsForADroppedSeat) {
    struct Row {
        std::array<uint8_t, kSides> people;
        uint32_t wait;
        bool waits;
    };
    for (const Row& r : {Row{{1, 1}, 60, true}, Row{{2, 1}, 60, false}, Row{{1, 1}, 0, false},
                         Row{{2, 0}, 60, false}}) {
        RoomSettings settings = onScreen(9, kRoomTickLimit);
        settings.people = r.people;
        settings.dropWait = r.wait;
        Room room(kCode, settings, fixtureSizes());
        const Connection seats = r.people[0] + r.people[1];
        for (Connection c = 1; c <= seats; ++c)
            room.seat(c, "p" + std::to_string(c));
        const std::vector<Outgoing> out = room.left(seats);
        EXPECT_EQ(to(out, 1).size(), r.waits ? 2u : 1u) << int(r.people[0]) << r.wait;
        for (int k = 0; k < 30; ++k)
            room.closeTurn();
        EXPECT_EQ(room.turn(), r.waits ? 0u : 30u);
        EXPECT_EQ(room.waiting().has_value(), r.waits);
        if (!r.waits) continue;
        room.seat(9, "p" + std::to_string(seats));
        EXPECT_FALSE(room.waiting());
        EXPECT_EQ(to(room.closeTurn(), 1), std::vector<std::string>{"turn 0"});
        // Back in time: the wait's end gives nothing up.
        for (int k = 0; k < 1000; ++k)
            room.closeTurn();
        EXPECT_EQ(room.recording().find("concede"), std::string::npos);
    }
}

// Watchers follow the match the room's delay behind, one from the start and one late (caught
// up as a rejoin is), never hashing or slowing anyone; the end reaches them at once, and each
// writes the room's recording. What a watcher sends is refused, and closes it alone.
TEST(Room, WatchersFollowTheDelayBehindAndWriteTheRecording) {
    RoomSettings settings = onScreen(7, 20000);
    settings.watchDelay = 3;
    Server server(settings);
    server.connect(RoomPlayer::createMessage({}, "ann"), 20, 300);
    server.run(500);
    Client& early = server.connect(RoomPlayer::watchMessage(kCode), 30, std::nullopt);
    server.connect(RoomPlayer::joinMessage(kCode, "bob"), 60, 300);
    while (!server.room->started() || server.room->turn() < 200)
        server.step();
    Client& late = server.connect(RoomPlayer::watchMessage(kCode), 10, std::nullopt);
    uint64_t mostBehind = 0;
    while (!server.ended() && server.now < 400000) {
        server.step();
        for (const Client* w : {&early, &late}) {
            if (server.room->over() || !w->machine->started()) continue;
            // Never nearer than the delay; the link and the turn's own time further.
            EXPECT_GE(server.room->turn(), w->machine->turnsHeard() + 30);
            mostBehind = std::max(mostBehind, server.room->turn() - w->machine->turnsHeard());
        }
    }
    ASSERT_TRUE(server.ended());
    EXPECT_LE(mostBehind, 32u);
    for (const Client* w : {&early, &late}) {
        EXPECT_TRUE(w->machine->watcher());
        EXPECT_FALSE(w->machine->player());
        EXPECT_TRUE(w->hashes.empty());
        EXPECT_EQ(w->machine->recording(), server.room->recording());
    }
    EXPECT_TRUE(replaysToItsEnd(server.room->recording()));

    Room room(kCode, onScreen(3, kRoomTickLimit), fixtureSizes());
    room.seat(1, "ann");
    EXPECT_EQ(to(room.watch(5), 5), std::vector<std::string>{"room " + kCode + " watcher"});
    EXPECT_EQ(to(room.watch(5), 5)[0].rfind("refused this connection is in room ", 0), 0u);
    EXPECT_EQ(to(room.watch(1), 1)[0].rfind("refused this connection is in room ", 0), 0u);
    room.seat(2, "bob");
    for (const std::string& bytes : std::vector<std::string>{
             "hash 0 0123456789abcdef", "cmd 10 walk 0 1 1 1", "join " + kCode + " cy"}) {
        room.watch(6);
        const std::vector<Outgoing> out = room.receive(6, bytes);
        EXPECT_EQ(to(out, 6), std::vector<std::string>{"refused a watcher sends nothing"});
        EXPECT_TRUE(to(out, 1).empty());
    }
    EXPECT_EQ(room.connected(), 2u);
    EXPECT_EQ(to(room.closeTurn(), 5), std::vector<std::string>{});  // held back
}

// A room of another speed says it after the start, and its clock's turns are shorter or longer:
// its waits and pauses last the same seconds.
TEST(Room, TheRoomsSpeedSetsItsTurnsAndItsWaitsKeepTheirSeconds) {
    RoomSettings settings = onScreen(3, kRoomTickLimit, 2);
    std::string name, why;
    ASSERT_TRUE(Room::parseCreate("create 1,1 normal ann speed=200", settings, name, why)) << why;
    EXPECT_EQ(RoomPlayer::createMessage(settings, "ann"), "create 1,1 normal ann wait=2 speed=200");
    Room room(kCode, settings, fixtureSizes());
    EXPECT_EQ(room.turnMs(), 50u);
    room.seat(1, "ann");
    const std::vector<std::string> start = to(room.seat(2, "bob"), 2);
    ASSERT_EQ(start.size(), 3u);
    EXPECT_EQ(start[2], "speed 200");
    RoomPlayer bob(fixtureSizes());
    std::vector<std::string> replies;
    for (const std::string& m : start)
        ASSERT_TRUE(bob.receive(m, replies)) << bob.error();
    EXPECT_EQ(bob.speed(), 200u);
    room.left(1);
    int turns = 0;
    while (room.turn() == 0 && turns < 1000) {
        room.closeTurn();
        ++turns;
    }
    EXPECT_EQ(turns, 40);  // two seconds of 50 ms turns, then its side gave up
    EXPECT_EQ(Room(kCode, onScreen(3, kRoomTickLimit), fixtureSizes()).turnMs(), 100u);
}

// A pause stops the room's turns, everyone hearing who paused and the seconds left each second,
// until anyone resumes or the pause runs out; each person has three, and a seat taken again
// hears the pause. Nothing of it is in the recording.
TEST(Room, APauseStopsTheTurnsUntilResumedOrOver) {
    Room room(kCode, onScreen(3, kRoomTickLimit, 0), fixtureSizes());
    room.seat(1, "ann");
    EXPECT_EQ(to(room.receive(1, "pause"), 1),
              std::vector<std::string>{"refused a pause is asked of a match under way"});
    room.seat(3, "ann");
    room.seat(2, "bob");
    RoomPlayer bob(fixtureSizes());
    std::vector<std::string> replies;
    // What ann hears; bob's machine reads the same.
    const auto said = [&](const std::vector<Outgoing>& out) {
        for (const std::string& b : to(out, 2))
            EXPECT_TRUE(bob.receive(b, replies)) << bob.error();
        return to(out, 3);
    };
    for (const std::string& m :
         {"room " + kCode + " 1",
          "start\n" + room.recording().substr(0, room.recording().size() - 1)})
        ASSERT_TRUE(bob.receive(m, replies));
    said(room.closeTurn());
    // A resume crossing no pause, then two pauses at once: only the first counts, and the later
    // is dropped without a word (the connection stays).
    EXPECT_TRUE(room.receive(2, "resume").empty());
    EXPECT_EQ(said(room.receive(3, "pause")), std::vector<std::string>{"paused 0 60"});
    EXPECT_TRUE(room.receive(2, "pause").empty());
    EXPECT_EQ(bob.paused(), (RoomPause{0, 60}));
    for (int k = 1; k < 10; ++k)
        EXPECT_TRUE(said(room.closeTurn()).empty());
    EXPECT_EQ(said(room.closeTurn()), std::vector<std::string>{"paused 0 59"});
    EXPECT_EQ(bob.paused(), (RoomPause{0, 59}));
    EXPECT_EQ(room.turn(), 1u);
    EXPECT_EQ(said(room.receive(2, "resume")), std::vector<std::string>{"resumed 1"});
    EXPECT_TRUE(room.receive(3, "resume").empty());  // the same resume from the other
    EXPECT_FALSE(bob.paused());
    EXPECT_EQ(said(room.closeTurn()), std::vector<std::string>{"turn 1"});
    // The second runs out by itself after a minute of the clock's turns.
    said(room.receive(3, "pause"));
    std::vector<std::string> last;
    for (uint32_t k = 0; k < kPauseSeconds * 1000 / kRoomTurnMs; ++k)
        last = said(room.closeTurn());
    EXPECT_EQ(last, (std::vector<std::string>{"resumed 0", "turn 2"}));  // and the turns go on
    EXPECT_EQ(room.turn(), 3u);
    // The third, heard by a seat taken again; a fourth is refused.
    said(room.receive(3, "pause"));
    room.left(2);
    const std::vector<std::string> back = to(room.seat(4, "bob"), 4);
    EXPECT_EQ(back.back(), "paused 0 60");
    said(room.receive(4, "resume"));
    EXPECT_EQ(to(room.receive(3, "pause"), 3),
              std::vector<std::string>{"refused no pauses left: 3 a person"});
    EXPECT_EQ(room.recording().find("pause"), std::string::npos);
}

// Each player's round trip (a turn's send to its hash of it, on the server's clock) and the input
// delay its machine says in its hashes go to everyone about once a second.
TEST(Room, TheLinksAreSaidAboutOnceASecond) {
    Room room(kCode, onScreen(3, kRoomTickLimit, 0), fixtureSizes());
    RoomPlayer ann(fixtureSizes()), bob(fixtureSizes());
    std::vector<std::string> links;
    // Delivers to each machine at its link's time and hands its replies back then.
    const auto deliver = [&](const std::vector<Outgoing>& out, uint64_t sent) {
        for (const auto& [c, ms] : {std::pair<Connection, uint64_t>{1, 80}, {2, 250}}) {
            RoomPlayer& m = c == 1 ? ann : bob;
            std::vector<std::string> replies;
            for (const std::string& b : to(out, c)) {
                ASSERT_TRUE(m.receive(b, replies)) << m.error();
                if (c == 1 && b.rfind("links", 0) == 0) links.push_back(b);
            }
            room.now(sent + ms);
            for (const std::string& r : replies)
                room.receive(c, r);
        }
    };
    room.now(0);
    deliver(room.seat(1, "ann"), 0);
    deliver(room.seat(2, "bob"), 0);
    for (uint64_t turn = 0; turn < 25; ++turn) {
        room.now(turn * kRoomTurnMs);
        deliver(room.closeTurn(), turn * kRoomTurnMs);
    }
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], "links 0:80:200 1:250:200");
    EXPECT_EQ(ann.links(), (std::vector<RoomLink>{{0, 80, 200}, {1, 250, 200}}));
    EXPECT_EQ(bob.links(), ann.links());
}

// A catch-up longer than a message a client reads comes in several, whole turns each, and runs
// to the room's own recording.
TEST(Room, ALongCatchUpComesInMessagesAClientReads) {
    Room room(kCode, onScreen(3, kRoomTickLimit), fixtureSizes());
    room.seat(1, "ann");
    room.seat(2, "bob");
    for (int turn = 0; turn < 40; ++turn) {
        for (int k = 0; k < 200; ++k)
            ASSERT_TRUE(
                room.receive(1, "cmd 0 walk 0 400 " + std::to_string(300 + k) + " 9999").empty());
        room.closeTurn();
    }
    room.left(2);
    RoomPlayer machine(fixtureSizes());
    std::vector<std::string> replies;
    std::size_t catchUps = 0;
    for (const Outgoing& o : room.seat(3, "bob")) {
        if (o.to != 3) continue;
        EXPECT_LE(o.bytes.size(), kMaxMessageBytes);
        catchUps += o.bytes.rfind("catchup ", 0) == 0;
        ASSERT_TRUE(machine.receive(o.bytes, replies)) << machine.error();
    }
    EXPECT_GT(catchUps, 2u);
    EXPECT_EQ(machine.turnsRun(), 40u);
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(machine.recording(), room.recording());
}

// A slow link delays only its own player's commands: they come back later than asked until its
// input delay has risen, while the other's come in time, and the room's turns never wait for it.
TEST(Room, ASlowLinkDelaysOnlyItsOwnPlayersCommands) {
    Server server(onScreen(11, 8000));
    server.connect(RoomPlayer::createMessage({}, "near"), 10, 300);
    server.run(100);
    server.connect(RoomPlayer::joinMessage(kCode, "far"), 400, 300);
    uint64_t startedAt = 0;
    while (!server.ended() && server.now < 200000) {
        server.step();
        if (!server.room->started()) continue;
        if (!startedAt) startedAt = server.now;
        if (server.room->over()) continue;
        // The turns go by the server's clock alone, and the near machine keeps up with them.
        ASSERT_EQ(server.room->turn(), server.now / 100 - (startedAt + 99) / 100 + 1);
        ASSERT_GE(server.at(1).machine->turnsRun() + 1, server.room->turn());
    }
    ASSERT_TRUE(server.ended());
    // Each recorded command matched with what its machine sent: late when its turn is past the
    // turn of the tick it asked for.
    std::array<int, 2> late{}, inTime{};
    std::array<std::vector<std::string>, 2> sent{server.at(1).sent, server.at(2).sent};
    for (const auto& line : commandLines(server.room->recording())) {
        const std::string& command = line.second;
        const uint64_t tick = line.first;
        const std::size_t player = command[command.find(' ') + 1] - '0';
        auto& mine = sent[player];
        const auto found = std::find_if(mine.begin(), mine.end(), [&](const std::string& s) {
            return s.substr(s.find(' ', 4) + 1) == command;
        });
        ASSERT_NE(found, mine.end()) << command;
        const uint64_t asked = std::stoull(found->substr(4));
        ++(tick > asked ? late : inTime)[player];
        mine.erase(found);
    }
    EXPECT_EQ(late[0], 0);
    EXPECT_GT(inTime[0], 5);
    EXPECT_GT(late[1], 0);
    EXPECT_GT(inTime[1], late[1]);
    // The near delay fell to the least after 50 in time; the far one rose to what its round trip
    // of 800 ms needs and no further: a command sent as turn k comes in asks for turn k + 1 +
    // delay, which closes (1 + delay) turns of 100 ms after turn k, and reaches the server 800 ms
    // after turn k.
    EXPECT_LE(server.at(1).mostDelay, kFirstDelayTurns);
    EXPECT_EQ(server.at(1).machine->inputDelayTurns(), 1u);
    EXPECT_GE(server.at(2).mostDelay, 7u);
    EXPECT_LE(server.at(2).mostDelay, 8u);
    EXPECT_EQ(server.at(2).machine->recording(), server.room->recording());
}

// A machine whose generator parts from the others' is told at the turn it happened, and only it:
// the room keeps the evidence and the match goes on with the one that agrees.
TEST(Room, APlantedDesyncIsToldToItsMachineAloneWithinTheTurn) {
    Server server(onScreen(4, 1500));
    server.connect(RoomPlayer::createMessage({}, "ann"), 10, 300);
    server.run(100);
    server.connect(RoomPlayer::joinMessage(kCode, "bob"), 10, 300).machine->nudgeAt(505);
    server.run(100000);
    ASSERT_TRUE(server.ended());
    EXPECT_FALSE(server.at(1).machine->desync());
    const auto& told = server.at(2).machine->desync();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->rfind("510 the state hash differs: the referee's ", 0), 0u) << *told;
    EXPECT_EQ(server.at(2).toldAt, 510u);  // before its next turn ran
    ASSERT_EQ(server.room->desyncEvidence().size(), 1u);
    const RoomDesync& d = server.room->desyncEvidence()[0];
    EXPECT_EQ(d.player, 1);
    EXPECT_EQ(d.turn, 50u);
    EXPECT_EQ(d.tick, 510u);
    EXPECT_NE(d.referee, d.client);
    EXPECT_NE(told->find(hex16(d.client)), std::string::npos);
    EXPECT_EQ(server.room->desyncs().size(), 1u);
    // The match went on to its end: the agreeing machine's recording is the room's; the other
    // ran the same commands to a state of its own.
    EXPECT_EQ(server.room->referee()->world().tick, 1500u);
    EXPECT_EQ(server.at(1).machine->recording(), server.room->recording());
    const std::string& room = server.room->recording();
    const std::string& parted = server.at(2).machine->recording();
    const auto head = [](const std::string& r) { return r.substr(0, r.rfind("\nend ")); };
    EXPECT_EQ(head(parted), head(room));
    EXPECT_NE(parted, room);
}

// A server of many rooms sends each turn before its referee runs it: the two halves say what
// closeTurn says, in the same order (the turn, then `over` after the last), and the turn's
// message is out before any of its ticks has run. Whatever comes in between (a hash of the turn
// just sent) runs the referee first, so it is compared, not taken for late.
TEST(Room, ATurnIsSentBeforeItsRefereeRunsAndSaysWhatClosingItSays) {
    Room whole(kCode, onScreen(6, 50), fixtureSizes()),
        halves(kCode, onScreen(6, 50), fixtureSizes());
    for (Room* room : {&whole, &halves}) {
        room->seat(1, "ann");
        room->seat(2, "bob");
        EXPECT_TRUE(room->receive(1, "cmd 20 walk 0 400 300 9999").empty());
    }
    RoomPlayer ann(fixtureSizes());
    std::vector<std::string> replies;
    ASSERT_TRUE(ann.receive("room " + kCode + " 0", replies));
    ASSERT_TRUE(ann.receive("start\n" + halves.recording().substr(0, halves.recording().size() - 1),
                            replies));
    for (uint64_t turn = 0; !halves.over(); ++turn) {
        ASSERT_LT(turn, 5u);
        const std::vector<Outgoing> closed = whole.closeTurn();
        std::vector<Outgoing> said = halves.sendTurn();
        EXPECT_EQ(halves.referee()->world().tick, turn * kRoomTurnTicks) << turn;
        EXPECT_EQ(halves.turn(), turn + 1);
        ASSERT_EQ(to(said, 1).size(), 1u);
        ASSERT_TRUE(ann.receive(to(said, 1)[0], replies)) << ann.error();
        std::vector<Outgoing> referee;
        if (turn == 2) {
            // A hash of the turn sent, before its referee ran: compared (this one differs).
            const std::string wrong = "hash 2 0123456789abcdef";
            ASSERT_NE(replies.back(), wrong);
            referee = halves.receive(1, wrong);
            EXPECT_EQ(to(referee, 1).at(0).rfind("desync 30 the state hash differs", 0), 0u);
        } else {
            referee = halves.refereeTurn();
        }
        EXPECT_EQ(halves.referee()->world().tick, (turn + 1) * kRoomTurnTicks);
        for (Outgoing& o : referee)
            if (o.bytes.rfind("desync", 0) != 0) said.push_back(std::move(o));
        EXPECT_EQ(to(said, 1), to(closed, 1)) << turn;
        EXPECT_EQ(to(said, 2), to(closed, 2)) << turn;
        for (const std::string& bytes : to(said, 1))
            if (bytes.rfind("over", 0) == 0) {
                ASSERT_TRUE(ann.receive(bytes, replies)) << ann.error();
            }
        EXPECT_TRUE(halves.refereeTurn().empty());  // once a turn
    }
    EXPECT_TRUE(whole.over() && ann.over());
    EXPECT_TRUE(whole.closeTurn().empty());
    EXPECT_EQ(halves.recording(), whole.recording());
    EXPECT_EQ(ann.recording(), whole.recording());
    ASSERT_EQ(halves.desyncEvidence().size(), 1u);
    EXPECT_EQ(halves.desyncEvidence()[0].turn, 2u);
}

// Queued turns wait for their slices: nothing runs and nothing is sent as they come, a turn run
// in part sends its hash only after its last tick, the end waits for the last turn, and the
// replies and the recording are those of a machine that ran each turn as it came. A turn the
// rules cannot run stops the machine when its slice comes.
TEST(RoomPlayer, QueuedTurnsRunInSlicesAsTheyWouldHaveRunAtOnce) {
    const std::vector<std::string> messages = {
        "room " + kCode + " 1",
        "start\nseed 1\nscreen 1280x720\nlanguage 0\nrules 6\nplayer 0 a\nplayer 1 b",
        "turn 0\n0 walk 1 400 300 1",
        "turn 1",
        "turn 2\n20 walk 0 500 500 1\n20 train 1 2 kozkatona",
        "over 2"};
    RoomPlayer atOnce(fixtureSizes()), queued(fixtureSizes());
    queued.queueTurns(true);
    std::vector<std::string> expected, replies;
    for (const std::string& m : messages) {
        ASSERT_TRUE(atOnce.receive(m, expected)) << atOnce.error();
        ASSERT_TRUE(queued.receive(m, replies)) << queued.error();
    }
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_TRUE(atOnce.over());
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(queued.queued(), 3u);
    EXPECT_EQ(queued.queuedTicks(), 30u);
    EXPECT_EQ(queued.turnsHeard(), 3u);
    EXPECT_FALSE(queued.over());
    ASSERT_TRUE(queued.runQueuedTicks(9, replies));
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(queued.turnsRun(), 0u);
    ASSERT_TRUE(queued.runQueuedTicks(2, replies));
    EXPECT_EQ(replies, std::vector<std::string>{expected[0]});
    EXPECT_EQ(queued.queuedTicks(), 19u);
    ASSERT_TRUE(queued.runQueued(1, replies));  // the rest of turn 1
    EXPECT_EQ(queued.queuedTicks(), 10u);
    EXPECT_FALSE(queued.over());
    ASSERT_TRUE(queued.runQueued(5, replies));
    EXPECT_EQ(replies, expected);
    EXPECT_TRUE(queued.over());
    EXPECT_EQ(queued.recording(), atOnce.recording());

    RoomPlayer stops(fixtureSizes());
    stops.queueTurns(true);
    for (std::size_t k = 0; k < 2; ++k)
        ASSERT_TRUE(stops.receive(messages[k], replies));
    ASSERT_TRUE(stops.receive("turn 0\n0 walk 3 1 1 1", replies)) << stops.error();
    EXPECT_FALSE(stops.runQueued(1, replies));
    EXPECT_NE(stops.error().find("there is no player 3"), std::string::npos) << stops.error();
    EXPECT_FALSE(stops.runQueuedTicks(1, replies));
}

// Commands that come back late raise the input delay to what they were short of, once: three of
// one late turn by one turn, not three; a later one sent with the raised delay and late again
// raises it from there.
TEST(RoomPlayer, CommandsLateInOneTurnRaiseTheDelayOnce) {
    RoomPlayer m(fixtureSizes());
    std::vector<std::string> replies;
    const auto hear = [&](const std::string& message) {
        ASSERT_TRUE(m.receive(message, replies)) << m.error();
    };
    const auto walk = [](int32_t x) {
        PlayerCommand c;
        c.player = 1;
        c.x = x, c.y = 300;
        c.ids = {9998};
        return c;
    };
    hear("room " + kCode + " 1");
    hear("start\nseed 1\nscreen 1280x720\nlanguage 0\nrules 6\nplayer 0 a\nplayer 1 b");
    ASSERT_EQ(m.inputDelayTurns(), kFirstDelayTurns);
    EXPECT_EQ(m.give({walk(400), walk(401), walk(402)}),
              (std::vector<std::string>{"cmd 20 walk 1 400 300 9998", "cmd 20 walk 1 401 300 9998",
                                        "cmd 20 walk 1 402 300 9998"}));
    for (const char* turn : {"turn 0", "turn 1", "turn 2"})
        hear(turn);
    hear("turn 3\n30 walk 1 400 300 9998\n30 walk 1 401 300 9998\n30 walk 1 402 300 9998");
    EXPECT_EQ(m.inputDelayTurns(), kFirstDelayTurns + 1);
    EXPECT_EQ(m.give({walk(403)}), std::vector<std::string>{"cmd 70 walk 1 403 300 9998"});
    for (const char* turn : {"turn 4", "turn 5", "turn 6", "turn 7"})
        hear(turn);
    hear("turn 8\n80 walk 1 403 300 9998");
    EXPECT_EQ(m.inputDelayTurns(), kFirstDelayTurns + 2);
}

// A machine reads only what a server sends, in its order: anything else stops it with what was
// wrong, and it reads nothing more.
TEST(RoomPlayer, WhatTheServerMayNotSendStopsTheMachine) {
    const std::string seated = "room " + kCode + " 1";
    const std::string start =
        "start\nseed 1\nscreen 1280x720\nlanguage 0\nrules 6\nplayer 0 a\n"
        "player 1 b";
    struct Row {
        std::vector<std::string> messages;  // the last is the one refused
        std::string says;
    };
    const Row rows[] = {
        {{"refused the room is full"}, "the server refused: the room is full"},
        {{start}, "not a message the server sends now"},
        {{"room 0123 0"}, "not a seat"},
        {{"room " + kCode + " 4"}, "not a seat"},
        {{seated, seated}, "not a seat"},
        {{seated, "waiting x"}, "not a list of players"},
        {{seated, "start\nseed 1\nscreen 1280x720\nlanguage 0\nrules 3"}, "names no player 1"},
        {{seated, "start\nseed 1\nscreen 1280x720\nlanguage 0\nrules 6\nplayer 0 a"},
         "names no player 1"},
        {{seated, start + "\n0 walk 0 1 1 1"}, "holds more than its header"},
        {{seated,
          "start\nseed 1\nscreen 1280x720\nlanguage 0\nrules 6\nplayer 0 a\nplayer 1 b "
          "# b"},
         "is not written as it reads"},
        {{seated, start, "turn 1"}, "turn 1 when turn 0 is next"},
        {{seated, start, "turn 0\n5 walk 0 1 1 1"}, "turn 0: \"5 walk 0 1 1 1\""},
        {{seated, start, "turn 0\n0 resume"}, "not a command: \"resume\""},
        {{seated, start, "turn 0\n0 walk 3 1 1 1"}, "there is no player 3"},
        {{seated, start, "turn 0\n0"}, "separated by one space"},
        {{seated, start, "turn 0", "over 3"}, "the end after turn 3 when 1 turns have come"},
        {{seated, start, "turn 0\n\n"}, "turn 0: \"\""},
        {{seated, start, "hash 0 0123456789abcdef"}, "not a message the server sends now"},
        {{seated, start, "turn 0", "over 0", "turn 1"}, "not a message the server sends now"},
        {{seated, "left 0"}, "not a message the server sends now"},
        {{"room " + kCode + " watcher", seated}, "not a seat"},
        {{"room " + kCode + " watchers"}, "not a seat"},
        {{seated, start, "left 2"}, "not a player: \"left 2\""},
        {{seated, start, "back x"}, "not a player"},
        {{seated, start, "turn 0", "catchup 1 1"}, "not a catch-up after turn 1"},
        {{seated, start, "catchup 2 1"}, "not a catch-up after turn 0"},
        {{seated, start, "catchup 1 2", "catchup 2 3"}, "not a catch-up after turn 1"},
        {{seated, start, "catchup 2 2\n15 walk 0 1 1 1"}, "the catch-up to turn 2: \"15 walk"},
        {{seated, start, "catchup 2 2\n20 walk 0 1 1 1"}, "the catch-up to turn 2: \"20 walk"},
        {{seated, start, "catchup 2 2\n10 walk 0 1 1 1\n0 walk 0 1 1 1"},
         "the catch-up to turn 2: \"0 walk"},
        {{seated, start, "catchup 2 2\n0 dance 0"}, "turn 0: "},
        {{seated, start, "waiting-for 2 5"}, "not a wait for a player"},
        {{seated, start, "waiting-for 1 x"}, "not a wait for a player"},
        {{seated, "waiting-for 1 5"}, "not a message the server sends now"},
        {{seated, "paused 0 5"}, "not a pause"},
        {{seated, start, "paused 2 5"}, "not a pause"},
        {{seated, start, "resumed x"}, "not a pause"},
        {{seated, start, "links 0:80"}, "not the links"},
        {{seated, start, "speed 300"}, "not a speed"},
        {{seated, start, "turn 0", "speed 100"}, "not a message the server sends now"},
        {{seated, start, "links 2:80:200"}, "not the links"},
        {{seated, start, "links 0:80:x"}, "not the links"},
    };
    for (const Row& r : rows) {
        RoomPlayer p(fixtureSizes());
        std::vector<std::string> replies;
        for (std::size_t k = 0; k + 1 < r.messages.size(); ++k)
            ASSERT_TRUE(p.receive(r.messages[k], replies)) << r.messages[k] << ": " << p.error();
        EXPECT_FALSE(p.receive(r.messages.back(), replies)) << r.messages.back();
        EXPECT_NE(p.error().find(r.says), std::string::npos)
            << r.messages.back() << ": " << p.error();
        EXPECT_FALSE(p.receive("turn 0", replies));
    }
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
