// The keys' table.
#include "session/keys.h"

#include <cctype>
#include <string>

#include "ui/camera.h"
#include "ui/keyboard.h"

namespace skirmish {
namespace {

// Turns a platform's key name into a meaning, and that meaning into what a press or a release
// hands on. keyMeaning tries the digits first, then looks through the table for the first row
// whose name for that platform matches. keyPress and keyRelease work on the result alone, so they
// need not know which platform named the key. Nothing here keeps state: whether Ctrl is down or
// the key is repeating comes from the caller.
struct KeyRow {
    const char* sdl;
    const char* browser;  // e.key; letters match either case
    KeyMeaning meaning;
};

// `repeats` stays at its default of true, so a held game key gives its input again on each repeat.
KeyMeaning game(int32_t code) {
    KeyMeaning m;
    m.gameCode = code;
    return m;
}
// One key can carry both a player's and a watcher's meaning, as P does; keyPress reads only the
// player's.
KeyMeaning player(PlayerKey k, bool repeats, std::optional<WatchKey> w = std::nullopt) {
    KeyMeaning m;
    m.player = k;
    m.watcher = w;
    m.repeats = repeats;
    return m;
}

// A key of the replay's watcher alone.
KeyMeaning watcher(WatchKey k, bool repeats) {
    KeyMeaning m;
    m.watcher = k;
    m.repeats = repeats;
    return m;
}

const KeyRow kKeys[] = {
    {"Left", "ArrowLeft", game(kKeyLeft)},
    {"Up", "ArrowUp", game(kKeyUp)},
    {"Right", "ArrowRight", game(kKeyRight)},
    {"Down", "ArrowDown", game(kKeyDown)},
    {"L", "l", game(kKeyL)},
    {"A", "a", game(kKeyArmy)},
    {"T", "t", game(kKeyAttack)},
    {"Tab", "Tab", game(kKeyMap)},
    {"Escape", "Escape", game(kKeyEsc)},
    {"Return", "Enter", game(kKeyEnter)},
    {"Keypad Enter", "", game(kKeyEnter)},
    {"Y", "y", game(kKeyY)},
    {"N", "n", game(kKeyN)},
    {"Home", "Home", game(kKeyHome)},
    {"Space", " ", game(kKeySpace)},
    {"P", "p", player(PlayerKey::pause, false, WatchKey::pause)},
    {"Pause", "Pause", player(PlayerKey::pause, false, WatchKey::pause)},
    {"-", "-", player(PlayerKey::slower, true, WatchKey::slower)},
    {"Keypad -", "", player(PlayerKey::slower, true, WatchKey::slower)},
    {"+", "+", player(PlayerKey::faster, true, WatchKey::faster)},
    {"=", "=", player(PlayerKey::faster, true, WatchKey::faster)},
    {"Keypad +", "", player(PlayerKey::faster, true, WatchKey::faster)},
    {"M", "m", player(PlayerKey::mute, false)},
    {"F1", "F1", player(PlayerKey::help, false)},
    {"F2", "F2", player(PlayerKey::links, false)},
    {"H", "h", player(PlayerKey::hints, false)},
    {"PageDown", "PageDown", watcher(WatchKey::ahead, true)},
    {"V", "v", watcher(WatchKey::view, false)},
};

// The casts matter: std::tolower is undefined for a negative char, which a byte of a non-ASCII key
// name can be.
bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "1" to "9" (SDL's number row), "Keypad 1" (SDL), "Digit1" and "Numpad1" (the browser's codes).
std::optional<int32_t> digitOf(std::string_view name) {
    // "Numpad7" is one longer than "Numpad", so its last character gives 7. "Digit0" fits a prefix
    // too but is outside 1 to 9, so it ends as no digit.
    for (std::string_view prefix : {"Keypad ", "Digit", "Numpad", ""})
        if (name.size() == prefix.size() + 1 && name.substr(0, prefix.size()) == prefix) {
            const char c = name.back();
            if (c >= '1' && c <= '9') return c - '0';
        }
    return std::nullopt;
}

}  // namespace

KeyMeaning keyMeaning(KeyNames names, std::string_view key, std::string_view code) {
    // The browser's digits are read from `code`, so Shift or a layout that changes `key` does not
    // lose the group.
    if (const auto d = digitOf(names == KeyNames::sdl ? key : code)) {
        KeyMeaning m;
        m.digit = d;
        m.repeats = false;
        return m;
    }
    for (const KeyRow& r : kKeys) {
        const std::string_view name = names == KeyNames::sdl ? r.sdl : r.browser;
        // An empty name marks a row the platform lacks; without this check an empty browser key
        // would match "Keypad Enter".
        if (!name.empty() && (names == KeyNames::sdl ? name == key : sameLetters(name, key)))
            return r.meaning;
    }
    return {};
}

KeyPress keyPress(const KeyMeaning& m, bool ctrl, bool repeat) {
    KeyPress p;
    // A held digit or pause key acts once: its repeats give an empty press.
    if (repeat && !m.repeats) return p;
    if (m.digit)
        p.input =
            Input{ctrl ? Input::keepGroup : Input::selectGroup, MouseButton::left, 0, 0, *m.digit};
    else if (m.gameCode)
        p.input = Input{Input::key, MouseButton::left, 0, 0, *m.gameCode};
    else if (m.player && !ctrl)  // Ctrl and - or + zoom a browser's page; Ctrl+P prints it
        p.player = m.player;
    return p;
}

std::optional<Input> keyRelease(const KeyMeaning& m) {
    // A code without a held bit gives nothing on release.
    if (!m.gameCode || heldBit(*m.gameCode) == 0) return std::nullopt;
    return Input{Input::keyUp, MouseButton::left, 0, 0, *m.gameCode};
}

MouseButton browserButton(int button) {
    return button == 0 ? MouseButton::left : button == 2 ? MouseButton::right : MouseButton::middle;
}

}  // namespace skirmish
