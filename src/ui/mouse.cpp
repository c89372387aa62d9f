// Mouse handlers. A left press runs placement, units, buildings, panel icons, the walk order and
// the rectangle start in that fixed order; several steps fall through on purpose.
#include "ui/mouse.h"

#include <algorithm>

#include "ui/panel.h"
#include "ui/screen.h"
#include "world/create.h"
#include "world/spatial.h"

namespace skirmish {
namespace {

Tepuletek* ownerOf(World& w, const Tgombok& b) {
    if (b.owner < 0 || b.owner >= w.buildingCount) return nullptr;
    return &w.buildings[static_cast<std::size_t>(b.owner)];
}

// The building command of the build menu names the player kind it places.
BuildingKind placedKind(Command c) {
    switch (c) {
        case Command::lakohaz:
            return BuildingKind::lakohaz;
        case Command::laktanya:
            return BuildingKind::laktanya;
        case Command::lezertorony:
            return BuildingKind::lezertorony;
        default:
            return BuildingKind::foepulet;
    }
}

// From rules version 4 a click gives commands for the match to run at its next tick instead of
// changing the world at once; the view is changed at once either way.
bool givesCommands(const World& w) {
    return w.rules.has(Change::commands);
}

// The ids of the selected units of the person's side.
std::vector<uint32_t> selectedIds(const World& w) {
    std::vector<uint32_t> ids;
    for (const Tpuffancsok& u : w.units)
        if (u.selected && u.side == w.view.side) ids.push_back(u.id);
    return ids;
}

// Gives `c` as the view's person, a long list of ids as several commands (a foundation is
// dropped once: its first builders are the ones it names).
void give(World& w, PlayerCommand c) {
    c.player = w.view.player;
    if (c.kind == CommandKind::place && c.ids.size() > kMaxCommandIds) c.ids.resize(kMaxCommandIds);
    if (c.ids.size() <= kMaxCommandIds) {
        w.view.given.push_back(std::move(c));
        return;
    }
    const std::vector<uint32_t> all = std::move(c.ids);
    for (std::size_t from = 0; from < all.size(); from += kMaxCommandIds) {
        c.ids.assign(all.begin() + static_cast<std::ptrdiff_t>(from),
                     all.begin() + static_cast<std::ptrdiff_t>(
                                       std::min(all.size(), from + kMaxCommandIds)));
        w.view.given.push_back(c);
    }
}

void orderSelected(World& w, Order order, int32_t destX, int32_t destY, int32_t target) {
    if (givesCommands(w)) {
        PlayerCommand c;
        c.ids = selectedIds(w);
        if (c.ids.empty()) return;
        if (order == Order::uldoz) {
            c.kind = CommandKind::chase;
            c.target = w.units[static_cast<std::size_t>(target)].id;
        } else {
            c.kind = order == Order::megybontani ? CommandKind::demolish : CommandKind::build;
            c.target = w.buildings[static_cast<std::size_t>(target)].id;
        }
        give(w, std::move(c));
        return;
    }
    for (Tpuffancsok& u : w.units) {
        if (!u.selected || u.side != w.view.side) continue;
        u.destX = destX;
        u.destY = destY;
        u.target = target;
        u.order = order;
        u.attacking = false;
    }
}

// Drops the ghost when the spot is above the panel and free of units and buildings; true when
// it was dropped.
bool tryPlace(World& w, const Host& host) {
    const Point c = host.pointer();
    if (c.y >= w.screenH - w.size(Pic::panel).h) return false;
    const int32_t mx = c.x - w.view.camX, my = c.y - w.view.camY;
    const Size s = w.size(w.placement->sprite);
    if (!hitsUnit(w, mx, my, s.w, s.h) && clearOfBuildings(w, mx, my, s.w, s.h)) {
        if (givesCommands(w)) {
            PlayerCommand c;
            c.kind = CommandKind::place;
            c.building = plainKind(w.placement->kind);
            c.x = mx, c.y = my;
            // The click goes on to the foundation it drops: the selected units build it up.
            c.ids = selectedIds(w);
            give(w, std::move(c));
        } else {
            addBuilding(w, w.placement->kind, mx, my, 1, 0);
        }
        w.placement.reset();
        return true;
    }
    return false;
}

// Toggles every unit under the point; true when there was one.
bool clickUnits(World& w, int32_t x, int32_t y) {
    bool hit = false;
    const int32_t count = w.unitCount;
    for (int32_t i = 0; i < count; ++i) {
        Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        if (!spriteOnScreen(w, u.x, u.y, u.sprite).contains(x, y)) continue;
        hit = true;
        if (u.selected) {
            u.selected = false;
            clearButtons(w);
        } else {
            u.selected = true;
            if (isKind(w, u.kind, UnitKind::puffancs) &&
                (!givesCommands(w) || u.side == w.view.side)) {
                showButtons(w, kWorkerMenu, -1);
                w.builderIndex = i;
            }
        }
        if (u.side != w.view.side) orderSelected(w, Order::uldoz, u.x, u.y, i);
    }
    return hit;
}

// Toggles every building under the point, ordering or opening its menu; true when hit.
bool clickBuildings(World& w, int32_t x, int32_t y) {
    bool hit = false;
    const int32_t count = w.buildingCount;
    for (int32_t j = 0; j < count; ++j) {
        Tepuletek& b = w.buildings[static_cast<std::size_t>(j)];
        if (!spriteOnScreen(w, b.x, b.y, b.sprite).contains(x, y)) continue;
        hit = true;
        if (b.selected) {
            b.selected = false;
            continue;
        }
        b.selected = true;
        if (w.mode == Mode::lebont || b.side != w.view.side) {
            orderSelected(w, Order::megybontani, b.x, b.y, j);
            w.mode = Mode::nincs;
        } else if (b.hp < b.maxHp) {
            // Only the player's own units take orders.
            orderSelected(w, Order::megyepiteni, b.x, b.y, j);
            w.mode = Mode::nincs;
        } else if (isKind(w, b.kind, BuildingKind::foepulet)) {
            showButtons(w, kMainBuildingMenu, j);
        } else if (isKind(w, b.kind, BuildingKind::laktanya)) {
            showButtons(w, kBarracksMenu, j);
        }
    }
    return hit;
}

void giveTraining(World& w, CommandKind kind, const Tepuletek& b, UnitKind unit) {
    PlayerCommand c;
    c.kind = kind;
    c.target = b.id;
    c.unit = unit;
    give(w, std::move(c));
}

// Runs the icons under the point; the scan reads the panel as it is at each index.
void clickIcons(World& w, const Host& host, int32_t x, int32_t y) {
    const uint8_t count = w.buttonCount;
    for (uint8_t k = 0; k < count; ++k) {
        const Tgombok b = w.buttons[k];
        if (!iconUnder(w, b, x, y)) continue;
        switch (b.command) {
            case Command::epit:
                showButtons(w, kBuildMenu, -1);
                break;
            case Command::lebont:
                w.mode = Mode::lebont;
                break;
            case Command::puffancs:
                if (Tepuletek* o = ownerOf(w, b); o && givesCommands(w)) {
                    giveTraining(w, CommandKind::train, *o, UnitKind::puffancs);
                } else if (o) {
                    if (o->workerQueue < 254) ++o->workerQueue;
                    o->production = Production::puffancs;
                }
                break;
            case Command::kozkatona:
                if (Tepuletek* o = ownerOf(w, b); o && givesCommands(w)) {
                    giveTraining(w, CommandKind::train, *o, UnitKind::kozkatona);
                } else if (o) {
                    if (o->privateQueue < 254) ++o->privateQueue;
                    o->production = Production::kozkatona;
                }
                break;
            default:
                beginPlacement(w, host, kindOnSide(placedKind(b.command), w.view.side));
                break;
        }
    }
}

// A building that sends what it trains to a rally point: the player's town hall and barracks.
bool trainsUnits(const World& w, const Tepuletek& b) {
    return b.side == w.view.side && (isKind(w, b.kind, BuildingKind::foepulet) ||
                                     isKind(w, b.kind, BuildingKind::laktanya));
}

// A click on the battlefield at map point (mx, my) that reached no unit, building or icon: the
// selected units walk there (on an attack-move while one is armed, from rules version 3). From
// that version, when no unit of the player's is selected, it is the rally point of every selected
// building that trains.
void groundClick(World& w, int32_t mx, int32_t my) {
    const bool attack = w.mode == Mode::tamad;
    if (givesCommands(w)) {
        PlayerCommand c;
        c.x = mx, c.y = my;
        c.ids = selectedIds(w);
        if (attack) w.mode = Mode::nincs;
        if (!c.ids.empty()) {
            c.kind = attack ? CommandKind::attack : CommandKind::walk;
            return give(w, std::move(c));
        }
        for (const Tepuletek& b : w.buildings)
            if (b.selected && trainsUnits(w, b)) c.ids.push_back(b.id);
        if (c.ids.empty()) return;
        c.kind = CommandKind::rally;
        return give(w, std::move(c));
    }
    bool sent = false;
    for (Tpuffancsok& u : w.units) {
        if (!u.selected || u.side != w.view.side) continue;
        sent = true;
        if (attack) {
            sendAttacking(u, mx, my);
            continue;
        }
        u.destX = mx;
        u.destY = my;
        u.order = Order::megy;
        u.attacking = false;
    }
    if (attack) w.mode = Mode::nincs;
    if (sent || !w.rules.has(Change::rallyPoint)) return;
    for (Tepuletek& b : w.buildings) {
        if (!b.selected || !trainsUnits(w, b)) continue;
        b.rallyX = mx;
        b.rallyY = my;
        b.rally = true;
    }
}

void leftDown(World& w, const Host& host, int32_t x, int32_t y) {
    // The click goes on to what is under it: the foundation just dropped is (it selects it and
    // has the selected units build it); from rules version 4 the command does that.
    if (w.placement && tryPlace(w, host) && givesCommands(w)) return;
    if (clickUnits(w, x, y)) {
        // From rules version 2, on the gentle levels (or by the option), a press on a unit starts
        // a box too.
        if (boxesFromUnits(w.rules)) {
            w.view.dragX1 = w.view.dragX2 = x;
            w.view.dragY1 = w.view.dragY2 = y;
        }
        return;
    }
    if (clickBuildings(w, x, y)) return;
    clickIcons(w, host, x, y);
    if (y < w.screenH - w.size(Pic::panel).h) groundClick(w, x - w.view.camX, y - w.view.camY);
    w.view.dragX1 = w.view.dragX2 = x;
    w.view.dragY1 = w.view.dragY2 = y;
}

void rightDown(World& w, int32_t x, int32_t y) {
    w.mode = Mode::nincs;
    for (Tpuffancsok& u : w.units)
        u.selected = false;
    bool queueClick = false;
    for (uint8_t k = 0; k < w.buttonCount; ++k) {
        const Tgombok& b = w.buttons[k];
        if (!iconUnder(w, b, x, y)) continue;
        if (b.command != Command::puffancs && b.command != Command::kozkatona) continue;
        queueClick = true;
        Tepuletek* o = ownerOf(w, b);
        if (!o) continue;
        const bool worker = b.command == Command::puffancs;
        if (givesCommands(w)) {
            const uint8_t queue = worker ? o->workerQueue : o->privateQueue;
            if (queue > 0)
                giveTraining(w, CommandKind::untrain, *o,
                             worker ? UnitKind::puffancs : UnitKind::kozkatona);
        } else if (worker) {
            if (o->workerQueue > 0) --o->workerQueue;
        } else if (o->privateQueue > 0) {
            --o->privateQueue;
        }
    }
    if (queueClick) return;
    clearButtons(w);
    for (Tepuletek& b : w.buildings)
        b.selected = false;
    w.placement.reset();
}

}  // namespace

void FormMouseDown(World& w, Host& host, MouseButton button, int32_t x, int32_t y) {
    if (button == MouseButton::left)
        leftDown(w, host, x, y);
    else if (button == MouseButton::right)
        rightDown(w, x, y);
}

void FormMouseMove(World& w, int32_t x, int32_t y) {
    if (w.view.dragX1 == -1) return;
    w.view.dragX2 = x;
    w.view.dragY2 = y;
}

void FormMouseUp(World& w) {
    if (w.view.dragX1 == -1) return;
    const int32_t left = std::min(w.view.dragX1, w.view.dragX2),
                  right = std::max(w.view.dragX1, w.view.dragX2);
    const int32_t top = std::min(w.view.dragY1, w.view.dragY2),
                  bottom = std::max(w.view.dragY1, w.view.dragY2);
    int32_t newWorker = -1;
    for (int32_t i = 0; i < w.unitCount; ++i) {
        Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        const ScreenRect r = spriteOnScreen(w, u.x, u.y, u.sprite);
        if (!(left <= r.left && r.left <= right && top <= r.top && r.top <= bottom)) continue;
        if (!u.selected && u.side == w.view.side && isKind(w, u.kind, UnitKind::puffancs) &&
            newWorker < 0)
            newWorker = i;
        u.selected = true;
    }
    // From rules version 2 a worker the box takes opens its menu, as a click on it would, unless
    // the panel shows one already.
    if (w.rules.has(Change::boxedWorkersMenu) && newWorker >= 0 && w.buttonCount == 0) {
        showButtons(w, kWorkerMenu, -1);
        w.builderIndex = newWorker;
    }
    w.view.dragX1 = -1;
    w.view.dragY1 = -1;
}

}  // namespace skirmish
