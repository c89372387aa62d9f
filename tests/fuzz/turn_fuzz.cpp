// Turn messages: any bytes from a peer, split at each form feed into messages from the second
// player, taken by the first player's machine running a small match of two people, one a side
// (rules version 4), so that the peer's commands are checked by the rules as they run. A message that decodes
// encodes back to the same bytes; a bad one stops the match with a message, never more.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_world.h"
#include "match/lockstep.h"

using namespace skirmish;

namespace {
// Hands the fuzzer's messages over as if they had come from player 1.
class Peer final : public Transport {
  public:
    explicit Peer(std::string bytes) : bytes_(std::move(bytes)) {}
    void send(PlayerId, const std::string&) override {}
    bool receive(PlayerId& from, std::string& out) override {
        if (at_ > bytes_.size()) return false;
        const std::size_t end = std::min(bytes_.find('\f', at_), bytes_.size());
        out = bytes_.substr(at_, end - at_);
        at_ = end + 1;
        from = 1;
        return true;
    }

  private:
    std::string bytes_;
    std::size_t at_ = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TurnMessage m;
    std::string error;
    if (decodeTurn(bytes, m, error) && encodeTurn(m) != bytes) std::abort();
    MatchStart start{5, {640, 480}, std::nullopt};
    start.rules.version = kLatestRulesVersion;
    start.rules.players = 2;
    start.rules.playerSides = {0, 1};
    Match match(start, fuzz::sizes());
    MatchTurns sim(match);
    Peer peer(bytes);
    TurnClient client(0, {0, 1}, TurnConfig{}, peer, sim);
    for (int k = 0; k < 20 && client.update(); ++k) {
    }
    fuzz::checkInvariants(match.world());
    return 0;
}
