// addUnit and addBuilding: the only places units and buildings are born.
#include "world/create.h"

#include "world/spatial.h"

namespace skirmish {
namespace {

// Births of units and buildings: each fills a record from the fixed statistics and picture of its
// kind, appends it to the world's list, registers it in the spatial index and raises the count.
// Both draw ids from the same counter, so a unit and a building don't share one. The picture is
// chosen before the distances, which are measured from its size.
struct UnitStats {
    uint8_t speed, damage, maxHp;
};

constexpr UnitStats statsOf(UnitKind kind) {
    switch (kind) {
        case UnitKind::kozkatona:
        case UnitKind::ellkozkatona:
            return {4, 2, 150};
        default:
            return {2, 1, 100};
    }
}

// Hit points are held in a uint8_t, so 255 is the most a kind can have.
constexpr uint8_t maxHpOf(BuildingKind kind) {
    switch (kind) {
        case BuildingKind::foepulet:
        case BuildingKind::ellfoepulet:
            return 255;
        case BuildingKind::lakohaz:
        case BuildingKind::elllakohaz:
            return 150;
        case BuildingKind::laktanya:
        case BuildingKind::elllaktanya:
            return 250;
        default:
            return 200;
    }
}

constexpr bool isTower(BuildingKind kind) {
    return kind == BuildingKind::lezertorony || kind == BuildingKind::elllezertorony;
}

}  // namespace

Pic firstFrame(UnitKind kind) {
    switch (kind) {
        case UnitKind::puffancs:
            return Pic::puff0;
        case UnitKind::kozkatona:
            return Pic::kozkat0;
        case UnitKind::ellpuffancs:
            return Pic::ellpuff0;
        default:
            return Pic::ellkozkat0;
    }
}

// Each frame covers 45 degrees: heading 100 gives 2.22, cut to frame 2. Heading 360 gives 8, which
// wraps to frame 0; negative results also fall back to 0.
Pic frameForHeading(UnitKind kind, double heading) {
    int octant = static_cast<int>(heading * 8 / 360);
    if (octant > 7 || octant < 0) octant = 0;
    return frameOf(firstFrame(kind), octant);
}

// Relies on Pic listing the building pictures in BuildingKind's order: laktanya is 2, so it gets
// the picture two after foepulet.
Pic buildingPicture(BuildingKind kind) {
    return static_cast<Pic>(static_cast<int>(Pic::foepulet) + static_cast<int>(kind));
}

void addUnit(World& w, UnitKind kind, int32_t x, int32_t y, uint8_t side) {
    Tpuffancsok u;
    u.x = x;
    u.y = y;
    u.heading = 0;
    u.detourDir = 0;
    u.order = Order::semmit;
    u.selected = false;
    u.side = side;
    u.kind = kind;
    u.alive = true;
    const UnitStats s = statsOf(kind);
    u.sprite = frameForHeading(kind, 0);
    u.speed = s.speed;
    u.damage = s.damage;
    u.maxHp = s.maxHp;
    u.hp = u.maxHp;
    u.id = w.nextId++;
    const Size f = w.size(u.sprite);
    u.reach = roundHalfEven(2 * distance(0, 0, f.w, f.h));  // the diagonal, wherever it stands
    w.units.push_back(u);
    // The index gets the count from before this unit, so the increment must come after: the first
    // unit of an empty world is registered as 0.
    w.index.unitAdded(w.unitCount, x, y, side);
    ++w.unitCount;
}

void addBuilding(World& w, BuildingKind kind, int32_t x, int32_t y, uint8_t hp, uint8_t side) {
    Tepuletek b;
    b.x = x;
    b.y = y;
    b.selected = false;
    b.kind = kind;
    b.hp = hp;
    b.production = Production::semmit;
    b.progress = 0;
    b.side = side;
    b.alive = true;
    b.sprite = buildingPicture(kind);
    b.maxHp = maxHpOf(kind);
    // Other kinds keep the record's defaults: not firing, with range 0.
    if (isTower(kind)) {
        b.firing = true;
        b.cooldown = 0;
        const Size p = w.size(b.sprite);
        b.range = roundHalfEven(4 * distance(0, 0, p.w, p.h));
    }
    // Starting hit points decide whether it stands finished: a laktanya given 250 is complete, one
    // given 249 is not.
    b.complete = b.hp == b.maxHp;
    b.id = w.nextId++;
    w.buildings.push_back(b);
    w.index.buildingAdded(w.buildingCount, x, y);
    ++w.buildingCount;
}

}  // namespace skirmish
