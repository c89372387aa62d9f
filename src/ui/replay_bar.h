// The strip a watcher of a replay sees along the top of the view: where the replay is (tick and
// time of the total), its speed and pause, and a timeline a click on which jumps ahead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/canvas.h"
#include "ui/widgets.h"
#include "world/world.h"

namespace skirmish {

inline constexpr int32_t kReplayBarHeight = 24;

// Whose view a recording is watched from, from rules version 4 (before it, the one person's,
// side 0's): a side's own (its colours, its alerts, its refusals, its end), or the whole field
// (side 0's colours, the full view's reach, no alerts). `--side` names them 0, 1 and all.
enum class WatchView : uint8_t { side0, side1, whole };
inline constexpr std::string_view kWatchViewNames[] = {"0", "1", "all"};

struct ReplayStatus {
    uint64_t tick = 0;
    uint64_t lastTick = 0;  // the recording's end (0 when not known)
    int speed = 1;
    bool paused = false;
    bool ended = false;
    std::optional<WatchView> view;  // said where the recording has a choice of views
};

// "Visszajátszás 0:12 / 1:05 (1234) 4x", with the view where there is a choice ("  · side 1"),
// and the like, in the world's language; with less
// `detail`, without the tick's number (1) and the total too (0).
std::string replayStatusText(uint8_t language, const ReplayStatus& s, int detail = 2);
// The timeline's box, when the screen is wide enough for it beside the text.
std::optional<Box> replayTimeline(const World& w);
// The tick under a point of the timeline, if it is on it.
std::optional<uint64_t> replayTimelineTick(const World& w, const ReplayStatus& s, Point p);
void drawReplayStatus(const World& w, Canvas& c, const ReplayStatus& s);

}  // namespace skirmish
