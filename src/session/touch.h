// Touch as a player's input, for a session: a tap is a left click where it lands, a long press a
// right click, a drag on the battlefield scrolls the view (in the arrow keys' steps, so the
// content follows the finger), a two-finger tap deselects (a right click away from the icons),
// and in the panel a finger is the mouse (the icons, the minimap's drag). While the box mode is
// on (`boxNext` turns it on and off) a drag on the battlefield draws the mouse's selection box
// instead of scrolling. Everything
// reaches the session as the mouse and the keys would, so a touch match is recorded and replays
// like any other.
#pragma once

#include <cstdint>

#include "session/session.h"

namespace skirmish {

// How far a finger may wander and still tap, and how long it is held for a right click.
inline constexpr int32_t kTouchSlop = 10;
inline constexpr double kLongPressMs = 500;

// A small screen's start (a phone's): the view stepped right and down, as the arrow keys do and
// as they are recorded, until the player's units stand on the battlefield above the panel: the
// two of them where they fit, else the first. The view starts at the map's corner whatever the
// screen, so on a narrow or short one the workers may stand beyond it or under the panel.
void showTheWorkers(Session& s);

class TouchInput {
  public:
    // A finger `id` touching, moving, lifted or taken away by the system (nothing is clicked).
    void down(Session& s, int32_t id, Point p);
    void move(Session& s, int32_t id, Point p);
    void up(Session& s, int32_t id, Point p);
    void cancel(Session& s, int32_t id);
    // The time that passed: a finger held still long enough is a right click.
    void advance(Session& s, double elapsedMs);
    // Drags on the battlefield select instead of scrolling, until it is pressed again (a toggle;
    // true when on).
    bool boxNext() {
        boxNext_ = !boxNext_;
        return boxNext_;
    }
    bool boxArmed() const { return boxNext_; }
    // The deselect button: everything deselected, as a right click on the battlefield does, and
    // the view left where it is.
    static void deselect(Session& s);

  private:
    enum class Gesture : uint8_t { none, undecided, scroll, box, panel, held, twoFingers, spent };
    void scrollBy(Session& s, Point p);
    Gesture gesture_ = Gesture::none;
    int32_t first_ = -1, fingers_ = 0;
    Point start_{}, last_{}, carried_{};  // carried_: the drag not yet scrolled, under a step
    double now_ = 0, since_ = 0;
    bool boxNext_ = false;
};

}  // namespace skirmish
