// The game's pictures built into the browser's module: each BMP whole, by the path the game
// loads it from (the build writes them from the pictures it drew).
#pragma once

#include <cstddef>
#include <span>

namespace skirmish {

struct BuiltinPicture {
    const char* path;
    const unsigned char* data;
    std::size_t size;
};

std::span<const BuiltinPicture> builtinPictures();

}  // namespace skirmish
