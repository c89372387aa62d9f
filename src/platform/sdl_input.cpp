// SDL's events as the game's input.
#include "platform/sdl_input.h"

#include "ui/camera.h"
#include "ui/keyboard.h"
#include "ui/minimap.h"

namespace skirmish {
namespace {

int32_t keyCode(SDL_Keycode k) {
    switch (k) {
        case SDLK_LEFT:
            return kKeyLeft;
        case SDLK_UP:
            return kKeyUp;
        case SDLK_RIGHT:
            return kKeyRight;
        case SDLK_DOWN:
            return kKeyDown;
        case SDLK_l:
            return kKeyL;
        case SDLK_ESCAPE:
            return kKeyEsc;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return kKeyEnter;
        case SDLK_y:
            return kKeyY;
        case SDLK_n:
            return kKeyN;
        case SDLK_HOME:
            return kKeyHome;
        case SDLK_SPACE:
            return kKeySpace;
        default:
            return 0;
    }
}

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

}  // namespace

std::optional<Input> inputOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            if (int32_t code = keyCode(e.key.keysym.sym)) return Input{Input::key, {}, 0, 0, code};
            return std::nullopt;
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

bool isPauseKey(const SDL_Event& e) {
    return e.type == SDL_KEYDOWN && e.key.repeat == 0 &&
           (e.key.keysym.sym == SDLK_p || e.key.keysym.sym == SDLK_PAUSE);
}

std::optional<WatchKey> watchKeyOf(const SDL_Event& e) {
    // The watcher's pause and speed are the player's keys; Page Down jumps ahead.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_PAGEDOWN) return WatchKey::ahead;
    switch (playKeyOf(e).value_or(PlayKey::mute)) {
        case PlayKey::pause:
            return WatchKey::pause;
        case PlayKey::slower:
            return WatchKey::slower;
        case PlayKey::faster:
            return WatchKey::faster;
        default:
            return std::nullopt;
    }
}

std::optional<Input> groupInputOf(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return std::nullopt;
    const SDL_Keycode k = e.key.keysym.sym;
    int32_t digit = 0;
    if (k >= SDLK_1 && k <= SDLK_9) digit = static_cast<int32_t>(k - SDLK_1) + 1;
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) digit = static_cast<int32_t>(k - SDLK_KP_1) + 1;
    if (digit == 0) return std::nullopt;
    const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
    return Input{ctrl ? Input::keepGroup : Input::selectGroup, MouseButton::left, 0, 0, digit};
}

std::optional<PlayKey> playKeyOf(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN) return std::nullopt;
    switch (e.key.keysym.sym) {
        case SDLK_p:
        case SDLK_PAUSE:
            if (e.key.repeat) return std::nullopt;
            return PlayKey::pause;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return PlayKey::slower;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            return PlayKey::faster;
        case SDLK_m:
            if (e.key.repeat) return std::nullopt;
            return PlayKey::mute;
        case SDLK_F1:
            if (e.key.repeat) return std::nullopt;
            return PlayKey::help;
        default:
            return std::nullopt;
    }
}

}  // namespace skirmish
