// How soon the window's session plays on after a rejoin of a 20-minute match, without the
// drawing: build/bench/bench/skirmish_room_rejoin [TICKS [SEED]]
// Two seats of slow reference players play a room in this process to tick 120,000 (20 minutes
// of game time; seed 3 leaves it undecided) as fast as it runs; the second drops and a
// RoomSession takes its seat again by its name. Timed from the join to the session running
// live (its catch-up done, in slices of a frame's work, one slice per `advance` of 16 ms): the
// core's part of the window's rejoin, which draws a frame after each slice besides.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "match/picture_sizes.h"
#include "match/room.h"
#include "players/reference_player.h"
#include "session/room_session.h"

namespace {

using namespace skirmish;
using Clock = std::chrono::steady_clock;

const std::string kCode = "0123456789abcdef";
// How often the seats' players act: slow enough that the match goes on for 20 minutes.
constexpr uint32_t kReactionMs = 30000;

struct Seat {
    Connection id;
    RoomPlayer machine;
    ReferencePlayer person{kReactionMs};
    std::deque<std::string> inbox;
    Seat(Connection c, const LoadedSizes& sizes) : id(c), machine(sizes) {}
};

int run(uint64_t ticks, uint32_t seed) {
    LoadedSizes sizes;
    std::string error;
    if (!loadPictureSizes(SKIRMISH_ASSETS, sizes, error)) {
        std::fprintf(stderr, "room_rejoin: %s\n", error.c_str());
        return 1;
    }
    RoomSettings settings;
    settings.seed = seed;
    Room room(kCode, settings, sizes);
    std::deque<Seat> seats;
    seats.emplace_back(1, sizes);
    seats.emplace_back(2, sizes);
    const auto post = [&](const std::vector<Outgoing>& out) {
        for (const Outgoing& o : out)
            for (Seat& s : seats)
                if (s.id == o.to) s.inbox.push_back(o.bytes);
    };
    post(room.seat(1, "ann"));
    post(room.seat(2, "bob"));
    // The match to `ticks`, a turn at a time, every seat's replies and commands back at once.
    const auto deliver = [&] {
        for (Seat& s : seats)
            for (; !s.inbox.empty(); s.inbox.pop_front()) {
                std::vector<std::string> replies;
                if (!s.machine.receive(s.inbox.front(), replies)) {
                    std::fprintf(stderr, "room_rejoin: %s\n", s.machine.error().c_str());
                    std::exit(1);
                }
                for (const std::string& r : replies)
                    post(room.receive(s.id, r));
            }
    };
    deliver();
    while (room.turn() * kRoomTurnTicks < ticks && !room.over()) {
        for (Seat& s : seats) {
            if (!s.machine.started()) continue;
            Match& m = s.machine.match();
            for (const Input& in : s.person.act(m.world()))
                m.input(in);
            for (const std::string& c : s.machine.give(m.takeGiven()))
                post(room.receive(s.id, c));
        }
        post(room.closeTurn());
        deliver();
    }
    if (room.over()) {
        std::fprintf(stderr, "room_rejoin: the match ended at turn %llu, before tick %llu\n",
                     static_cast<unsigned long long>(room.turn()),
                     static_cast<unsigned long long>(ticks));
        return 1;
    }
    post(room.left(2));
    seats.pop_back();

    // The seat taken again by a session, as the window's.
    RoomSessionOptions options;
    options.create = false;
    options.code = kCode;
    options.name = "bob";
    RoomSession session(sizes, options);
    const Clock::time_point began = Clock::now();
    std::string name, code, why;
    if (!Room::parseJoin(session.hello(), code, name, why)) {
        std::fprintf(stderr, "room_rejoin: %s\n", why.c_str());
        return 1;
    }
    std::deque<std::string> toSession;
    for (const Outgoing& o : room.seat(3, name))
        if (o.to == 3) toSession.push_back(o.bytes);
    int slices = 0;
    for (;;) {
        for (; !toSession.empty(); toSession.pop_front())
            if (!session.received(toSession.front())) {
                std::fprintf(stderr, "room_rejoin: %s\n", session.error().c_str());
                return 1;
            }
        session.advance(16);
        ++slices;
        for (const std::string& bytes : session.takeOutgoing())
            for (const Outgoing& o : room.receive(3, bytes))
                if (o.to == 3) toSession.push_back(o.bytes);
        if (session.started() && !session.catchingUp() && session.world().tick + 30 >= ticks) break;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    std::printf(
        "a rejoin of a %llu-tick match: the session plays on after %.2f s (%d advances of at "
        "most %d ticks, no drawing)\n",
        static_cast<unsigned long long>(ticks), seconds, slices, kCatchUpSliceTicks);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return run(argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 120000,
               argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 3);
}
