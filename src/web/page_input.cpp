// The browser's events for a session.
#include "web/page_input.h"

#include "match/keys.h"

namespace skirmish {

void pageMouse(Session& s, int kind, int button, int x, int y) {
    s.input({kind == 0   ? Input::move
             : kind == 1 ? Input::press
                         : Input::release,
             browserButton(button), x, y, 0});
}

bool pageKeyDown(Session& s, std::string_view key, std::string_view code, bool ctrl, bool repeat) {
    const KeyMeaning m = keyMeaning(KeyNames::browser, key, code);
    const KeyPress p = keyPress(m, ctrl, repeat);
    if (p.player)
        s.key(*p.player);
    else if (p.input)
        s.input(*p.input);
    return p.player || p.input || m.player || m.digit;
}

}  // namespace skirmish
