// Which step of the opening the player has reached.
#include "session/hints.h"

#include "world/texts.h"

namespace skirmish {
namespace {

bool done(const World& w, HintStep step) {
    bool workerSelected = false, building = false, privates = false, attacking = false;
    bool hallDone = false, barracks = false, queued = false;
    for (int32_t i = 0; i < w.unitCount; ++i) {
        const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        if (u.side != 0) continue;
        workerSelected |= u.kind == UnitKind::puffancs && u.selected;
        building |= u.order == Order::megyepiteni || u.order == Order::epit;
        privates |= u.kind == UnitKind::kozkatona;
        attacking |= u.kind == UnitKind::kozkatona &&
                     (u.order == Order::uldoz || u.order == Order::megybontani);
    }
    for (int32_t j = 0; j < w.buildingCount; ++j) {
        const Tepuletek& b = w.buildings[static_cast<std::size_t>(j)];
        if (b.side != 0) continue;
        hallDone |= b.kind == BuildingKind::foepulet && b.complete;
        barracks |= b.kind == BuildingKind::laktanya;
        queued |= b.privateQueue > 0;
    }
    switch (step) {
        case HintStep::selectWorkers:
            return workerSelected || building || hallDone;
        case HintStep::buildTownHall:
            return building || hallDone;
        case HintStep::buildBarracks:
            return barracks;
        case HintStep::trainPrivates:
            return privates || queued;
        case HintStep::attack:
            return attacking;
        case HintStep::done:
            break;
    }
    return true;
}

}  // namespace

HintStep nextHint(const World& w, HintStep current) {
    while (current != HintStep::done && done(w, current))
        current = static_cast<HintStep>(static_cast<uint8_t>(current) + 1);
    return current;
}

std::string hintText(HintStep step, uint8_t language) {
    static constexpr Text kTexts[] = {Text::hintSelectWorkers, Text::hintBuildTownHall,
                                      Text::hintBuildBarracks, Text::hintTrainPrivates,
                                      Text::hintAttack};
    if (step == HintStep::done) return {};
    return std::string(text(kTexts[static_cast<uint8_t>(step)], language)) + "   " +
           std::string(text(Text::hintHide, language));
}

}  // namespace skirmish
