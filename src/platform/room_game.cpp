// A match of friends in the window.
#include "platform/room_game.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "match/output_file.h"
#include "platform/kept_matches.h"
#include "platform/room_connection.h"
#include "platform/sdl_input.h"
#include "players/reference_player.h"
#include "ui/render.h"
#include "world/texts.h"

namespace skirmish {
namespace {

// While the friend is awaited: the lines in a box over the black screen, the title yellow.
void drawWaiting(Screen& screen, Size size, uint8_t language,
                 const std::vector<std::string>& lines) {
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
    drawHelpBox(*screen.canvas, size, size.h, language, lines, 0, false);
    SDL_RenderPresent(screen.renderer);
}

// How the room's match ended, for scripts: said once its last turn has run here.
void sayEnd(const World& w) {
    if (const auto side = winner(w))
        std::printf("side %u won at tick %llu\n", static_cast<unsigned>(*side),
                    static_cast<unsigned long long>(w.decided ? w.decided->tick : w.tick));
    else
        std::printf("undecided at tick %llu\n", static_cast<unsigned long long>(w.tick));
    std::fflush(stdout);
}

int fail(const std::string& why, std::string* said) {
    std::fprintf(stderr, "skirmish: %s\n", why.c_str());
    if (said) *said = why;
    return 1;
}

// The room's recording into `path`, held since the start.
bool writeRecording(std::FILE* file, const std::string& path, const std::string& text,
                    std::string& error) {
    if (!emptyOutput(file, path, error) ||
        std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        !closeOutput(file, path, error, "the recording ")) {
        if (error.empty()) error = cannotWrite("the recording ", path, errno);
        return false;
    }
    return true;
}

// The room's match kept among the card's, named by its level and the time it is kept; one that
// cannot be is said (the server keeps the room's recording all the same).
void keep(const std::filesystem::path& folder, const std::string& recording,
          const RoomSession& room) {
    std::string error;
    const Difficulty level = room.session() ? room.world().rules.difficulty : Difficulty::normal;
    const std::filesystem::path path = newKeptMatch(folder, level, std::time(nullptr), error);
    std::FILE* file = path.empty() ? nullptr : openOutput(path.string(), error);
    if (!file || !writeRecording(file, path.string(), recording, error))
        std::fprintf(stderr, "skirmish: %s (the room's match is not kept here)\n", error.c_str());
}

}  // namespace

int playRoomGame(const RoomGame& game, const LoadedSizes& sizes, Screen& screen, Size size,
                 std::string* said) {
    std::string error;
    std::FILE* recordFile = nullptr;
    if (!game.record.empty() &&
        !((recordFile = openOutput(game.record, error)) &&
          holdOutput(recordFile, game.record, error, "the recording ", Hold::required)))
        return fail(error, said);

    RoomSessionOptions options;
    options.create = game.create;
    options.watch = game.watch;
    options.settings = game.settings;
    options.code = game.link.code;
    options.name = game.name;
    options.server = game.link.server();
    options.language = game.language;
    options.session.muted = game.muted;
    options.session.hints = false;  // the first-match hints are for a match alone
    RoomSession room(sizes, options);
    RoomConnection connection(game.link, room.hello());
    std::optional<ReferencePlayer> player;
    if (game.playerMs) player.emplace(*game.playerMs);

    const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000;
    Uint64 last = SDL_GetPerformanceCounter();
    const std::string title(
        text(game.create ? Text::cardPlayFriend : Text::cardJoin, game.language));
    std::vector<std::string> shown;
    bool quit = false, redraw = true, altHeld = false, linkSaid = false, lostSaid = false,
         begun = false, endSaid = false;
    // The reference player's seat ends with the room; a person's stays until they leave it.
    const auto done = [&] { return room.ended() || (player && room.over()); };
    while (!quit && !done()) {
        // What the server said, and what goes to it.
        for (const std::string& m : connection.take())
            room.received(m);
        if (const auto ended = connection.ended(); ended && !lostSaid && !room.over()) {
            room.lost(*ended);
            lostSaid = true;
        }
        for (std::string& b : room.takeOutgoing())
            connection.send(std::move(b));
        if (!linkSaid && !room.code().empty()) {
            // The link to send the friend: on the clipboard, and said for scripts.
            if (game.create) {
                SDL_SetClipboardText(room.link().c_str());
                std::printf("%s\n", room.link().c_str());
                std::fflush(stdout);
            }
            linkSaid = true;
        }
        if (room.failed() && !room.started()) break;

        SDL_Event e;
        while (!quit && !done() && SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                quit = screen.closed = true;
                break;
            }
            const bool changed =
                e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                              e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
            redraw = redraw || changed;
            if (!room.started()) {
                // Esc leaves the room before the match.
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) quit = true;
                continue;
            }
            if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
                const bool alt = (SDL_GetModState() & KMOD_ALT) != 0;
                redraw = redraw || alt != altHeld;
                altHeld = alt;
            }
            if (const KeyPress press = keyPressOf(e); press.player)
                room.key(*press.player);
            else
                sendToSession(*room.session(), e);
        }
        if (quit || done()) break;

        const Uint64 now = SDL_GetPerformanceCounter();
        const double elapsed = static_cast<double>(now - last) / ticksPerMs;
        last = now;
        if (!room.started()) {
            room.advance(elapsed);
            std::vector<std::string> lines{title, ""};
            for (std::string& l : room.waitingLines())
                lines.push_back(std::move(l));
            if (game.create && linkSaid && !room.failed())
                lines.emplace_back(text(Text::cardLinkCopied, game.language));
            lines.emplace_back("");
            lines.emplace_back(text(Text::escCancel, game.language));
            if (lines != shown || redraw) drawWaiting(screen, size, game.language, lines);
            shown = std::move(lines);
            redraw = false;
            SDL_WaitEventTimeout(nullptr, 10);
            continue;
        }
        Session& session = *room.session();
        if (!begun) {
            // The match is drawn at the room's screen, scaled to the window.
            const World& w = session.world();
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
            SDL_RenderSetLogicalSize(screen.renderer, w.screenW, w.screenH);
            session.listen(screen.sound->available());
            begun = redraw = true;
        }
        if (player)
            for (const Input& in : player->act(session.world()))
                room.input(in);
        const int ran = room.advance(elapsed);
        if (room.over() && !endSaid) {
            // Said at once (the end stays shown until the person leaves it).
            sayEnd(room.world());
            endSaid = true;
        }
        screen.sound->setMuted(session.muted());
        for (Cue c : room.takeCues())
            screen.sound->play(c);
        if (room.takeRedraw() || ran > 0 || redraw) {
            SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
            SDL_RenderClear(screen.renderer);
            FormPaint(session.world(), *screen.canvas, session.pointer(), room.frame(altHeld));
            SDL_RenderPresent(screen.renderer);
            session.shown();
            redraw = false;
        }
        // A catch-up runs on without waiting; live, the next tick or an event wakes the loop.
        const int ms = static_cast<int>(session.msToNextTick());
        if (ms > 0 && !room.catchingUp()) SDL_WaitEventTimeout(nullptr, ms);
    }
    if (begun) SDL_RenderSetLogicalSize(screen.renderer, size.w, size.h);
    if (room.session()) room.session()->finish();
    const std::string recording = room.recording();
    if (recordFile && !recording.empty() &&
        !writeRecording(recordFile, game.record, recording, error))
        return fail(error, said);
    if (recordFile && recording.empty()) closeOutput(recordFile, game.record, error);
    // A lost connection's part is not kept: the seat is taken again by the same link, and the
    // match kept whole then.
    if (!game.keep.empty() && !recording.empty() && !room.failed())
        keep(game.keep, recording, room);
    if (room.failed()) {
        // Said on the card in the person's language where it is ours to say.
        const int status = fail(room.error(), said);
        if (said) *said = room.waitingLines().front();
        return status;
    }
    if (room.over() && !endSaid) sayEnd(room.world());
    return 0;
}

}  // namespace skirmish
