// The game's options, read by the one parser from their table.
#include "platform/game_options.h"

#include <string_view>

#include "match/script.h"
#include "programs/options.h"

namespace skirmish {
namespace {

// Turns the command line into a GameOptions in two stages. The table gives parseOptions each
// option's kind, value name, help text and limits, and gameUsage prints its list from the same
// table. parseGameOptions then copies what was given into the struct, passes links through
// readLink, and refuses options that contradict each other. The first refusal puts one line in
// `error` and returns false. Later checks read fields filled by earlier steps, so their order
// matters.
constexpr OptionSpec kGameOptions[] = {
    {"--window", OptionKind::size, "WxH", "a framed window of that size instead of the full screen",
     0, kMaxScreen, 1, kMinGameScreenW, kMinGameScreenH},
    SKIRMISH_LANG_OPTION,
    SKIRMISH_SEED_OPTION,
    SKIRMISH_SPEED_OPTION,
    SKIRMISH_MUTE_OPTION,
    {"--record", OptionKind::file, "FILE",
     "write the match as it is played, for skirmish-sim --replay"},
    {"--replay", OptionKind::file, "FILE",
     "show a recorded match: P pauses, - and + set its speed, Page Down jumps ahead, V changes "
     "whose view"},
    {"--side", OptionKind::choice, "0|1|all",
     "the replay seen as side 0 or side 1 sees it, or the whole field (a recording from rules "
     "version 4 on; its first player's side unless given)",
     0, 0, 1, 0, 0, "0|1|all"},
    {"--resume", OptionKind::file, "FILE",
     "replay a recording, then play on from its end, recording into the same file"},
    SKIRMISH_RULE_OPTIONS,
    {"--player", OptionKind::choice, "reference",
     "the reference player plays the match while you watch (your own input still works)", 0, 0, 1,
     0, 0, "reference"},
    {"--reaction", OptionKind::number, "MS",
     "how often the player acts, in ms of game time (300 quick, 3000 a newcomer)", 10, 60000},
    {"--card", OptionKind::flag, "",
     "open with the start card (the level, a recording to watch, the help, the language), and "
     "come back to it after each match; the matches begun there are kept"},
    {"--join", OptionKind::text, "LINK",
     "play the room of a friend's link (http://HOST:P/?join=CODE, or "
     "skirmish://HOST:P/?join=CODE); a watch link (?watch=CODE) watches it"},
    {"--watch", OptionKind::text, "LINK",
     "watch the room of LINK (http://HOST:P/?watch=CODE, or its ?join= link) a little behind its "
     "players, to its end"},
    {"--create", OptionKind::text, "LINK",
     "make a room on the match server at LINK (http://HOST:P/), for one friend unless --people "
     "says more, say its link and wait for them"},
    {"--people", OptionKind::numbers, "P0,P1",
     "with --create: the people on each side, you on side 0 (1,1 by default; 2,0 you and a "
     "friend against the computer; 2,1 two of you against one)",
     0, kMaxPlayers, 1, 0, 0, "", false, 2},
    {"--after", OptionKind::choice, "win|computer",
     "with --create: what comes when a dropped friend is not back after the room's wait: their "
     "side gives up and the other wins (win, by default), or the computer plays it (computer)",
     0, 0, 1, 0, 0, "win|computer"},
    {"--server", OptionKind::text, "LINK",
     "with --card: the match server the card's \"Play a friend\" makes its room on (else "
     "SKIRMISH_SERVER)"},
};

// A link given with `option`: a room's for --join and --watch (which watches it whichever link
// it is), a server's for the others.
bool readLink(const GivenOptions& given, const char* option, std::optional<ServerLink>& out,
              std::string& error) {
    // An option left out counts as success with `out` untouched, so the caller can ask for each
    // link without testing for it first.
    if (!given.has(option)) return true;
    out = parseServerLink(given.text(option), error);
    // The comma operator sets `error` and then yields false. The option's name goes in front of
    // the parser's message, since several options take a link.
    if (!out) return error = std::string(option) + ": " + error, false;
    const bool watch = std::string_view(option) == "--watch";
    const bool room = watch || std::string_view(option) == "--join";
    // Set whichever link was given, so --watch with a ?join= link still watches. For --join the
    // flag stays as parseServerLink left it.
    if (watch) out->watch = true;
    if (room && out->code.empty())
        return error = std::string(option) + " takes a room's link, " +
                       (watch ? out->watching("CODE") : out->room("CODE")) +
                       ", as its creator was given it",
               false;
    // The reverse case: --create and --server need a server, and a link with a code already names
    // one room on it.
    if (!room && !out->code.empty())
        return error = std::string(option) + " names a server: its link is " + out->server() +
                       ", without ?join=",
               false;
    return true;
}

}  // namespace

// The synopsis is written by hand while the option lines come from the table. A new table entry
// therefore appears in the list by itself, but its place in the synopsis has to be added here.
std::string gameUsage() {
    return "usage: skirmish [--window WxH] [--lang hu|en] [--seed N] [--record FILE]\n"
           "                [--speed PERCENT] [--mute] [--difficulty LEVEL] [--full-view]\n"
           "                [--guard] [--unit-boxes]\n"
           "                [--player reference [--reaction MS]] [--card]\n"
           "       skirmish --replay FILE [--side 0|1|all] [--window WxH] [--mute]\n"
           "       skirmish --resume FILE [--speed PERCENT] [--mute]\n"
           "       skirmish --join LINK | --create LINK [--people P0,P1] [--difficulty LEVEL]\n"
           "                [--record FILE] [--player reference [--reaction MS]] [--window WxH]\n"
           "                [--mute]\n"
           "       skirmish --watch LINK [--record FILE] [--window WxH] [--mute]\n"
           "       skirmish --help | --version\n" +
           optionHelp(kGameOptions) +
           "In the game, F1 shows the goal, the units and buildings, and every key.\n";
}

// Writes into `o` while it is still checking, so after a false return `o` may be half filled and
// is not to be used. Options not given keep the defaults of GameOptions. --help and --version do
// not cut the checks short: a bad combination beside them still fails.
bool parseGameOptions(int argc, const char* const* argv, GameOptions& o, std::string& error) {
    GivenOptions given;
    if (!parseOptions(kGameOptions, argc, argv, given, error)) return false;
    o.help = given.has("--help");
    o.version = given.has("--version");
    o.mute = given.has("--mute");
    if (given.has("--window")) {
        const Size s = given.size("--window");
        o.windowW = s.w, o.windowH = s.h;
    }
    if (given.has("--lang")) o.language = languageCoded(given.text("--lang"));
    if (given.has("--seed")) o.seed = static_cast<uint32_t>(given.number("--seed"));
    if (given.has("--speed")) o.speed = static_cast<int>(given.number("--speed"));
    if (given.has("--record")) o.record = given.text("--record");
    if (given.has("--replay")) o.replay = given.text("--replay");
    if (given.has("--side")) {
        // The position of a name in kWatchViewNames is cast straight to WatchView, so the array
        // and the enum must keep the same order.
        for (std::size_t k = 0; k < std::size(kWatchViewNames); ++k)
            if (given.text("--side") == kWatchViewNames[k]) o.side = static_cast<WatchView>(k);
        // Reads o.replay, which is why --replay is copied before --side is looked at.
        if (o.replay.empty()) return error = "--side goes with --replay", false;
    }
    if (given.has("--resume")) o.resume = given.text("--resume");
    o.rules = rulesFrom(given);
    o.player = given.has("--player");
    if (given.has("--reaction")) o.reactionMs = static_cast<uint32_t>(given.number("--reaction"));
    // Asks `given` and not o.reactionMs: the field holds 300 by default, so its value cannot tell
    // whether the option was given.
    if (given.has("--reaction") && !o.player) return error = "--reaction goes with --player", false;
    if (o.player && !o.replay.empty())
        return error = "--player plays a match: it does not go with --replay", false;
    // rulesFrom fills o.rules whether or not a rule was named, so only `given` can tell that the
    // person asked for one.
    const bool rulesGiven = given.has("--difficulty") || given.has("--full-view") ||
                            given.has("--guard") || given.has("--unit-boxes");
    if ((!o.replay.empty() || !o.resume.empty()) && rulesGiven)
        return error =
                   "a recording names its own rules: --difficulty, --full-view, --guard and "
                   "--unit-boxes go with a new match",
               false;
    if (!o.replay.empty() && !o.resume.empty())
        return error =
                   "--replay and --resume do not go together: one shows a recording, the "
                   "other plays it on",
               false;
    if (!o.resume.empty() && !o.record.empty())
        return error =
                   "--resume writes on into the recording it picks up: --record does not go "
                   "with it",
               false;
    // Seed and language are optionals tested for presence, not value, so --seed 0 counts as given
    // and is refused too.
    if (!o.replay.empty() && (!o.record.empty() || o.seed || o.language))
        return error = "--replay takes the seed and the language from the recording", false;
    if (!o.replay.empty() && given.has("--speed"))
        return error = "--replay has its own speed keys (- and +): --speed does not go with it",
               false;
    // --window is refused here though --replay accepts it: play goes on with the screen size of
    // the recording, while a replay is only shown.
    if (!o.resume.empty() && (!o.record.empty() || o.seed || o.language || o.windowW))
        return error = "--resume goes on with the recording's own seed, screen and language", false;
    // Kept apart from o.join until both links are read, so that --watch and --join given together
    // can be told from either one alone.
    std::optional<ServerLink> watched;
    if (!readLink(given, "--watch", watched, error)) return false;
    if (watched && given.has("--join"))
        return error =
                   "--watch and --join do not go together: one watches a room, the other "
                   "plays it",
               false;
    // The chain stops at the first link that fails, so `error` speaks of that one.
    if (!readLink(given, "--join", o.join, error) ||
        !readLink(given, "--create", o.create, error) ||
        !readLink(given, "--server", o.server, error))
        return false;
    // From here on a watched room is a joined one with join->watch set, and the checks below on
    // o.join cover --watch as well.
    if (watched) o.join = watched;
    if (given.has("--people")) {
        if (!o.create) return error = "--people goes with --create", false;
        const std::vector<uint64_t> n = given.numbers("--people");
        // Side 0 needs at least one person because the one giving the command sits there: 2,0
        // passes, while 0,2 is refused even though its total is the same.
        if (n[0] == 0 || n[0] + n[1] > kMaxPlayers)
            return error = "--people names 1 to " + std::to_string(kMaxPlayers) +
                           " people in all, one at least on side 0 (yours)",
                   false;
        o.people = {static_cast<uint8_t>(n[0]), static_cast<uint8_t>(n[1])};
    }
    if (given.has("--after")) {
        if (!o.create) return error = "--after goes with --create", false;
        // Without --after the field stays false, which is the same as giving win.
        o.computerAfterWait = given.text("--after") == "computer";
    }
    if (o.join && o.create)
        return error =
                   "--create and --join do not go together: one makes a room, the other plays "
                   "one made already",
               false;
    // --difficulty is missing from this list because --create accepts it; --join gets its own
    // check below. --record, --player, --window, --mute and --lang stay allowed. Speed is asked of
    // `given` since o.speed is 100 by default.
    if ((o.join || o.create) &&
        (!o.replay.empty() || !o.resume.empty() || o.seed || given.has("--speed") ||
         given.has("--full-view") || given.has("--guard") || given.has("--unit-boxes") ||
         given.has("--card")))
        return error = std::string(o.join ? "--join" : "--create") +
                       " plays the room's match, its seed, speed and rules the room's: no "
                       "--replay, --resume, --seed, --speed, --full-view, --guard, --unit-boxes "
                       "or --card",
               false;
    // The flag may come from --watch or from a watch link given to --join, so both are refused a
    // player here.
    if (o.join && o.join->watch && o.player)
        return error = "a room watched has no seat to play: --player goes with --join", false;
    if (o.join && given.has("--difficulty"))
        return error = "the room's level is its creator's: --difficulty goes with --create", false;
    // Since --card was refused above for --join and --create, this also keeps --server from being
    // combined with either.
    if (o.server && !given.has("--card"))
        return error = "--server goes with --card (its \"Play a friend\")", false;
    o.card = given.has("--card");
    // Seed, speed, language, window and the rule options are not refused here, so they can be
    // given along with the card.
    if (o.card && (!o.replay.empty() || !o.resume.empty() || o.player || !o.record.empty()))
        return error =
                   "--card opens the start card, which keeps its own matches: --replay, "
                   "--resume, --player and --record do not go with it",
               false;
    return true;
}

}  // namespace skirmish
