// The browser's events for a session.
#include "web/page_input.h"

#include "programs/options.h"
#include "session/keys.h"
#include "world/texts.h"

namespace skirmish {
namespace {

// The link's settings, read by the rows the window's command line has.
constexpr OptionSpec kLinkOptions[] = {
    SKIRMISH_SEED_OPTION, SKIRMISH_SPEED_OPTION, SKIRMISH_LANG_OPTION,
    SKIRMISH_MUTE_OPTION, SKIRMISH_RULE_OPTIONS,
};

// The link's names for them.
struct LinkName {
    std::string_view key;
    // Goes into the option parser's argv as it is, hence a plain C string, and also finds the
    // option's row in `refusal`.
    const char* option;
};
// This order, not the link's, decides the order of reading and of the notes. A new name needs its
// row in kLinkOptions and its own assignment in readLink as well.
constexpr LinkName kLinkNames[] = {
    {"lang", "--lang"},  // first: the notes are in the link's language
    {"seed", "--seed"},
    {"speed", "--speed"},
    {"mute", "--mute"},
    {"difficulty", "--difficulty"},
    {"fullview", "--full-view"},
    {"guard", "--guard"},
    {"unitboxes", "--unit-boxes"},
};

// Takes either case; -1 marks a character that is no hex digit, which `decoded` relies on to tell
// a real escape from a stray percent sign.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A link's part as the browser encodes it: %XX for a byte, + for a space.
std::string decoded(std::string_view s) {
    std::string out;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k] == '+') {
            out += ' ';
        } else if (s[k] == '%' && k + 2 < s.size() && hexDigit(s[k + 1]) >= 0 &&
                   hexDigit(s[k + 2]) >= 0) {
            // The two digits make one byte: %41 is 4 x 16 + 1 = 65, the letter A. The extra step
            // of 2 passes the digits, the loop's own step the percent sign.
            out += static_cast<char>(hexDigit(s[k + 1]) * 16 + hexDigit(s[k + 2]));
            k += 2;
        } else {
            // An incomplete or malformed escape is kept letter by letter, so "100%" stays "100%".
            out += s[k];
        }
    }
    return out;
}

// What a link's value should have been, in `language`, from its option's row.
std::string refusal(const LinkName& name, uint8_t language) {
    const auto row = std::find_if(std::begin(kLinkOptions), std::end(kLinkOptions),
                                  [&](const OptionSpec& o) { return name.option == o.name; });
    // The row's own limits go into the note, so it can't disagree with the table. The step is
    // worth telling only when it is more than 1.
    if (row != std::end(kLinkOptions) && row->kind == OptionKind::number)
        return filled(row->step > 1 ? Text::msgLinkSteps : Text::msgLinkRange, language,
                      {{"lo", std::to_string(row->lo)},
                       {"hi", std::to_string(row->hi)},
                       {"step", std::to_string(row->step)}});
    // A choice's words, or a flag's 1 and 0.
    std::vector<std::string> words;
    if (row != std::end(kLinkOptions) && row->kind == OptionKind::choice) {
        for (std::string_view c = row->choices; !c.empty();) {
            // The last word has no bar after it: `find` then gives npos, cut down to the length,
            // so the word is all that is left. The same limit below keeps remove_prefix within the
            // view, which ends up empty and stops the loop.
            const std::size_t bar = std::min(c.find('|'), c.size());
            words.emplace_back(c.substr(0, bar));
            c.remove_prefix(std::min(bar + 1, c.size()));
        }
    } else {
        words = {"1", "0"};
    }
    return filled(Text::msgLinkChoices, language, {{"choices", alternatives(words, language)}});
}

}  // namespace

// Works in two passes: the query is split into decoded pairs in the link's order, then kLinkNames
// is walked and each pair with that key is applied. Keys not in the table are passed over without
// a note. When a key is repeated, a later accepted value replaces an earlier one: seed=1&seed=2
// gives 2.
LinkSettings readLink(std::string_view query, uint8_t language) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!query.empty()) {
        // Splitting comes before decoding, so an encoded & or = inside a value (%26, %3D) doesn't
        // cut it.
        const std::size_t amp = std::min(query.find('&'), query.size());
        const std::string_view part = query.substr(0, amp);
        // Only the first = divides: "a=b=c" is the key "a" with the value "b=c", and a part
        // without one has an empty value.
        const std::size_t eq = std::min(part.find('='), part.size());
        if (!part.empty())
            pairs.emplace_back(decoded(part.substr(0, eq)),
                               decoded(part.substr(std::min(eq + 1, part.size()))));
        query.remove_prefix(std::min(amp + 1, query.size()));
    }
    LinkSettings out;
    for (const LinkName& name : kLinkNames)
        for (const auto& [key, value] : pairs) {
            if (key != name.key) continue;
            const bool flag = name.key == "mute" || name.key == "fullview";
            GivenOptions given;
            const std::string option = name.option;
            // Off is already the default, so 0 needs neither a setting nor a note. It doesn't undo
            // an earlier 1 for the same key.
            if (flag && value == "0") continue;
            // A flag takes 1 (or 0, above); any other value is read by the option parser.
            bool taken = flag && value == "1";
            if (!flag) {
                std::string error;
                // Shaped like a command line of three words, the first in the program's place.
                // `given` is new for each pair, so nothing carries over from the one before.
                const char* argv[] = {"page", name.option, value.c_str()};
                taken = parseOptions(kLinkOptions, 3, argv, given, error);
            }
            if (taken) {
                if (name.key == "lang") out.language = languageCoded(given.text(option));
                if (name.key == "seed") out.seed = static_cast<uint32_t>(given.number(option));
                if (name.key == "speed") out.speed = static_cast<int>(given.number(option));
                if (name.key == "mute") out.muted = true;
                if (name.key == "difficulty") out.difficulty = difficultyNamed(given.text(option));
                if (name.key == "fullview") out.fullView = true;
                if (name.key == "guard") out.guard = true;
                if (name.key == "unitboxes") out.unitBoxes = true;
                continue;
            }
            // Since "lang" is first in the table, an accepted language is known before any other
            // value is refused. If the language itself is refused, the caller's is used.
            const uint8_t said = out.language.value_or(language);
            // What holds in place of the refused value. The speed is read from `out`, so with none
            // accepted it says "100 %".
            const std::string used =
                name.key == "lang"         ? std::string(text(Text::languageName, said))
                : name.key == "seed"       ? std::string(text(Text::linkRandomSeed, said))
                : name.key == "speed"      ? std::to_string(out.speed) + " %"
                : name.key == "difficulty" ? std::string(text(Text::cardNormal, said))
                                           : "0";
            out.notes.push_back(filled(
                Text::linkRefused, said,
                {{"given", key + "=" + value}, {"why", refusal(name, said)}, {"used", used}}));
        }
    return out;
}

namespace {

// A session alone or a room's: both take the person's input and keys.
template <typename Played>
void mouseOf(Played& s, int kind, int button, int x, int y) {
    // 0 is a move and 1 a press; every other kind counts as a release.
    s.input({kind == 0   ? Input::move
             : kind == 1 ? Input::press
                         : Input::release,
             browserButton(button), x, y, 0});
}

template <typename Played>
bool keyDownOf(Played& s, std::string_view key, std::string_view code, bool ctrl, bool repeat) {
    // The browser's names are first turned into a meaning, then keyPress decides what that meaning
    // does with Ctrl held or on a repeat. At most one of the two results is passed on, the
    // player's key before the input.
    const KeyMeaning m = keyMeaning(KeyNames::browser, key, code);
    const KeyPress p = keyPress(m, ctrl, repeat);
    if (p.player)
        s.key(*p.player);
    else if (p.input)
        s.input(*p.input);
    // A key with a player's or a digit's meaning counts as taken even when keyPress gave nothing
    // to pass on, so the page still keeps it from the browser.
    return p.player || p.input || m.player || m.digit;
}

template <typename Played>
void keyUpOf(Played& s, std::string_view key, std::string_view code) {
    // Only a key for which keyRelease has an input reaches the session; letting go of any other
    // does nothing.
    if (const auto up = keyRelease(keyMeaning(KeyNames::browser, key, code))) s.input(*up);
}

}  // namespace

// The overloads for both kinds of session lead to one template, so a change to how events are read
// belongs there and reaches both.
void pageMouse(Session& s, int kind, int button, int x, int y) {
    mouseOf(s, kind, button, x, y);
}
void pageMouse(RoomSession& s, int kind, int button, int x, int y) {
    mouseOf(s, kind, button, x, y);
}

bool pageKeyDown(Session& s, std::string_view key, std::string_view code, bool ctrl, bool repeat) {
    return keyDownOf(s, key, code, ctrl, repeat);
}
bool pageKeyDown(RoomSession& s, std::string_view key, std::string_view code, bool ctrl,
                 bool repeat) {
    return keyDownOf(s, key, code, ctrl, repeat);
}

void pageKeyUp(Session& s, std::string_view key, std::string_view code) {
    keyUpOf(s, key, code);
}
void pageKeyUp(RoomSession& s, std::string_view key, std::string_view code) {
    keyUpOf(s, key, code);
}

}  // namespace skirmish
