// Offscreen frames for the runner's --frame and for pixel tests.
#include "platform/offscreen.h"

#include <SDL_ttf.h>

#include <cstring>

#include "platform/sdl_canvas.h"
#include "ui/render.h"

namespace skirmish {

// Draws one frame of a World into a 32-bit ARGB surface with SDL's software renderer, and reads
// single pixels back from such a surface. renderOffscreen sets up surface, font, renderer and
// canvas in that order, then hands the surface to the caller.
inline constexpr int kFontPixels = 15;

SurfacePtr renderOffscreen(const World& w, const PictureFiles& pictures, Point pointer,
                           std::string& error, const FrameOptions& options) {
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, w.screenW, w.screenH, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return error = std::string("cannot make a surface: ") + SDL_GetError(), nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0)
        return error = std::string("font engine: ") + TTF_GetError(), nullptr;
    const std::string fontFile = findSansFont();
    TTF_Font* font = fontFile.empty() ? nullptr : TTF_OpenFont(fontFile.c_str(), kFontPixels);
    if (!font) return error = "no sans-serif font found by fontconfig", nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface.get());
    if (!r) {
        TTF_CloseFont(font);
        return error = std::string("cannot make a software renderer: ") + SDL_GetError(), nullptr;
    }
    {
        // The inner block ends the canvas before the renderer and font it was given are released.
        SdlCanvas canvas(r, pictures, font);
        if (canvas.ok()) {
            FormPaint(w, canvas, pointer, options);
            SDL_RenderPresent(r);
        } else {
            error = canvas.error();
        }
    }
    SDL_DestroyRenderer(r);
    TTF_CloseFont(font);
    // Decides by `error` alone, so the caller must pass it in empty or a good frame is dropped.
    if (!error.empty()) return nullptr;
    return surface;
}

Color pixelAt(SDL_Surface* s, int x, int y) {
    Uint32 p = 0;
    std::memcpy(&p, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    const Uint32 r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // Red and blue swap places: 0xFF112233 comes back as 0x332211, without the alpha.
    return r | (g << 8) | (b << 16);
}

}  // namespace skirmish
