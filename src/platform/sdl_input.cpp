// SDL's events as the game's input.
#include "platform/sdl_input.h"

namespace skirmish {
namespace {

// Left and right as themselves; the middle and any extra button as "middle", which selects
// nothing but, released, ends a rectangle drag like any button.
MouseButton mouseButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return MouseButton::left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::right;
        default:
            return MouseButton::middle;
    }
}

KeyMeaning meaningOf(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return {};
    return keyMeaning(KeyNames::sdl, SDL_GetKeyName(e.key.keysym.sym));
}

}  // namespace

std::optional<Input> mouseInputOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return Input{e.type == SDL_MOUSEBUTTONDOWN ? Input::press : Input::release,
                         mouseButton(e.button.button), e.button.x, e.button.y, 0};
        case SDL_MOUSEMOTION:
            return Input{Input::move, {}, e.motion.x, e.motion.y, 0};
        default:
            return std::nullopt;
    }
}

KeyPress keyPressOf(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN) return {};
    return keyPress(meaningOf(e), (e.key.keysym.mod & KMOD_CTRL) != 0, e.key.repeat != 0);
}

KeyMeaning keyMeaningOf(const SDL_Event& e) {
    return meaningOf(e);
}

}  // namespace skirmish
