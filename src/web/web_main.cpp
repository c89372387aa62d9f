// The page's platform: the match, its recording, the watcher of a recording and the frame in a
// pixel buffer, driven from the page's script through a few exported functions. The page owns
// the clock (animation frames), the pause, the speed, the help and the sound, as the window does;
// every input it passes here reaches the match as the window's would, and is recorded the same.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "match/cues.h"
#include "match/hash.h"
#include "match/help.h"
#include "match/match.h"
#include "match/recording.h"
#include "match/watcher.h"
#include "ui/camera.h"
#include "ui/render.h"
#include "ui/replay_bar.h"
#include "web/pixel_canvas.h"

using namespace skirmish;

// Text by the browser's fonts, painted into the pixel buffer in drawing order.
EM_JS(int, js_text_size, (const char* text), { return Module.skText.size(UTF8ToString(text)); });
EM_JS(void, js_text_paint,
      (uint32_t * pixels, int w, int h, int x, int y, const char* text, uint32_t color),
      { Module.skText.paint(pixels, w, h, x, y, UTF8ToString(text), color); });

namespace {

class BrowserText final : public TextPainter {
  public:
    Size size(std::string_view text) override {
        const int packed = js_text_size(std::string(text).c_str());
        return {packed >> 16, packed & 0xFFFF};
    }
    void paint(uint32_t* pixels, int32_t w, int32_t h, int32_t x, int32_t y, std::string_view text,
               Color c) override {
        js_text_paint(pixels, w, h, x, y, std::string(text).c_str(), c);
    }
};

// The watcher's view has no match behind it: closing is all its host does.
class ViewHost final : public Host {
  public:
    uint32_t random(uint32_t n) override { return rng_.below(n); }
    Point pointer() const override { return pointer_; }
    void close() override { closed = true; }
    Point pointer_{};
    bool closed = false;

  private:
    Rng rng_{0};
};

struct Page {
    std::array<Picture, kLoadedPictureCount> pictures{};
    BrowserText text;
    std::unique_ptr<PixelCanvas> canvas;
    std::optional<Match> match;
    std::optional<Watcher> watcher;
    std::unique_ptr<Recorder> recorder;
    ViewHost viewHost;
    uint32_t cues = 0;  // a bit for each cue heard since the page last asked
    std::string error, said;
};

Page page;

LoadedSizes sizes() {
    LoadedSizes s{};
    for (std::size_t i = 0; i < kLoadedPictureCount; ++i)
        s[i] = {page.pictures[i].w, page.pictures[i].h};
    return s;
}

const World* shown() {
    if (page.watcher) return &page.watcher->frame();
    if (page.match) return &page.match->world();
    return nullptr;
}

}  // namespace

extern "C" {

// The pictures, one at a time in start-up order, from the BMP files' bytes.
EMSCRIPTEN_KEEPALIVE int sk_picture(int index, const uint8_t* data, int size) {
    if (index < 0 || index >= static_cast<int>(kLoadedPictureCount)) return 0;
    const Pic pic = static_cast<Pic>(index);
    std::string what;
    if (!decodeBmp(data, static_cast<std::size_t>(size), isTransparent(pic),
                   page.pictures[static_cast<std::size_t>(index)], what)) {
        page.error = assetPath(pic) + ": " + what;
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* sk_picture_path(int index) {
    static std::string path;
    path = assetPath(static_cast<Pic>(index));
    return path.c_str();
}

EMSCRIPTEN_KEEPALIVE int sk_picture_count() {
    return static_cast<int>(kLoadedPictureCount);
}

EMSCRIPTEN_KEEPALIVE const char* sk_error() {
    return page.error.c_str();
}

// A new match on a w x h screen, recorded into the file /match.txt of the page's memory.
EMSCRIPTEN_KEEPALIVE int sk_new_match(uint32_t seed, int w, int h, int language) {
    page.watcher.reset();
    page.recorder = std::make_unique<Recorder>();
    MatchStart start{seed, {w, h}, static_cast<uint8_t>(language)};
    page.match.emplace(start, sizes());
    page.canvas = std::make_unique<PixelCanvas>(w, h, page.pictures, page.text);
    page.cues = 0;
    if (!page.recorder->open("/match.txt", start, page.match->world().language, page.error))
        return 0;
    return 1;
}

// Watching the recording in the page's file `path`; 0 with the error when it is malformed.
EMSCRIPTEN_KEEPALIVE int sk_watch(const char* path) {
    page.match.reset();
    page.recorder.reset();
    if (!watchRecording(path, sizes(), page.watcher, page.error)) return 0;
    page.watcher->onCue([](Cue c) { page.cues |= 1u << static_cast<unsigned>(c); });
    const Size screen = page.watcher->match().start().screen;
    page.canvas = std::make_unique<PixelCanvas>(screen.w, screen.h, page.pictures, page.text);
    page.viewHost = ViewHost();
    page.cues = 0;
    return 1;
}

// Input as the window hands it over: kind (0 move, 1 press, 2 release, 3 key, 4 keep a group,
// 5 select a group, 6 show a group), button (0 left, 1 right, 2 middle), x, y, key code.
EMSCRIPTEN_KEEPALIVE void sk_input(int kind, int button, int x, int y, int code) {
    const Input in{static_cast<Input::Kind>(kind), static_cast<MouseButton>(button), x, y, code};
    if (page.watcher) {
        if (in.kind <= Input::release) page.viewHost.pointer_ = {x, y};
        if (in.kind <= Input::key) page.watcher->input(in, page.viewHost);
        return;
    }
    if (!page.match || page.match->closed()) return;
    if (page.recorder) page.recorder->input(page.match->world().tick, in);
    page.match->input(in);
}

// Runs `n` ticks of the match (the watcher: `n` steps at its speed); returns the ticks run.
EMSCRIPTEN_KEEPALIVE int sk_step(int n) {
    if (page.watcher) return page.watcher->run(n);
    if (!page.match || page.match->closed()) return 0;
    for (int k = 0; k < n; ++k) {
        const CueWatch before = cueWatch(page.match->world());
        page.match->step();
        for (Cue c : cuesOf(before, page.match->world()))
            page.cues |= 1u << static_cast<unsigned>(c);
    }
    return n;
}

EMSCRIPTEN_KEEPALIVE uint32_t sk_cues() {
    const uint32_t c = page.cues;
    page.cues = 0;
    return c;
}

// The frame, as the window draws it; returns the pixels (width x height, 4 bytes each).
EMSCRIPTEN_KEEPALIVE const uint32_t* sk_frame(int paused, int alt, int help, int speed,
                                              const char* notice) {
    const World* w = shown();
    if (!w || !page.canvas) return nullptr;
    FrameOptions f;
    f.paused = paused != 0;
    f.allBars = alt != 0;
    f.speedPercent = speed;
    f.notice = notice ? notice : "";
    if (help) f.help = helpLines(*w);
    page.canvas->clear(kBlack);
    const Point pointer = page.watcher ? page.viewHost.pointer_ : page.match->host().pointer();
    FormPaint(*w, *page.canvas, pointer, f);
    if (page.watcher) drawReplayStatus(*w, *page.canvas, page.watcher->status());
    if (page.match) page.match->world().beams.clear();  // a beam is seen on one frame only
    return page.canvas->pixels();
}

EMSCRIPTEN_KEEPALIVE int sk_width() {
    return page.canvas ? page.canvas->width() : 0;
}

EMSCRIPTEN_KEEPALIVE int sk_height() {
    return page.canvas ? page.canvas->height() : 0;
}

// The match is over for the page: the exit box's Yes or the end button (the watcher: its own
// box's Yes).
EMSCRIPTEN_KEEPALIVE int sk_closed() {
    if (page.watcher) return page.viewHost.closed ? 1 : 0;
    return page.match && page.match->closed() ? 1 : 0;
}

// Writes the recording's end line; the file /match.txt is then whole.
EMSCRIPTEN_KEEPALIVE void sk_finish() {
    if (page.match && page.recorder && page.recorder->isOpen()) page.recorder->finish(*page.match);
}

EMSCRIPTEN_KEEPALIVE int sk_has_main_building() {
    return page.match && hasMainBuilding(page.match->world()) ? 1 : 0;
}

// What Home says when it finds no town hall, in the match's language.
EMSCRIPTEN_KEEPALIVE const char* sk_no_main_building_text() {
    const World* w = shown();
    page.said = noMainBuildingText(w ? w->language : 0);
    return page.said.c_str();
}

// The watcher's controls: 0 pause, 1 slower, 2 faster, 3 ten seconds ahead.
EMSCRIPTEN_KEEPALIVE void sk_watch_control(int k) {
    if (page.watcher) page.watcher->control(static_cast<WatchKey>(k));
}

// Once the recording has been watched to its end: the replay's line, and its status (0 it
// matches, 1 it differs, 2 the recording is malformed); -1 while it plays on.
EMSCRIPTEN_KEEPALIVE int sk_watch_status() {
    if (!page.watcher || !page.watcher->done()) return -1;
    return page.watcher->exitStatus();
}

EMSCRIPTEN_KEEPALIVE const char* sk_watch_summary() {
    page.said = page.watcher ? page.watcher->summary() : "";
    return page.said.c_str();
}

// For the benchmark: a match played from the script in the page's file `path` (seed 8, a 1920 x
// 1080 screen), `warm` ticks first, then `ticks` timed; milliseconds a tick, -1 on a bad script.
EMSCRIPTEN_KEEPALIVE double sk_bench(const char* path, int warm, int ticks) {
    Script script;
    if (!openScript(path, false, script, page.error)) return -1;
    Match m({8, {1920, 1080}, std::nullopt}, sizes(), std::move(script));
    m.run(static_cast<uint64_t>(warm));
    const double t0 = emscripten_get_now();
    m.run(static_cast<uint64_t>(warm + ticks));
    return (emscripten_get_now() - t0) / ticks;
}

// For the page's tests: where unit `i` is on the screen now, as x * 65536 + y (-1: no such unit).
EMSCRIPTEN_KEEPALIVE int sk_unit_on_screen(int i) {
    const World* w = shown();
    if (!w || i < 0 || i >= w->unitCount) return -1;
    const Tpuffancsok& u = w->units[static_cast<std::size_t>(i)];
    return (u.x + w->view.camX) * 65536 + (u.y + w->view.camY);
}

// For the page's tests: what the player would see, in a line.
EMSCRIPTEN_KEEPALIVE const char* sk_status() {
    const World* w = shown();
    if (!w) return "";
    int selected = 0;
    for (const Tpuffancsok& u : w->units)
        selected += u.selected;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "tick=%llu units=%d buildings=%d selected=%d buttons=%d camX=%d camY=%d "
                  "language=%d prompt=%d closed=%d hash=%s",
                  static_cast<unsigned long long>(w->tick), w->unitCount, w->buildingCount,
                  selected, w->buttonCount, w->view.camX, w->view.camY, w->language,
                  w->view.exitPrompt ? 1 : 0, sk_closed(),
                  hex16(stateHash(page.watcher ? page.watcher->match().world() : *w)).c_str());
    page.said = buf;
    return page.said.c_str();
}

}  // extern "C"
