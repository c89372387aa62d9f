// Lockstep turns and the loopback network.
#include "match/lockstep.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <set>

#include "match/hash.h"
#include "match/match.h"

namespace skirmish {
namespace {

// A number as the sender writes it, and no other way (no leading zero, lower-case hexadecimal),
// so that a message has one form on the wire.
template <typename T>
bool number(std::string_view s, T& out, int base = 10) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    if (ec != std::errc{} || p != s.data() + s.size() || s.empty()) return false;
    if (base == 16)
        return std::none_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'F'; });
    return s == std::to_string(out);
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at <= line.size();) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        out.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

}  // namespace

std::string encodeTurn(const TurnMessage& m) {
    std::string out = "turn " + std::to_string(m.player) + " " + std::to_string(m.turn) + " " +
                      (m.ranTurn ? std::to_string(*m.ranTurn) : "-") + " " + hex16(m.hash) + " " +
                      std::to_string(m.commands.size()) + "\n";
    for (const std::string& c : m.commands)
        out += c + "\n";
    return out;
}

bool decodeTurn(const std::string& bytes, TurnMessage& out, std::string& error) {
    const auto refuse = [&](const std::string& why) { return error = why, false; };
    if (bytes.empty() || bytes.back() != '\n') return refuse("a turn message ends with a newline");
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\n', at);
        lines.emplace_back(bytes.data() + at, end - at);
        at = end + 1;
    }
    const std::vector<std::string_view> head = words(lines[0]);
    TurnMessage m;
    std::size_t count = 0;
    if (head.size() != 6 || head[0] != "turn")
        return refuse("a turn message starts \"turn PLAYER TURN RAN HASH COUNT\"");
    if (!number(head[1], m.player)) return refuse("not a player: \"" + std::string(head[1]) + "\"");
    if (!number(head[2], m.turn)) return refuse("not a turn: \"" + std::string(head[2]) + "\"");
    if (head[3] != "-") {
        uint64_t ran = 0;
        if (!number(head[3], ran) || ran >= m.turn)
            return refuse("not a turn run before turn " + std::to_string(m.turn) + ": \"" +
                          std::string(head[3]) + "\"");
        m.ranTurn = ran;
    }
    if (head[4].size() != 16 || !number(head[4], m.hash, 16))
        return refuse("not a 16-digit hexadecimal hash: \"" + std::string(head[4]) + "\"");
    if (!number(head[5], count) || count > kMaxCommandsPerTurn)
        return refuse("not a count of commands from 0 to " + std::to_string(kMaxCommandsPerTurn) +
                      ": \"" + std::string(head[5]) + "\"");
    if (lines.size() != count + 1)
        return refuse("the message says " + std::to_string(count) + " commands and carries " +
                      std::to_string(lines.size() - 1));
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::string_view c = lines[k];
        if (c.empty() || c.size() > kMaxCommandLength)
            return refuse("command " + std::to_string(k) + " is empty or longer than " +
                          std::to_string(kMaxCommandLength) + " characters");
        if (std::any_of(c.begin(), c.end(), [](char ch) {
                return static_cast<unsigned char>(ch) < 0x20 || ch == '\x7f';
            }))
            return refuse("command " + std::to_string(k) + " is not text");
        m.commands.emplace_back(c);
    }
    out = std::move(m);
    return true;
}

// ---- the loopback network

class LoopbackNetwork::Endpoint final : public Transport {
  public:
    Endpoint(LoopbackNetwork& net, PlayerId me) : net_(net), me_(me) {}
    void send(PlayerId to, const std::string& bytes) override { net_.post(me_, to, bytes); }
    bool receive(PlayerId& from, std::string& bytes) override {
        if (inbox_.empty()) return false;
        from = inbox_.front().first;
        bytes = std::move(inbox_.front().second);
        inbox_.pop_front();
        return true;
    }
    // A copy that arrives; the first of each packet is handed over.
    void arrive(PlayerId from, uint64_t seq, std::string bytes) {
        if (seen_.insert({from, seq}).second) inbox_.emplace_back(from, std::move(bytes));
    }
    uint64_t nextSeq() { return ++seq_; }

  private:
    LoopbackNetwork& net_;
    PlayerId me_;
    uint64_t seq_ = 0;
    std::deque<std::pair<PlayerId, std::string>> inbox_;
    std::set<std::pair<PlayerId, uint64_t>> seen_;
};

LoopbackNetwork::LoopbackNetwork(std::size_t players, Link link, uint32_t seed)
    : link_(link), rng_(seed) {
    // A link that loses everything would resend for ever.
    link_.lossPercent = std::min<uint32_t>(link_.lossPercent, 90);
    for (std::size_t p = 0; p < players; ++p)
        endpoints_.push_back(std::make_unique<Endpoint>(*this, static_cast<PlayerId>(p)));
}

LoopbackNetwork::~LoopbackNetwork() = default;

Transport& LoopbackNetwork::endpoint(PlayerId p) {
    return *endpoints_.at(p);
}

uint64_t LoopbackNetwork::trip() {
    return link_.delayMs + (link_.jitterMs ? rng_.below(link_.jitterMs + 1) : 0);
}

void LoopbackNetwork::post(PlayerId from, PlayerId to, std::string bytes) {
    if (to >= endpoints_.size()) return;
    const uint64_t seq = endpoints_[from]->nextSeq();
    // The sender sends again after each loss of the packet or of its acknowledgement, until one
    // copy and its acknowledgement get through; every copy that is not lost arrives.
    for (uint64_t sentAt = now_;; sentAt += link_.resendAfter(), ++resent_) {
        if (rng_.below(100) < link_.lossPercent) continue;
        flying_.push_back({sentAt + trip(), ++order_, from, to, seq, bytes});
        std::push_heap(flying_.begin(), flying_.end(), std::greater<>{});
        if (rng_.below(100) >= link_.lossPercent) break;
    }
}

void LoopbackNetwork::advance(uint32_t ms) {
    now_ += ms;
    while (!flying_.empty() && flying_.front().at <= now_) {
        std::pop_heap(flying_.begin(), flying_.end(), std::greater<>{});
        InFlight p = std::move(flying_.back());
        flying_.pop_back();
        endpoints_[p.to]->arrive(p.from, p.seq, std::move(p.bytes));
    }
}

// ---- the turns

TurnClient::TurnClient(PlayerId me, std::vector<PlayerId> players, TurnConfig config,
                       Transport& transport, TurnSimulation& sim)
    : me_(me), players_(std::move(players)), config_(config), transport_(transport), sim_(sim) {
    std::sort(players_.begin(), players_.end());
    players_.erase(std::unique(players_.begin(), players_.end()), players_.end());
    config_.ticksPerTurn = std::max<uint32_t>(1, config_.ticksPerTurn);
    config_.delayTurns = std::max<uint32_t>(1, config_.delayTurns);
    // The first turns carry no commands: nobody could have given any for them.
    sentUpTo_ = config_.delayTurns;
}

void TurnClient::give(std::string command) {
    given_.push_back(std::move(command));
}

void TurnClient::sendFor(uint64_t turn) {
    TurnMessage m;
    m.player = me_;
    m.turn = turn;
    // A turn carries at most so many commands; the rest wait for the next.
    const std::size_t n = std::min(given_.size(), kMaxCommandsPerTurn);
    m.commands.assign(given_.begin(), given_.begin() + static_cast<std::ptrdiff_t>(n));
    given_.erase(given_.begin(), given_.begin() + static_cast<std::ptrdiff_t>(n));
    if (turn_ > 0) m.ranTurn = turn_ - 1, m.hash = myHashes_.at(turn_ - 1);
    const std::string bytes = encodeTurn(m);
    for (const PlayerId p : players_)
        if (p != me_) transport_.send(p, bytes);
    inbox_[turn][me_] = std::move(m.commands);
    sentUpTo_ = turn + 1;
}

bool TurnClient::compare() {
    // Each player's hashes in the order of its turns (its messages may come out of order), so
    // that the first turn that differs is the one named.
    // The last turn run is kept to be sent with this machine's next commands.
    uint64_t oldest = turn_ > 0 ? turn_ - 1 : 0;
    for (const PlayerId p : players_) {
        if (p == me_) continue;
        uint64_t& next = compared_[p];
        for (auto theirs = theirHashes_.find({next, p}); theirs != theirHashes_.end();
             theirs = theirHashes_.find({next, p})) {
            const auto mine = myHashes_.find(next);
            if (mine == myHashes_.end()) break;
            if (mine->second != theirs->second) {
                desync_ = Desync{next, (next + 1) * config_.ticksPerTurn, p, mine->second,
                                 theirs->second};
                return false;
            }
            theirHashes_.erase(theirs);
            ++next;
        }
        oldest = std::min(oldest, next);
    }
    // Compared by everyone and sent: no longer needed.
    myHashes_.erase(myHashes_.begin(), myHashes_.lower_bound(oldest));
    return true;
}

bool TurnClient::take(PlayerId from, const std::string& bytes) {
    TurnMessage m;
    std::string why;
    const std::string who = "player " + std::to_string(from) + ": ";
    if (!decodeTurn(bytes, m, why)) return error_ = who + why, false;
    if (m.player != from || from == me_ ||
        !std::binary_search(players_.begin(), players_.end(), from))
        return error_ = who + "a message in the name of player " + std::to_string(m.player), false;
    // A player sends its commands for a turn as it opens the turn the delay before, with its
    // hash after the turn before that. It can have run the turns this machine has sent for (the
    // delay past the one it has opened), so its message is for no more than twice the delay and
    // one past that, never for a turn that has run or that carries no commands.
    const uint64_t furthest = turn_ + 2 * uint64_t{config_.delayTurns} + 1;
    if (m.turn < std::max<uint64_t>(turn_, config_.delayTurns) || m.turn > furthest)
        return error_ = who + "commands for turn " + std::to_string(m.turn) +
                        ", outside the turns it may send now (" + std::to_string(turn_) + " to " +
                        std::to_string(furthest) + ")",
               false;
    const std::optional<uint64_t> ran =
        m.turn > config_.delayTurns ? std::optional(m.turn - config_.delayTurns - 1) : std::nullopt;
    if (m.ranTurn != ran)
        return error_ = who + "commands for turn " + std::to_string(m.turn) +
                        " with a hash after turn " +
                        (m.ranTurn ? std::to_string(*m.ranTurn) : std::string("none")),
               false;
    auto& turn = inbox_[m.turn];
    if (turn.count(from))
        return error_ = who + "turn " + std::to_string(m.turn) + " sent twice", false;
    turn[from] = std::move(m.commands);
    if (m.ranTurn) theirHashes_[{*m.ranTurn, from}] = m.hash;
    return true;
}

std::vector<PlayerId> TurnClient::waitingFor() const {
    std::vector<PlayerId> out;
    if (turn_ < config_.delayTurns) return out;
    const auto in = inbox_.find(turn_);
    for (const PlayerId p : players_)
        if (in == inbox_.end() || !in->second.count(p)) out.push_back(p);
    return out;
}

bool TurnClient::update(uint64_t untilTurn) {
    if (desync_ || !error_.empty()) return false;
    PlayerId from = 0;
    for (std::string bytes; transport_.receive(from, bytes);)
        if (!take(from, bytes)) return false;
    if (!compare()) return false;
    while (turn_ < untilTurn) {
        // This machine's commands for the turn the delay away go out as the turn opens.
        if (sentUpTo_ <= turn_ + config_.delayTurns) sendFor(turn_ + config_.delayTurns);
        if (!waitingFor().empty()) break;
        // Every player's commands, in the players' order, then the turn's ticks.
        if (const auto in = inbox_.find(turn_); in != inbox_.end()) {
            for (const auto& [player, commands] : in->second)
                for (const std::string& c : commands) {
                    std::string why;
                    if (!sim_.apply(player, c, why))
                        return error_ = "player " + std::to_string(player) + ": " + why, false;
                    ran_.push_back({tick(), player, c});
                }
            inbox_.erase(in);
        }
        for (uint32_t t = 0; t < config_.ticksPerTurn; ++t)
            sim_.tick();
        myHashes_[turn_] = sim_.hash();
        ++turn_;
        // The others' hashes for this turn that came before it ran.
        if (!compare()) {
            // The next turn opens still, so that this machine's hash reaches the others and they
            // name the desync too.
            if (sentUpTo_ <= turn_ + config_.delayTurns) sendFor(turn_ + config_.delayTurns);
            return false;
        }
    }
    return true;
}

// ---- a match as the turns run it

bool MatchTurns::apply(PlayerId player, const std::string& command, std::string& error) {
    ScriptEvent e;
    e.tick = match_.world().tick;
    for (const std::string_view w : words(command))
        if (!w.empty()) e.words.emplace_back(w);
    // From rules version 4 a player's commands name the player who gives them: one that names
    // another's is refused, whoever sent it.
    if (match_.world().rules.has(Change::commands) && e.words.size() >= 2 &&
        commandKindNamed(e.words[0]) && e.words[1] != std::to_string(player))
        return error = "a command of player " + e.words[1] + " sent by player " +
                       std::to_string(player),
               false;
    return match_.apply(e, error);
}

void MatchTurns::tick() {
    if (nudge_ && match_.world().tick == *nudge_) match_.host().random(2);
    match_.beamsShown();
    match_.step();
}

// The state hash with the generator's draws: a machine whose generator has parted from the
// others' is named at the turn it happened, before any rule has read a number of it.
uint64_t MatchTurns::hash() const {
    uint64_t h = stateHash(match_.world());
    for (uint64_t d = match_.host().draws(), k = 0; k < 8; ++k, d >>= 8)
        h = (h ^ (d & 0xFF)) * 0x100000001b3ULL;
    return h;
}

}  // namespace skirmish
