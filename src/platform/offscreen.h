// Drawing a frame without a window: SDL's software renderer into a surface.
#pragma once

#include <string>

#include "platform/picture_files.h"
#include "ui/canvas.h"
#include "ui/render.h"

namespace skirmish {

// Renders `w` as the window would show it, pointer at `pointer`, with what the window adds
// (`options`). Null on failure (`error` says why).
SurfacePtr renderOffscreen(const World& w, const PictureFiles& pictures, Point pointer,
                           std::string& error, const FrameOptions& options = {});

// Reads one pixel of a 32-bit ARGB surface as $BBGGRR.
Color pixelAt(SDL_Surface* s, int x, int y);

}  // namespace skirmish
