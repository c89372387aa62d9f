// The order dispatch: walking orders walk, an idle unit spreads out and looks for a fight, the
// working orders build, pull down or fight.
#include "sim/dispatch.h"

#include "movement/separation.h"
#include "movement/walk.h"
#include "sim/actions.h"

namespace skirmish {
namespace {

bool targetExists(const World& w, const Tpuffancsok& u) {
    switch (targetListOf(u.order)) {
        case TargetList::units:
            return u.target >= 0 && u.target < w.unitCount;
        case TargetList::buildings:
            return u.target >= 0 && u.target < w.buildingCount;
        default:
            return true;
    }
}
}  // namespace

bool moveUnit(World& w, Host& host, int32_t i) {
    Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
    // A target that has left its list cannot be chased, built, pulled down or fought.
    if (!targetExists(w, u)) {
        u.order = Order::semmit;
        return false;
    }
    if (u.order == Order::tamadva) {
        attackMoveStep(w, host, i);
        return false;
    }
    if (isWalking(u.order)) {
        walk(w, host, i);
        return false;
    }
    switch (u.order) {
        case Order::semmit:
            separateUnit(w, host, i);
            idleStep(w, host, i);
            return false;
        case Order::epit:
            return constructStep(w, i);
        case Order::lebont:
            demolishStep(w, i);
            return false;
        case Order::harcol:
        case Order::visszalo:
            return fightStep(w, i);
        default:
            return false;
    }
}

}  // namespace skirmish
