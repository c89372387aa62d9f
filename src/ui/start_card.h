// The start card the window can open with: the four levels, a friend's room (made, or joined
// by a link), a recording to watch (the matches kept from earlier ones, or any file dropped on
// the window), the help and the language. It only lays out and draws; the window runs it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/widgets.h"
#include "world/world.h"

namespace skirmish {

enum class CardChoice : uint8_t {
    none,
    level,      // play a match on `level`
    watch,      // show or hide the kept matches
    help,       // show or hide the help
    language,   // the other language
    recording,  // watch kept match `index`
    back,       // close the list or the help
    turn,       // the help's next page (`index` 1) or the one before (-1)
    quit,
    playFriend,  // make a room on the match server and wait for a friend
    join,        // join the room of the link on the clipboard
    friends,     // the next choice of who the friends of a room made are
};

// Who the friends of a room made on the card are: one against this person (one a side), one
// with them against the computer on the card's level (two on side 0), or two, one with them and
// one against them (two on side 0, one on side 1).
enum class Friends : uint8_t { against, with, two };
inline constexpr Friends kFriends[] = {Friends::against, Friends::with, Friends::two};
// The people on each side of such a room, this person on side 0.
std::array<uint8_t, kSides> friendsPeople(Friends f);
// The choice's words, `level` the computer's: "A friend with me against the computer (Hard)".
std::string friendsCaption(Friends f, Difficulty level, uint8_t language);

struct CardItem {
    CardChoice choice = CardChoice::none;
    Difficulty level = Difficulty::normal;
    int32_t index = -1;
    Box box;
    std::string caption;
};

// A kept match as the card lists it: its name (when and on which level it began) and, when its
// recording could be replayed, how it ended and after how many ticks (when it was decided, or
// when it was left undecided).
struct KeptMatch {
    std::string name;
    std::optional<Outcome> outcome;
    uint64_t ticks = 0;
    KeptMatch(std::string n = {}, std::optional<Outcome> o = {}, uint64_t t = 0)
        : name(std::move(n)), outcome(o), ticks(t) {}
    KeptMatch(const char* n) : name(n) {}
};
// "2026-12-19 00:45:12  ·  easy  ·  won in 3:29", in `language`.
std::string keptMatchCaption(const KeptMatch& kept, uint8_t language);

// What the card shows now.
struct StartCard {
    uint8_t language = 0;
    bool watching = false;  // the kept matches listed
    bool helpOpen = false;
    int helpPage = 0;             // turned on while the help is open, from its first page
    std::vector<KeptMatch> kept;  // the latest first
    std::string folder;           // where they are kept
    std::string note;             // a recording that could not be shown, and why
    bool rooms = false;           // a friend's room can be played: "Play a friend" and "Join"
    Friends friends = Friends::against;     // who the friends of the room made are
    Difficulty level = Difficulty::normal;  // the computer's in that room: the last one played
};

// The card's buttons on a screen of `screen`, measured by `c`.
std::vector<CardItem> cardItems(const StartCard& card, Size screen, Canvas& c);
// The button under `p`, if any.
const CardItem* cardItemAt(const std::vector<CardItem>& items, Point p);
// The answer points into `items`: a list that is gone by the time it is read cannot be asked.
const CardItem* cardItemAt(std::vector<CardItem>&& items, Point p) = delete;
// A key: 1 to 4 the levels, Enter normal, L the language, F1 the help, Esc back or quit; while the
// help is open the arrows and Space turn its pages. (The window reads F, who the friends are, and
// Ctrl+V, the join, itself: they are not the match's keys.)
CardItem cardKey(const StartCard& card, int32_t gameKey, int32_t digit, bool help);
// The card, with `helpLines` over it while the help is open.
void drawStartCard(const StartCard& card, Size screen, Canvas& c, Point pointer,
                   const std::vector<std::string>& helpLines);

}  // namespace skirmish
