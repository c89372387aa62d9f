// The reference player: a plain, sound strategy (build the town hall, a barracks, train
// privates, defend what is attacked, attack with an army) played through exactly the inputs a
// person gives: the pointer, clicks and drags at screen positions, the minimap to look
// elsewhere. It looks at the screen once every `reactionMs` of game time and does one thing (a
// click, a drag, a jump of the view): every 300 ms is a quick player, every 3 s a newcomer. It
// is the yardstick the difficulty levels are measured with, a soak driver and a demonstration.
// It plays the side of the view it is given (World::view), from that side's corner.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/input.h"
#include "world/world.h"

namespace skirmish {

// How many privates make an army worth attacking with.
inline constexpr int32_t kReferenceArmy = 8;
// A match the player has not decided by then (an hour of game time) is undecided.
inline constexpr uint64_t kReferenceTickLimit = 3600 * kTicksPerSecond;

class ReferencePlayer {
  public:
    explicit ReferencePlayer(uint32_t reactionMs);
    // The inputs to give before this tick is run: nothing except at the player's moments.
    std::vector<Input> act(const World& w);

  private:
    std::vector<Input> decide(const World& w);
    uint64_t every_;
    uint64_t next_ = 0;
};

}  // namespace skirmish
