// The spawn-site spiral: below the building first, then west, north, east and south around it,
// one building size wider each lap.
#include "world/spawn.h"

#include "movement/spatial.h"
#include "world/create.h"

namespace skirmish {

bool spawnUnit(World& w, int32_t startX, int32_t startY, UnitKind kind, int32_t boxX, int32_t boxY,
               int32_t boxW, int32_t boxH, uint8_t side) {
    // The player's frame 0 stands for both sides' size.
    const bool worker = kind == UnitKind::puffancs || kind == UnitKind::ellpuffancs;
    const Size unit = w.size(worker ? Pic::puff0 : Pic::kozkat0);
    const int64_t uw = unit.w, uh = unit.h;
    const int64_t mw = w.mapSize().w, mh = w.mapSize().h;
    if (uw <= 0 || uh <= 0) return false;

    int64_t cx = startX, cy = startY;
    int walkHeading = 180;
    int64_t ring = 0;
    bool lapClosed = false;
    bool lapTouchedMap = false;

    for (;;) {
        const bool inside = cx > 2 && cx + uw < mw - 2 && cy - uh > 2 && cy + uh < mh - 2;
        lapTouchedMap = lapTouchedMap || inside;
        if (inside && clearOfBuildings(w, static_cast<int32_t>(cx), static_cast<int32_t>(cy),
                                       unit.w, unit.h))
            break;
        switch (walkHeading) {
            case 180:
                cx -= uw;
                if (lapClosed && cx < startX) {
                    if (!lapTouchedMap) return false;  // every later lap lies farther out
                    lapTouchedMap = false;
                    cy += uh;
                    ++ring;
                    lapClosed = false;
                } else if (boxX - ring * boxW > cx + uw) {
                    walkHeading = 90;
                }
                break;
            case 90:
                cy -= uh;
                if (boxY - ring * boxH > cy + boxH) walkHeading = 0;
                break;
            case 0:
                cx += uw;
                if (boxX + boxW + ring * boxW < cx) walkHeading = 270;
                break;
            default:  // 270
                cy += uh;
                if (boxY + boxH + ring * boxH < cy) {
                    walkHeading = 180;
                    lapClosed = true;
                }
                break;
        }
    }
    addUnit(w, kind, static_cast<int32_t>(cx), static_cast<int32_t>(cy), side);
    return true;
}

}  // namespace skirmish
