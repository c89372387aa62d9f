// Which step of the opening the player has reached, read from the world.
#include "session/hints.h"

#include "world/texts.h"

namespace skirmish {
namespace {

// Whether `u`, a computer's unit, is set on something of the player's.
bool raiding(const World& w, const Tpuffancsok& u) {
    // An index outside the list counts as side 1, the computer's, so an order without a valid
    // target is never taken for a raid. The range is tested before the cast, as a negative index
    // would become a huge one.
    const auto sideOfUnit = [&](int32_t j) {
        return j >= 0 && j < w.unitCount ? w.units[static_cast<std::size_t>(j)].side : 1;
    };
    const auto sideOfBuilding = [&](int32_t j) {
        return j >= 0 && j < w.buildingCount ? w.buildings[static_cast<std::size_t>(j)].side : 1;
    };
    // The order decides which list `target` points into: units for the first three orders,
    // buildings for the next two. The same number means different things in each.
    switch (u.order) {
        case Order::uldoz:
        case Order::harcol:
        case Order::visszalo:
            return sideOfUnit(u.target) == 0;
        case Order::megybontani:
        case Order::lebont:
            return sideOfBuilding(u.target) == 0;
        default:
            return false;
    }
}

}  // namespace

// Gathers facts in one pass over the units and one over the buildings, then tests them in a fixed
// order, where the first match wins. The flags in `watch` are only ever set here, so what happened
// once stays known; the rest is worked out afresh and a hint can step back after a loss.
Hint hintFor(const World& w, HintWatch& watch) {
    bool workerSelected = false, hallWork = false, privates = false;
    for (int32_t i = 0; i < w.unitCount; ++i) {
        const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        if (u.side != 0) {
            // The raid does not change the step returned here: Session::followHints compares the
            // flag before and after the call to time its own advice.
            watch.raided |= raiding(w, u);
            continue;
        }
        workerSelected |= u.kind == UnitKind::puffancs && u.selected;
        privates |= u.kind == UnitKind::kozkatona;
        // Only these two orders count as going for the computer; a private under harcol or
        // visszalo does not end the hints.
        watch.attacked |= u.kind == UnitKind::kozkatona &&
                          (u.order == Order::uldoz || u.order == Order::megybontani);
        const bool building = u.order == Order::megyepiteni || u.order == Order::epit;
        // The target is read as a building index only under a building order, and only within the
        // list.
        if (building && u.target >= 0 && u.target < w.buildingCount) {
            const BuildingKind k = w.buildings[static_cast<std::size_t>(u.target)].kind;
            hallWork |= k == BuildingKind::foepulet;
        }
    }
    bool hall = false, hallDone = false, barracks = false, barracksDone = false, queued = false;
    for (int32_t j = 0; j < w.buildingCount; ++j) {
        const Tepuletek& b = w.buildings[static_cast<std::size_t>(j)];
        if (b.side != 0) continue;
        hall |= b.kind == BuildingKind::foepulet;
        hallDone |= b.kind == BuildingKind::foepulet && b.complete;
        barracks |= b.kind == BuildingKind::laktanya;
        barracksDone |= b.kind == BuildingKind::laktanya && b.complete;
        queued |= b.kind == BuildingKind::laktanya && b.privateQueue > 0;
    }
    // Tested first, so the hints stay finished even if the player later loses the hall or the
    // barracks.
    if (watch.attacked) return {HintStep::done};
    // A finished barracks makes an unfinished hall unimportant, and the hints move on to the
    // privates.
    if (hall && !hallDone && !barracksDone) {
        if (hallWork) return {HintStep::buildTownHall, true};
        return {workerSelected ? HintStep::buildTownHall : HintStep::selectWorkers};
    }
    if (!barracksDone) {
        // An unfinished barracks counts as under way whether or not a worker is on it now; the
        // hall above needs a worker with the order.
        if (barracks) return {HintStep::buildBarracks, true};
        return {hall ? HintStep::buildBarracks : HintStep::rebuild};
    }
    // Looks at living units only: if the last private falls before any attack, this step returns.
    if (!privates) return {HintStep::trainPrivates, queued};
    return {HintStep::attack};
}

std::string hintText(Hint hint, uint8_t language, bool touch) {
    const auto pick = [&](Text pointer, Text finger) { return touch ? finger : pointer; };
    Text line;
    switch (hint.step) {
        case HintStep::selectWorkers:
            line = pick(Text::hintSelectWorkers, Text::hintSelectWorkersTouch);
            break;
        case HintStep::buildTownHall:
            line = hint.underWay ? Text::hintTownHallGoing
                                 : pick(Text::hintBuildTownHall, Text::hintBuildTownHallTouch);
            break;
        case HintStep::buildBarracks:
            line = hint.underWay ? Text::hintBarracksGoing : Text::hintBuildBarracks;
            break;
        case HintStep::trainPrivates:
            line = hint.underWay ? Text::hintPrivatesTraining
                                 : pick(Text::hintTrainPrivates, Text::hintTrainPrivatesTouch);
            break;
        case HintStep::attack:
            line = pick(Text::hintAttack, Text::hintAttackTouch);
            break;
        case HintStep::rebuild:
            line = Text::hintRebuild;
            break;
        // hintFor never gives this step; Session puts it in for a while after the first raid.
        case HintStep::slowDown:
            line = pick(Text::hintSlowDown, Text::hintSlowDownTouch);
            break;
        // Returning here keeps the hide reminder below from being shown alone, and means `line` is
        // set whenever it is read.
        case HintStep::done:
        default:
            return {};
    }
    std::string said(text(line, language));
    // On a keyboard the line names H and L; the page's bar has a button for each.
    if (!touch) said += "   " + std::string(text(Text::hintHide, language));
    return said;
}

}  // namespace skirmish
