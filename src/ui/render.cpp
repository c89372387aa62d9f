// FormPaint: one complete frame, each item painted over the ones before it.
#include "ui/render.h"

#include "world/texts.h"

#include <algorithm>
#include <string>

#include "ui/minimap.h"
#include "ui/screen.h"
#include "ui/widgets.h"

namespace skirmish {
namespace {

// Used both to draw the bar and to decide what is visible in drawSprite, so the two stay in step
// if the height changes.
inline constexpr int32_t kBarHeight = 8;
inline constexpr int32_t kQueueOffset = 120;  // queue number, right of the icon's left edge
// Must equal the limit at which clickIcons in mouse.cpp stops raising a queue, or the badge would
// say full too early or too late.
inline constexpr uint8_t kQueueFull = 254;    // a click adds nothing more
inline constexpr Color kFace = 0xE1E1E1, kFaceHover = 0xFBF1E5, kFacePressed = 0xC8C8C8,
                       kEdge = 0x7A7A7A, kTitle = 0x8B4513;

inline constexpr Color kBoard = 0x2A3C54, kPole = 0x4A7AA8;  // scaffolding's wood, dark and light

// A building going up: the part not yet built (from the top, as its health stands) is scaffolding
// over its picture, boards across and poles up, so that a foundation never looks finished.
void drawScaffold(Canvas& c, const ScreenRect& r, Size s, uint8_t hp, uint8_t maxHp) {
    const int32_t open = s.h - (maxHp == 0 ? 0 : s.h * hp / maxHp);
    if (open <= 0) return;
    for (int32_t row = 0; row < open; row += 6)
        c.fillRect(r.left, r.top + row, s.w, 2, kBoard);
    for (int32_t col = 0; col + 2 < s.w; col += 16)
        c.fillRect(r.left + col, r.top, 2, open, kPole);
    c.fillRect(r.left + s.w - 2, r.top, 2, open, kPole);
}

void drawSprite(const World& w, Canvas& c, int32_t x, int32_t y, Pic sprite, bool selected,
                uint8_t hp, uint8_t maxHp, bool bar, bool unfinished = false) {
    const ScreenRect r = spriteOnScreen(w, x, y, sprite);
    // Only what can show in the window is drawn: the picture, its mark and the bar above it.
    const Size s = w.size(sprite);
    const int64_t right = std::max<int64_t>(int64_t{r.left} + s.w, r.right);
    const int64_t bottom = std::max<int64_t>(int64_t{r.top} + s.h, r.bottom);
    if (right < 0 || bottom < 0 || r.left >= w.screenW || int64_t{r.top} - kBarHeight >= w.screenH)
        return;
    c.draw(sprite, r.left, r.top);
    if (unfinished) drawScaffold(c, r, s, hp, maxHp);
    if (selected) c.focusRect(r.left, r.top, r.right, r.bottom);
    if (selected || bar) drawHealthBar(c, r.left, r.top, w.size(sprite).w, hp, maxHp);
}

// The queue a training icon feeds (null for other icons).
const uint8_t* queueOf(const World& w, const Tgombok& b) {
    // The owner is checked before it is used as an index: menus that belong to no building carry
    // -1. The pointer returned leads into w.buildings, so it holds only while that vector is
    // unchanged.
    if ((b.command != Command::puffancs && b.command != Command::kozkatona) || b.owner < 0 ||
        b.owner >= w.buildingCount)
        return nullptr;
    const Tepuletek& o = w.buildings[static_cast<std::size_t>(b.owner)];
    return b.command == Command::puffancs ? &o.workerQueue : &o.privateQueue;
}

// An aid: the queue's count on its icon's lower right corner (the caption takes the top while
// the pointer is over it), always, and that it is full when it is.
void drawQueueBadge(const World& w, Canvas& c, const Tgombok& b, uint8_t queue) {
    if (queue == 0) return;
    const std::string said = queue >= kQueueFull ? std::string(text(Text::queueFull, w.language))
                                                 : std::to_string(queue);
    const Size t = c.textSize(said), icon = w.size(b.icon);
    // The box has 3 pixels beside the text and 1 above and below, and ends flush with the icon's
    // corner. For an icon 48 wide at x = 79 and a text 7 wide, the box is 13 wide and starts at 79
    // + 48 - 13 = 114.
    const int32_t bw = t.w + 6, bh = t.h + 2, x = b.x + icon.w - bw, y = b.y + icon.h - bh;
    c.fillRect(x, y, bw, bh, kBlack);
    c.text(x + 3, y + 1, said, queue >= kQueueFull ? kRed : kYellow);
}

void drawIcons(const World& w, Canvas& c, Point p) {
    for (uint8_t k = 0; k < w.buttonCount; ++k) {
        const Tgombok& b = w.buttons[k];
        c.draw(b.icon, b.x, b.y);
        // Under the pointer the caption's own count stands right of the icon: one count at a time.
        if (const uint8_t* queue = queueOf(w, b); queue && !iconUnder(w, b, p.x, p.y))
            drawQueueBadge(w, c, b, *queue);
    }
    // The caption after every icon, so that the next icon never cuts a long one.
    for (uint8_t k = 0; k < w.buttonCount; ++k) {
        const Tgombok& b = w.buttons[k];
        if (!iconUnder(w, b, p.x, p.y)) continue;
        if ((b.command == Command::puffancs || b.command == Command::kozkatona) && b.owner >= 0 &&
            b.owner < w.buildingCount) {
            const Tepuletek& o = w.buildings[static_cast<std::size_t>(b.owner)];
            const uint8_t queue = b.command == Command::puffancs ? o.workerQueue : o.privateQueue;
            if (queue > 0) c.textOut(b.x + kQueueOffset, b.y, std::to_string(queue));
        }
        c.textOut(b.x, b.y, captionOf(b.command, w.language));
    }
}

}  // namespace

// The edge is the full box with the face painted over it one pixel smaller on each side. Pressed
// wins over hover, and it moves the caption by a pixel right and down: a caption 50 wide in a
// button 80 wide starts at 15, or at 16 when pressed.
void drawPushButton(Canvas& c, const Box& b, std::string_view caption, bool hover, bool pressed) {
    c.fillRect(b.x, b.y, b.w, b.h, kEdge);
    c.fillRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2,
               pressed ? kFacePressed
               : hover ? kFaceHover
                       : kFace);
    const Size t = c.textSize(caption);
    const int32_t shift = pressed ? 1 : 0;
    c.text(b.x + (b.w - t.w) / 2 + shift, b.y + (b.h - t.h) / 2 + shift, caption, kBlack);
}

std::vector<std::string> summaryLines(const World& w, bool wholeField) {
    // As the match stood when it was decided.
    const MatchStats& stats = w.decided ? w.decided->stats : w.stats;
    const uint64_t seconds = (w.decided ? w.decided->tick : w.tick) / kTicksPerSecond;
    const std::string minSec = std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
                               std::to_string(seconds % 60);
    const std::size_t mine = wholeField || w.view.side == 0 ? 0 : 1, other = 1 - mine;
    auto row = [&](Text t, const std::array<uint32_t, 2>& v) {
        return std::string(text(t, w.language)) + ": " + std::to_string(v[mine]) + " / " +
               std::to_string(v[other]);
    };
    const Text sides =
        wholeField ? Text::summarySidesField
        : w.rules.has(Change::sides) && peoplePlay(w.rules, static_cast<uint8_t>(other))
            ? Text::summarySidesPeople
            : Text::summarySides;
    return {std::string(text(Text::summaryTime, w.language)) + ": " + minSec + "    (" +
                std::string(text(sides, w.language)) + ")",
            row(Text::summaryTrained, stats.trained), row(Text::summaryUnitsLost, stats.unitsLost),
            row(Text::summaryBuilt, stats.built),
            row(Text::summaryBuildingsLost, stats.buildingsLost)};
}

// Fills each line with as many words as fit, measured by the canvas's own font. Lines are broken
// only at spaces, so a single word wider than the width stays whole and sticks out; callers must
// not rely on the result fitting.
std::vector<std::string> wrapped(Canvas& c, const std::vector<std::string>& lines, int32_t width) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        // A line that fits is passed on untouched, which also keeps empty lines as they are and
        // spares the search for words.
        if (c.textSize(line).w <= width) {
            out.push_back(line);
            continue;
        }
        std::string now;
        std::size_t at = 0;
        while (at < line.size()) {
            const std::size_t space = line.find(' ', at);
            const std::string word =
                line.substr(at, space == std::string::npos ? space : space - at);
            // Two spaces in a row give an empty word between them, and joining it adds a space, so
            // inner gaps survive: "a  b" grows as "a", "a ", "a  b".
            const std::string longer = now.empty() ? word : now + " " + word;
            // The test for an empty line matters when the first word alone is too wide: without it
            // an empty line would be put out before that word.
            if (!now.empty() && c.textSize(longer).w > width) {
                out.push_back(now);
                now = word;
            } else {
                now = longer;
            }
            at = space == std::string::npos ? line.size() : space + 1;
        }
        // The loop puts out a line only when the next word does not fit, so the last one is still
        // waiting here.
        out.push_back(now);
    }
    return out;
}

namespace {

// The widest of the lines and the height of one.
Size extent(Canvas& c, const std::vector<std::string>& lines) {
    Size e{0, 0};
    for (const std::string& l : lines) {
        // An empty line is measured as a space, so that a list of blank lines still has a line
        // height.
        const Size t = c.textSize(l.empty() ? " " : l);
        e.w = std::max(e.w, t.w), e.h = std::max(e.h, t.h);
    }
    return e;
}

// Under the outcome's button: the match summed up, within the screen.
void drawSummary(const World& w, Canvas& c, const Box& under, bool wholeField) {
    const std::vector<std::string> lines = wrapped(c, summaryLines(w, wholeField), w.screenW - 32);
    const Size e = extent(c, lines);
    const int32_t width = e.w, lineH = e.h;
    const int32_t bw = width + 24, y = under.y + under.h + 8;
    const int32_t x = std::clamp(under.x + under.w / 2 - bw / 2, 0, std::max(0, w.screenW - bw));
    c.fillRect(x, y, bw, lineH * static_cast<int32_t>(lines.size()) + 12, kBlack);
    for (std::size_t k = 0; k < lines.size(); ++k)
        c.text(x + 12, y + 6 + lineH * static_cast<int32_t>(k), lines[k],
               k == 0 ? kYellow : kWhite);
}

void drawButtons(const World& w, Canvas& c, Point p, bool wholeField, std::string_view endCaption) {
    const Widget hover = widgetAt(w, p);
    auto look = [&](Widget which, const Box& box, std::string_view caption) {
        drawPushButton(c, box, caption, hover == which, hover == which && w.view.pressed == which);
    };
    look(Widget::exitButton, boxOf(w.exitButton), text(Text::exitButton, w.language));
    if (w.endButton) {
        look(Widget::endButton, boxOf(*w.endButton),
             !endCaption.empty()
                 ? endCaption
                 : text(w.endButton->outcome == Outcome::lost ? Text::lost : Text::victory,
                        w.language));
        drawSummary(w, c, boxOf(*w.endButton), wholeField);
    }
    if (!w.view.exitPrompt) return;

    const PromptLayout l = promptLayout(w);
    c.fillRect(l.frame.x, l.frame.y, l.frame.w, l.frame.h, kEdge);
    c.fillRect(l.frame.x + 1, l.frame.y + 1, l.frame.w - 2, l.frame.h - 2, kWhite);
    c.fillRect(l.frame.x + 1, l.frame.y + 1, l.frame.w - 2, 28, kTitle);
    c.text(l.frame.x + 10, l.frame.y + 6, text(Text::confirmCaption, w.language), kWhite);
    const int32_t qx = l.frame.x + 18, qy = l.frame.y + 46;
    c.fillRect(qx, qy, 34, 34, kBlue);
    const Size q = c.textSize("?");
    c.text(qx + (34 - q.w) / 2, qy + (34 - q.h) / 2, "?", kWhite);
    c.text(qx + 50, qy + 8, text(Text::confirmQuestion, w.language), kBlack);
    look(Widget::promptYes, l.yes, yesText(w));
    look(Widget::promptNo, l.no, noText(w));
}

}  // namespace

std::string_view captionOf(Command command, uint8_t language) {
    // In the order of Command.
    static constexpr Text kCaptions[] = {
        Text::iconBuild,    Text::iconDemolish,   Text::nameTownHall, Text::nameHouse,
        Text::nameBarracks, Text::nameLaserTower, Text::nameWorker,   Text::namePrivate,
    };
    // The command's number is the index and is not checked, so a new Command needs its caption at
    // the same position in the table.
    return text(kCaptions[static_cast<std::size_t>(command)], language);
}

// `y` is the top of the picture and the bar lies directly above it. The whole width is painted
// grey first, then the filled part over it.
void drawHealthBar(Canvas& c, int32_t x, int32_t y, int32_t width, uint8_t hp, uint8_t maxHp) {
    c.setBrush(kGrey);
    c.rectangle(x, y - kBarHeight, x + width, y);
    // Red means below half, with half rounded to even: for a maximum of 25 the limit is 12, so 11
    // is red and 12 is yellow.
    c.setBrush(hp < roundHalfEven(maxHp * 0.5) ? kRed : kYellow);
    // A maximum of 0 gives an empty bar instead of a division by zero. The share is rounded to a
    // whole percent before it is scaled to the width, so small amounts can vanish: 1 of 200 is 0.5
    // percent, which rounds to 0.
    const auto percent = static_cast<uint16_t>(maxHp == 0 ? 0 : roundHalfEven(hp * 100.0 / maxHp));
    const auto fill =
        static_cast<uint16_t>(roundHalfEven(width * static_cast<double>(percent) / 100));
    c.rectangle(x, y - kBarHeight, x + fill, y);
}

namespace {

// A line of white text on black at the top of the view, centred: it hides nothing the player
// looks for (Home and the minimap centre what they show in the middle).
void drawStatus(const World& w, Canvas& c, const std::string& text) {
    const Size t = c.textSize(text);
    const int32_t bw = t.w + 24, bh = t.h + 8;
    const int32_t x = (w.screenW - bw) / 2;
    c.fillRect(x, 0, bw, bh, kBlack);
    c.text(x + 12, 4, text, kWhite);
}

// Whether a box on the screen covers a sprite's rectangle `r` or the health bar above it.
bool covers(const Box& box, const ScreenRect& r) {
    return r.left <= box.x + box.w && box.x <= r.right && r.top - kBarHeight <= box.y + box.h &&
           box.y <= r.bottom;
}

// The units, then the buildings (those within `only`, when given), each with its mark and bar:
// an unfinished building always shows how far it has come (an aid).
void drawUnitsAndBuildings(const World& w, Canvas& c, bool allBars, const Box* only = nullptr) {
    for (const Tpuffancsok& u : w.units)
        if (!only || covers(*only, spriteOnScreen(w, u.x, u.y, u.sprite)))
            drawSprite(w, c, u.x, u.y, u.sprite, u.selected, u.hp, u.maxHp, allBars);
    for (const Tepuletek& b : w.buildings)
        if (!only || covers(*only, spriteOnScreen(w, b.x, b.y, b.sprite)))
            drawSprite(w, c, b.x, b.y, b.sprite, b.selected, b.hp, b.maxHp, allBars || !b.complete,
                       !b.complete);
}

// How many units and buildings on the screen, and the ghost being placed, `box` covers.
int32_t coveredBy(const World& w, const Box& box, Point pointer) {
    int32_t n = 0;
    for (const Tpuffancsok& u : w.units)
        n += covers(box, spriteOnScreen(w, u.x, u.y, u.sprite));
    for (const Tepuletek& b : w.buildings)
        n += covers(box, spriteOnScreen(w, b.x, b.y, b.sprite));
    if (w.placement) {
        const Size s = w.size(w.placement->sprite);
        n += covers(box, {pointer.x - half(s.w), pointer.y - half(s.h), pointer.x + half(s.w),
                          pointer.y + half(s.h)});
    }
    return n;
}

// The first-match hint: yellow on black, centred, below the status line and the notice, unless
// it would cover a unit or a building there: then at the foot of the battlefield, or the first
// row between that covers none. Where every row covers something, the least covered one, with
// what it covers drawn again over it (clicks reach them through it: the hint takes none).
void drawHint(const World& w, Canvas& c, const std::string& text, int32_t top, Point pointer,
              bool allBars) {
    const std::vector<std::string> lines = wrapped(c, {text}, w.screenW - 32);
    const Size e = extent(c, lines);
    Box box{0, top, e.w + 24, e.h * static_cast<int32_t>(lines.size()) + 10};
    box.x = std::max(0, (w.screenW - box.w) / 2);
    const int32_t foot = std::max(top, w.screenH - kPanelHeight - box.h - 8);
    int32_t fewest = coveredBy(w, box, pointer);
    const auto consider = [&](int32_t y) {
        const Box there{box.x, y, box.w, box.h};
        if (const int32_t n = coveredBy(w, there, pointer); n < fewest) box = there, fewest = n;
    };
    consider(foot);
    for (int32_t y = top + box.h; y < foot && fewest > 0; y += box.h)
        consider(y);
    c.fillRect(box.x, box.y, box.w, box.h, kBlack);
    for (std::size_t k = 0; k < lines.size(); ++k)
        c.text(box.x + 12, box.y + 5 + e.h * static_cast<int32_t>(k), lines[k], kYellow);
    if (fewest > 0) drawUnitsAndBuildings(w, c, allBars, &box);
}

void drawNotice(const World& w, Canvas& c, const std::string& text, int32_t top) {
    const Size t = c.textSize(text);
    c.fillRect(0, top, w.screenW, t.h + 8, kBlack);
    c.text(8, top + 4, text, kYellow);
}

// What the room says, at the top right below the status line and the notice.
void drawRoomLines(const World& w, Canvas& c, const std::vector<std::string>& given, int32_t top) {
    const std::vector<std::string> lines = wrapped(c, given, w.screenW / 2);
    const Size e = extent(c, lines);
    const int32_t bw = e.w + 16, bh = e.h * static_cast<int32_t>(lines.size()) + 8;
    const int32_t x = std::max(0, w.screenW - bw);
    c.fillRect(x, top, bw, bh, kBlack);
    for (std::size_t k = 0; k < lines.size(); ++k)
        c.text(x + 8, top + 4 + e.h * static_cast<int32_t>(k), lines[k], kWhite);
}

// A command of the person's that the rules refused, for as long as it is shown: white on dark
// red, centred just above the panel, where the eye is while giving orders.
void drawRefusal(const World& w, Canvas& c) {
    if (!w.view.refusal || w.view.refusalTicks <= 0) return;
    const std::vector<std::string> lines =
        wrapped(c, {std::string(text(*w.view.refusal, w.language))}, w.screenW - 32);
    const Size e = extent(c, lines);
    const int32_t bw = e.w + 24, bh = e.h * static_cast<int32_t>(lines.size()) + 8;
    const int32_t x = std::max(0, (w.screenW - bw) / 2);
    const int32_t y = std::max(0, w.screenH - kPanelHeight - bh - 4);
    c.fillRect(x, y, bw, bh, kRefusalBack);
    for (std::size_t k = 0; k < lines.size(); ++k)
        c.text(x + 12, y + 4 + e.h * static_cast<int32_t>(k), lines[k], kWhite);
}

}  // namespace

void drawHelpBox(Canvas& c, Size room, int32_t centreHeight, uint8_t language,
                 const std::vector<std::string>& given, int page, bool touch) {
    if (given.empty()) return;
    // On a narrow screen a long line goes on below; the title's lines first.
    const int32_t across = room.w - 48;
    std::vector<std::string> lines = wrapped(c, {given.front()}, across);
    const auto title = static_cast<std::ptrdiff_t>(lines.size());
    bool footer = false;
    const std::vector<std::string> rest =
        wrapped(c, std::vector<std::string>(given.begin() + 1, given.end()), across);
    const int32_t lineH = std::max({1, extent(c, lines).h, extent(c, rest).h});
    // As many lines as a box the screen's height holds; beyond, the rest is paged, the title on
    // every page and the page's number with how to turn it at the foot.
    const int32_t fits = (room.h - 30) / lineH;
    if (static_cast<int32_t>(rest.size()) + title <= fits) {
        lines.insert(lines.end(), rest.begin(), rest.end());
    } else {
        const std::ptrdiff_t each = std::max<std::ptrdiff_t>(1, fits - title - 1);
        const std::ptrdiff_t pages = (static_cast<std::ptrdiff_t>(rest.size()) + each - 1) / each;
        const std::ptrdiff_t shown = ((page % pages) + pages) % pages;
        const auto from = rest.begin() + shown * each;
        lines.insert(lines.end(), from, from + std::min(each, rest.end() - from));
        lines.resize(static_cast<std::size_t>(title + each));  // as tall on every page
        const std::vector<std::string> foot = wrapped(
            c,
            {filled(touch ? Text::helpPageTouch : Text::helpPageKeys, language,
                    {{"page", std::to_string(shown + 1)}, {"pages", std::to_string(pages)}})},
            across);
        lines.push_back(foot.front());
        footer = true;
    }
    // The box as wide on every page.
    const int32_t width = std::max(extent(c, lines).w, extent(c, rest).w);
    const int32_t bw = width + 40, bh = lineH * static_cast<int32_t>(lines.size()) + 30;
    const int32_t x = std::max(0, (room.w - bw) / 2);
    const int32_t y = std::max(0, std::min((centreHeight - bh) / 2, room.h - bh));
    c.fillRect(x, y, bw, bh, kBlack);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (!lines[k].empty())
            c.text(x + 20, y + 15 + lineH * static_cast<int32_t>(k), lines[k],
                   static_cast<std::ptrdiff_t>(k) < title || (footer && k + 1 == lines.size())
                       ? kYellow
                       : kWhite);
}

std::string noMainBuildingText(uint8_t language) {
    return std::string(text(Text::noTownHall, language));
}

// Empty when the game runs unpaused at 100 percent, which FormPaint reads as having no status line
// to draw or to make room for. Paused at 150 percent, both parts appear with three spaces between
// them.
std::string statusText(uint8_t language, bool paused, int speedPercent) {
    std::string t;
    if (paused) t = text(Text::paused, language);
    if (speedPercent != 100) {
        if (!t.empty()) t += "   ";
        t += std::string(text(Text::speed, language)) + std::to_string(speedPercent) + "%";
    }
    return t;
}

std::string recordingLostText(uint8_t language, const std::string& file) {
    return std::string(text(Text::recordingLost, language)) + file;
}

void drawProgress(Canvas& c, Size screen, uint8_t language, LongWork work, const WorkDone& done) {
    static constexpr Text kTitles[] = {Text::resuming, Text::reading, Text::jumping};
    const std::string title(text(kTitles[static_cast<int>(work)], language));
    const std::string hint(text(Text::escCancel, language));
    c.fillRect(0, 0, screen.w, screen.h, kBlack);
    const int32_t barW = std::max(40, screen.w / 2), barH = 16;
    const int32_t x = (screen.w - barW) / 2, y = screen.h / 2;
    const Size t = c.textSize(title);
    c.text(std::max(0, (screen.w - t.w) / 2), y - t.h - 16, title, kWhite);
    c.fillRect(x, y, barW, barH, kGrey);
    const double f = std::clamp(done.fraction, 0.0, 1.0);
    c.fillRect(x, y, static_cast<int32_t>(barW * f), barH, kYellow);
    std::string percent = std::to_string(static_cast<int>(f * 100)) + "%   ";
    if (done.lastTick > 0)
        percent += filled(Text::progressTicks, language,
                          {{"tick", std::to_string(done.tick)},
                           {"last", std::to_string(done.lastTick)}}) +
                   "   ";
    percent += hint;
    const Size p = c.textSize(percent);
    c.text(std::max(0, (screen.w - p.w) / 2), y + barH + 12, percent, kWhite);
}

inline constexpr Color kOrange = 0x0080FF, kSoot = 0x303030;

// A unit that fell: a yellow flash that shrinks, with sparks flying out from it. A building
// that fell: rubble where it stood, its blocks sinking, and smoke rising above.
void drawWreck(const World& w, Canvas& c, const Wreck& k) {
    const int32_t x = k.x + w.view.camX, y = k.y + w.view.camY;
    const double age = 1 - std::clamp(k.left, 0.0, 1.0);
    if (!k.building) {
        const auto core = static_cast<int32_t>(k.size.w * 0.6 * k.left);
        if (core > 1) {
            c.fillRect(x - core / 2, y - core / 2, core, core, kYellow);
            c.fillRect(x - core / 4, y - core / 4, core / 2, core / 2, kWhite);
        }
        const auto out = static_cast<int32_t>(k.size.w * (0.4 + 0.8 * age));
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy)
                if (dx != 0 || dy != 0)
                    c.fillRect(x + dx * out - 2, y + dy * out - 2, 4, 4, kOrange);
        return;
    }
    const int32_t left = x - half(k.size.w), bottom = y + half(k.size.h);
    const auto high = static_cast<int32_t>(k.size.h / 2 * (0.4 + 0.6 * k.left));
    c.fillRect(left, bottom - high, k.size.w, high, kSoot);
    for (int32_t bx = 0; bx + 10 <= k.size.w; bx += 14)
        c.fillRect(left + bx + 2, bottom - high + (bx / 14 % 3) * 5, 10, 6, kGrey);
    for (int32_t puff = 0; puff < 3; ++puff) {
        const int32_t side = 10 + 4 * puff;
        const auto rise = static_cast<int32_t>((k.size.h / 2 + 12 * puff) * (0.3 + age));
        if (k.left > 0.2)
            c.fillRect(left + k.size.w * (puff + 1) / 4 - side / 2, bottom - high - rise, side,
                       side, kGrey);
    }
}

// The rally point of a selected building: a flag on a pole whose foot stands on the point.
void drawRally(Canvas& c, int32_t x, int32_t y) {
    // Covers the rows from y - 18 to y - 1, so the pole ends right above the point. The caller has
    // already added the camera offset.
    c.fillRect(x - 1, y - 18, 2, 18, kWhite);
    c.fillRect(x + 1, y - 18, 11, 7, kYellow);
}

// An armed attack-move: a red cross at the pointer.
void drawAttackCross(Canvas& c, Point p) {
    // Each arm is 7 pixels long and begins 3 from the centre, which leaves the spot being aimed at
    // uncovered.
    c.fillRect(p.x - 9, p.y - 1, 7, 2, kRed);
    c.fillRect(p.x + 3, p.y - 1, 7, 2, kRed);
    c.fillRect(p.x - 1, p.y - 9, 2, 7, kRed);
    c.fillRect(p.x - 1, p.y + 3, 2, 7, kRed);
}

void FormPaint(const World& w, Canvas& c, Point pointer, const FrameOptions& options) {
    if (w.beamPen) c.setPen(kRed, 2);
    const Size map = w.mapSize();
    c.fillRect(w.view.camX, w.view.camY, map.w, map.h, kBlue);
    drawUnitsAndBuildings(w, c, options.allBars);
    for (const Wreck& k : options.wrecks)
        drawWreck(w, c, k);
    for (const Tepuletek& b : w.buildings)
        if (b.selected && b.rally) drawRally(c, b.rallyX + w.view.camX, b.rallyY + w.view.camY);
    if (w.view.dragX1 != -1)
        c.focusRect(std::min(w.view.dragX1, w.view.dragX2), std::min(w.view.dragY1, w.view.dragY2),
                    std::max(w.view.dragX1, w.view.dragX2), std::max(w.view.dragY1, w.view.dragY2));
    const Size panel = w.size(Pic::panel);
    c.fillRect(0, w.screenH - panel.h, panel.w, panel.h, kDarkGreen);
    drawMinimap(w, c);  // before the icons, so that their captions are never cut by it
    drawIcons(w, c, pointer);
    const bool pointerIn = pointer.x >= 0 && pointer.y >= 0;
    if (w.placement && pointerIn) {
        const Size s = w.size(w.placement->sprite);
        c.draw(w.placement->sprite, pointer.x - half(s.w), pointer.y - half(s.h));
    }
    for (const Beam& b : w.beams)
        c.line(b.x1 + w.view.camX, b.y1 + w.view.camY, b.x2 + w.view.camX, b.y2 + w.view.camY);
    if (w.mode == Mode::tamad && pointerIn && pointer.y < w.screenH - panel.h)
        drawAttackCross(c, pointer);
    const std::string status = statusText(w.language, options.paused, options.speedPercent);
    if (!status.empty()) drawStatus(w, c, status);
    if (!options.notice.empty()) drawNotice(w, c, options.notice, status.empty() ? 0 : 24);
    if (!options.hint.empty()) drawHint(w, c, options.hint, 54, pointer, options.allBars);
    if (!options.room.empty()) drawRoomLines(w, c, options.room, 54);
    drawRefusal(w, c);
    drawButtons(w, c, pointer, options.wholeField, options.endCaption);
    // Over everything, the exit button too: while it is open Esc closes it.
    drawHelpBox(c, {w.screenW, w.screenH}, w.screenH - kPanelHeight, w.language, options.help,
                options.helpPage, options.touch);
}

}  // namespace skirmish
