// The renderer: SDL's software renderer where OpenGL would only be a software rasteriser (no GPU,
// or LIBGL_ALWAYS_SOFTWARE set), which is several times faster there; SDL's own choice otherwise.
// The user's SDL_RENDER_DRIVER always wins. Call before the renderer is created.
#pragma once

namespace skirmish {

void chooseRenderer();

}  // namespace skirmish
