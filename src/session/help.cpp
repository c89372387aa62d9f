// Building the help text.
#include "session/help.h"

#include <span>

#include "sim/tick.h"
#include "ui/minimap.h"
#include "world/create.h"
#include "world/texts.h"

namespace skirmish {
namespace {

// Seconds with one decimal (a decimal comma in Hungarian).
std::string seconds(int ticks, uint8_t language) {
    // Rounds to the nearest tenth in whole numbers by adding half a divisor first: at 100 ticks a
    // second, 155 ticks give (1550 + 50) / 100 = 16 tenths, so 1 and 6.
    const int tenths = (ticks * 10 + kTicksPerSecond / 2) / kTicksPerSecond;
    return filled(
        Text::helpSeconds, language,
        {{"whole", std::to_string(tenths / 10)}, {"tenths", std::to_string(tenths % 10)}});
}

}  // namespace

std::vector<std::string> helpLines(const World& w, bool touch) {
    const uint8_t lang = w.language;
    auto say = [lang](Text t) { return std::string(text(t, lang)); };
    // One of each, made as the game makes them.
    World scratch;
    scratch.pictures = w.pictures;
    addUnit(scratch, UnitKind::puffancs, 0, 0, 0);
    addUnit(scratch, UnitKind::kozkatona, 0, 0, 0);
    for (BuildingKind k : {BuildingKind::foepulet, BuildingKind::lakohaz, BuildingKind::laktanya,
                           BuildingKind::lezertorony})
        addBuilding(scratch, k, 0, 0, 1, 0);
    const Tpuffancsok &worker = scratch.units[0], &soldier = scratch.units[1];
    const Tepuletek &main = scratch.buildings[0], &house = scratch.buildings[1],
                    &barracks = scratch.buildings[2], &tower = scratch.buildings[3];
    auto unit = [&](Text name, const Tpuffancsok& u, Text does) {
        return filled(Text::helpUnit, lang,
                      {{"name", say(name)},
                       {"hp", std::to_string(u.maxHp)},
                       {"speed", std::to_string(u.speed * kTicksPerSecond)},
                       {"damage", std::to_string(u.damage)},
                       {"does", say(does)}});
    };
    // A worker adds one hit point a tick to a building that starts with one.
    auto building = [&](Text name, const Tepuletek& b, const std::string& does) {
        return filled(Text::helpBuilding, lang,
                      {{"name", say(name)},
                       {"hp", std::to_string(b.maxHp)},
                       {"time", seconds(b.maxHp - 1, lang)}}) +
               "; " + does;
    };
    // On a touch screen there is no F1, Esc key or Alt: the ? button closes the help.
    std::vector<std::string> lines{
        say(touch ? Text::helpTitleTouch : Text::helpTitle),
        "",
        say(Text::helpGoal),
        say(Text::helpNoResources),
        "",
        unit(Text::nameWorker, worker, Text::helpWorkerDoes),
        unit(Text::namePrivate, soldier, Text::helpPrivateDoes),
        building(
            Text::nameTownHall, main,
            filled(Text::helpTownHallDoes, lang, {{"time", seconds(kWorkerTraining + 1, lang)}})),
        building(
            Text::nameBarracks, barracks,
            filled(Text::helpBarracksDoes, lang, {{"time", seconds(kPrivateTraining + 1, lang)}})),
        building(Text::nameHouse, house, say(Text::helpHouseDoes)),
        building(Text::nameLaserTower, tower,
                 filled(Text::helpTowerDoes, lang,
                        {{"range", std::to_string(tower.range)},
                         {"damage", std::to_string(kTowerDamage)},
                         {"time", seconds(kTowerWait, lang)}})),
        touch ? say(Text::helpNewBuilding)
              : say(Text::helpNewBuilding) + " " + say(Text::helpKeysBars),
        "",
    };
    // The controls: the mouse and the keys, or on a touch screen the fingers and the buttons.
    static constexpr Text kTouch[] = {Text::helpTouch, Text::helpTouchButtons,
                                      Text::helpTouchGroups};
    static constexpr Text kKeys[] = {Text::helpMouse, Text::helpKeys, Text::helpKeysViews,
                                     Text::helpKeysAids};
    for (const Text t : touch ? std::span<const Text>(kTouch) : std::span<const Text>(kKeys))
        lines.push_back(say(t));
    // What came with later versions of the rules, on the matches played by them.
    const Rules& r = w.rules;
    if (r.has(Change::armyKey)) lines.push_back(say(Text::helpKeysArmy));
    if (r.has(Change::gentleAids) && guards(r)) lines.push_back(say(Text::helpGuard));
    if (touch) {
        if (r.has(Change::attackMove)) lines.push_back(say(Text::helpTouchAttack));
        if (r.has(Change::rallyPoint)) lines.push_back(say(Text::helpTouchRally));
    } else {
        if (r.has(Change::heldScroll)) lines.push_back(say(Text::helpScrolling));
        if (r.has(Change::attackMove)) lines.push_back(say(Text::helpKeysAttack));
        if (r.has(Change::rallyPoint)) lines.push_back(say(Text::helpRally));
        if (r.has(Change::mapOver) && !minimapInPanel(w)) lines.push_back(say(Text::helpMapOver));
    }
    return lines;
}

}  // namespace skirmish
