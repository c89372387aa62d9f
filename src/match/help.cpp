// Building the help text.
#include "match/help.h"

#include "sim/tick.h"
#include "world/create.h"

namespace skirmish {
namespace {

// Seconds with one decimal, the decimal comma in Hungarian.
std::string seconds(int ticks, bool hu) {
    // Adding half a second's worth of ticks before the integer division rounds to the nearest
    // tenth instead of down. If there were 20 ticks a second, 33 ticks would give (330 + 10) / 20
    // = 17, shown as "1.7 s" or "1,7 mp".
    const int tenths = (ticks * 10 + kTicksPerSecond / 2) / kTicksPerSecond;
    return std::to_string(tenths / 10) + (hu ? "," : ".") + std::to_string(tenths % 10) +
           (hu ? " mp" : " s");
}

}  // namespace

std::vector<std::string> helpLines(const World& w) {
    // Language 0 is Hungarian; every other value gets the English text.
    const bool hu = w.language == 0;
    // Each line once, with its two languages side by side.
    auto tr = [hu](const char* inHungarian, const char* inEnglish) {
        // Returns a std::string, not the bare pointer, so callers can join the pieces with +.
        return std::string(hu ? inHungarian : inEnglish);
    };
    // One of each, made as the game makes them.
    World scratch;
    // Copied before anything is added, so the samples are made with the same pictures as the world
    // being played. The scratch world keeps that world untouched.
    scratch.pictures = w.pictures;
    // The order of these calls matters: the worker is read back below as units[0] and the soldier
    // as units[1].
    addUnit(scratch, UnitKind::puffancs, 0, 0, 0);
    addUnit(scratch, UnitKind::kozkatona, 0, 0, 0);
    // This order is also the index order used below: main building 0, house 1, barracks 2, tower
    // 3. A new kind belongs at the end, or the references below must move with it.
    for (BuildingKind k : {BuildingKind::foepulet, BuildingKind::lakohaz, BuildingKind::laktanya,
                           BuildingKind::lezertorony})
        addBuilding(scratch, k, 0, 0, 1, 0);
    // These refer to elements inside scratch's lists, so nothing may be added to scratch from here
    // on: a growing vector can move its elements and leave the references dangling.
    const Tpuffancsok &worker = scratch.units[0], &soldier = scratch.units[1];
    const Tepuletek &main = scratch.buildings[0], &house = scratch.buildings[1],
                    &barracks = scratch.buildings[2], &tower = scratch.buildings[3];
    auto unit = [&](const std::string& name, const Tpuffancsok& u, const std::string& does) {
        // The stored speed is per tick, the shown one per second: a speed of 2 at 20 ticks a
        // second would read 40.
        const std::string speed = std::to_string(u.speed * kTicksPerSecond);
        return name + ": " + std::to_string(u.maxHp) + tr(" életpont, ", " hit points, ") + speed +
               tr(" képpont/mp, sebzés ", " pixels/s, damage ") + std::to_string(u.damage) +
               tr(" ütésenként; ", " a hit; ") + does;
    };
    // A worker adds one hit point a tick to a building that starts with one.
    auto building = [&](const std::string& name, const Tepuletek& b, const std::string& does) {
        // The full hit points are shown, but the building time counts one less, for the point
        // already there: with maxHp 101 a worker needs 100 ticks, which at 20 ticks a second would
        // read "5.0 s".
        return name + ": " + std::to_string(b.maxHp) +
               tr(" életpont, egy munkás ", " hit points, one worker builds it in ") +
               seconds(b.maxHp - 1, hu) + tr(" alatt építi fel", "") +
               (does.empty() ? "" : "; " + does);
    };
    // Hit points, damage, speeds and times come from the sample records and the rules' constants,
    // so a change of balance shows up here by itself, while the descriptions around them are fixed
    // text to be kept in step by hand. The two languages order their words differently, so a
    // sentence is cut around its number and one side of a pair may be empty: the tower's range
    // follows "fires up to" in English but comes first in Hungarian. Both training times are shown
    // as their constant plus one tick. An empty string is a blank line.
    return {
        tr("Súgó (F1 vagy Esc: vissza a játékhoz; amíg nyitva van, a játék áll)",
           "Help (F1 or Esc: back to the game; the game waits while it is open)"),
        "",
        tr("Cél: pusztítsd el a számítógép minden egységét és épületét. Ha neked nem marad egy "
           "sem, vesztettél.",
           "Goal: destroy every unit and building of the computer's. If you have none left, you "
           "lose."),
        tr("Nincs gyűjtendő nyersanyag: az egységek és az épületek csak időbe kerülnek.",
           "There are no resources to gather: units and buildings cost only time."),
        "",
        unit(tr("Munkás", "Worker"), worker,
             tr("épít, javít és bont", "builds, repairs and demolishes")),
        unit(tr("Közkatona", "Private"), soldier, tr("harcol", "fights")),
        building(
            tr("Városháza", "Town hall"), main,
            tr("munkást képez (", "trains workers (") + seconds(kWorkerTraining + 1, hu) + ")"),
        building(tr("Laktanya", "Barracks"), barracks,
                 tr("közkatonát képez (", "trains privates (") + seconds(kPrivateTraining + 1, hu) +
                     ")"),
        building(tr("Lakóház", "House"), house,
                 tr("nem képez semmit, csak áll: amíg egy épületed áll, nem vesztettél",
                    "trains nothing, it only stands: while a building of yours stands you have "
                    "not lost")),
        building(tr("Lézertorony", "Laser tower"), tower,
                 tr("", "fires up to ") + std::to_string(tower.range) +
                     tr(" képpontig lő, ", " pixels, ") + std::to_string(kTowerDamage) +
                     tr(" sebzés, utána ", " damage a hit, then waits ") + seconds(kTowerWait, hu) +
                     tr(" szünet", "")),
        tr("Minden új épület, a városháza alapja is, 1 életponttal kezd: egy munkás építi fel, "
           "addig a sávja mutatja, hol tart. Alt: minden életpontsáv.",
           "Every new building, the town hall's foundation too, starts at 1 hit point: a worker "
           "builds it up, and its bar shows how far it is. Alt: every health bar."),
        "",
        tr("Bal klikk: kijelölés, parancs, ikon; húzás: téglalapos kijelölés; jobb klikk: "
           "elvetés.",
           "Left click: select, order, icon; drag: select in a rectangle; right click: cancel."),
        tr("Nyilak: görgetés; L: nyelv; Esc: kilépés; P: szünet (parancsot adni akkor is "
           "lehet); - és +: sebesség.",
           "Arrows: scroll; L: language; Esc: quit; P: pause (orders still work); - and +: "
           "speed."),
        tr("Home: a városházához; szóköz: a legutóbbi riasztáshoz; Ctrl+1..9: csoport "
           "megjegyzése, 1..9: kijelölése, kétszer: odaugrás.",
           "Home: to the town hall; Space: to the latest alert; Ctrl+1..9: keep a group, 1..9: "
           "select it, twice: go there."),
        tr("M: hang ki/be; H: tippek ki/be; Alt: életpontok; a térkép a panel jobb szélén: "
           "kattintva oda ugrik.",
           "M: sound on/off; H: hints on/off; Alt: health bars; the map at the panel's right end: "
           "click to go there."),
    };
}

}  // namespace skirmish
