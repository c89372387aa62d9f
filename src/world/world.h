// The world: every record and global of a match, and the one door to the platform (Host).
// Nothing here is global; a test can make as many worlds as it likes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/geometry.h"
#include "world/commands.h"
#include "world/pictures.h"
#include "world/records.h"
#include "world/spatial_index.h"

namespace skirmish {

enum class Text : uint16_t;  // world/texts.h

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

// What the core asks of whoever runs it: random numbers, where the pointer is, and closing.
class Host {
  public:
    virtual ~Host() = default;
    // A pseudo-random integer in [0, n); n >= 1.
    virtual uint32_t random(uint32_t n) = 0;
    // The pointer's position in window coordinates.
    virtual Point pointer() const = 0;
    // Asks the game to close; the caller finishes its handler first.
    virtual void close() = 0;
};

// The game's one generator: std::mt19937 mapped to [0, n) by rejection, the same on every
// compiler (no std:: distribution involved).
class Rng {
  public:
    explicit Rng(uint32_t seed) : engine_(seed) {}
    uint32_t below(uint32_t n);
    // Outputs taken from the engine since seeding: with the seed, its whole state, in a number
    // that is the same on every platform.
    uint64_t draws() const { return draws_; }

  private:
    std::mt19937 engine_;
    uint64_t draws_ = 0;
};

// A line drawn by the tick (tower shot, construction, demolition, hit) in map coordinates: each
// view draws it under its own camera.
struct Beam {
    int32_t x1, y1, x2, y2;
    bool operator==(const Beam&) const = default;
};

// The game's languages, by index: 0 Hungarian, 1 English (a column each in the text table), and
// their codes ("hu", "en") as the command line, a link and a page's lang name them.
inline constexpr uint8_t kLanguages = 2;
// What the programs say their messages in; the page says them in the game's language.
inline constexpr uint8_t kEnglish = 1;
inline constexpr std::string_view kLanguageCodes[kLanguages] = {"hu", "en"};
inline std::string_view languageCode(uint8_t language) {
    return kLanguageCodes[language < kLanguages ? language : 0];
}
inline std::optional<uint8_t> languageCoded(std::string_view code) {
    for (uint8_t k = 0; k < kLanguages; ++k)
        if (kLanguageCodes[k] == code) return k;
    return std::nullopt;
}
// The language for a person whose desktop or browser names `locale` ("hu_HU.UTF-8", "en-GB"):
// its own where the game has it, English for any other, none (the game's default) for the
// plain "C" or "POSIX" locale or none at all.
inline std::optional<uint8_t> languageOfLocale(std::string_view locale) {
    const std::string_view code = locale.substr(0, locale.find_first_of("_-.@"));
    if (code.empty() || code == "C" || code == "POSIX") return std::nullopt;
    for (uint8_t k = 0; k < kLanguages; ++k)
        if (kLanguageCodes[k].size() == code.size() &&
            std::equal(code.begin(), code.end(), kLanguageCodes[k].begin(),
                       [](char a, char b) { return (a | 0x20) == b; }))
            return k;
    return languageCoded("en");
}
// The language after `language`, as L switches it.
inline uint8_t nextLanguage(uint8_t language) {
    return static_cast<uint8_t>((language + 1) % kLanguages);
}

// Game time: the tick is 10 ms of play at full speed.
inline constexpr int32_t kTicksPerSecond = 100;

inline constexpr int32_t kPanelHeight = 128;
inline constexpr int32_t kButtonWidth = 75;  // the push buttons' default size
inline constexpr int32_t kButtonHeight = 25;

// Who has won: a side with nothing left (no unit, no building) has lost; the player first.
enum class Outcome : uint8_t { undecided, won, lost };

// A push button drawn and clicked by the game itself: the exit button ("Esc: X"), whose words
// the text table gives when it is drawn.
struct PushButton {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = kButtonWidth;
    int32_t height = kButtonHeight;
    bool operator==(const PushButton&) const = default;
};

// The end-of-match button: where it stands, the outcome it shows and the language the match was
// decided in. The state holds the outcome, never its words: the words are drawn from the text
// table in the language of the moment, and the state hash reads the words the decided match
// had by its rules (decidedCaption), so a translation never moves a hash.
struct EndButton {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = kButtonWidth;
    int32_t height = kButtonHeight;
    Outcome outcome = Outcome::undecided;
    uint8_t language = 0;
    bool operator==(const EndButton&) const = default;
};

// The game's own controls a click can reach before the battlefield does.
enum class Widget : uint8_t { none, exitButton, endButton, promptYes, promptNo };

// The modal exit confirmation while it is open; its words come from the text table when drawn.
struct ExitPrompt {
    bool operator==(const ExitPrompt&) const = default;
};

// A place on the battlefield where something of the player's was hit out of view; it flashes on
// the minimap while `ticksLeft` runs down.
inline constexpr int32_t kAlertTicks = 150;  // how long a place flashes
struct Alert {
    int32_t x = 0, y = 0;
    int32_t ticksLeft = 0;
    bool operator==(const Alert&) const = default;
};

// The person's side of the world (see World::view).
struct View {
    int32_t camX = 0;
    int32_t camY = 0;
    int32_t dragX1 = -1;
    int32_t dragY1 = -1;
    int32_t dragX2 = 0;
    int32_t dragY2 = 0;
    std::optional<ExitPrompt> exitPrompt;
    // The control a press went down on; the release over the same control clicks it.
    Widget pressed = Widget::none;
    // The player's aids, which no rule reads: alerts for the minimap, and whether the left
    // button went down on the minimap and is still held.
    std::vector<Alert> alerts;
    // Where the latest alert was, however long ago: Space goes there until a newer one.
    std::optional<Point> latestAlert;
    bool minimapHeld = false;
    // From rules version 3: the arrow keys held down (bit k for the key 37 + k), which scroll
    // the view every tick until they are let go.
    uint8_t scrolling = 0;
    // From rules version 3: the minimap shown over the battlefield (Tab), on a screen whose panel
    // has no room for it.
    bool mapOver = false;
    // Control groups 1 to 9 (0 unused): the units kept under each digit, by list position, in
    // list order. Removals renumber them as they renumber every stored position.
    std::array<std::vector<int32_t>, 10> groups{};
    // From rules version 4: the person this view is (a player's number), the side they play, the
    // commands their input has given and the match has not yet taken, and the last refusal of
    // one of theirs, shown until `refusalTicks` runs out.
    uint8_t player = 0;
    uint8_t side = 0;
    std::vector<PlayerCommand> given;
    std::optional<Text> refusal;
    int32_t refusalTicks = 0;
    bool operator==(const View&) const = default;
};

// How hard the computer plays. `normal` is the default level, the one every golden rests on; the
// others change its rules, so a match's recording names its level. `kDifficulties` is the ladder
// from the gentlest up; the enumerators keep the numbers they were given.
enum class Difficulty : uint8_t { easy, normal, hard, beginner };
inline constexpr Difficulty kDifficulties[] = {Difficulty::beginner, Difficulty::easy,
                                               Difficulty::normal, Difficulty::hard};
inline std::string_view difficultyName(Difficulty d) {
    switch (d) {
        case Difficulty::beginner:
            return "beginner";
        case Difficulty::easy:
            return "easy";
        case Difficulty::hard:
            return "hard";
        case Difficulty::normal:
            break;
    }
    return "normal";
}
// The gentle levels, beginner and easy, which bring the player's aids by themselves (rulesOnLevel
// says which).
inline bool isGentle(Difficulty d) {
    return d == Difficulty::beginner || d == Difficulty::easy;
}
inline std::optional<Difficulty> difficultyNamed(std::string_view name) {
    for (Difficulty d : kDifficulties)
        if (name == difficultyName(d)) return d;
    return std::nullopt;
}

// The rules a match is played by, chosen before it starts and written in its recording's
// header: the difficulty, and whether the view may scroll until the battlefield's last row sits
// on the panel's top edge (otherwise the last rows stay under the panel, as they always have).
//
// The rules' version says which rules of the game itself the match is played by. A change to what
// an input does, a new hashed field or order, or a new level is a new version: the game keeps
// every older one, so a match replays by the version it was played under, to the hash it always
// had. A recording names its version; one that names none is version 1.
inline constexpr uint8_t kFirstRulesVersion = 1;
inline constexpr uint8_t kRulesVersion = 3;  // the version a new match of one person is played by
// The newest version the game knows: a match of several people is played by it (a person alone
// may choose it too).
inline constexpr uint8_t kLatestRulesVersion = 6;

// Every change of the rules since the first version, by name, with the version it came with: a
// rule asks `rules.has(Change::heldScroll)`, never for a bare version number, and a new version
// is new rows at the end of this table.
enum class Change : uint8_t {
    // version 2
    armyKey,           // A selects every private of the player's
    gentleAids,        // beginner and easy guard and draw boxes from units by themselves
    levelLadder,       // each level's computer trains, rests and raids by its own levers
    boxedWorkersMenu,  // a worker the selection box takes opens its menu
    menuWhenFinished,  // a building selected while it goes up shows its menu once finished
    // version 3
    heldScroll,      // the view scrolls while an arrow key is held (the `scrolling` field)
    edgeScroll,      // ... and while the pointer rests at the window's edge
    attackMove,      // T and the order `tamadva`, with the units' goals (`goalX`, `goalY`,
                     // `attacking`)
    rallyPoint,      // a building's rally point (`rallyX`, `rallyY`, `rally`)
    mapOver,         // Tab shows the minimap over a narrow battlefield (`mapOver`)
    easyNeverRests,  // easy's computer never rests, after a longer quiet start
    // version 4
    commands,  // a person's input becomes commands, run at the next tick and naming units and
               // buildings by stable ids (`id`, `nextId`); each person's view is out of the state
    sides,     // each side is played by people or by the computer (the header's players): a
               // person's side starts with two workers and a foundation in its corner
    // version 5
    concede,  // a side may give up (the command `concede P`): the other has won at that tick
              // (`conceded`)
    // version 6
    handover,  // a person may hand their side to the computer (the command `handover P`), which
               // plays it from that tick as it plays its own (`handedOver`); a side it plays
               // has its idle workers build up its foundations
};
struct ChangeRow {
    Change change;
    uint8_t version;  // the first version that has it
    const char* name;
};
inline constexpr ChangeRow kChanges[] = {
    {Change::armyKey, 2, "armyKey"},
    {Change::gentleAids, 2, "gentleAids"},
    {Change::levelLadder, 2, "levelLadder"},
    {Change::boxedWorkersMenu, 2, "boxedWorkersMenu"},
    {Change::menuWhenFinished, 2, "menuWhenFinished"},
    {Change::heldScroll, 3, "heldScroll"},
    {Change::edgeScroll, 3, "edgeScroll"},
    {Change::attackMove, 3, "attackMove"},
    {Change::rallyPoint, 3, "rallyPoint"},
    {Change::mapOver, 3, "mapOver"},
    {Change::easyNeverRests, 3, "easyNeverRests"},
    {Change::commands, 4, "commands"},
    {Change::sides, 4, "sides"},
    {Change::concede, 5, "concede"},
    {Change::handover, 6, "handover"},
};
// The table is in the enum's order, each version's rows after the last's, none past the newest.
consteval bool changesInOrder() {
    uint8_t last = kFirstRulesVersion;
    for (std::size_t k = 0; k < std::size(kChanges); ++k) {
        if (static_cast<std::size_t>(kChanges[k].change) != k) return false;
        if (kChanges[k].version < last || kChanges[k].version > kLatestRulesVersion) return false;
        last = kChanges[k].version;
    }
    return true;
}
static_assert(changesInOrder());
// The version a change came with.
constexpr uint8_t versionOf(Change c) {
    return kChanges[static_cast<std::size_t>(c)].version;
}

// The most people one match takes, and the sides of a match: 0 starts in the top left corner, 1
// in the bottom right.
inline constexpr uint8_t kMaxPlayers = 4;
inline constexpr uint8_t kSides = 2;

struct Rules {
    Difficulty difficulty = Difficulty::normal;
    bool fullView = false;
    uint8_t version = kRulesVersion;
    // Options any level may have, which beginner and easy have by themselves from version 2
    // (written in the header when on): the player's idle privates go for a nearby enemy
    // (`guard`), and a drag that starts on a unit draws a box too (`unitBoxes`).
    bool guard = false;
    bool unitBoxes = false;
    // From version 4, who plays: the players (people, by number from 0) and the side each plays;
    // a side no player plays is the computer's. Before it, one person plays side 0.
    uint8_t players = 1;
    std::array<uint8_t, kMaxPlayers> playerSides{};
    // Whether the match plays by the change (true for every match from its version on).
    constexpr bool has(Change c) const { return version >= versionOf(c); }
    bool operator==(const Rules&) const = default;
};
// Whether people play `side` (any side past the players' is the computer's, as every side but 0
// is before version 4).
inline bool peoplePlay(const Rules& r, uint8_t side) {
    for (uint8_t p = 0; p < r.players && p < kMaxPlayers; ++p)
        if (r.playerSides[p] == side) return true;
    return false;
}
inline bool computerPlays(const Rules& r, uint8_t side) {
    return !peoplePlay(r, side);
}
// Whether the side's start is its players' usual one turned about the field's centre (from
// version 4: people start in the top left corner, the computer in the bottom right): such a
// side's units are born and step aside turned the same way, so either corner plays alike.
inline bool startTurned(const Rules& r, uint8_t side) {
    return r.has(Change::sides) && side == (peoplePlay(r, side) ? 1 : 0);
}
// The rules of a new match on `level` with the aids `asked` for: a gentle level brings the full
// view, the guard and the boxes by itself. Decided here alone: the command line, the start card
// and the page start their matches by it, and the match's header names each aid it has.
inline Rules rulesOnLevel(Difficulty level, Rules asked) {
    asked.difficulty = level;
    if (isGentle(level)) asked.fullView = asked.guard = asked.unitBoxes = true;
    return asked;
}
// Whether the match's idle privates guard, and whether a drag from a unit draws a box: by its
// rules, and from version 2 by what its level brings too (a script's header may not name them).
inline bool guards(const Rules& r) {
    return r.guard || (r.has(Change::gentleAids) && rulesOnLevel(r.difficulty, r).guard);
}
inline bool boxesFromUnits(const Rules& r) {
    return r.unitBoxes || (r.has(Change::gentleAids) && rulesOnLevel(r.difficulty, r).unitBoxes);
}

// What the match has come to, side by side (0 the player, 1 the computer), for the summary at
// its end: an aid that no rule reads.
struct MatchStats {
    std::array<uint32_t, 2> trained{}, unitsLost{}, built{}, buildingsLost{};
    bool operator==(const MatchStats&) const = default;
};

struct World {
    // The window (and screen) size; the battlefield is 3 x 4 screens.
    int32_t screenW = 0;
    int32_t screenH = 0;
    std::array<Size, kPictureCount> pictures{};

    std::vector<Tpuffancsok> units;
    std::vector<Tepuletek> buildings;
    // The id the next unit or building is born with (from rules version 4 in the state): every
    // record keeps its id for life, so the lists stay in the order of their ids.
    uint32_t nextId = 1;
    // The sides that gave up, a bit each (from rules version 5 in the state).
    uint8_t conceded = 0;
    // The players who handed their side to the computer, a bit each (from rules version 6 in the
    // state).
    uint8_t handedOver = 0;
    std::vector<Tgombok> buttons;
    int32_t unitCount = 0;
    int32_t buildingCount = 0;
    uint8_t buttonCount = 0;
    std::optional<Tepitendo> placement;

    int32_t builderIndex = -1;
    uint8_t language = 0;
    bool aiActive = true;
    Mode mode = Mode::nincs;

    PushButton exitButton;
    std::optional<EndButton> endButton;

    // Ticks run since start-up; the computer timer fires every kAiPeriodTicks of them.
    uint64_t tick = 0;
    // Beams drawn since the last frame; the next frame shows them, then they are dropped.
    std::vector<Beam> beams;
    // Once the first beam has been drawn the canvas pen stays red and two pixels wide.
    bool beamPen = false;

    // What the person at the screen sees and holds: where the view is, the rectangle being
    // dragged, the control a press went down on, the exit box. The camera, the drag and the
    // box are in the state hash (the rules keep them with everything else), but one
    // piece so that a watcher of a replay can keep a view of their own.
    View view;

    MatchStats stats;
    // The summary as the match stood when it was decided (its tick and its counts), which the
    // end shows however long the computer's army goes on training: an aid too.
    struct Decided {
        uint64_t tick = 0;
        MatchStats stats;
        Outcome outcome = Outcome::undecided;
        bool operator==(const Decided&) const = default;
    };
    std::optional<Decided> decided;

    // Fixed from start-up: not in the state hash (a match on other rules differs by what
    // happens in it, and its recording's header names them).
    Rules rules;

    // Where units and buildings stand, for the duration of a tick; `plainScans` keeps it off so
    // every query scans the lists (the reference the grid is checked against).
    SpatialIndex index;
    bool plainScans = false;

    Size size(Pic pic) const { return pictures[static_cast<std::size_t>(pic)]; }
    Size mapSize() const { return size(Pic::map); }
};

// Whether player `p` has handed their side to the computer.
inline bool handedOver(const World& w, uint8_t p) {
    return p < kMaxPlayers && (w.handedOver >> p & 1u) != 0;
}
// Whether the computer plays `side` now: a side no player plays, or one every player of which
// has handed it over (a side's start is its rules', startTurned).
inline bool computerPlays(const World& w, uint8_t side) {
    for (uint8_t p = 0; p < w.rules.players && p < kMaxPlayers; ++p)
        if (w.rules.playerSides[p] == side && !handedOver(w, p)) return false;
    return true;
}

// Whether a record's kind is the plain kind `plain`: from rules version 4 a side's own kind is
// its plain counterpart whichever side it is; before it, only the plain kind itself.
inline bool isKind(const World& w, UnitKind k, UnitKind plain) {
    return w.rules.has(Change::sides) ? plainKind(k) == plain : k == plain;
}
inline bool isKind(const World& w, BuildingKind k, BuildingKind plain) {
    return w.rules.has(Change::sides) ? plainKind(k) == plain : k == plain;
}

// The list position of the unit or building with `id`, or -1: the lists are in the order of
// their ids, so a search halves them.
int32_t unitById(const World& w, uint32_t id);
int32_t buildingById(const World& w, uint32_t id);

// Empties the command panel.
inline void clearButtons(World& w) {
    w.buttonCount = 0;
}

// Removal keeps references honest: stored positions behind the removed entry move down by one,
// and a reference to the removed entry itself becomes -1.
void removeUnit(World& w, int32_t index);
void removeBuilding(World& w, int32_t index);
// Empties the battlefield: no unit, no building, and so nothing that names one (the panel, the
// builder, a building being placed, the control groups).
void clearBattlefield(World& w);

}  // namespace skirmish
