// Lockstep turns in one process: the turn messages on the wire, the loopback network's delays,
// losses and reordering, and machines that run the same match from the same commands, turn by
// turn, naming the turn their hashes part.
#include <numeric>

#include "fixture.h"
#include "match/hash.h"
#include "match/lockstep.h"
#include "match/verbs.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

TEST(Lockstep, ATurnMessageRoundTripsAndABadOneIsNamed) {
    const TurnMessage m{1, 7, {"press left 400 300", "key 39"}, 4, 0x0123456789abcdefull};
    EXPECT_EQ(encodeTurn(m), "turn 1 7 4 0123456789abcdef 2\npress left 400 300\nkey 39\n");
    TurnMessage back;
    std::string error;
    ASSERT_TRUE(decodeTurn(encodeTurn(m), back, error)) << error;
    EXPECT_EQ(back, m);
    const TurnMessage first{0, 2, {}, std::nullopt, 0};
    ASSERT_TRUE(decodeTurn(encodeTurn(first), back, error)) << error;
    EXPECT_EQ(back, first);

    struct Row {
        std::string bytes;
        const char* says;
    };
    const Row rows[] = {
        {"", "ends with a newline"},
        {"turn 1 7 4 0123456789abcdef 0", "ends with a newline"},
        {"go 1 7 4 0123456789abcdef 0\n", "starts \"turn PLAYER"},
        {"turn 1 7 4 0123456789abcdef\n", "starts \"turn PLAYER"},
        {"turn 256 7 4 0123456789abcdef 0\n", "not a player: \"256\""},
        {"turn 1 -7 4 0123456789abcdef 0\n", "not a turn: \"-7\""},
        {"turn 1 7 7 0123456789abcdef 0\n", "not a turn run before turn 7: \"7\""},
        {"turn 1 7 4 0123456789abcdeg 0\n", "not a 16-digit hexadecimal hash"},
        {"turn 1 7 4 123 0\n", "not a 16-digit hexadecimal hash"},
        {"turn 1 7 4 0123456789ABCDEF 0\n", "not a 16-digit hexadecimal hash"},
        {"turn 01 7 4 0123456789abcdef 0\n", "not a player: \"01\""},
        {"turn 1 7 4 0123456789abcdef 00\n", "not a count of commands"},
        {"turn 1 7 4 0123456789abcdef 257\n", "not a count of commands from 0 to 256"},
        {"turn 1 7 4 0123456789abcdef 2\nkey 39\n", "says 2 commands and carries 1"},
        {"turn 1 7 4 0123456789abcdef 1\nkey 39\nkey 40\n", "says 1 commands and carries 2"},
        {"turn 1 7 4 0123456789abcdef 1\n\n", "command 1 is empty"},
        {"turn 1 7 4 0123456789abcdef 1\nkey\t39\n", "command 1 is not text"},
        {"turn 1 7 4 0123456789abcdef 1\n" + std::string(4097, 'k') + "\n",
         "longer than 4096 characters"},
    };
    for (const Row& r : rows) {
        TurnMessage out;
        EXPECT_FALSE(decodeTurn(r.bytes, out, error)) << r.bytes;
        EXPECT_NE(error.find(r.says), std::string::npos) << r.bytes << ": " << error;
    }
}

// Over a link that delays, jitters and loses packets, every packet arrives once, in its own time:
// out of the order sent, late by the lost copies' resends, never before its delay.
TEST(Lockstep, TheLoopbackNetworkDeliversEveryPacketOnceOverABadLink) {
    LoopbackNetwork net(2, {150, 50, 20, 0}, 7);
    for (int k = 0; k < 500; ++k)
        net.endpoint(0).send(1, std::to_string(k));
    std::vector<int> got;
    PlayerId from = 9;
    std::string bytes;
    net.advance(149);
    EXPECT_FALSE(net.endpoint(1).receive(from, bytes));  // nothing before the delay
    for (int ms = 0; ms < 5000; ++ms) {
        net.advance(1);
        while (net.endpoint(1).receive(from, bytes)) {
            EXPECT_EQ(from, 0);
            got.push_back(std::stoi(bytes));
        }
    }
    ASSERT_EQ(got.size(), 500u);
    EXPECT_FALSE(std::is_sorted(got.begin(), got.end()));
    std::sort(got.begin(), got.end());
    std::vector<int> each(500);
    std::iota(each.begin(), each.end(), 0);
    EXPECT_EQ(got, each);
    EXPECT_GT(net.resent(), 50u);
    EXPECT_FALSE(net.endpoint(0).receive(from, bytes));
}

// A match of its own that hashes what it is told and when: enough to see whether two machines
// ran the same commands at the same ticks, and to plant a desync.
class Tally final : public TurnSimulation {
  public:
    bool apply(PlayerId player, const std::string& command, std::string& error) override {
        if (command == "refuse") return error = "refused", false;
        state_ = state_ * 1000003 + ticks_ * 31 + player * 7 + std::hash<std::string>{}(command);
        return true;
    }
    void tick() override {
        ++ticks_;
        if (ticks_ == nudgeAt) ++state_;
    }
    uint64_t hash() const override { return state_ ^ ticks_; }
    uint64_t nudgeAt = 0;  // a tick at which this machine's state goes its own way

  private:
    uint64_t state_ = 1, ticks_ = 0;
};

// Runs the machines on the network's clock, a millisecond a step, each turn of ten ticks taking
// 100 ms as at the game's speed, giving each player's commands from `give` as it goes, until
// every machine has run `turns` turns or stopped.
template <typename Give>
void play(LoopbackNetwork& net, std::vector<TurnClient>& clients, uint64_t turns, Give give) {
    std::vector<bool> stopped(clients.size());
    for (uint64_t ms = 0; ms < turns * 100 + 60000; ++ms) {
        const uint64_t due = std::min(turns, ms / 100 + 1);
        bool done = true;
        for (std::size_t p = 0; p < clients.size(); ++p) {
            if (stopped[p]) continue;
            if (ms % 100 == 0) give(static_cast<PlayerId>(p), clients[p]);
            stopped[p] = !clients[p].update(due);
            done = done && (stopped[p] || clients[p].turn() == turns);
        }
        if (done) return;
        net.advance(1);
    }
}

TEST(Lockstep, EveryMachineRunsTheSameCommandsAtTheSameTicks) {
    for (const Link link : {Link{}, Link{150, 50, 5, 0}, Link{30, 200, 25, 0}}) {
        SCOPED_TRACE(std::to_string(link.delayMs) + " ms, " + std::to_string(link.lossPercent) +
                     " %");
        LoopbackNetwork net(3, link, 11);
        std::vector<Tally> sims(3);
        std::vector<TurnClient> clients;
        for (PlayerId p = 0; p < 3; ++p)
            clients.emplace_back(p, std::vector<PlayerId>{0, 1, 2}, TurnConfig{10, 3},
                                 net.endpoint(p), sims[p]);
        Rng r(5);
        play(net, clients, 200, [&](PlayerId p, TurnClient& c) {
            for (uint32_t n = r.below(3); n > 0; --n)
                c.give("say " + std::to_string(p) + " " + std::to_string(r.below(1000)));
        });
        for (const TurnClient& c : clients) {
            EXPECT_EQ(c.turn(), 200u);
            EXPECT_FALSE(c.desync());
            EXPECT_EQ(c.error(), "");
            EXPECT_EQ(c.ran(), clients[0].ran());
        }
        EXPECT_EQ(sims[1].hash(), sims[0].hash());
        EXPECT_EQ(sims[2].hash(), sims[0].hash());
        EXPECT_GT(clients[0].ran().size(), 300u);
        // Each command ran three turns after the turn it was given in, at a turn's first tick.
        for (const auto& ran : clients[0].ran())
            EXPECT_EQ(ran.tick % 10, 0u);
        EXPECT_EQ(clients[0].ran().front().tick, 30u);
    }
}

// A turn waits for every player's commands: with one machine silent the others stop at the
// first turn that needs its commands, and name it.
TEST(Lockstep, ATurnWaitsForEveryPlayer) {
    LoopbackNetwork net(2, {40, 0, 0, 0}, 3);
    Tally a, b;
    TurnClient first(0, {0, 1}, TurnConfig{10, 2}, net.endpoint(0), a);
    TurnClient second(1, {0, 1}, TurnConfig{10, 2}, net.endpoint(1), b);
    for (int ms = 0; ms < 1000; ++ms) {
        ASSERT_TRUE(first.update());
        net.advance(1);
    }
    EXPECT_EQ(first.turn(), 2u);
    EXPECT_EQ(first.waitingFor(), std::vector<PlayerId>{1});
    for (int ms = 0; ms < 1000; ++ms) {
        ASSERT_TRUE(first.update(50));
        ASSERT_TRUE(second.update(50));
        net.advance(1);
    }
    EXPECT_EQ(first.turn(), 50u);
    EXPECT_EQ(second.turn(), 50u);
    EXPECT_EQ(a.hash(), b.hash());
}

// A machine whose state goes its own way at a chosen tick is named by the others, and names
// them, within one turn of it: the turn, its last tick and both hashes.
TEST(Lockstep, APlantedDesyncIsNamedWithItsTurnAndTick) {
    LoopbackNetwork net(2, {150, 50, 5, 0}, 9);
    std::vector<Tally> sims(2);
    sims[1].nudgeAt = 437;  // in turn 43
    std::vector<TurnClient> clients;
    for (PlayerId p = 0; p < 2; ++p)
        clients.emplace_back(p, std::vector<PlayerId>{0, 1}, TurnConfig{10, 2}, net.endpoint(p),
                             sims[p]);
    play(net, clients, 100, [](PlayerId, TurnClient&) {});
    for (PlayerId p = 0; p < 2; ++p) {
        SCOPED_TRACE(int{p});
        ASSERT_TRUE(clients[p].desync());
        const Desync& d = *clients[p].desync();
        EXPECT_EQ(d.turn, 43u);
        EXPECT_EQ(d.tick, 440u);
        EXPECT_EQ(d.player, 1 - p);
        EXPECT_NE(d.mine, d.theirs);
        EXPECT_LE(clients[p].turn(), 43u + 2 + 2);
    }
}

// A peer is outside input: a message for a turn it may not send now, twice for one turn, in
// another player's name or with a command the match refuses stops the match with its name.
TEST(Lockstep, AMessageAPlayerMayNotSendStopsTheMatch) {
    struct Row {
        std::string bytes;
        const char* says;
    };
    const Row rows[] = {
        {"turn 1 1 - 0000000000000000 0\n", "commands for turn 1, outside the turns"},
        {"turn 1 9 6 0000000000000000 0\n", "commands for turn 9, outside the turns"},
        {"turn 1 6 3 0000000000000000 0\n", "commands for turn 6, outside the turns"},
        {"turn 0 2 - 0000000000000000 0\n", "a message in the name of player 0"},
        {"turn 1 3 - 0000000000000000 0\n", "with a hash after turn none"},
        {"turn 1 2 - 0000000000000000 0\nturn 1 2 - 0000000000000000 0\n", "says 0 commands"},
        {"turn 1 2 - 0000000000000000 1\nrefuse\n", "player 1: refused"},
        {"turn 1 2 - 0000000000000000 1\nkey 39", "ends with a newline"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes);
        LoopbackNetwork net(2, {}, 1);
        Tally sim;
        TurnClient client(0, {0, 1}, TurnConfig{10, 2}, net.endpoint(0), sim);
        net.endpoint(1).send(0, r.bytes);
        net.advance(0);
        bool running = true;
        for (int k = 0; k < 10 && running; ++k)
            running = client.update();
        EXPECT_FALSE(running);
        EXPECT_NE(client.error().find(r.says), std::string::npos) << client.error();
    }
    // The same turn twice, in two messages.
    LoopbackNetwork net(2, {}, 1);
    Tally sim;
    TurnClient client(0, {0, 1}, TurnConfig{10, 2}, net.endpoint(0), sim);
    net.endpoint(1).send(0, "turn 1 2 - 0000000000000000 0\n");
    net.endpoint(1).send(0, "turn 1 2 - 0000000000000000 0\n");
    net.advance(0);
    EXPECT_FALSE(client.update());
    EXPECT_NE(client.error().find("turn 2 sent twice"), std::string::npos) << client.error();
}

// The real match on two machines: the first player's clicks and keys, through a bad link, reach
// both at the same ticks; both end in the same state, the state a match given those inputs at
// those ticks ends in.
TEST(Lockstep, TwoMachinesPlayOneMatchToTheSameHash) {
    const MatchStart start{21, {1280, 720}, std::nullopt};
    std::vector<Match> matches;
    matches.reserve(2);
    matches.emplace_back(start, fixtureSizes());
    matches.emplace_back(start, fixtureSizes());
    std::vector<MatchTurns> sims{MatchTurns(matches[0]), MatchTurns(matches[1])};
    LoopbackNetwork net(2, {150, 50, 5, 0}, 4);
    std::vector<TurnClient> clients;
    for (PlayerId p = 0; p < 2; ++p)
        clients.emplace_back(p, std::vector<PlayerId>{0, 1}, TurnConfig{}, net.endpoint(p),
                             sims[p]);
    Rng r(8);
    play(net, clients, 300, [&](PlayerId p, TurnClient& c) {
        if (p != 0) return;
        Input in{static_cast<Input::Kind>(r.below(Input::release + 1)), MouseButton::left,
                 static_cast<int32_t>(r.below(1280)), static_cast<int32_t>(r.below(600)), 0};
        c.give(inputWords(in));
    });
    ASSERT_EQ(clients[0].turn(), 300u);
    ASSERT_EQ(clients[1].turn(), 300u);
    EXPECT_FALSE(clients[0].desync());
    EXPECT_EQ(stateHash(matches[1].world()), stateHash(matches[0].world()));
    EXPECT_EQ(matches[0].world().tick, 3000u);

    Match alone(start, fixtureSizes());
    std::size_t next = 0;
    const auto& ran = clients[0].ran();
    ASSERT_GT(ran.size(), 200u);
    while (alone.world().tick < 3000) {
        for (; next < ran.size() && ran[next].tick == alone.world().tick; ++next) {
            std::vector<ScriptEvent> events;
            std::string error;
            ASSERT_TRUE(parseScript("0 " + ran[next].command + "\n", events, error)) << error;
            ASSERT_TRUE(alone.apply(events[0], error)) << error;
        }
        alone.beamsShown();
        alone.step();
    }
    EXPECT_EQ(stateHash(alone.world()), stateHash(matches[0].world()));
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
