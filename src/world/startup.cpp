// FormCreate's world-building steps in their order; the window and the pictures' pixels are
// the platform's business.
#include "world/startup.h"

#include "world/create.h"

namespace skirmish {

inline constexpr int32_t kStartArea = 500;  // starting workers stand in [1, 500] x [1, 500]

void FormCreate(World& w, int32_t screenW, int32_t screenH, const LoadedSizes& sizes, Host& host) {
    // Wipes whatever match the world held, so the assignments below start from defaults and a used
    // world can be passed in again.
    w = World{};
    w.screenW = screenW;
    w.screenH = screenH;
    for (std::size_t i = 0; i < kLoadedPictureCount; ++i)
        w.pictures[i] = sizes[i];

    w.language = 0;
    w.mode = Mode::nincs;
    w.view.dragX1 = -1;
    w.view.dragY1 = -1;
    // On a 1024 x 768 screen this makes a map of 3072 x 3072. It is set before the far-corner
    // buildings are placed from w.mapSize().
    w.pictures[static_cast<std::size_t>(Pic::map)] = {3 * screenW, 4 * screenH};
    w.view.camX = 0;
    w.view.camY = 0;
    w.pictures[static_cast<std::size_t>(Pic::panel)] = {screenW, kPanelHeight};
    w.exitButton = PushButton{1, screenH - 127, kButtonWidth, kButtonHeight};

    w.unitCount = 0;
    for (int n = 0; n < 2; ++n) {
        // The first draw becomes y and the second x. Separate statements fix that order, since C++
        // leaves the order of evaluating call arguments open.
        const auto a = static_cast<int32_t>(host.random(kStartArea));
        const auto b = static_cast<int32_t>(host.random(kStartArea));
        addUnit(w, UnitKind::puffancs, b + 1, a + 1, 0);
    }

    w.buildingCount = 0;
    const Size map = w.mapSize();
    const Size barracks = w.size(Pic::elllaktanya);
    const Size tower = w.size(Pic::elllezertorony);
    addBuilding(w, BuildingKind::foepulet, 800, 800, 1, 0);
    addBuilding(w, BuildingKind::elllaktanya, map.w - 2 * barracks.w, map.h - 2 * barracks.h, 250,
                1);
    // Two tower sizes farther left and up than the barracks.
    addBuilding(w, BuildingKind::elllezertorony, map.w - 2 * barracks.w - 2 * tower.w,
                map.h - 2 * barracks.h - 2 * tower.h, 200, 1);

    w.aiActive = true;
    w.builderIndex = -1;
}

}  // namespace skirmish
