// The minimap at the panel's right end: the whole battlefield scaled down, the view as a
// rectangle, alerts flashing; pressing or dragging on it moves the view (by the camera's rule in
// ui/camera.h, which Home follows too). It changes no rule of the game.
#pragma once

#include <optional>

#include "ui/camera.h"
#include "ui/canvas.h"
#include "ui/mouse.h"
#include "ui/widgets.h"
#include "world/world.h"

namespace skirmish {

inline constexpr int32_t kMinimapHeight = 120;
inline constexpr int32_t kMinimapMargin = 4;
// The panel's icons end before this x; the minimap is shown only when it fits beyond them.
inline constexpr int32_t kIconsEnd = 360;

// Whether the panel has room for the minimap (otherwise Tab shows it over the battlefield).
bool minimapInPanel(const World& w);
// How tall the minimap is over the battlefield, at most.
inline constexpr int32_t kMinimapOverHeight = 240;

// Where the minimap is on the screen: in the panel if it has room for it, else (from rules
// version 3) over the battlefield while Tab shows it there.
std::optional<Box> minimapBox(const World& w);

// A left press inside the minimap moves the view there and holds the minimap until a release,
// so that a drag keeps moving it. True when the press was the minimap's.
bool minimapPress(World& w, MouseButton button, Point p);
// While held, a pointer move drags the view; true when it did.
bool minimapDrag(World& w, Point p);

// The marks of the view's own side (gold) and of the other side (crimson), whichever side the
// view is.
inline constexpr Color kOwnMark = 0x1EC4FA;
inline constexpr Color kEnemyMark = 0x2C24D6;
// The colour of alerts on the minimap: cyan, which neither side's marks, the ground nor the view
// rectangle use.
inline constexpr Color kAlertMark = 0xFFFF00;
// The ring's half side for an alert of this age: it widens from 5 to 10 pixels and starts again.
int32_t alertRingRadius(const Alert& a);

void drawMinimap(const World& w, Canvas& c);

}  // namespace skirmish
