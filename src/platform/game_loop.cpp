// The loops, their clock and the frame.
#include "platform/game_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/sdl_input.h"
#include "session/cues.h"
#include "session/help.h"
#include "session/viewer.h"
#include "ui/camera.h"
#include "ui/render.h"
#include "ui/screen.h"
#include "ui/widgets.h"

namespace skirmish {
namespace {

// With SKIRMISH_REPORT_FIRST_FRAME set, the game says on stderr when its first frame is on the
// screen, for the start-up benchmark; it then plays on as usual.
void reportFirstFrame() {
    // The flag lasts for the whole process, so of all the loops that call this after presenting,
    // only the first to show a frame reports it. Progress frames do not count.
    static bool reported = false;
    if (reported || !std::getenv("SKIRMISH_REPORT_FIRST_FRAME")) return;
    reported = true;
    std::fprintf(stderr, "skirmish: first frame presented\n");
    std::fflush(stderr);
}

// With SKIRMISH_REPORT_HINTS set, the game says on stderr which hint each frame shows, when it
// changes ("skirmish: hint 1 under way": the step's number, as the page's status gives it), for
// the end-to-end suite; it then plays on as usual.
void reportHint(const Session& session) {
    static const bool asked = std::getenv("SKIRMISH_REPORT_HINTS") != nullptr;
    static std::optional<Hint> last;
    // Step and state are compared together, so the same step gives a second line once it is under
    // way. `last` starts empty, which lets the first hint through.
    const Hint now{session.hint(), session.hintUnderWay()};
    if (!asked || last == now) return;
    last = now;
    std::fprintf(stderr, "skirmish: hint %d%s\n", static_cast<int>(now.step),
                 now.underWay ? " under way" : "");
    std::fflush(stderr);
}

void present(const World& w, Screen& screen, Point pointer, const FrameOptions& options,
             const ReplayStatus* replay = nullptr) {
    // SDL does not keep the back buffer's contents after a present, so each frame is cleared and
    // painted whole.
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
    FormPaint(w, *screen.canvas, pointer, options);
    if (replay) drawReplayStatus(w, *screen.canvas, *replay);
    SDL_RenderPresent(screen.renderer);
    reportFirstFrame();
}

// Alt held shows every health bar; it is read from the keyboard's state on every key event.
bool altChanged(const SDL_Event& e, bool& altHeld) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    // The modifier state covers both Alt keys: letting go of one while the other is held changes
    // nothing, and neither does key repeat.
    const bool alt = (SDL_GetModState() & KMOD_ALT) != 0;
    const bool changed = alt != altHeld;
    altHeld = alt;
    return changed;
}

bool needsRedraw(const SDL_Event& e) {
    return e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                         e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
}

}  // namespace

void drawFirstFrame(const World& w, Screen& screen) {
    present(w, screen, {}, {});
}

// Runs `step` until it returns false, reading events between steps, so a long step delays the
// answer to a key. True means the work ran to its end, false that Escape or closing the window cut
// it short; only the latter marks the screen closed. Other events are dropped.
bool withProgress(const std::function<bool()>& step, const std::function<WorkDone()>& progress,
                  Size screenSize, uint8_t language, LongWork work, Screen& screen) {
    const Uint64 second = SDL_GetPerformanceFrequency(), began = SDL_GetPerformanceCounter();
    Uint64 drawn = 0;
    while (step()) {
        for (SDL_Event e; SDL_PollEvent(&e);)
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) {
                screen.closed = screen.closed || e.type == SDL_QUIT;
                return false;
            }
        const Uint64 now = SDL_GetPerformanceCounter();
        // Work done within a tenth of a second shows no progress at all; after that it is drawn at
        // most 20 times a second, so that drawing does not slow the work.
        if (now - began >= second / 10 && now - drawn >= second / 20) {
            SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
            SDL_RenderClear(screen.renderer);
            drawProgress(*screen.canvas, screenSize, language, work, progress());
            SDL_RenderPresent(screen.renderer);
            drawn = now;
        }
    }
    return true;
}

// Hands one event on as at most one call: a player key first, then a key that is an input, then
// the mouse, then a key's release. An event that fits none is ignored.
void sendToSession(Session& session, const SDL_Event& e) {
    const KeyPress press = keyPressOf(e);
    if (press.player)
        session.key(*press.player);
    else if (press.input)
        session.input(*press.input);
    else if (const auto in = mouseInputOf(e))
        session.input(*in);
    else if (e.type == SDL_KEYUP) {
        if (const auto up = keyRelease(keyMeaningOf(e))) session.input(*up);
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE &&
               SDL_GetMouseState(nullptr, nullptr) == 0) {
        // The pointer has left the window: it rests at no edge (a drag keeps it, captured).
        session.input({Input::move, MouseButton::left, kNoPointer.x, kNoPointer.y, 0});
    }
}

// Each pass reads the waiting events, lets the reference player act, advances the session by the
// real time passed, plays its cues, draws if something changed and sleeps until the next tick is
// due. It returns when the session ends or the window is closed.
void playLoop(Session& session, Screen& screen, ReferencePlayer* player) {
    Sound& sound = *screen.sound;
    session.listen(sound.available());
    // These are ticks of the performance counter, not of the game: at 10,000,000 a second there
    // are 10,000 to a millisecond, so a difference of 160,000 is 16 ms.
    const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000;
    Uint64 last = SDL_GetPerformanceCounter();
    bool altHeld = false, redraw = true, quit = false;
    while (!quit && !session.ended()) {
        SDL_Event e;
        // Nothing reaches the game after it has been told to close.
        while (!quit && !session.ended() && SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                quit = screen.closed = true;
                break;
            }
            // `redraw` stands last so that altChanged still runs when a redraw is already due; put
            // first, it would skip the call and leave altHeld stale.
            redraw = needsRedraw(e) || altChanged(e, altHeld) || redraw;
            sendToSession(session, e);
        }
        if (quit || session.ended()) break;
        // Its inputs take the same way as a person's and may end the session too, hence the test
        // that follows.
        if (player && !session.paused() && !session.helpOpen())
            for (const Input& in : player->act(session.world()))
                session.input(in);
        if (session.ended()) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        const int ran = session.advance(static_cast<double>(now - last) / ticksPerMs);
        // Set to the time already measured, so what drawing takes is counted in the next pass.
        last = now;
        sound.setMuted(session.muted());
        for (Cue c : session.takeCues())
            sound.play(c);
        if (session.takeRedraw() || ran > 0 || redraw) {
            present(session.world(), screen, session.pointer(), session.frame(altHeld));
            reportHint(session);
            session.shown();
            redraw = false;
        }
        // The cast drops the fraction: with 0.7 ms left the loop goes round again at once instead
        // of sleeping past the tick.
        const int ms = static_cast<int>(session.msToNextTick());
        // Given no event to fill, SDL leaves the one that woke it in the queue, for the poll at
        // the top.
        if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
    }
}

// Plays a recording until the viewer closes, which may be well after the recording is done, and
// returns the watcher's exit status.
int watchLoop(Watcher watched, Screen& screen, const std::string& path) {
    const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000;
    Uint64 last = SDL_GetPerformanceCounter();
    Viewer viewer(std::move(watched));
    // A reference to the watcher inside the viewer; `watched` has been moved from and must not be
    // used again.
    Watcher& watcher = viewer.watcher();
    if (screen.sound->available()) watcher.onCue([&](Cue c) { screen.sound->play(c); });
    bool altHeld = false, redraw = true, reported = false, quit = false;
    const auto report = [&] {
        // Status 2 goes to stderr with the recording's path, other results to stdout.
        if (watcher.exitStatus() == 2)
            std::fprintf(stderr, "skirmish: %s: %s\n", path.c_str(), watcher.summary().c_str());
        else
            std::printf("%s\n", watcher.summary().c_str());
        std::fflush(stdout);
        reported = true;
    };
    while (!quit && !viewer.closing()) {
        SDL_Event e;
        while (!viewer.closing() && SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                quit = screen.closed = true;
                break;
            }
            altChanged(e, altHeld);
            redraw = true;  // the watcher's view changes with their own input
            if (const auto in = mouseInputOf(e))
                viewer.mouse(*in);
            else if (e.type == SDL_KEYDOWN)
                viewer.key(keyMeaningOf(e), (e.key.keysym.mod & KMOD_CTRL) != 0, e.key.repeat != 0);
        }
        if (quit || viewer.closing()) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        const int ran = viewer.advance(static_cast<double>(now - last) / ticksPerMs);
        last = now;
        // Said as soon as the result is known, while the window stays open; `reported` keeps later
        // passes from repeating it.
        if (watcher.done() && !reported) {
            report();
            redraw = true;
        }
        // A long jump shows its progress on every pass and runs on without waiting.
        const bool jumping = watcher.jumping().has_value();
        if (ran > 0 || redraw || jumping) {
            FrameOptions frame;
            frame.allBars = altHeld;
            SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
            SDL_RenderClear(screen.renderer);
            viewer.draw(*screen.canvas, frame);
            SDL_RenderPresent(screen.renderer);
            reportFirstFrame();
            // During a jump this asks for one more frame, so the first pass after it draws the
            // place reached even if nothing ran.
            redraw = jumping;  // the frame where the jump ends too
        }
        if (jumping) continue;
        SDL_WaitEventTimeout(nullptr, watcher.done() ? 100 : static_cast<int>(viewer.msToNext()));
    }
    // Quit before the end: what is known so far is said all the same.
    if (!watcher.done()) {
        watcher.stop();
        report();
    }
    return watcher.exitStatus();
}

void drawCardFrame(const StartCard& card, Screen& screen, Size size, Point pointer,
                   const std::function<std::vector<std::string>(uint8_t)>& help) {
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
    drawStartCard(card, size, *screen.canvas, pointer,
                  card.helpOpen ? help(card.language) : std::vector<std::string>{});
    SDL_RenderPresent(screen.renderer);
    reportFirstFrame();
}

// Sleeps until an event comes and redraws only after one that may change the card. A click or key
// becomes a `chosen` item, and the second switch either changes the card or returns what was
// picked. Empty leaves mean quitting.
CardLeaves cardLoop(StartCard& card, Screen& screen, Size size,
                    const std::vector<std::string>& kept,
                    const std::function<std::vector<std::string>(uint8_t)>& help) {
    Point pointer{-1, -1};
    for (bool redraw = true;;) {
        if (redraw) {
            drawCardFrame(card, screen, size, pointer, help);
            redraw = false;
        }
        SDL_Event e;
        if (!SDL_WaitEvent(&e)) continue;
        CardItem chosen;
        switch (e.type) {
            case SDL_QUIT:
                screen.closed = true;
                return {};
            case SDL_DROPFILE: {
                // SDL leaves the dropped path for the receiver to free, so the result is built
                // from it first.
                CardLeaves leaves{CardLeaves::watch, Difficulty::normal, e.drop.file};
                SDL_free(e.drop.file);
                return leaves;
            }
            case SDL_MOUSEMOTION:
                pointer = {e.motion.x, e.motion.y};
                redraw = true;
                continue;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT) continue;
                pointer = {e.button.x, e.button.y};
                // The items live until the click is read: the one clicked is copied from them.
                if (const std::vector<CardItem> items = cardItems(card, size, *screen.canvas);
                    const CardItem* it = cardItemAt(items, pointer))
                    chosen = *it;
                else if (card.helpOpen)
                    chosen = {CardChoice::turn, Difficulty::normal, 1, {}, {}};  // a click turns it
                break;
            case SDL_KEYDOWN: {
                // Ctrl+V joins the room of the link copied.
                if (card.rooms && e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL)) {
                    chosen.choice = CardChoice::join;
                    break;
                }
                // F: who the friends of the room made are.
                if (card.rooms && !card.helpOpen && e.key.keysym.sym == SDLK_f &&
                    !(e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT))) {
                    chosen.choice = CardChoice::friends;
                    break;
                }
                const KeyMeaning m = keyMeaningOf(e);
                // A key without a game code or digit is passed on as 0.
                chosen = cardKey(card, m.gameCode.value_or(0), m.digit.value_or(0),
                                 m.player == PlayerKey::help);
                break;
            }
            case SDL_WINDOWEVENT:
                // Nothing is lost by overwriting the flag: a pending redraw was done before the
                // wait.
                redraw = needsRedraw(e);
                continue;
            default:
                continue;
        }
        redraw = true;
        switch (chosen.choice) {
            case CardChoice::level:
                return {CardLeaves::play, chosen.level, {}};
            case CardChoice::recording:
                // A choice past the end of the kept recordings does nothing and the card stays.
                if (chosen.index >= 0 && chosen.index < static_cast<int32_t>(kept.size()))
                    return {CardLeaves::watch, Difficulty::normal,
                            kept[static_cast<std::size_t>(chosen.index)]};
                break;
            case CardChoice::watch:
                card.watching = !card.watching;
                break;
            case CardChoice::help:
                card.helpOpen = !card.helpOpen;
                card.helpPage = 0;
                break;
            case CardChoice::turn:
                card.helpPage += chosen.index;
                break;
            case CardChoice::language:
                card.language = nextLanguage(card.language);
                break;
            case CardChoice::back:
                // The help first, then the list.
                if (card.helpOpen)
                    card.helpOpen = false;
                else
                    card.watching = false;
                break;
            case CardChoice::quit:
                return {};
            case CardChoice::playFriend:
                return {CardLeaves::friendRoom, Difficulty::normal, {}};
            case CardChoice::friends:
                // Goes to the next entry and wraps round: with three entries, 2 leads to 3 % 3 =
                // 0. This relies on kFriends listing the values in their numeric order.
                card.friends =
                    kFriends[(static_cast<std::size_t>(card.friends) + 1) % std::size(kFriends)];
                break;
            case CardChoice::join: {
                char* pasted = SDL_GetClipboardText();
                // A missing clipboard text becomes an empty string; the text is not checked as a
                // link here.
                CardLeaves leaves{CardLeaves::joinRoom, Difficulty::normal, pasted ? pasted : ""};
                SDL_free(pasted);
                return leaves;
            }
            case CardChoice::none:
                break;
        }
    }
}

}  // namespace skirmish
