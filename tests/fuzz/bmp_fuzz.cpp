// Pictures: any bytes as a BMP file. The header check must refuse what it cannot vouch for
// before anything is decoded; what it passes, SDL decodes and converts without harm.
#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/picture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    skirmish::BmpHeader claimed;
    std::string what;
    if (!skirmish::checkBmpHeader(data, size, size, claimed, what)) return 0;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return 0;
    if (SDL_Surface* s = SDL_LoadBMP_RW(rw, 1)) {
        if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0))
            SDL_FreeSurface(argb);
        SDL_FreeSurface(s);
    }
    return 0;
}
