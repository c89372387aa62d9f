// The replay's strip: text on the left, the timeline filling the rest.
#include "ui/replay_bar.h"

#include "world/texts.h"

#include <algorithm>

namespace skirmish {
namespace {

// Turns a replay's position into the strip's text and timeline, and a click on the timeline back
// into a tick. Drawing and hit testing both take the bar from replayTimeline, so a click maps onto
// the span that is painted. Nothing is kept between calls: the position comes in with each
// ReplayStatus.
constexpr int32_t kTextWidth = 300;  // room for the longest status text
constexpr Color kTimelineBack = 0x404040, kTimelineDone = 0x00C0FF;

// Whole seconds only, and minutes run on past 59 because there is no hour part: 65 seconds give
// "1:05".
std::string clock(uint64_t tick) {
    const uint64_t s = tick / kTicksPerSecond;
    const std::string ss = std::to_string(s % 60);
    return std::to_string(s / 60) + ":" + (ss.size() < 2 ? "0" : "") + ss;
}

}  // namespace

std::string replayStatusText(uint8_t language, const ReplayStatus& s, int detail) {
    std::string t(text(Text::replay, language));
    t += clock(s.tick);
    if (s.lastTick > 0 && detail > 0) t += " / " + clock(s.lastTick);
    if (detail > 1) t += " (" + std::to_string(s.tick) + ")";
    t += "  " + std::to_string(s.speed) + "x";
    if (s.ended)
        t += text(Text::replayEnded, language);
    else if (s.paused)
        t += text(Text::replayPaused, language);
    if (s.view == WatchView::whole)
        t += text(Text::replayViewWhole, language);
    else if (s.view)
        t += filled(Text::replayViewSide, language,
                    {{"side", s.view == WatchView::side1 ? "1" : "0"}});
    return t;
}

std::optional<Box> replayTimeline(const World& w) {
    const int32_t left = kTextWidth, right = w.screenW - 10;
    // Below a screen width of 350 the bar would be under 40 pixels, so there is none to draw or
    // click.
    if (right - left < 40) return std::nullopt;
    return Box{left, 7, right - left, 10};
}

std::optional<uint64_t> replayTimelineTick(const World& w, const ReplayStatus& s, Point p) {
    const auto b = replayTimeline(w);
    if (!b || s.lastTick == 0) return std::nullopt;
    const Box hit{b->x, 0, b->w, kReplayBarHeight};  // the whole strip's height counts
    if (!hit.contains(p)) return std::nullopt;
    const int64_t at = std::clamp<int64_t>(p.x - b->x, 0, b->w);
    // The offset stays below the bar's width, so the tick stays below lastTick: 165 pixels into a
    // 330 pixel bar with lastTick 6600 gives 3300.
    return static_cast<uint64_t>(at) * s.lastTick / static_cast<uint64_t>(b->w);
}

void drawReplayStatus(const World& w, Canvas& c, const ReplayStatus& s) {
    c.fillRect(0, 0, w.screenW, kReplayBarHeight, kBlack);
    const auto b = replayTimeline(w);
    // Clear of the timeline: without the tick's number where the whole text would reach it, and
    // without the total too where that is not enough.
    std::string said;
    for (int detail = 2; detail >= 0; --detail) {
        said = replayStatusText(w.language, s, detail);
        if (!b || 8 + c.textSize(said).w + 8 <= b->x) break;
    }
    c.text(8, 3, said, kWhite);
    if (!b) return;
    c.fillRect(b->x, b->y, b->w, b->h, kTimelineBack);
    if (s.lastTick > 0) {
        const uint64_t done = std::min(s.tick, s.lastTick);
        c.fillRect(b->x, b->y,
                   static_cast<int32_t>(done * static_cast<uint64_t>(b->w) / s.lastTick), b->h,
                   kTimelineDone);
    }
}

}  // namespace skirmish
