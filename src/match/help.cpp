// Building the help text.
#include "match/help.h"

#include "sim/tick.h"
#include "world/create.h"

namespace skirmish {
namespace {

constexpr int kTicksPerSecond = 100;

// Seconds with one decimal, the decimal comma in Hungarian.
std::string seconds(int ticks, bool hu) {
    const int tenths = (ticks * 10 + kTicksPerSecond / 2) / kTicksPerSecond;
    return std::to_string(tenths / 10) + (hu ? "," : ".") + std::to_string(tenths % 10) +
           (hu ? " mp" : " s");
}

}  // namespace

std::vector<std::string> helpLines(const World& w) {
    const bool hu = w.language == 0;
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
    auto unit = [&](const char* name, const Tpuffancsok& u, const char* does) {
        const std::string speed = std::to_string(u.speed * kTicksPerSecond);
        return std::string(name) + ": " + std::to_string(u.maxHp) +
               (hu ? " életpont, " : " hit points, ") + speed +
               (hu ? " képpont/mp, sebzés " : " pixels/s, damage ") + std::to_string(u.damage) +
               (hu ? " ütésenként; " : " a hit; ") + does;
    };
    // A worker adds one hit point a tick to a building that starts with one.
    auto building = [&](const char* name, const Tepuletek& b, const std::string& does) {
        return std::string(name) + ": " + std::to_string(b.maxHp) +
               (hu ? " életpont, egy munkás " : " hit points, one worker builds it in ") +
               seconds(b.maxHp - 1, hu) + (hu ? " alatt építi fel" : "") +
               (does.empty() ? "" : "; " + does);
    };
    std::vector<std::string> l;
    if (hu) {
        l = {"Súgó (F1 vagy Esc: vissza a játékhoz; amíg nyitva van, a játék áll)",
             "",
             "Cél: pusztítsd el a számítógép minden egységét és épületét. Ha neked nem marad egy "
             "sem, "
             "vesztettél.",
             "Nincs gyűjtendő nyersanyag: az egységek és az épületek csak időbe kerülnek.",
             "",
             unit("Munkás", worker, "épít, javít és bont"),
             unit("Közkatona", soldier, "harcol"),
             building("Városháza", main,
                      "munkást képez (" + seconds(kWorkerTraining + 1, true) + ")"),
             building("Laktanya", barracks,
                      "közkatonát képez (" + seconds(kPrivateTraining + 1, true) + ")"),
             building("Lakóház", house, ""),
             building("Lézertorony", tower,
                      std::to_string(tower.range) + " képpontig lő, " +
                          std::to_string(kTowerDamage) + " sebzés, utána " +
                          seconds(kTowerWait, true) + " szünet"),
             "A félkész épület késznek látszik: az Alt lenyomva mutatja minden életpontsávot.",
             "",
             "Bal klikk: kijelölés, parancs, ikon; húzás: téglalapos kijelölés; jobb klikk: "
             "elvetés.",
             "Nyilak: görgetés; L: nyelv; Esc: kilépés; P: szünet (parancsot adni akkor is "
             "lehet); - és +: sebesség.",
             "Home: a városházához; szóköz: a legutóbbi riasztáshoz; Ctrl+1..9: csoport "
             "megjegyzése, 1..9: kijelölése, kétszer: odaugrás.",
             "M: hang ki/be; Alt: életpontok; a térkép a panel jobb szélén: kattintva oda ugrik."};
    } else {
        l = {"Help (F1 or Esc: back to the game; the game waits while it is open)",
             "",
             "Goal: destroy every unit and building of the computer's. If you have none left, you "
             "lose.",
             "There are no resources to gather: units and buildings cost only time.",
             "",
             unit("Worker", worker, "builds, repairs and demolishes"),
             unit("Private", soldier, "fights"),
             building("Town hall", main,
                      "trains workers (" + seconds(kWorkerTraining + 1, false) + ")"),
             building("Barracks", barracks,
                      "trains privates (" + seconds(kPrivateTraining + 1, false) + ")"),
             building("House", house, ""),
             building("Laser tower", tower,
                      "fires up to " + std::to_string(tower.range) + " pixels, " +
                          std::to_string(kTowerDamage) + " damage a hit, then waits " +
                          seconds(kTowerWait, false)),
             "An unfinished building looks finished: hold Alt to see every health bar.",
             "",
             "Left click: select, order, icon; drag: select in a rectangle; right click: cancel.",
             "Arrows: scroll; L: language; Esc: quit; P: pause (orders still work); - and +: "
             "speed.",
             "Home: to the town hall; Space: to the latest alert; Ctrl+1..9: keep a group, 1..9: "
             "select it, twice: go there.",
             "M: sound on/off; Alt: health bars; the map at the panel's right end: click to go "
             "there."};
    }
    return l;
}

}  // namespace skirmish
