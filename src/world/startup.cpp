// FormCreate's world-building steps in their order; the window and the pictures' pixels are
// the platform's business.
#include "world/startup.h"

#include "world/create.h"

namespace skirmish {

inline constexpr int32_t kStartArea = 500;  // starting workers stand in [1, 500] x [1, 500]

void FormCreate(World& w, int32_t screenW, int32_t screenH, const LoadedSizes& sizes, Host& host,
                const Rules& rules) {
    w = World{};
    w.screenW = screenW;
    w.screenH = screenH;
    for (std::size_t i = 0; i < kLoadedPictureCount; ++i)
        w.pictures[i] = sizes[i];

    w.language = 0;
    w.mode = Mode::nincs;
    w.view.dragX1 = -1;
    w.view.dragY1 = -1;
    w.pictures[static_cast<std::size_t>(Pic::map)] = {3 * screenW, 4 * screenH};
    w.view.camX = 0;
    w.view.camY = 0;
    w.pictures[static_cast<std::size_t>(Pic::panel)] = {screenW, kPanelHeight};
    w.exitButton = PushButton{1, screenH - 127, kButtonWidth, kButtonHeight};

    w.rules = rules;
    w.unitCount = 0;
    w.buildingCount = 0;
    const Size map = w.mapSize();
    const Size barracks = w.size(Pic::elllaktanya);
    const Size tower = w.size(Pic::elllezertorony);
    w.aiActive = true;
    w.builderIndex = -1;
    if (!rules.has(Change::sides)) {
        for (int n = 0; n < 2; ++n) {
            const auto a = static_cast<int32_t>(host.random(kStartArea));
            const auto b = static_cast<int32_t>(host.random(kStartArea));
            addUnit(w, UnitKind::puffancs, b + 1, a + 1, 0);
        }
        addBuilding(w, BuildingKind::foepulet, 800, 800, 1, 0);
        addBuilding(w, BuildingKind::elllaktanya, map.w - 2 * barracks.w, map.h - 2 * barracks.h,
                    250, 1);
        addBuilding(w, BuildingKind::elllezertorony, map.w - 2 * barracks.w - 2 * tower.w,
                    map.h - 2 * barracks.h - 2 * tower.h, 200, 1);
        return;
    }
    // From rules version 4 each side starts as its players are: people with two workers and a
    // foundation, the computer with a barracks and a tower; side 0 in the top left corner and
    // side 1 the same turned about the centre of the field a view reaches (the map's last rows
    // stay under the panel without the full view, and a start there could not be seen). The
    // workers' places are drawn once, so that two people's starts are each other's mirror; the
    // lists are in today's order (the workers, the foundations, the computer's buildings).
    const int32_t fieldH = map.h - kPanelHeight;
    auto place = [&](uint8_t side, Point p) {
        return side == 0 ? p : Point{map.w - p.x, fieldH - p.y};
    };
    std::array<Point, 2> workers{};
    if (peoplePlay(rules, 0) || peoplePlay(rules, 1))
        for (Point& p : workers) {
            const auto a = static_cast<int32_t>(host.random(kStartArea));
            const auto b = static_cast<int32_t>(host.random(kStartArea));
            p = {b + 1, a + 1};
        }
    for (uint8_t side = 0; side < kSides; ++side)
        if (peoplePlay(rules, side))
            for (const Point& p : workers) {
                const Point at = place(side, p);
                addUnit(w, kindOnSide(UnitKind::puffancs, side), at.x, at.y, side);
            }
    for (uint8_t side = 0; side < kSides; ++side)
        if (peoplePlay(rules, side)) {
            const Point f = place(side, {800, 800});
            addBuilding(w, kindOnSide(BuildingKind::foepulet, side), f.x, f.y, 1, side);
        }
    for (uint8_t side = 0; side < kSides; ++side) {
        if (peoplePlay(rules, side)) continue;
        const auto other = static_cast<uint8_t>(1 - side);
        const Point b = place(other, {map.w - 2 * barracks.w, map.h - 2 * barracks.h});
        const Point t = place(
            other, {map.w - 2 * barracks.w - 2 * tower.w, map.h - 2 * barracks.h - 2 * tower.h});
        addBuilding(w, kindOnSide(BuildingKind::laktanya, side), b.x, b.y, 250, side);
        addBuilding(w, kindOnSide(BuildingKind::lezertorony, side), t.x, t.y, 200, side);
    }
}

}  // namespace skirmish
