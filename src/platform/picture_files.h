// Loading the 48 BMP pictures with SDL. No window or display is needed.
#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "match/picture_sizes.h"
#include "world/startup.h"

namespace skirmish {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The loaded pictures in 32-bit ARGB, transparent ones with their bottom-left colour keyed out.
struct PictureFiles {
    std::array<SurfacePtr, kLoadedPictureCount> surfaces;
    LoadedSizes sizes() const;
};

// Loads every picture from `dir` in start-up order. On failure returns false and sets `error`
// to one line naming the file and what is wrong with it.
bool loadPictureFiles(const std::string& dir, PictureFiles& out, std::string& error);

}  // namespace skirmish
