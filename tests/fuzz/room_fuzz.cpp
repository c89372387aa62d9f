// A room of the match server under any messages from its peers, and a player's machine under any
// messages from its server. The input is split at each form feed into steps; the first byte of
// the whole input says which of the two is fuzzed.
//
// The room: an honest player (alice) made it and answers everything it sends her; each step is
// the server's clock closing a turn, a stranger's message (from one of three connections, which
// may join, command, hash or send garbage), a stranger leaving, or an honest second player (bob)
// asking to join. Whatever the strangers do, the room never breaks, its referee's world keeps
// every invariant, and while alice has not been refused her recording is the room's, byte for
// byte.
//
// The machine: every step is a message from the server; a bad one ends the machine's match with
// its reason, never more, and its world keeps every invariant.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_world.h"
#include "match/room.h"

using namespace skirmish;

namespace {

constexpr Connection kAlice = 1, kBob = 2, kFirstStranger = 3;
// Short matches: the room ends undecided at this tick, so a run ends within a few dozen turns.
constexpr uint64_t kTickLimit = 300;
// A dropped seat is waited for this long (20 turns), then its side gives up or, in an input of
// an odd number of steps, the computer takes it.
constexpr uint32_t kDropWait = 2;
// The most turns the clock may take to end the match after the strangers are done: its ticks, a
// drop's wait and a pause under way.
constexpr uint64_t kMostTurns =
    kTickLimit / kRoomTurnTicks + (kDropWait + kPauseSeconds) * 1000 / kRoomTurnMs + 10;

std::vector<std::string> steps(const std::string& bytes) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\f', at), bytes.size());
        out.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// An honest player's machine seated in the room, answering all it is sent.
struct Honest {
    Connection connection;
    RoomPlayer machine{fuzz::sizes()};
    bool refused = false;  // the room refused it (a stranger took its seat): it is out
};

void fuzzRoom(const std::vector<std::string>& input) {
    RoomSettings settings;
    settings.screen = {640, 480};
    settings.seed = 5;
    settings.tickLimit = kTickLimit;
    settings.dropWait = kDropWait;
    settings.afterWait = input.size() % 2 ? AfterWait::computer : AfterWait::win;
    Room room("0123456789abcdef", settings, fuzz::sizes());
    Honest alice{kAlice}, bob{kBob};
    bool bobAsked = false;

    // Delivers what the room said to the honest players, and their answers back, until quiet.
    const auto deliver = [&](std::vector<Outgoing> outs) {
        while (!outs.empty()) {
            std::vector<Outgoing> next;
            for (const Outgoing& o : outs) {
                if (o.bytes.size() > 16 * kMaxMessageBytes) fail("a message beyond any bound");
                for (Honest* h : {&alice, &bob}) {
                    if (o.to != h->connection || h->refused) continue;
                    std::vector<std::string> replies;
                    if (!h->machine.receive(o.bytes, replies)) {
                        h->refused = true;
                        continue;
                    }
                    for (const std::string& r : replies) {
                        std::vector<Outgoing> more = room.receive(h->connection, r);
                        next.insert(next.end(), more.begin(), more.end());
                    }
                }
            }
            outs = std::move(next);
        }
    };

    deliver(room.seat(kAlice, "alice"));
    for (const std::string& step : input) {
        if (step.empty()) {
            deliver(room.closeTurn());
            continue;
        }
        const auto what = static_cast<uint8_t>(step[0]);
        const Connection stranger = kFirstStranger + what % 3;
        const std::string body = step.substr(1);
        switch (what / 3 % 4) {
            case 0:
                deliver(room.closeTurn());
                break;
            case 1:
                deliver(room.left(stranger));
                break;
            case 2:
                if (!bobAsked) {
                    bobAsked = true;
                    deliver(room.receive(kBob, RoomPlayer::joinMessage(room.code(), "bob")));
                    break;
                }
                [[fallthrough]];
            default:
                deliver(room.receive(stranger, body));
                break;
        }
        if (room.over()) break;
    }
    // The clock runs the match to its end.
    for (uint64_t turn = 0; room.started() && !room.over() && turn <= kMostTurns; ++turn)
        deliver(room.closeTurn());
    if (room.started() && !room.over()) fail("the room did not end at its tick limit");
    if (const Match* referee = room.referee()) fuzz::checkInvariants(referee->world());
    if (!alice.refused && room.started() && alice.machine.recording() != room.recording())
        fail("alice's recording is not the room's");
}

void fuzzMachine(const std::vector<std::string>& input) {
    RoomPlayer machine(fuzz::sizes());
    std::vector<std::string> replies;
    for (const std::string& message : input)
        if (!machine.receive(message, replies)) break;
    if (machine.started()) fuzz::checkInvariants(machine.match().world());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        fuzzRoom(steps(bytes));
    else
        fuzzMachine(steps(bytes));
    return 0;
}
