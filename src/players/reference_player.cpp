// The reference player's look at the screen and its one action each time.
#include "players/reference_player.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

#include "sim/tick.h"
#include "ui/camera.h"
#include "ui/keyboard.h"
#include "ui/minimap.h"
#include "ui/screen.h"
#include "world/spatial.h"

namespace skirmish {
namespace {

// Enemies this close to something of ours are a threat to answer at once.
inline constexpr int64_t kThreatReach = 350;
// Privates queued at the barracks at a time, and workers the town hall makes in all.
inline constexpr uint8_t kQueueDepth = 3;
inline constexpr int32_t kWorkersWanted = 4;

using Inputs = std::vector<Input>;

Inputs click(Point p, MouseButton b = MouseButton::left) {
    return {{Input::move, b, p.x, p.y, 0},
            {Input::press, b, p.x, p.y, 0},
            {Input::release, b, p.x, p.y, 0}};
}

int64_t distance2(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// What the player sees of the world, and how it points at things. Its side is its view's.
struct Look {
    const World& w;

    uint8_t mine() const { return w.view.side; }
    // Side 0 starts in the top left corner, side 1 in the bottom right: from its own corner the
    // map's centre lies this way along both axes.
    int32_t inward() const { return w.view.side == 0 ? 1 : -1; }

    int32_t fieldBottom() const { return w.screenH - kPanelHeight; }
    Point onScreen(int32_t x, int32_t y) const { return {x + w.view.camX, y + w.view.camY}; }
    // On the battlefield's part of the screen.
    bool inView(int32_t x, int32_t y) const {
        const Point p = onScreen(x, y);
        return p.x >= 0 && p.x < w.screenW && p.y >= 0 && p.y < fieldBottom();
    }
    // Whether the view can be brought to a map point at all (the last rows stay under the panel
    // unless the view reaches them).
    bool reachable(int32_t x, int32_t y) const {
        const Point low = lowestCamera(w);
        return x >= 0 && y >= 0 && x + low.x < w.screenW && y + low.y < fieldBottom();
    }
    // Looks at a map point: a press on the minimap there, or without one the arrow keys.
    Inputs lookAt(int32_t x, int32_t y) const {
        if (const auto b = minimapBox(w)) {
            const Size map = w.mapSize();
            return click({b->x + static_cast<int32_t>(int64_t{x} * b->w / std::max(1, map.w)),
                          b->y + static_cast<int32_t>(int64_t{y} * b->h / std::max(1, map.h))});
        }
        Inputs keys;
        const Point p = onScreen(x, y);
        const int32_t dx = p.x - w.screenW / 2, dy = p.y - fieldBottom() / 2;
        // Each step a key pressed and let go (held, from rules version 3, it would scroll on).
        const auto step = [&](int32_t key) {
            keys.push_back({Input::key, MouseButton::left, 0, 0, key});
            keys.push_back({Input::keyUp, MouseButton::left, 0, 0, key});
        };
        for (int32_t k = 0; k < std::min(50, std::abs(dx) / 4); ++k)
            step(dx > 0 ? kKeyRight : kKeyLeft);
        for (int32_t k = 0; k < std::min(50, std::abs(dy) / 4); ++k)
            step(dy > 0 ? kKeyDown : kKeyUp);
        return keys;
    }
    // Clicks a map point, looking there first if it is out of view.
    Inputs clickAt(int32_t x, int32_t y, MouseButton b = MouseButton::left) const {
        return inView(x, y) ? click(onScreen(x, y), b) : lookAt(x, y);
    }
    // A right click on open ground in view: nothing selected, the panel emptied.
    Inputs clearSelection() const {
        for (int32_t y = 20; y < fieldBottom() - 20; y += 40)
            for (int32_t x = 20; x < w.screenW - 20; x += 40)
                if (!unitAt({x, y})) return click({x, y}, MouseButton::right);
        return click({w.screenW / 2, kEdgeZone}, MouseButton::right);  // clear of the edge
    }
    bool unitAt(Point p) const {
        for (int32_t i = 0; i < w.unitCount; ++i) {
            const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
            if (spriteOnScreen(w, u.x, u.y, u.sprite).contains(p.x, p.y)) return true;
        }
        for (int32_t j = 0; j < w.buildingCount; ++j) {
            const Tepuletek& b = w.buildings[static_cast<std::size_t>(j)];
            if (spriteOnScreen(w, b.x, b.y, b.sprite).contains(p.x, p.y)) return true;
        }
        return false;
    }
    std::optional<Point> icon(Command c, int32_t owner = -2) const {
        for (uint8_t k = 0; k < w.buttonCount; ++k) {
            const Tgombok& b = w.buttons[k];
            if (b.command == c && (owner == -2 || b.owner == owner)) {
                const Size s = w.size(b.icon);
                return Point{b.x + s.w / 2, b.y + s.h / 2};
            }
        }
        return std::nullopt;
    }
    int32_t own(BuildingKind kind, bool complete) const {
        for (int32_t j = 0; j < w.buildingCount; ++j) {
            const Tepuletek& b = w.buildings[static_cast<std::size_t>(j)];
            if (b.alive && b.side == mine() && isKind(w, b.kind, kind) && (!complete || b.complete))
                return j;
        }
        return -1;
    }
    const Tepuletek& building(int32_t j) const { return w.buildings[static_cast<std::size_t>(j)]; }
    const Tpuffancsok& unit(int32_t i) const { return w.units[static_cast<std::size_t>(i)]; }
};

// Makes the selection exactly `wanted` (units by index): one step of it. Many at once are
// taken with a box round those in view; a few strays are clicked off again, one by one. The box
// is drawn from the corner nearer the player's own (its press walks what is selected there).
Inputs selectOnly(const Look& l, const std::vector<int32_t>& wanted) {
    const World& w = l.w;
    std::vector<bool> want(static_cast<std::size_t>(w.unitCount), false);
    for (int32_t i : wanted)
        want[static_cast<std::size_t>(i)] = true;
    std::vector<int32_t> extra, missing;
    for (int32_t i = 0; i < w.unitCount; ++i) {
        const bool sel = l.unit(i).selected;
        if (sel && !want[static_cast<std::size_t>(i)]) extra.push_back(i);
        if (!sel && want[static_cast<std::size_t>(i)]) missing.push_back(i);
    }
    if (extra.size() > 3 || (!extra.empty() && wanted.size() < 2 && !missing.empty()))
        return l.clearSelection();
    if (missing.empty()) {
        if (extra.empty()) return {};
        return l.clickAt(l.unit(extra[0]).x, l.unit(extra[0]).y);  // a stray, clicked off
    }
    // The missing ones in view: a box round them when it starts on open ground.
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN, inView = 0;
    int32_t farRight = INT32_MIN, farBottom = INT32_MIN;
    for (int32_t i : missing) {
        const Tpuffancsok& u = l.unit(i);
        if (!l.inView(u.x, u.y)) continue;
        ++inView;
        const ScreenRect r = spriteOnScreen(w, u.x, u.y, u.sprite);
        left = std::min(left, r.left), top = std::min(top, r.top);
        right = std::max(right, r.left), bottom = std::max(bottom, r.top);
        farRight = std::max(farRight, r.right), farBottom = std::max(farBottom, r.bottom);
    }
    if (inView == 0) {
        int64_t sx = 0, sy = 0;
        for (int32_t i : missing)
            sx += l.unit(i).x, sy += l.unit(i).y;
        const auto n = static_cast<int64_t>(missing.size());
        return l.lookAt(static_cast<int32_t>(sx / n), static_cast<int32_t>(sy / n));
    }
    // The box takes the units whose sprite's top left corner it holds: from the bottom right
    // corner it reaches past their sprites, to start on open ground.
    const Point nearTop{std::max(0, left - 6), std::max(0, top - 6)};
    const Point from = l.inward() > 0 ? nearTop
                                      : Point{std::min(w.screenW - 1, farRight + 6),
                                              std::min(l.fieldBottom() - 1, farBottom + 6)},
                to = l.inward() > 0 ? Point{std::min(w.screenW - 1, right + 6),
                                            std::min(l.fieldBottom() - 1, bottom + 6)}
                                    : nearTop;
    if (inView > 1 && !l.unitAt(from))
        return {{Input::move, MouseButton::left, from.x, from.y, 0},
                {Input::press, MouseButton::left, from.x, from.y, 0},
                {Input::move, MouseButton::left, to.x, to.y, 0},
                {Input::release, MouseButton::left, to.x, to.y, 0}};
    for (int32_t i : missing)
        if (l.inView(l.unit(i).x, l.unit(i).y)) return l.clickAt(l.unit(i).x, l.unit(i).y);
    return {};
}

// The enemy nearest to a point: a unit (true) or a building, by index; -1 for none.
std::pair<int32_t, bool> nearestEnemy(const Look& l, int64_t x, int64_t y, bool unitsOnly) {
    int64_t best = std::numeric_limits<int64_t>::max();
    std::pair<int32_t, bool> found{-1, true};
    for (int32_t i = 0; i < l.w.unitCount; ++i) {
        const Tpuffancsok& u = l.unit(i);
        if (u.side == l.mine() || !u.alive || !l.reachable(u.x, u.y)) continue;
        if (const int64_t d = distance2(u.x, u.y, x, y); d < best) best = d, found = {i, true};
    }
    if (unitsOnly) return found;
    for (int32_t j = 0; j < l.w.buildingCount; ++j) {
        const Tepuletek& b = l.building(j);
        if (b.side == l.mine() || !b.alive || !l.reachable(b.x, b.y)) continue;
        if (const int64_t d = distance2(b.x, b.y, x, y); d < best) best = d, found = {j, false};
    }
    return found;
}

// A free place for a building of `size` near a map point, in view: the places towards the map's
// centre from the player's own corner first.
std::optional<Point> freePlace(const Look& l, int32_t x, int32_t y, Size size) {
    const int32_t in = l.inward();
    for (int32_t ring = 1; ring <= 4; ++ring)
        for (int32_t k = 0; k < 8; ++k) {
            static constexpr int32_t kDx[] = {1, 1, 0, -1, -1, -1, 0, 1};
            static constexpr int32_t kDy[] = {0, 1, 1, 1, 0, -1, -1, -1};
            const int32_t px = x + in * kDx[k] * ring * (size.w + 20),
                          py = y + in * kDy[k] * ring * (size.h + 20);
            if (!l.inView(px - size.w / 2, py - size.h / 2) ||
                !l.inView(px + size.w / 2, py + size.h / 2))
                continue;
            if (!hitsUnit(l.w, px, py, size.w, size.h) &&
                clearOfBuildings(l.w, px, py, size.w, size.h))
                return Point{px, py};
        }
    return std::nullopt;
}

}  // namespace

ReferencePlayer::ReferencePlayer(uint32_t reactionMs)
    : every_(std::max<uint64_t>(1, uint64_t{reactionMs} * kTicksPerSecond / 1000)) {}

std::vector<Input> ReferencePlayer::act(const World& w) {
    if (w.tick < next_) return {};
    next_ = w.tick + every_;
    return decide(w);
}

std::vector<Input> ReferencePlayer::decide(const World& w) {
    const Look l{w};
    if (w.view.exitPrompt) return {};  // the person watching asks to quit: theirs to answer
    std::vector<int32_t> army, workers, idleWorkers;
    for (int32_t i = 0; i < w.unitCount; ++i) {
        const Tpuffancsok& u = l.unit(i);
        if (!u.alive || u.side != l.mine() || !l.reachable(u.x, u.y)) continue;  // out of sight
        if (isKind(w, u.kind, UnitKind::kozkatona)) army.push_back(i);
        if (isKind(w, u.kind, UnitKind::puffancs)) {
            workers.push_back(i);
            if (u.order == Order::semmit || u.order == Order::megy) idleWorkers.push_back(i);
        }
    }
    const int32_t hall = l.own(BuildingKind::foepulet, false);
    const int32_t hallDone = l.own(BuildingKind::foepulet, true);
    const int32_t barracks = l.own(BuildingKind::laktanya, false);
    const int32_t barracksDone = l.own(BuildingKind::laktanya, true);
    // Home is the town hall, or a worker, or with neither its own corner of the field the view
    // reaches.
    const Size map = w.mapSize();
    const int64_t homeX = hall >= 0         ? l.building(hall).x
                          : workers.empty() ? (l.inward() > 0 ? 0 : map.w)
                                            : l.unit(workers[0]).x;
    const int64_t homeY = hall >= 0         ? l.building(hall).y
                          : workers.empty() ? (l.inward() > 0 ? 0 : map.h - kPanelHeight)
                                            : l.unit(workers[0]).y;

    // 1. An enemy near home: the army goes for it.
    const auto [threat, threatIsUnit] = nearestEnemy(l, homeX, homeY, true);
    const bool threatened = threat >= 0 && distance2(l.unit(threat).x, l.unit(threat).y, homeX,
                                                     homeY) < kThreatReach * kThreatReach;
    auto attack = [&](int32_t target, bool isUnit) -> Inputs {
        if (Inputs s = selectOnly(l, army); !s.empty()) return s;
        const int32_t x = isUnit ? l.unit(target).x : l.building(target).x;
        const int32_t y = isUnit ? l.unit(target).y : l.building(target).y;
        return l.clickAt(x, y);
    };
    auto armyBusy = [&] {
        for (int32_t i : army)
            if (l.unit(i).order == Order::semmit || l.unit(i).order == Order::megy) return false;
        return true;
    };
    if (threatened && !army.empty() && !armyBusy()) return attack(threat, threatIsUnit);

    // 2. Something of ours unfinished that nobody builds: the idle workers build it.
    for (int32_t j = 0; j < w.buildingCount; ++j) {
        const Tepuletek& b = l.building(j);
        if (!b.alive || b.side != l.mine() || b.hp >= b.maxHp) continue;
        // The barracks comes first, where the workers stand; the town hall after it.
        if (isKind(w, b.kind, BuildingKind::foepulet) && barracks < 0) continue;
        bool built = false;
        for (int32_t i : workers)
            built |= l.unit(i).order == Order::megyepiteni && l.unit(i).target == j;
        if (built || idleWorkers.empty()) continue;
        if (w.placement)
            return click({w.screenW / 2, kEdgeZone}, MouseButton::right);  // clear of the edge
        if (Inputs s = selectOnly(l, idleWorkers); !s.empty()) return s;
        return l.clickAt(b.x, b.y);
    }

    // 3. A barracks first, where the workers stand: a worker, the build icon, the barracks, a
    // place beside it.
    if (barracks < 0 && !workers.empty()) {
        const Tpuffancsok& h = l.unit(workers[0]);
        if (w.placement) {
            if (!l.inView(h.x, h.y)) return l.lookAt(h.x, h.y);
            const Size s = w.size(w.placement->sprite);
            if (const auto p = freePlace(l, h.x, h.y, s)) return click(l.onScreen(p->x, p->y));
            return click({w.screenW / 2, kEdgeZone}, MouseButton::right);  // clear of the edge
        }
        if (const auto p = l.icon(Command::laktanya)) return click(*p);
        if (const auto p = l.icon(Command::epit)) return click(*p);
        const std::vector<int32_t> one{idleWorkers.empty() ? workers[0] : idleWorkers[0]};
        if (Inputs s = selectOnly(l, one); !s.empty()) return s;
        return l.clearSelection();  // selected, yet no menu: start again
    }

    // 4. An army big enough, or the enemy nearly gone: attack the nearest enemy.
    if (static_cast<int32_t>(army.size()) >= kReferenceArmy && !armyBusy()) {
        const auto [target, isUnit] = nearestEnemy(l, homeX, homeY, false);
        if (target >= 0) return attack(target, isUnit);
    }
    // 5. Training: privates at the barracks, a few more workers at the town hall.
    // (A click on the building opens its menu whatever units are selected; a second click on a
    // selected one that shows no menu lets it go, and the next opens the menu.)
    // The icon clicked `times` over in one go, as a person does.
    auto train = [&](int32_t j, Command c, uint64_t times = 1) -> Inputs {
        if (const auto p = l.icon(c, j)) {
            Inputs clicks;
            for (uint64_t k = 0; k < times; ++k)
                for (const Input& in : click(*p))
                    clicks.push_back(in);
            return clicks;
        }
        return l.clickAt(l.building(j).x, l.building(j).y);
    };
    // Enough queued to keep the barracks busy until the next look.
    const uint64_t depth = std::max<uint64_t>(kQueueDepth, every_ / kPrivateTraining + 2);
    if (barracksDone >= 0 && l.building(barracksDone).privateQueue < depth)
        return train(barracksDone, Command::kozkatona,
                     depth - l.building(barracksDone).privateQueue);
    if (hallDone >= 0 && static_cast<int32_t>(workers.size()) < kWorkersWanted &&
        l.building(hallDone).workerQueue == 0)
        return train(hallDone, Command::puffancs);

    return {};
}

}  // namespace skirmish
