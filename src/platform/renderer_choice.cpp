// Which SDL renderer the window draws with.
#include "platform/renderer_choice.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace skirmish {
namespace {

// Without a GPU, SDL's OpenGL renderer runs on a software rasteriser that is several times
// slower than SDL's own software renderer; where a GPU device exists, ask the driver what it is
// before choosing (a virtual display may still rasterise in software).
bool glIsSoftware() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return true;
    std::string name;
    if (SDL_GLContext ctx = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned kGlRenderer = 0x1F01;
        if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            if (const unsigned char* s = get(kGlRenderer)) name = reinterpret_cast<const char*>(s);
        SDL_GL_DeleteContext(ctx);
    }
    SDL_DestroyWindow(probe);
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (name.empty() || name.find(soft) != std::string::npos) return true;
    return false;
}

// A machine without a GPU device node has no hardware OpenGL to find: asking would only load the
// GL stack (about 0.2 s and 60 MB) to learn that it is a software rasteriser.
bool gpuDevicePresent() {
    const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (soft && *soft && std::string(soft) != "0") return false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

}  // namespace

void chooseRenderer() {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (asked && *asked) return;  // the user's SDL settings win
    if (!gpuDevicePresent() || glIsSoftware()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

}  // namespace skirmish
