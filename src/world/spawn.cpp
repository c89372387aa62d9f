// The spawn-site spiral: below the building first, then west, north, east and south around it,
// one building size wider each lap.
#include "world/spawn.h"

#include "world/create.h"
#include "world/spatial.h"

namespace skirmish {

SpawnWalk::SpawnWalk(int32_t startX, int32_t startY, Size unit, int32_t boxX, int32_t boxY,
                     int32_t boxW, int32_t boxH)
    : startX_(startX),
      cx_(startX),
      cy_(startY),
      uw_(unit.w),
      uh_(unit.h),
      boxX_(boxX),
      boxY_(boxY),
      boxW_(boxW),
      boxH_(boxH) {}

bool SpawnWalk::next() {
    switch (walkHeading_) {
        case 180:  // west
            cx_ -= uw_;
            if (lapClosed_ && cx_ < startX_) {
                if (!lapTouchedMap_) return false;  // every later lap lies farther out
                lapTouchedMap_ = false;
                cy_ += uh_;
                ++ring_;
                lapClosed_ = false;
            } else if (boxX_ - ring_ * boxW_ > cx_ + uw_) {
                walkHeading_ = 90;
            }
            break;
        case 90:  // north; the test adds the box's height, not the unit's
            cy_ -= uh_;
            if (boxY_ - ring_ * boxH_ > cy_ + boxH_) walkHeading_ = 0;
            break;
        case 0:  // east
            cx_ += uw_;
            if (boxX_ + boxW_ + ring_ * boxW_ < cx_) walkHeading_ = 270;
            break;
        default:  // 270, south
            cy_ += uh_;
            if (boxY_ + boxH_ + ring_ * boxH_ < cy_) {
                walkHeading_ = 180;
                lapClosed_ = true;
            }
            break;
    }
    return true;
}

bool spawnUnit(World& w, int32_t startX, int32_t startY, UnitKind kind, int32_t boxX, int32_t boxY,
               int32_t boxW, int32_t boxH, uint8_t side) {
    // The player's frame 0 stands for both sides' size.
    const bool worker = kind == UnitKind::puffancs || kind == UnitKind::ellpuffancs;
    const Size unit = w.size(worker ? Pic::puff0 : Pic::kozkat0);
    if (unit.w <= 0 || unit.h <= 0) return false;
    const int64_t mw = w.mapSize().w, mh = w.mapSize().h;

    // A side whose start is turned walks the same spiral turned about the building: above it
    // first, then east, south, west and north, so a unit is born on the same side of its
    // barracks from either corner.
    const bool turned = startTurned(w.rules, side);
    SpawnWalk walk(startX, startY, unit, boxX, boxY, boxW, boxH);
    for (;;) {
        const int64_t cx = turned ? 2 * int64_t{boxX} - walk.x() : walk.x(),
                      cy = turned ? 2 * int64_t{boxY} - walk.y() : walk.y();
        if (cx > 2 && cx + unit.w < mw - 2 && cy - unit.h > 2 && cy + unit.h < mh - 2) {
            walk.noteInside();
            if (clearOfBuildings(w, static_cast<int32_t>(cx), static_cast<int32_t>(cy), unit.w,
                                 unit.h)) {
                addUnit(w, kind, static_cast<int32_t>(cx), static_cast<int32_t>(cy), side);
                return true;
            }
        }
        if (!walk.next()) return false;
    }
}

}  // namespace skirmish
