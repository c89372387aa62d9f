// Picture loading: SDL reads the BMP, we check it and key out the transparent colour.
#include "platform/picture_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace skirmish {
namespace {

// Reads the pictures from disk into 32-bit surfaces, stopping at the first one that fails. Each
// passes a header check, SDL's own reading, a size check and the conversion before it is stored
// under its Pic number. The colour key comes from the bottom-left pixel, read here as four bytes,
// so this function must be given a converted surface.
Uint32 bottomLeftPixel(SDL_Surface* s) {
    Uint32 pixel = 0;
    SDL_LockSurface(s);
    const auto* row = static_cast<const Uint8*>(s->pixels) + (s->h - 1) * s->pitch;
    std::memcpy(&pixel, row, sizeof pixel);
    SDL_UnlockSurface(s);
    return pixel;
}

}  // namespace

LoadedSizes PictureFiles::sizes() const {
    LoadedSizes out{};
    // A picture not loaded keeps the size 0 x 0.
    for (std::size_t i = 0; i < kLoadedPictureCount; ++i)
        if (surfaces[i]) out[i] = {surfaces[i]->w, surfaces[i]->h};
    return out;
}

bool loadPictureFiles(const std::string& dir, PictureFiles& out, std::string& error) {
    if (!pictureFolderIsThere(dir, error)) return false;
    // An empty folder gets no slash, as that would make the path start at the root.
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    for (Pic pic : loadOrder()) {
        const std::string path = assetPath(pic);
        // The header first: a picture claiming absurd dimensions is refused before SDL
        // allocates anything for it.
        Size claimed;
        std::string what;
        if (!readBmpSize(prefix + path, claimed, what)) return error = path + ": " + what, false;
        SDL_RWops* file = SDL_RWFromFile((prefix + path).c_str(), "rb");
        if (!file) {
            error = path + ": cannot open picture: " + std::strerror(errno);
            return false;
        }
        // The 1 makes SDL close the file, whether the reading succeeds or not.
        SurfacePtr raw(SDL_LoadBMP_RW(file, 1));
        if (!raw) {
            error = path + ": not a readable BMP picture: " + SDL_GetError();
            return false;
        }
        // Checks the surface SDL really made, besides the size the header claimed.
        if (raw->w < 1 || raw->h < 1 || raw->w > kMaxPictureSide || raw->h > kMaxPictureSide) {
            error = path + ": picture size " + std::to_string(raw->w) + " x " +
                    std::to_string(raw->h) + " is out of range";
            return false;
        }
        SurfacePtr argb(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!argb) {
            error = path + ": cannot convert picture: " + SDL_GetError();
            return false;
        }
        if (isTransparent(pic)) SDL_SetColorKey(argb.get(), SDL_TRUE, bottomLeftPixel(argb.get()));
        // Stored at once, so a later failure leaves the earlier pictures in `out`.
        out.surfaces[static_cast<std::size_t>(pic)] = std::move(argb);
    }
    return true;
}

}  // namespace skirmish
