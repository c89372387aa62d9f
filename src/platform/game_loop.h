// The window's two loops: playing a match (live input, recorded when asked) and watching a
// recorded one. Both tick on a fixed 10 ms step of the performance counter, draw at most one
// frame per pass and only when something changed, and sleep until the next tick or input.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "match/match.h"
#include "match/recording.h"
#include "platform/sdl_canvas.h"
#include "platform/sound.h"
#include "players/reference_player.h"
#include "session/session.h"
#include "session/watcher.h"
#include "ui/render.h"
#include "ui/start_card.h"

namespace skirmish {

struct Screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SdlCanvas* canvas = nullptr;
    Sound* sound = nullptr;
    bool closed = false;  // the window's close was asked for: the game ends
};

// Draws the first frame of a match before the loop starts (the window shows it at once).
void drawFirstFrame(const World& w, Screen& screen);
// Long work before a match is shown: `step` does a part of it and says whether more is left, and
// once it takes longer than a moment the window shows `progress()` of it. False when the person
// cancels it (Esc, or the window's close).
bool withProgress(const std::function<bool()>& step, const std::function<WorkDone()>& progress,
                  Size screenSize, uint8_t language, LongWork work, Screen& screen);
// One of the window's events for the session: a key as the match's input or the player's key,
// the mouse as the match's input.
void sendToSession(Session& session, const SDL_Event& e);
// Until the game is closed (the exit box's Yes, the end button, or the window's close).
// `player`, if any, plays the match as the person would (the reference player while you watch):
// its inputs reach the session as the window's do, and the person's own still work.
void playLoop(Session& session, Screen& screen, ReferencePlayer* player = nullptr);
// Until the watcher closes the window; prints the replay's line when the recording ends (what is
// malformed in `path`, on stderr). Returns the exit status: 0 the replay matches, 1 it differs, 2
// the recording is malformed.
int watchLoop(Watcher watcher, Screen& screen, const std::string& path);

// The start card until a choice that leaves it: a level to play, a recording to watch (a kept
// match, or a file dropped on the window), or the game's end (Quit, Esc, the window's close).
struct CardLeaves {
    // friendRoom: make a room for a friend; joinRoom: join the room of the link in `path` (as
    // the clipboard held it).
    enum Kind : uint8_t { play, watch, quit, friendRoom, joinRoom } kind = quit;
    Difficulty level = Difficulty::normal;
    std::string path;
};
// One frame of the card, with the pointer at `pointer`.
void drawCardFrame(const StartCard& card, Screen& screen, Size size, Point pointer,
                   const std::function<std::vector<std::string>(uint8_t)>& help);
// `kept` are the kept matches' files in the order the card lists them; `help(language)` the help's
// lines.
CardLeaves cardLoop(StartCard& card, Screen& screen, Size size,
                    const std::vector<std::string>& kept,
                    const std::function<std::vector<std::string>(uint8_t)>& help);

}  // namespace skirmish
