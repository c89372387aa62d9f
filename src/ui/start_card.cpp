// The start card's layout: a title and the game's goal, the four levels in a row, then the
// other choices; the kept matches or the help below them when asked for.
#include "ui/start_card.h"

#include <algorithm>

#include "ui/camera.h"
#include "ui/keyboard.h"
#include "ui/render.h"
#include "world/texts.h"

namespace skirmish {
namespace {

// cardItems steps down by kButtonH + kGap (46) for each row, and drawStartCard counts the same
// steps again to place the list's heading. kPadding is added once to a caption's measured width.
constexpr int32_t kButtonH = 34, kGap = 12, kPadding = 28;
constexpr Color kCardBlue = 0x602000;  // a deep blue behind the card
constexpr std::size_t kListed = 8;     // kept matches listed at most

// Read with an index into kDifficulties, so the two must keep the same order and length.
constexpr Text kLevelWords[] = {Text::cardBeginner, Text::cardEasy, Text::cardNormal,
                                Text::cardHard};

// A row of buttons as wide as their captions (and at least `least`), centred at `y`.
void row(std::vector<CardItem>& out, std::vector<CardItem> items, int32_t screenW, int32_t y,
         Canvas& c, int32_t least = 0) {
    // Centring needs the whole row's width, so the boxes are measured first and placed in a second
    // pass. Widths of 100 and 120 make 232 with the gap; on a screen 800 wide they begin at 284
    // and 396.
    int32_t total = 0;
    for (CardItem& it : items) {
        it.box.w = std::max(least, c.textSize(it.caption).w + kPadding);
        it.box.h = kButtonH;
        total += it.box.w;
    }
    total += kGap * static_cast<int32_t>(items.size() - 1);
    // A row wider than the screen starts at its left edge and runs off the right, so its first
    // captions stay readable.
    int32_t x = std::max(0, (screenW - total) / 2);
    for (CardItem& it : items) {
        it.box.x = x, it.box.y = y;
        x += it.box.w + kGap;
        out.push_back(std::move(it));
    }
}

int32_t lineHeight(Canvas& c) {
    // An accented capital and a letter with a tail, so the height covers both extremes. At least
    // 1, so that lines placed by it always move on.
    return std::max(1, c.textSize("Ág").h);
}

// Where the card's text and rows start: a third of the way down, the title first.
int32_t top(Size screen) {
    // A quarter of the height and at least 16: a screen 600 high gives 150, one 40 high gives 16.
    return std::max(16, screen.h / 4);
}

}  // namespace

std::string keptMatchCaption(const KeptMatch& kept, uint8_t language) {
    // The level its file is named by, in the card's language.
    static constexpr Text kLevels[] = {Text::cardBeginner, Text::cardEasy, Text::cardNormal,
                                       Text::cardHard};
    // The separator is part of the ending looked for, and sizes here are in bytes. Only what
    // follows the separator is replaced; a name that doesn't end in a known level is left as it
    // is.
    const std::string dot = "  ·  ";
    std::string name = kept.name;
    for (std::size_t k = 0; k < std::size(kDifficulties); ++k) {
        const std::string word = dot + std::string(difficultyName(kDifficulties[k]));
        if (name.size() > word.size() && name.ends_with(word))
            name.replace(name.size() - word.size() + dot.size(), std::string::npos,
                         text(kLevels[k], language));
    }
    // Without an outcome there is no result or time to tell, so the name stands alone.
    if (!kept.outcome) return name;
    // Indexed by the outcome's numeric value, so this order has to follow the enumerators of
    // Outcome.
    static constexpr Text kHow[] = {Text::cardKeptLeft, Text::cardKeptWon, Text::cardKeptLost};
    // Part seconds are dropped. 209 seconds read 3:29, and 65 read 1:05, the zero put in for
    // seconds below ten.
    const uint64_t s = kept.ticks / kTicksPerSecond;
    const std::string time =
        std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
    return name + "  ·  " +
           filled(kHow[static_cast<std::size_t>(*kept.outcome)], language, {{"time", time}});
}

std::array<uint8_t, kSides> friendsPeople(Friends f) {
    switch (f) {
        case Friends::with:
            return {2, 0};
        case Friends::two:
            return {2, 1};
        case Friends::against:
            break;
    }
    // Reached by `against`, and by a value outside the enum, so there is a result for every input.
    return {1, 1};
}

std::string friendsCaption(Friends f, Difficulty level, uint8_t language) {
    switch (f) {
        case Friends::with:
            // The level's place in kDifficulties picks its word. A level not found there leaves
            // the loop and gets the words for `against`.
            for (std::size_t k = 0; k < std::size(kDifficulties); ++k)
                if (kDifficulties[k] == level)
                    return filled(Text::cardFriendsWith, language,
                                  {{"level", std::string(text(kLevelWords[k], language))}});
            break;
        case Friends::two:
            return std::string(text(Text::cardFriendsTwo, language));
        case Friends::against:
            break;
    }
    return std::string(text(Text::cardFriendsAgainst, language));
}

// The only place where the buttons are laid out. drawStartCard paints this list, so a hit test
// agrees with the picture only when its list was made with the same card, screen size and text
// measure.
std::vector<CardItem> cardItems(const StartCard& card, Size screen, Canvas& c) {
    std::vector<CardItem> out;
    const uint8_t lang = card.language;
    const int32_t line = lineHeight(c);
    // `y` is the top of the next row from here on. With a screen 600 high and lines of 16 it
    // starts at 150 + 48 + 12 = 210, and the rows follow at 256 and 302.
    int32_t y = top(screen) + 3 * line + kGap;  // below the title and the goal
    // While the help is open the way back is the only button, so nothing hidden behind the help
    // can be clicked.
    if (card.helpOpen) {
        row(out, {{CardChoice::back, {}, -1, {}, std::string(text(Text::cardBack, lang))}},
            screen.w, std::max(0, screen.h - kButtonH - kGap), c);
        return out;
    }
    std::vector<CardItem> levels;
    for (std::size_t k = 0; k < std::size(kDifficulties); ++k)
        levels.push_back({CardChoice::level,
                          kDifficulties[k],
                          -1,
                          {},
                          std::to_string(k + 1) + "  " + std::string(text(kLevelWords[k], lang))});
    // The widest level sets the least width of all four, and of the room row below, so those
    // columns look even. The last row keeps its captions' own widths.
    int32_t widest = 0;
    for (const CardItem& it : levels)
        widest = std::max(widest, c.textSize(it.caption).w + kPadding);
    row(out, std::move(levels), screen.w, y, c, widest);
    y += kButtonH + kGap;
    // This row pushes everything below it down by 46. drawStartCard allows for it by counting
    // three rows instead of two; a row added here must be counted there too.
    if (card.rooms) {
        row(out,
            {{CardChoice::playFriend, {}, -1, {}, std::string(text(Text::cardPlayFriend, lang))},
             {CardChoice::friends,
              card.level,
              -1,
              {},
              friendsCaption(card.friends, card.level, lang) + " (F)"},
             {CardChoice::join, {}, -1, {}, std::string(text(Text::cardJoin, lang)) + " (Ctrl+V)"}},
            screen.w, y, c, widest);
        y += kButtonH + kGap;
    }
    row(out,
        {{CardChoice::watch, {}, -1, {}, std::string(text(Text::cardWatch, lang))},
         {CardChoice::help, {}, -1, {}, std::string(text(Text::pageHelp, lang))},
         {CardChoice::language, {}, -1, {}, std::string(text(Text::cardLanguage, lang)) + " (L)"},
         {CardChoice::quit, {}, -1, {}, std::string(text(Text::pageQuit, lang))}},
        screen.w, y, c);
    if (!card.watching) return out;
    // The first sum reaches the heading's top, which drawStartCard works out for itself as
    // `listTop`; two lines of heading and a gap follow. In the example above, with rooms, the
    // heading is at 348 and the first match at 392.
    y += kButtonH + kGap + 2 * line + kGap;  // below the list's heading
    for (std::size_t k = 0; k < std::min(card.kept.size(), kListed); ++k) {
        // One button a row, at least a third of the screen wide. Its index is the match's place in
        // card.kept, so it holds only while that list is unchanged.
        row(out,
            {{CardChoice::recording,
              {},
              static_cast<int32_t>(k),
              {},
              keptMatchCaption(card.kept[k], lang)}},
            screen.w, y, c, screen.w / 3);
        y += kButtonH + 4;
    }
    return out;
}

const CardItem* cardItemAt(const std::vector<CardItem>& items, Point p) {
    for (const CardItem& it : items)
        if (it.box.contains(p)) return &it;
    return nullptr;
}

// The order of the tests matters: a level's digit first, then the help key, then page turning, and
// last the keys whose meaning depends on what is open. A key with no meaning here gives `none`.
CardItem cardKey(const StartCard& card, int32_t gameKey, int32_t digit, bool help) {
    const auto pick = [](CardChoice choice, Difficulty level = Difficulty::normal) {
        CardItem it;
        it.choice = choice;
        it.level = level;
        return it;
    };
    // Digits count from 1 and the table from 0. With the help open no level can be started by a
    // digit.
    if (digit >= 1 && digit <= static_cast<int32_t>(std::size(kDifficulties)) && !card.helpOpen)
        return pick(CardChoice::level, kDifficulties[digit - 1]);
    if (help) return pick(CardChoice::help);
    if (card.helpOpen && (gameKey == kKeyDown || gameKey == kKeyRight || gameKey == kKeySpace ||
                          gameKey == kKeyUp || gameKey == kKeyLeft)) {
        CardItem turn = pick(CardChoice::turn);
        turn.index = gameKey == kKeyUp || gameKey == kKeyLeft ? -1 : 1;
        return turn;
    }
    switch (gameKey) {
        case kKeyEnter:
            // Closes the help when it is open; otherwise it starts a match on the level `pick`
            // gives by default, normal.
            return pick(card.helpOpen ? CardChoice::back : CardChoice::level);
        case kKeyL:
            return pick(CardChoice::language);
        case kKeyEsc:
            // Esc leaves the card only when neither the help nor the list is open.
            return pick(card.helpOpen || card.watching ? CardChoice::back : CardChoice::quit);
        default:
            return {};
    }
}

void drawStartCard(const StartCard& card, Size screen, Canvas& c, Point pointer,
                   const std::vector<std::string>& helpLines) {
    const uint8_t lang = card.language;
    c.fillRect(0, 0, screen.w, screen.h, kCardBlue);
    const int32_t line = lineHeight(c);
    const auto centred = [&](std::string_view words, int32_t y, Color colour) {
        const Size t = c.textSize(words);
        c.text(std::max(0, (screen.w - t.w) / 2), y, words, colour);
    };
    const std::vector<CardItem> items = cardItems(card, screen, c);
    if (card.helpOpen) {
        // The help as in a match, above the way back; a page at a time on a short window.
        // No game runs behind it: its title names the way back to the card.
        std::vector<std::string> shown = helpLines;
        // The lines were copied so that the caller's title stays as it was; an empty list has no
        // first line to replace.
        if (!shown.empty()) shown.front() = text(Text::helpTitleCard, lang);
        // Keeps 58 pixels free at the bottom: the back button and a gap on either side of it. At
        // 600 high the help gets 542 and the button starts at 554.
        const int32_t room = std::max(1, screen.h - kButtonH - 2 * kGap);
        drawHelpBox(c, {screen.w, room}, room, lang, shown, card.helpPage, false);
    } else {
        const int32_t y = top(screen);
        centred("Skirmish", y, kYellow);
        // Lines broken to fit the card, the last of them at `last`.
        const auto lines = [&](std::string_view words, int32_t last, Color colour) {
            // Wrapped lines grow upwards from `last`, so a long text never reaches down into the
            // buttons. Three lines of 16 ending at 182 are drawn at 150, 166 and 182.
            const std::vector<std::string> said = wrapped(c, {std::string(words)}, screen.w - 32);
            for (std::size_t k = 0; k < said.size(); ++k)
                centred(said[k], last - static_cast<int32_t>(said.size() - 1 - k) * line, colour);
        };
        // The goal under the title (on a narrow card its first line in the gap between them),
        // and what went wrong above the title.
        lines(text(Text::cardChoose, lang), y + 2 * line, kWhite);
        if (!card.note.empty()) lines(card.note, y - 2 * line, kYellow);
        if (card.watching) {
            const int32_t rows = card.rooms ? 3 : 2;
            // Must equal the sum in cardItems up to the heading, or the words and the listed
            // matches drift apart.
            const int32_t listTop = y + 3 * line + rows * (kButtonH + kGap) + kGap;
            centred(card.kept.empty() ? std::string(text(Text::cardNoneKept, lang))
                                      : filled(Text::cardKept, lang, {{"folder", card.folder}}),
                    listTop, kWhite);
            centred(text(Text::cardDrop, lang), listTop + line, kWhite);
        }
    }
    // Buttons come last, over the background and the words; the pointer is tested with the same
    // box that cardItemAt uses.
    for (const CardItem& it : items)
        drawPushButton(c, it.box, it.caption, it.box.contains(pointer), false);
}

}  // namespace skirmish
