// Start-up of the window: pictures, a recording to show or pick up, SDL, the font, the window
// and its renderer, then the match and the loop that fits the options.
#include "platform/sdl_game.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "match/match.h"
#include "match/recording.h"
#include "platform/display_watch.h"
#include "platform/game_loop.h"
#include "platform/hints_file.h"
#include "platform/kept_matches.h"
#include "platform/picture_files.h"
#include "platform/renderer_choice.h"
#include "platform/room_game.h"
#include "platform/sdl_canvas.h"
#include "platform/sound.h"
#include "platform/x11_errors.h"
#include "session/help.h"
#include "session/watcher.h"
#include "ui/screen.h"
#include "world/texts.h"

namespace skirmish {
namespace {

constexpr int kFontPixels = 15;
constexpr const char* kWindowCaption = "Form1";  // the title the task bar shows

struct Sdl {
    bool video = false, ttf = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    TTF_Font* font = nullptr;
    ~Sdl() {
        if (font) TTF_CloseFont(font);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (ttf) TTF_Quit();
        if (video) SDL_Quit();
    }
};

// The person's language as the desktop names it: the first of LC_ALL, LC_MESSAGES and LANG that
// is set, as the C library reads them.
std::optional<uint8_t> desktopLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return languageOfLocale(v);
    return std::nullopt;
}

int fail(const std::string& message, int status = 1) {
    std::fprintf(stderr, "skirmish: %s\n", message.c_str());
    return status;
}

// A new match on `screen`: the options' seed (the clock's without one) and rules.
MatchStart newMatchStart(const GameOptions& options, Size screen, std::optional<uint8_t> language) {
    MatchStart start;
    start.seed = options.seed.value_or(static_cast<uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFFFFu));
    start.screen = screen;
    start.language = language;
    start.rules = options.rules;
    return start;
}

// A room to play: the link's, made or joined, with the options' level, player and recording.
RoomGame roomGame(const GameOptions& options, const ServerLink& link, bool create) {
    RoomGame game;
    game.link = link;
    game.create = create;
    game.watch = !create && link.watch;
    game.settings.difficulty = options.rules.difficulty;
    game.settings.people = options.people;
    if (options.computerAfterWait) game.settings.afterWait = AfterWait::computer;
    game.name = options.player ? "reference:" + std::to_string(options.reactionMs) : "person";
    game.language = options.language.value_or(desktopLanguage().value_or(0));
    game.muted = options.mute;
    if (options.player) game.playerMs = options.reactionMs;
    game.record = options.record;
    if (game.record.empty()) game.keep = keptMatchesFolder();
    return game;
}

// Where ./play --server starts the match server unless told another port.
constexpr uint16_t kPlayServerPort = 8080;

// The server the card's "Play a friend" makes its room on: --server's, else SKIRMISH_SERVER's,
// else the one ./play --server starts on this machine (`guessed`). A link that is not a
// server's: nothing, with why in `note`.
std::optional<ServerLink> friendServer(const GameOptions& options, std::string& note,
                                       bool& guessed) {
    guessed = false;
    if (options.server) return options.server;
    const char* named = std::getenv("SKIRMISH_SERVER");
    if (!named || !*named) {
        guessed = true;
        return ServerLink{"127.0.0.1", kPlayServerPort, {}, false};
    }
    std::string error;
    std::optional<ServerLink> link = parseServerLink(named, error);
    if (link && !link->code.empty()) error = "SKIRMISH_SERVER names a room, not a server";
    if (!link || !link->code.empty()) {
        note = "SKIRMISH_SERVER: " + error;
        return std::nullopt;
    }
    return link;
}

// The room of the link pasted; nothing, with why in `note`, when it is none.
std::optional<ServerLink> roomLink(const std::string& pasted, uint8_t language, std::string& note) {
    std::string error;
    // A link copied from a message often comes with a space or a line break around it.
    const std::size_t from = pasted.find_first_not_of(" \t\r\n");
    const std::string trimmed =
        from == std::string::npos
            ? std::string()
            : pasted.substr(from, pasted.find_last_not_of(" \t\r\n") + 1 - from);
    if (trimmed.empty()) {
        note = text(Text::cardJoinPaste, language);
        return std::nullopt;
    }
    std::optional<ServerLink> link = parseServerLink(trimmed, error);
    if (link && link->code.empty()) error = "it names a server, not a room (no ?join=)";
    if (!link || link->code.empty()) {
        note = filled(Text::cardBadLink, language, {{"why", error}});
        return std::nullopt;
    }
    return link;
}

// A match played in the window until it is closed; the hints' mark follows a win played here.
// The exit status: 1 when the recording could not be written whole.
int playSession(Match match, const GameOptions& options, Recorder& recorder, Screen& screen,
                uint8_t* languageAfter = nullptr) {
    const std::filesystem::path hintsMark = hintsDoneFile();
    Session session(std::move(match), recorder.isOpen() ? &recorder : nullptr,
                    {options.speed, options.mute, !hintsDone(hintsMark)});
    // Only a win the person played to marks the hints done: not the player's, nor one that was
    // in the recording picked up.
    const bool decidedBefore = session.outcome() != Outcome::undecided;
    std::optional<ReferencePlayer> player;
    if (options.player) player.emplace(options.reactionMs);
    playLoop(session, screen, player ? &*player : nullptr);
    session.finish();  // the window closed: the recording gets its end line
    if (languageAfter) *languageAfter = session.world().language;
    std::string error;
    const bool wonHere = session.outcome() == Outcome::won && !decidedBefore && !options.player;
    if (wonHere ? !keepHintsDone(hintsMark, error)
                : session.hintsBroughtBack() && !forgetHintsDone(hintsMark, error))
        std::fprintf(stderr, "skirmish: %s\n", error.c_str());
    if (recorder.failed()) return fail(recorder.error() + " (the match was not saved whole)");
    return 0;
}

// The start card, and back to it after each match or replay, until Quit or the window's close.
// Each match begun there is recorded into the kept matches' folder.
int cardGame(const GameOptions& options, const PictureFiles& pictures, Screen& screen, Size size,
             bool fullScreen) {
    StartCard card;
    card.language = options.language.value_or(desktopLanguage().value_or(0));
    card.rooms = true;
    card.level = options.rules.difficulty;
    const std::filesystem::path folder = keptMatchesFolder();
    card.folder = folder.string();
    const auto help = [&](uint8_t language) {
        MatchStart start{0, size, language};
        return helpLines(Match(start, pictures.sizes()).world());
    };
    bool first = true;
    for (;;) {
        std::vector<std::string> kept;
        card.kept.clear();
        for (const std::filesystem::path& p : keptMatches(folder)) {
            kept.push_back(p.string());
            card.kept.push_back(keptMatch(p, pictures.sizes()));
        }
        if (first) {
            // The card's first frame, then the full screen (as a match's first frame does).
            drawCardFrame(card, screen, size, {-1, -1}, help);
            if (fullScreen) SDL_SetWindowFullscreen(screen.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            first = false;
        }
        const CardLeaves leaves = cardLoop(card, screen, size, kept, help);
        card.note.clear();
        if (leaves.kind == CardLeaves::quit) return 0;
        std::string error;
        if (leaves.kind == CardLeaves::friendRoom || leaves.kind == CardLeaves::joinRoom) {
            // A friend's room, then the card again; what went wrong is said on it.
            const bool create = leaves.kind == CardLeaves::friendRoom;
            bool guessed = false;
            const std::optional<ServerLink> link =
                create ? friendServer(options, card.note, guessed)
                       : roomLink(leaves.path, card.language, card.note);
            if (!link) continue;
            RoomGame game = roomGame(options, *link, create);
            game.language = card.language;
            game.settings.people = friendsPeople(card.friends);
            game.settings.difficulty = card.level;
            // No server here where ./play --server starts one: the card says how to have one.
            if (playRoomGame(game, pictures.sizes(), screen, size, &card.note) != 0 && guessed)
                card.note +=
                    std::string(" · ") + std::string(text(Text::cardNoServer, card.language));
            if (screen.closed) return 0;
            continue;
        }
        if (leaves.kind == CardLeaves::watch) {
            // Shown at its own screen's size, scaled to the window, then the card again.
            WatchOpening opening;
            std::optional<Watcher> watcher;
            // What is wrong with it is said on the card, in the card's language.
            if (!opening.open(leaves.path, pictures.sizes(), error, card.language)) {
                card.note = error;
                continue;
            }
            const MatchStart start = opening.start();
            SDL_RenderSetLogicalSize(screen.renderer, start.screen.w, start.screen.h);
            if (withProgress([&] { return opening.read(4096); },
                             [&] { return WorkDone{opening.progress()}; }, start.screen,
                             start.language.value_or(0), LongWork::reading, screen)) {
                if (opening.finish(watcher, error))
                    watchLoop(std::move(*watcher), screen, leaves.path);
                else
                    card.note = error;
            }
            SDL_RenderSetLogicalSize(screen.renderer, size.w, size.h);
            if (screen.closed) return 0;
            continue;
        }
        GameOptions chosen = options;
        chosen.rules = rulesOnLevel(leaves.level, options.rules);
        card.level = leaves.level;  // the computer's in a friends' room made next
        Recorder recorder;
        const std::filesystem::path path =
            newKeptMatch(folder, leaves.level, std::time(nullptr), error);
        if (path.empty() || !recorder.create(path.string(), error)) {
            std::fprintf(stderr, "skirmish: %s (the match is played, not kept)\n", error.c_str());
            recorder.release();
        }
        const MatchStart start = newMatchStart(chosen, size, card.language);
        Match match(start, pictures.sizes());
        if (recorder.isOpen()) recorder.writeHeader(start, match.world().language);
        drawFirstFrame(match.world(), screen);
        const int status = playSession(std::move(match), chosen, recorder, screen, &card.language);
        if (screen.closed) return status;
    }
}

}  // namespace

int runGame(const GameOptions& options) {
    Sdl sdl;
    // Pictures first: a broken one stops the game before any window opens.
    PictureFiles pictures;
    std::string error, folder;
    if (!findPictureFolder(folder, error) || !loadPictureFiles(folder, pictures, error))
        return fail(error);

    // A recording to show is read up to its first input before anything opens, and the header of
    // one to pick up again is read, so that a bad one is reported like a bad picture. The one
    // picked up is replayed once the window is open, and written to only when the replay holds.
    std::optional<Match> match;
    std::optional<WatchOpening> opening;
    std::optional<Watcher> watcher;
    std::optional<Resumption> resumption;
    Recorder recorder;
    if (!options.replay.empty()) {
        opening.emplace();
        if (!opening->open(options.replay, pictures.sizes(), error)) return fail(error, 2);
        if (options.side && *options.side != WatchView::side0 &&
            !opening->start().rules.has(Change::sides))
            return fail(options.replay + ": played by rules version " +
                            std::to_string(opening->start().rules.version) +
                            ", where one person plays side 0: --side 1 and --side all go with "
                            "a recording from rules version " +
                            std::to_string(versionOf(Change::sides)) + " on",
                        2);
    } else if (!options.record.empty() && !options.join && !options.create) {
        // The file is made now, so that a path that cannot be written stops the game before
        // any window opens; its header follows once the screen is known.
        if (!recorder.create(options.record, error)) return fail(error, 2);
    } else if (!options.resume.empty()) {
        resumption.emplace();
        if (!resumption->open(options.resume, pictures.sizes(), recorder, error))
            return fail(error, 2);
    }

    letLostWakeupsPass();
    DisplayWatch watch;
    watch.arm();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0)
        return fail(std::string("no display to open the game window on: ") + SDL_GetError());
    sdl.video = true;
    // Without a display SDL falls back to drawing into memory, where nobody could see the game.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy")
        return fail("no display to open the game window on (is DISPLAY or WAYLAND_DISPLAY set?)");
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return fail(std::string("cannot read the screen size: ") + SDL_GetError());
    watch.disarm();  // the display has answered; the fonts are this machine's own work
    if (TTF_Init() != 0)
        return fail(std::string("cannot start the font engine: ") + TTF_GetError());
    sdl.ttf = true;
    const std::string fontFile = findSansFont();
    if (fontFile.empty())
        return fail("no sans-serif font found by fontconfig (install fonts-dejavu-core)");
    sdl.font = TTF_OpenFont(fontFile.c_str(), kFontPixels);
    if (!sdl.font) return fail(fontFile + ": cannot open font: " + TTF_GetError());

    // The game's screen: the whole display, a window of the asked size, or what was recorded.
    int32_t width = mode.w, height = mode.h;
    if (opening) width = opening->start().screen.w, height = opening->start().screen.h;
    if (resumption)
        width = resumption->match().start().screen.w, height = resumption->match().start().screen.h;
    if (options.windowW) width = *options.windowW, height = *options.windowH;
    const bool fullScreen = width == mode.w && height == mode.h && !options.windowW;
    // Never a window larger than the display: an asked window is cut to it; a recorded screen
    // keeps its size (the match's limits and hash follow from it) and is shown whole, scaled
    // down in proportion to a window that fits.
    int32_t windowW = width, windowH = height;
    if (width > mode.w || height > mode.h) {
        if (options.windowW) {
            const int32_t w = std::min<int32_t>(width, mode.w),
                          h = std::min<int32_t>(height, mode.h);
            std::fprintf(stderr, "skirmish: --window %dx%d is larger than the display: %dx%d\n",
                         static_cast<int>(width), static_cast<int>(height), static_cast<int>(w),
                         static_cast<int>(h));
            width = windowW = w, height = windowH = h;
        } else {
            const Size fitted = fitInside({width, height}, {mode.w, mode.h});
            windowW = fitted.w, windowH = fitted.h;
        }
    }

    chooseRenderer();
    watch.arm();
    // Borderless over the whole screen at once; the full-screen state is asked for after the
    // first frame is up, since the request waits for the window manager (on X11 up to 0.1 s).
    sdl.window =
        fullScreen ? SDL_CreateWindow(kWindowCaption, 0, 0, windowW, windowH, SDL_WINDOW_BORDERLESS)
                   : SDL_CreateWindow(kWindowCaption, SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, windowW, windowH, 0);
    if (!sdl.window) return fail(std::string("cannot open the window: ") + SDL_GetError());
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
    if (!sdl.renderer) return fail(std::string("cannot draw in the window: ") + SDL_GetError());
    if (windowW != width || windowH != height) {
        // SDL scales the drawing to the window and the pointer's places back to the screen's.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        if (SDL_RenderSetLogicalSize(sdl.renderer, width, height) != 0)
            return fail(std::string("cannot scale the screen to the window: ") + SDL_GetError());
    }
    SdlCanvas canvas(sdl.renderer, pictures, sdl.font);
    if (!canvas.ok()) return fail(canvas.error());
    watch.disarm();
    // Sound after the window: without an audio device the game plays silently.
    Sound sound;
    sound.open(folder);
    Screen screen{sdl.window, sdl.renderer, &canvas, &sound};
    if (options.card) return cardGame(options, pictures, screen, {width, height}, fullScreen);
    if (options.join || options.create) {
        if (fullScreen) SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return playRoomGame(roomGame(options, options.join ? *options.join : *options.create,
                                     options.create.has_value()),
                            pictures.sizes(), screen, {width, height});
    }

    if (opening) {
        const MatchStart& start = opening->start();
        if (!withProgress([&] { return opening->read(4096); },
                          [&] { return WorkDone{opening->progress()}; }, start.screen,
                          start.language.value_or(0), LongWork::reading, screen)) {
            std::printf("replay cancelled before it began\n");
            return 0;
        }
        if (!opening->finish(watcher, error)) return fail(error, 2);
    }
    if (resumption) {
        const World& replayed = resumption->match().world();
        if (!withProgress(
                [&] { return resumption->replay(2000); },
                [&] {
                    return WorkDone{resumption->progress(), replayed.tick, resumption->lastTick()};
                },
                {replayed.screenW, replayed.screenH}, replayed.language, LongWork::resuming,
                screen)) {
            std::printf("resume cancelled: %s is as it was\n", options.resume.c_str());
            return 0;
        }
        Resumed resumed = resumption->finish();
        if (!resumed.match) return fail(resumed.message, resumed.status);
        std::printf("%s; playing on\n", resumed.message.c_str());
        std::fflush(stdout);
        match = std::move(resumed.match);
    }
    if (watcher) {
        if (options.side) watcher->watchFrom(*options.side);
        drawFirstFrame(watcher->frame(), screen);
        if (fullScreen) SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return watchLoop(std::move(*watcher), screen, options.replay);
    }
    if (!match) {
        const MatchStart start = newMatchStart(
            options, {width, height}, options.language ? options.language : desktopLanguage());
        match.emplace(start, pictures.sizes());
        if (recorder.isOpen()) recorder.writeHeader(start, match->world().language);
    }
    drawFirstFrame(match->world(), screen);
    if (fullScreen) SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return playSession(std::move(*match), options, recorder, screen);
}

}  // namespace skirmish
