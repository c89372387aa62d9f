// The page's platform: a session (the match as a person plays it, with its recording), a match in
// a room of a match server, or the watcher of a recording, and the frame in a pixel buffer, driven
// from the page's script through a few exported functions. The page hands over the browser's
// events by the browser's own names and the time between animation frames; the session decides
// the rest, exactly as in the window. In a room the page's script owns the socket: it hands every
// message the server sends to the module and sends what the module gives it.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "match/hash.h"
#include "match/match.h"
#include "match/recording.h"
#include "players/reference_player.h"
#include "session/cue_sounds.h"
#include "session/cues.h"
#include "session/help.h"
#include "session/keys.h"
#include "session/room_session.h"
#include "session/session.h"
#include "session/touch.h"
#include "session/viewer.h"
#include "session/watcher.h"
#include "ui/camera.h"
#include "ui/keyboard.h"
#include "ui/minimap.h"
#include "ui/render.h"
#include "ui/replay_bar.h"
#include "ui/screen.h"
#include "ui/widgets.h"
#include "web/builtin_pictures.h"
#include "web/page_input.h"
#include "web/pixel_canvas.h"
#include "world/texts.h"

using namespace skirmish;

// Text by the browser's fonts, painted into the pixel buffer in drawing order.
EM_JS(int, js_text_size, (const char* text), { return Module.skText.size(UTF8ToString(text)); });
EM_JS(void, js_text_paint,
      (uint32_t * pixels, int w, int h, int x, int y, const char* text, uint32_t color, int scale),
      { Module.skText.paint(pixels, w, h, x, y, UTF8ToString(text), color, scale); });
// The match has ended (once per match): its recording's text, for the page to keep; the name of
// the row of the text table that says how it ended, for the page's end box; and what becomes of
// the first-match hints: 1 done for good (the person won), 2 brought back with H, 0 as they were.
EM_JS(void, js_match_ended, (const char* recording, const char* said, int hints),
      { Module.skEnded(UTF8ToString(recording), UTF8ToString(said), hints); });

namespace {

class BrowserText final : public TextPainter {
  public:
    Size size(std::string_view text) override {
        const int packed = js_text_size(std::string(text).c_str());
        return {packed >> 16, packed & 0xFFFF};
    }
    void paint(uint32_t* pixels, int32_t w, int32_t h, int32_t x, int32_t y, std::string_view text,
               Color c, int32_t scale) override {
        js_text_paint(pixels, w, h, x, y, std::string(text).c_str(), c, scale);
    }
};

struct Page {
    std::array<Picture, kLoadedPictureCount> pictures{};
    BrowserText text;
    std::unique_ptr<PixelCanvas> canvas;
    int32_t scale = 1;   // the canvas's buffer pixels to a game pixel, as the page shows it
    int32_t shrink = 1;  // or the game's pixels to a buffer pixel, for a screen larger than a frame
    std::unique_ptr<Recorder> recorder;
    std::optional<Session> session;
    // A match in a room of a match server: the bytes it has for the server, until the script
    // takes them; the reference player that plays it when the page's tests ask; whether its
    // frame has its canvas yet and its end was told.
    std::unique_ptr<RoomSession> room;
    std::deque<std::string> outgoing;
    std::optional<ReferencePlayer> autoplay;
    uint64_t autoplayLooked = UINT64_MAX;
    bool roomDrawn = false, roomEnded = false;
    TouchInput touch;
    std::optional<Viewer> viewer;  // a recording watched
    // A recording being read through before it is watched, a slice each frame as the window
    // reads one (its progress shown, Esc stops it); the page's file and the person's name of it.
    std::optional<WatchOpening> opening;
    std::string openedPath, openedName, openError;
    bool stopped = false;      // the reading was stopped
    uint32_t cues = 0;         // a bit for each cue heard since the page last asked
    uint8_t language = 0;      // of the last match, for the words shown between matches
    bool hints = true;         // the first-match hints, until the person has won a match
    bool touchScreen = false;  // the hints speak of taps
    LinkSettings link;         // what the page's link names
    std::string error, said, notes;
};

Page page;

LoadedSizes sizes() {
    LoadedSizes s{};
    for (std::size_t i = 0; i < kLoadedPictureCount; ++i)
        s[i] = {page.pictures[i].w, page.pictures[i].h};
    return s;
}

const World* shown() {
    if (page.opening) return nullptr;
    if (page.viewer) return &page.viewer->watcher().shown();  // the frame is the viewer's to ask
    if (page.session) return &page.session->world();
    if (page.room && page.room->started()) return &page.room->world();
    return nullptr;
}

// The session the person plays: the page's own match, or the room's once it has begun.
Session* playing() {
    if (page.session) return &*page.session;
    return page.room ? page.room->session() : nullptr;
}

// The room is left (a new match, a recording watched, the page's script done with it): what it
// had to send is dropped with it.
void leaveRoom() {
    page.room.reset();
    page.outgoing.clear();
    page.autoplay.reset();
    page.autoplayLooked = UINT64_MAX;
    page.roomDrawn = page.roomEnded = false;
}

// The most the page draws a frame in: a 4K display's pixels. A recording's screen larger than
// that keeps its size (the match's limits and its hash follow from it) and is shown whole, drawn
// as many times smaller as fits it in there, as the window shows a screen larger than its display.
constexpr Size kLargestFrame{3840, 2160};
constexpr double kReadingMs = 8;  // of each frame's time, for reading a recording

int32_t shrinkFor(Size screen) {
    if (screen.w <= kLargestFrame.w && screen.h <= kLargestFrame.h) return 1;
    const Size fitted = fitInside(screen, kLargestFrame);
    return std::max((screen.w + fitted.w - 1) / fitted.w, (screen.h + fitted.h - 1) / fitted.h);
}

// A message about the page's file `path`, naming it by the person's `name` instead.
void nameFile(std::string& message, std::string_view path, std::string_view name) {
    if (const std::size_t at = message.find(path); at != std::string::npos)
        message.replace(at, path.size(), name);
}

// The next slice of the recording being read, for up to `ms` of the frame; once it is read
// through, its watcher takes over (or what stopped it is the watch's verdict).
void readSome(double ms) {
    const double until = emscripten_get_now() + ms;
    while (emscripten_get_now() < until)
        if (!page.opening->read(1024)) {
            std::optional<Watcher> watcher;
            if (page.opening->finish(watcher, page.openError)) {
                page.viewer.emplace(std::move(*watcher));
                page.viewer->watcher().onCue(
                    [](Cue c) { page.cues |= 1u << static_cast<unsigned>(c); });
            } else {
                nameFile(page.openError, page.openedPath, page.openedName);
            }
            page.opening.reset();
            return;
        }
}

std::string fileText(const char* path) {
    std::string text;
    if (std::FILE* f = std::fopen(path, "rb")) {
        char buf[4096];
        while (const std::size_t n = std::fread(buf, 1, sizeof buf, f))
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// The page is told that the match has ended, with its recording, how it ended and what becomes
// of the first-match hints.
void tellEnded(const Session& s, const std::string& recording) {
    // A room's watcher is on neither side: the end names the side that won, and no win is theirs.
    const bool watched = page.room && page.room->watching() && page.room->session() == &s;
    const Outcome o = watched ? Outcome::undecided : s.outcome();
    const Text said = watched              ? watchEndText(s.world())
                      : o == Outcome::won  ? Text::victory
                      : o == Outcome::lost ? Text::lost
                                           : Text::pageMatchOver;
    const int hints = o == Outcome::won ? 1 : s.hintsBroughtBack() ? 2 : 0;
    js_match_ended(recording.c_str(), std::string(textName(said)).c_str(), hints);
}

// Once the room's match has begun, its frame gets a canvas of the match's screen.
void roomCanvas() {
    const RoomSession& r = *page.room;
    if (!r.started() || page.roomDrawn) return;
    page.roomDrawn = true;
    const Size screen{r.world().screenW, r.world().screenH};
    page.language = r.world().language;
    page.shrink = shrinkFor(screen);
    page.canvas = std::make_unique<PixelCanvas>(screen.w, screen.h, page.pictures, page.text,
                                                page.scale, page.shrink);
    page.touch = TouchInput();
}

// The room's time: the reference player looks first (when the tests asked for it: never while
// the room's turns are caught up), then the turns the time gives run. The match's end is told to
// the page once, when the room's last turn has run (its recording whole, kept by the page) or
// the person left it; the end box waits for the person (sk_closed), as in the window.
int roomAdvance(double ms) {
    RoomSession& r = *page.room;
    if (page.autoplay && r.started() && !r.catchingUp() && !r.over() && !r.ended() &&
        r.world().tick != page.autoplayLooked) {
        page.autoplayLooked = r.world().tick;
        for (const Input& in : page.autoplay->act(r.world()))
            r.input(in);
    }
    if (Session* s = r.session()) page.touch.advance(*s, ms);
    const int ran = r.advance(ms);
    for (Cue c : r.takeCues())
        page.cues |= 1u << static_cast<unsigned>(c);
    if ((r.over() || r.ended()) && !page.roomEnded && r.session()) {
        page.roomEnded = true;
        tellEnded(*r.session(), r.recording());
    }
    return ran;
}

}  // namespace

extern "C" {

// The pictures, from those built into the module; 0 with the error when one is missing or
// cannot be read.
EMSCRIPTEN_KEEPALIVE int sk_load_pictures() {
    const std::span<const BuiltinPicture> built = builtinPictures();
    for (const Pic pic : loadOrder()) {
        const std::string path = assetPath(pic);
        const auto found = std::find_if(built.begin(), built.end(),
                                        [&](const BuiltinPicture& b) { return path == b.path; });
        if (found == built.end()) return page.error = path + ": not built into the page", 0;
        std::string what;
        if (!decodeBmp(found->data, found->size, isTransparent(pic),
                       page.pictures[static_cast<std::size_t>(pic)], what))
            return page.error = path + ": " + what, 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* sk_error() {
    return page.error.c_str();
}

// A new match on a w x h screen at `speed` percent, recorded into the file /match.txt of the
// page's memory; `difficulty` by name (beginner, easy, normal or hard; a gentle level brings the
// aids by itself), `fullView` 1 for the full view on any level, the link's other aids with it.
EMSCRIPTEN_KEEPALIVE int sk_new_match(uint32_t seed, int w, int h, int language, int speed,
                                      int muted, const char* difficulty, int fullView) {
    if (page.session && !page.session->finished()) page.session->finish();  // left: kept too
    page.viewer.reset();
    page.session.reset();
    leaveRoom();
    page.recorder = std::make_unique<Recorder>();
    MatchStart start{seed, {w, h}, static_cast<uint8_t>(language)};
    const std::optional<Difficulty> level = difficultyNamed(difficulty ? difficulty : "");
    if (!level) return page.error = "the difficulty must be beginner, easy, normal or hard", 0;
    Rules asked;
    asked.fullView = fullView != 0;
    asked.guard = page.link.guard;
    asked.unitBoxes = page.link.unitBoxes;
    start.rules = rulesOnLevel(*level, asked);
    Match match(start, sizes());
    const uint8_t lang = match.world().language;
    page.language = lang;
    page.shrink = 1;
    page.opening.reset();
    page.stopped = false;
    page.openError.clear();
    page.canvas = std::make_unique<PixelCanvas>(w, h, page.pictures, page.text, page.scale);
    page.cues = 0;
    if (!page.recorder->open("/match.txt", start, lang, page.error)) return 0;
    speed = std::clamp((speed + kSpeedStep / 2) / kSpeedStep * kSpeedStep, kSlowest, kFastest);
    page.session.emplace(std::move(match), page.recorder.get(),
                         SessionOptions{speed, muted != 0, page.hints, page.touchScreen});
    page.touch = TouchInput();
    showTheWorkers(*page.session);  // on a phone's screen they may start beyond the view
    page.session->onEnd([](const Session& s) { tellEnded(s, fileText("/match.txt")); });
    return 1;
}

// Watching the recording in the page's file `path`, which the person knows by `name`: read
// through in slices first (sk_advance), then watched; 0 with the error, which names the file by
// `name`, when it cannot be watched at all.
EMSCRIPTEN_KEEPALIVE int sk_watch(const char* path, const char* name) {
    // A file that cannot be watched leaves the match (or the replay) that was on as it was.
    WatchOpening opening;
    // What is wrong with it is said in the language of what is on the screen.
    const World* on = shown();
    if (!opening.open(path, sizes(), page.error, on ? on->language : page.language)) {
        nameFile(page.error, path, name);
        return 0;
    }
    if (page.session && !page.session->finished()) page.session->finish();
    page.session.reset();
    page.recorder.reset();
    page.viewer.reset();
    leaveRoom();
    page.opening.emplace(std::move(opening));
    page.openedPath = path;
    page.openedName = name;
    page.openError.clear();
    page.stopped = false;
    const Size screen = page.opening->start().screen;
    page.shrink = shrinkFor(screen);
    page.canvas = std::make_unique<PixelCanvas>(screen.w, screen.h, page.pictures, page.text,
                                                page.scale, page.shrink);
    page.cues = 0;
    return 1;
}

namespace {

// The mouse: `kind` 0 a move, 1 a button down, 2 a button up; `button` as the browser numbers
// them.
void mouse(int kind, int button, int x, int y) {
    const Input in{kind == 0   ? Input::move
                   : kind == 1 ? Input::press
                               : Input::release,
                   browserButton(button), x, y, 0};
    if (page.viewer) {
        page.viewer->mouse(in);
    } else if (page.session) {
        pageMouse(*page.session, kind, button, x, y);
    } else if (page.room) {
        pageMouse(*page.room, kind, button, x, y);
    }
}

}  // namespace

EMSCRIPTEN_KEEPALIVE void sk_mouse_move(int x, int y) {
    mouse(0, 0, x, y);
}

EMSCRIPTEN_KEEPALIVE void sk_mouse_down(int button, int x, int y) {
    mouse(1, button, x, y);
}

EMSCRIPTEN_KEEPALIVE void sk_mouse_up(int button, int x, int y) {
    mouse(2, button, x, y);
}

// A key by the browser's names (e.key, e.code); 1 when the game took it.
EMSCRIPTEN_KEEPALIVE int sk_keydown(const char* key, const char* code, int ctrl, int repeat) {
    const KeyMeaning m = keyMeaning(KeyNames::browser, key, code);
    if (page.opening) {  // Esc stops the reading, as in the window
        const KeyPress p = keyPress(m, ctrl != 0, repeat != 0);
        if (p.input && p.input->kind == Input::key && p.input->code == kKeyEsc) {
            page.opening.reset();
            page.stopped = true;
        }
        return 1;
    }
    if (page.viewer) return page.viewer->key(m, ctrl != 0, repeat != 0) ? 1 : 0;
    if (page.room) return pageKeyDown(*page.room, key, code, ctrl != 0, repeat != 0) ? 1 : 0;
    if (!page.session) return 0;
    return pageKeyDown(*page.session, key, code, ctrl != 0, repeat != 0) ? 1 : 0;
}

// A key let go, by the browser's names: an arrow key stops scrolling the view.
EMSCRIPTEN_KEEPALIVE void sk_keyup(const char* key, const char* code) {
    if (page.viewer) return;
    if (page.session) pageKeyUp(*page.session, key, code);
    if (page.room) pageKeyUp(*page.room, key, code);
}

// A finger: `kind` 0 down, 1 moved, 2 lifted, 3 taken away by the browser; `id` the browser's
// identifier of the touch. In a match, the gestures; watching, the first finger is the mouse.
EMSCRIPTEN_KEEPALIVE void sk_touch(int kind, int id, int x, int y) {
    if (page.viewer) {
        if (kind <= 2) mouse(kind == 0 ? 1 : kind == 1 ? 0 : 2, 0, x, y);
        return;
    }
    Session* played = playing();
    if (!played) return;
    Session& s = *played;
    switch (kind) {
        case 0:
            page.touch.down(s, id, {x, y});
            break;
        case 1:
            page.touch.move(s, id, {x, y});
            break;
        case 2:
            page.touch.up(s, id, {x, y});
            break;
        default:
            page.touch.cancel(s, id);
            break;
    }
}

// The on-screen buttons: the next drag draws a selection box (`toggle` 1 arms or disarms it, 0
// asks; 1 when armed), and deselect.
EMSCRIPTEN_KEEPALIVE int sk_touch_box(int toggle) {
    if (!playing()) return 0;
    return (toggle ? page.touch.boxNext() : page.touch.boxArmed()) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void sk_touch_deselect() {
    if (Session* s = playing()) TouchInput::deselect(*s);
}

// `ms` of wall time since the last call: the ticks it gives run (the watcher: at its speed).
EMSCRIPTEN_KEEPALIVE int sk_advance(double ms) {
    // A recording being read: as much of it as leaves the frame its time.
    if (page.opening) return readSome(kReadingMs), 0;
    if (page.viewer) return page.viewer->advance(ms);
    if (page.room) return roomAdvance(ms);
    if (!page.session) return 0;
    page.touch.advance(*page.session, ms);
    const int ran = page.session->advance(ms);
    for (Cue c : page.session->takeCues())
        page.cues |= 1u << static_cast<unsigned>(c);
    return ran;
}

// The cues: how many there are (bit k of sk_cues is cue k), and each one's sound, synthesised
// here as the build synthesises the window's: 16-bit samples at sk_cue_rate.
EMSCRIPTEN_KEEPALIVE int sk_cue_count() {
    return kCueCount;
}

// A cue's name: its sound's file in the window's folder ("hangok/lezer.wav").
EMSCRIPTEN_KEEPALIVE const char* sk_cue_sound(int k) {
    return k >= 0 && k < kCueCount ? cueSoundFile(static_cast<Cue>(k)) : "";
}

EMSCRIPTEN_KEEPALIVE int sk_cue_rate() {
    return kCueSoundRate;
}

EMSCRIPTEN_KEEPALIVE const int16_t* sk_cue_samples(int k, int* count) {
    static std::array<std::vector<int16_t>, kCueCount> made;
    if (k < 0 || k >= kCueCount) return *count = 0, nullptr;
    std::vector<int16_t>& s = made[static_cast<std::size_t>(k)];
    if (s.empty()) s = cueSound(static_cast<Cue>(k));
    *count = static_cast<int>(s.size());
    return s.data();
}

EMSCRIPTEN_KEEPALIVE uint32_t sk_cues() {
    const uint32_t c = page.cues;
    page.cues = 0;
    return c;
}

// The frame, as the window draws it (Alt held: every bar); returns the pixels (width x height,
// 4 bytes each).
EMSCRIPTEN_KEEPALIVE const uint32_t* sk_frame(int alt) {
    if (page.opening && page.canvas) {
        const MatchStart& start = page.opening->start();
        page.canvas->clear(kBlack);
        drawProgress(*page.canvas, start.screen, start.language.value_or(page.language),
                     LongWork::reading, WorkDone{page.opening->progress()});
        return page.canvas->pixels();
    }
    const World* w = shown();
    if (!w || !page.canvas) return nullptr;
    page.canvas->clear(kBlack);
    if (page.viewer) {
        FrameOptions f;
        f.allBars = alt != 0;
        page.viewer->draw(*page.canvas, f);
    } else {
        Session& s = *playing();
        FormPaint(*w, *page.canvas, s.pointer(),
                  page.room ? page.room->frame(alt != 0) : s.frame(alt != 0));
        s.shown();
    }
    return page.canvas->pixels();
}

// The language of what is shown (0 Hungarian, 1 English; L switches it), and a text of the page's
// in it by its name in the texts' table.
EMSCRIPTEN_KEEPALIVE int sk_language() {
    const World* w = shown();
    return w ? w->language : page.language;
}

// Whether new matches show the first-match hints (the page keeps, in local storage, that the
// person has won a match).
EMSCRIPTEN_KEEPALIVE void sk_set_hints(int on) {
    page.hints = on != 0;
}

// Whether the page is on a touch screen: the hints then speak of taps and drags.
EMSCRIPTEN_KEEPALIVE void sk_set_touch(int on) {
    page.touchScreen = on != 0;
    if (page.session) page.session->useTouch(page.touchScreen);
}

// The language of the words between matches (the start card's), until a match names its own.
EMSCRIPTEN_KEEPALIVE void sk_set_language(int language) {
    page.language = static_cast<uint8_t>(language >= 0 && language < kLanguages ? language : 0);
}
// The language the person's browser names ("en-GB", "hu"), or the one the page kept from the
// last visit: the page's until a link names its own. One the game has not means English.
EMSCRIPTEN_KEEPALIVE void sk_set_locale(const char* locale) {
    if (const auto lang = languageOfLocale(locale ? locale : "")) page.language = *lang;
}
// The start card's language button: the next language.
EMSCRIPTEN_KEEPALIVE void sk_next_language() {
    page.language = nextLanguage(static_cast<uint8_t>(sk_language()));
}
// The code of the language shown ("hu", "en"), for the page's lang.
EMSCRIPTEN_KEEPALIVE const char* sk_language_code() {
    return languageCode(static_cast<uint8_t>(sk_language())).data();
}

// The page's link (location.search), read once at the start by the option parser: its language
// becomes the page's, and the notes on what it could not use come back, a line each ("" when
// every value was good). The page asks for the rest by name below.
EMSCRIPTEN_KEEPALIVE const char* sk_link(const char* query) {
    page.link = readLink(query ? query : "", page.language);
    if (page.link.language) page.language = *page.link.language;
    page.notes.clear();
    for (const std::string& n : page.link.notes)
        page.notes += (page.notes.empty() ? "" : "\n") + n;
    return page.notes.c_str();
}
// The link's seed, or -1 for none (a random one, the page's).
EMSCRIPTEN_KEEPALIVE double sk_link_seed() {
    return page.link.seed ? static_cast<double>(*page.link.seed) : -1.0;
}
EMSCRIPTEN_KEEPALIVE int sk_link_speed() {
    return page.link.speed;
}
EMSCRIPTEN_KEEPALIVE int sk_link_muted() {
    return page.link.muted ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int sk_link_full_view() {
    return page.link.fullView ? 1 : 0;
}
// The link's level by name, or "" when it names none.
EMSCRIPTEN_KEEPALIVE const char* sk_link_difficulty() {
    return page.link.difficulty ? difficultyName(*page.link.difficulty).data() : "";
}

EMSCRIPTEN_KEEPALIVE const char* sk_text(const char* name) {
    for (int k = 0; k < static_cast<int>(Text::count); ++k)
        if (textName(static_cast<Text>(k)) == name) {
            page.said = text(static_cast<Text>(k), static_cast<uint8_t>(sk_language()));
            return page.said.c_str();
        }
    return "";
}

// The player's pause: whether the match is paused, and a press of the pause key.
EMSCRIPTEN_KEEPALIVE int sk_paused() {
    const Session* s = playing();
    return s && s->paused() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void sk_pause_key() {
    if (page.room)
        page.room->key(PlayerKey::pause);
    else if (page.session)
        page.session->key(PlayerKey::pause);
}

EMSCRIPTEN_KEEPALIVE int sk_muted() {
    const Session* s = playing();
    return s && s->muted() ? 1 : 0;
}
// The match's speed in percent (0 without a match), which the page keeps for the next visit.
EMSCRIPTEN_KEEPALIVE int sk_speed() {
    const Session* s = playing();
    return s ? s->speed() : 0;
}

EMSCRIPTEN_KEEPALIVE int sk_width() {
    return page.canvas ? page.canvas->width() : 0;
}

EMSCRIPTEN_KEEPALIVE int sk_height() {
    return page.canvas ? page.canvas->height() : 0;
}

// The frame's pixels across and down (sk_frame's buffer): the screen's times the scale, or
// divided by the shrink of a screen larger than the page draws.
EMSCRIPTEN_KEEPALIVE int sk_buffer_width() {
    return page.canvas ? page.canvas->bufferWidth() : 0;
}

EMSCRIPTEN_KEEPALIVE int sk_buffer_height() {
    return page.canvas ? page.canvas->bufferHeight() : 0;
}

// How many of the frame's pixels a game pixel is across (1 to 4): the page asks for as many as
// the display shows it, so that text is drawn on the display's own pixels. Returns the scale the
// frame is drawn at from now on; its pixels are then sk_width() x sk_height() times it squared.
EMSCRIPTEN_KEEPALIVE int sk_set_scale(int scale) {
    scale = std::clamp(scale, 1, PixelCanvas::kMostScale);
    if (scale != page.scale && page.canvas)
        page.canvas = std::make_unique<PixelCanvas>(page.canvas->width(), page.canvas->height(),
                                                    page.pictures, page.text, scale, page.shrink);
    page.scale = scale;
    return page.canvas ? page.canvas->scale() : scale;
}

// The match is over for the page: the exit box's Yes or the end button (the watcher: its own
// box's Yes).
EMSCRIPTEN_KEEPALIVE int sk_closed() {
    if (page.stopped) return 1;
    if (page.viewer) return page.viewer->closing() ? 1 : 0;
    if (page.room) return page.room->ended() ? 1 : 0;
    return page.session && page.session->ended() ? 1 : 0;
}

// The page is left or a new match begins: the match ends here, its recording whole and kept.
EMSCRIPTEN_KEEPALIVE void sk_finish() {
    if (page.session) page.session->finish();
}

// ---- a room of a match server: the page's script carries the bytes
// A room to create (`create` 1: `people0` on this person's side and `people1` on the other, the
// computer's level by name), to join by its `code` (0), or to watch by it (2), as `name`; `server`
// is the address the friend opens ("http://HOST:P/"), which the room's link begins with. 0 with
// the error for a level the game has not, or people no room has. The script opens the socket and
// sends sk_room_hello() first.
EMSCRIPTEN_KEEPALIVE int sk_room_open(int create, const char* code, const char* name,
                                      const char* server, const char* difficulty, int people0,
                                      int people1) {
    RoomSessionOptions o;
    o.create = create == 1;
    o.watch = create == 2;
    o.code = code ? code : "";
    o.name = name ? name : "";
    o.server = server ? server : "";
    o.language = page.language;
    const std::optional<Difficulty> level = difficultyNamed(difficulty ? difficulty : "normal");
    if (!level) return page.error = "the difficulty must be beginner, easy, normal or hard", 0;
    o.settings.difficulty = *level;
    // The people on each side of a room made: this page's person on side 0.
    if (people0 < 1 || people1 < 0 || people0 + people1 > kMaxPlayers)
        return page.error = "a room has 1 to " + std::to_string(kMaxPlayers) +
                            " people, one at least on side 0",
               0;
    o.settings.people = {static_cast<uint8_t>(people0), static_cast<uint8_t>(people1)};
    o.session = SessionOptions{100, page.link.muted, page.hints, page.touchScreen};
    if (page.session && !page.session->finished()) page.session->finish();
    page.session.reset();
    page.recorder.reset();
    page.viewer.reset();
    page.opening.reset();
    leaveRoom();
    page.room = std::make_unique<RoomSession>(sizes(), std::move(o));
    page.cues = 0;
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* sk_room_hello() {
    page.said = page.room ? page.room->hello() : "";
    return page.said.c_str();
}

// A message from the server, `size` bytes at `bytes` (handed over through the page's own memory:
// a catch-up is long); 0 once the room has failed (refused, unreadable, lost).
EMSCRIPTEN_KEEPALIVE int sk_room_received(const char* bytes, int size) {
    if (!page.room || size < 0) return 0;
    const bool read = page.room->received(std::string(bytes, static_cast<std::size_t>(size)));
    roomCanvas();
    return read ? 1 : 0;
}

// The socket closed or could not be opened: `why` is shown.
EMSCRIPTEN_KEEPALIVE void sk_room_lost(const char* why) {
    if (page.room) page.room->lost(why ? why : "");
}

// The next message to send, in order; null when there is none.
EMSCRIPTEN_KEEPALIVE const char* sk_room_next() {
    if (!page.room) return nullptr;
    if (page.outgoing.empty())
        for (std::string& m : page.room->takeOutgoing())
            page.outgoing.push_back(std::move(m));
    if (page.outgoing.empty()) return nullptr;
    page.said = std::move(page.outgoing.front());
    page.outgoing.pop_front();
    return page.said.c_str();
}

// Where the room is: 0 none, 1 waiting for its start, 2 its match playing, 3 its match over here
// (its last turn run, its recording whole), 4 failed (sk_room_error says why), 5 left by the
// person before its end.
EMSCRIPTEN_KEEPALIVE int sk_room_state() {
    if (!page.room) return 0;
    if (page.room->over()) return 3;
    if (page.room->ended()) return 5;
    if (page.room->failed()) return 4;
    return page.room->started() ? 2 : 1;
}

// What went wrong, in the person's language (the box's first line says it), or "".
EMSCRIPTEN_KEEPALIVE const char* sk_room_error() {
    page.said = page.room && page.room->failed() ? page.room->waitingLines().front() : "";
    return page.said.c_str();
}

// The room's code and link once the server has given the seat ("" before).
EMSCRIPTEN_KEEPALIVE const char* sk_room_code() {
    page.said = page.room ? page.room->code() : "";
    return page.said.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* sk_room_link() {
    page.said = page.room ? page.room->link() : "";
    return page.said.c_str();
}

// The link that watches the room ("" before the seat).
EMSCRIPTEN_KEEPALIVE const char* sk_room_watch_link() {
    page.said = page.room ? page.room->watchLink() : "";
    return page.said.c_str();
}

// This machine's player in the room, -1 before the seat.
EMSCRIPTEN_KEEPALIVE int sk_room_player() {
    if (!page.room) return -1;
    const std::optional<uint8_t> p = page.room->player().player();
    return p ? *p : -1;
}

// The referee's word that this machine's match differed from its own ("TICK WHAT"), or "".
EMSCRIPTEN_KEEPALIVE const char* sk_room_desync() {
    page.said = page.room && page.room->player().desync() ? *page.room->player().desync() : "";
    return page.said.c_str();
}

// What to show before the start (who is there, who is waited for, the link, what went wrong), a
// line each.
EMSCRIPTEN_KEEPALIVE const char* sk_room_lines() {
    page.said.clear();
    if (page.room)
        for (const std::string& l : page.room->waitingLines())
            page.said += l + "\n";
    return page.said.c_str();
}

// The room's recording so far (the whole of it once its match has ended): the server's bytes.
EMSCRIPTEN_KEEPALIVE const char* sk_room_recording() {
    page.said = page.room ? page.room->recording() : "";
    return page.said.c_str();
}

// For the page's tests: the reference player plays this person's side, looking every `ms`.
EMSCRIPTEN_KEEPALIVE void sk_room_autoplay(int ms) {
    page.autoplay.emplace(static_cast<uint32_t>(std::clamp(ms, 10, 60000)));
    page.autoplayLooked = UINT64_MAX;
}

// The script is done with the room (the person left it): its socket closed.
EMSCRIPTEN_KEEPALIVE void sk_room_close() {
    leaveRoom();
}

// Once the recording has been watched to its end: the replay's line, and its status (0 it
// matches, 1 it differs, 2 the recording is malformed); -1 while it plays on.
EMSCRIPTEN_KEEPALIVE int sk_watch_status() {
    if (!page.openError.empty()) return 2;
    if (!page.viewer || !page.viewer->watcher().done()) return -1;
    return page.viewer->watcher().exitStatus();
}

// Whether the recording watched has a choice of views (from rules version 4): V, and the pad's
// button for it, go round them.
EMSCRIPTEN_KEEPALIVE int sk_watch_views() {
    return page.viewer && page.viewer->watcher().hasViews() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* sk_watch_summary() {
    page.said = !page.openError.empty() ? page.openError
                : page.viewer           ? page.viewer->watcher().summary()
                                        : "";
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

// For the page's tests: where a thing is on the screen now, as x * 65536 + y (-1: none, or off
// the screen): "unit" k, the player's building k ("own" k; "barracks" k of those), the k-th
// icon of the panel, the exit box's "yes" and "no", or a point just inside the minimap's bottom
// right corner ("map").
EMSCRIPTEN_KEEPALIVE int sk_where(const char* what, int k) {
    const World* w = shown();
    if (!w || k < 0) return -1;
    const std::string_view name = what;
    std::optional<Point> p;
    if (name == "unit" && k < w->unitCount) {
        const Tpuffancsok& u = w->units[static_cast<std::size_t>(k)];
        p = Point{u.x + w->view.camX, u.y + w->view.camY};
    } else if (name == "own" || name == "barracks") {
        for (const Tepuletek& b : w->buildings)
            if (b.alive && b.side == w->view.side &&
                (name == "own" || isKind(*w, b.kind, BuildingKind::laktanya)) && k-- == 0) {
                p = Point{b.x + w->view.camX, b.y + w->view.camY};
                break;
            }
    } else if (name == "icon" && k < w->buttonCount) {
        const Tgombok& b = w->buttons[static_cast<std::size_t>(k)];
        const Size s = w->size(b.icon);
        p = Point{b.x + s.w / 2, b.y + s.h / 2};
    } else if (name == "map") {
        if (const auto b = minimapBox(*w)) p = Point{b->x + b->w - 3, b->y + b->h - 3};
    } else if (name == "end" && w->endButton) {
        const EndButton& b = *w->endButton;
        p = Point{b.left + b.width / 2, b.top + b.height / 2};
    } else if ((name == "yes" || name == "no") && w->view.exitPrompt) {
        const PromptLayout l = promptLayout(*w);
        const Box& b = name == "yes" ? l.yes : l.no;
        p = Point{b.x + b.w / 2, b.y + b.h / 2};
    }
    if (!p || p->x < 0 || p->y < 0 || p->x >= w->screenW || p->y >= w->screenH) return -1;
    return p->x * 65536 + p->y;
}

// The game's help, for the page's start card: its lines in `language`, one a line.
EMSCRIPTEN_KEEPALIVE const char* sk_help(int language) {
    static std::string text;
    const Match m({0,
                   {1280, 720},
                   static_cast<uint8_t>(language >= 0 && language < kLanguages ? language : 0)},
                  sizes());
    text.clear();
    std::vector<std::string> lines = helpLines(m.world(), page.touchScreen);
    // Its title is the card's (F1 and Esc close it there); by touch its link is all it needs.
    if (page.touchScreen)
        lines.erase(lines.begin(), lines.begin() + 2);
    else
        lines.front() = skirmish::text(Text::helpTitleCard, m.world().language);
    for (const std::string& l : lines)
        text += l + "\n";
    return text.c_str();
}

// For the page's tests: what the player would see, in a line (watching, `beams` are those the
// last frame drew).
EMSCRIPTEN_KEEPALIVE const char* sk_status() {
    const World* w = shown();
    if (!w) return "";
    int selected = 0, finished = 0, queued = 0;
    for (const Tpuffancsok& u : w->units)
        selected += u.selected;
    for (const Tepuletek& b : w->buildings) {
        if (b.side != w->view.side || !b.alive) continue;
        finished += b.complete;
        queued += b.workerQueue + b.privateQueue;
    }
    const Session* s = playing();
    char buf[400];
    std::snprintf(
        buf, sizeof buf,
        "tick=%llu units=%d buildings=%d selected=%d buttons=%d camX=%d camY=%d "
        "language=%d prompt=%d closed=%d finished=%d queued=%d paused=%d speed=%d "
        "help=%d outcome=%d difficulty=%s fullView=%d hint=%d hintGoing=%d trained=%u beams=%zu "
        "hash=%s",
        static_cast<unsigned long long>(w->tick), w->unitCount, w->buildingCount, selected,
        w->buttonCount, w->view.camX, w->view.camY, w->language, w->view.exitPrompt ? 1 : 0,
        sk_closed(), finished, queued, s && s->paused() ? 1 : 0, s ? s->speed() : 0,
        s && s->helpOpen() ? 1 : 0, s ? static_cast<int>(s->outcome()) : 0,
        std::string(difficultyName(w->rules.difficulty)).c_str(), w->rules.fullView ? 1 : 0,
        static_cast<int>(s ? s->hint() : HintStep::done), s && s->hintUnderWay() ? 1 : 0,
        static_cast<unsigned>(w->stats.trained[w->view.side == 0 ? 0 : 1]), w->beams.size(),
        hex16(stateHash(page.viewer ? page.viewer->watcher().match().world() : *w)).c_str());
    page.said = buf;
    return page.said.c_str();
}

// The texts of the last frame drawn, a line each: "x y w h text", on the game's screen.
EMSCRIPTEN_KEEPALIVE const char* sk_texts() {
    page.said.clear();
    if (!page.canvas) return "";
    for (const PixelCanvas::DrawnText& t : page.canvas->texts())
        page.said += std::to_string(t.x) + " " + std::to_string(t.y) + " " + std::to_string(t.w) +
                     " " + std::to_string(t.h) + " " + t.text + "\n";
    return page.said.c_str();
}

}  // extern "C"
