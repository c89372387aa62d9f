// Drawing a frame from the world; it only reads the world.
#pragma once

#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/widgets.h"
#include "world/world.h"

namespace skirmish {

// The whole frame: battlefield, units, buildings, selection rectangle, panel, icons with their
// captions, the placement ghost, the beams since the last frame, a refused command above the
// panel, then the push buttons and the exit box on top, and the minimap in the panel.
// `pointer` is where the pointer is now.
// Something that has just died, drawn over the field for a short while: a flash where a unit
// fell, a wreck where a building stood (at map point x, y, its picture's size). `left` runs
// from 1, just fallen, down to 0. The session remembers them; the world keeps nothing of it.
struct Wreck {
    int32_t x = 0, y = 0;
    Size size{};
    bool building = false;
    double left = 1;
};
// What the window adds that is not in the world: the pause, and Alt held (every unit and
// building in view shows its health bar).
struct FrameOptions {
    bool paused = false;
    bool allBars = false;
    // A warning along the top of the view (a recording that can no longer be written, Home
    // without a main building).
    std::string notice;
    // The game's speed in percent of full speed, shown at the top when it is not 100.
    int speedPercent = 100;
    // The help screen's lines, drawn over the view while it is open; on a screen too short for
    // them, a page at a time (`helpPage` counts on from the first, round again after the last).
    std::vector<std::string> help;
    int helpPage = 0;
    // The person plays by touch: what the screen says to do speaks of taps.
    bool touch = false;
    // The first-match hint, a line near the top of the view (empty: none).
    std::string hint;
    // What fell a moment ago.
    std::vector<Wreck> wrecks;
    // A recording watched over the whole field, from no side: the summary names the sides.
    bool wholeField = false;
    // The end button's words in place of the outcome for the view's side (a watcher's, which
    // names the side that won); empty: the outcome's.
    std::string endCaption;
    // What a match through a room says (a turn waited for, who left or came back, the catch-up,
    // the link figures): white lines in a box at the top right, below the status line.
    std::vector<std::string> room;
};
void FormPaint(const World& w, Canvas& c, Point pointer, const FrameOptions& options = {});
// What a refused command is said on, above the panel: a dark red.
inline constexpr Color kRefusalBack = 0x000090;
// The help's lines in a black box within `room` (from the top left), centred in its first
// `centreHeight` rows where it fits: the title (the first line) yellow, long lines broken; too
// many for the room, a page at a time (`page` counts on from the first, round again after the
// last), the title on each and its number at the foot, which says how to turn it (by taps when
// `touch`) in `language`.
void drawHelpBox(Canvas& c, Size room, int32_t centreHeight, uint8_t language,
                 const std::vector<std::string>& lines, int page, bool touch);
void drawHealthBar(Canvas& c, int32_t x, int32_t y, int32_t width, uint8_t hp, uint8_t maxHp);

// The match summed up under its outcome: its time, then units trained and lost and buildings
// built and lost, the view's side's first and then the other side's (the computer's, or from
// rules version 4 perhaps an opponent's); over the `wholeField`, side 0's first.
std::vector<std::string> summaryLines(const World& w, bool wholeField = false);

// The warning shown while a recording cannot be written, in the world's language.
std::string recordingLostText(uint8_t language, const std::string& file);
// The word shown when Home finds no main building of the player's.
std::string noMainBuildingText(uint8_t language);
// The status line at the top of the view: the pause and the speed, when they are not the
// usual ("Szünet  Sebesség: 50%"); empty when there is nothing to say.
std::string statusText(uint8_t language, bool paused, int speedPercent);

// What the window shows while long work runs without drawing the match: how far it has come
// and that Esc cancels it, on a screen of `screen`.
enum class LongWork : uint8_t {
    resuming,  // a recording replayed before its match is picked up again
    reading,   // a recording read through before it is shown, for where it ends
    jumping,   // a watched replay run ahead to a later moment
};
// How far: a fraction from 0 to 1 and, where the work runs a match, its tick and the tick it runs
// to (`lastTick` 0: no ticks to show), so that a long replay is seen to move.
struct WorkDone {
    double fraction = 0;
    uint64_t tick = 0, lastTick = 0;
};
void drawProgress(Canvas& c, Size screen, uint8_t language, LongWork work, const WorkDone& done);

// One of the game's own push buttons: a grey face, lighter under the pointer and darker while
// pressed, with its caption in the middle.
void drawPushButton(Canvas& c, const Box& b, std::string_view caption, bool hover, bool pressed);

// `lines` broken at their spaces where they are wider than `width` (a single word wider stays
// whole): what a narrow screen shows of the help, the hint and the summary.
std::vector<std::string> wrapped(Canvas& c, const std::vector<std::string>& lines, int32_t width);

// The caption of a command's icon in a language (0 Hungarian, 1 English).
std::string_view captionOf(Command command, uint8_t language);

}  // namespace skirmish
