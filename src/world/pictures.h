// Every picture of the game, by handle. The core only knows their sizes; the platform keeps
// the pixels behind the same handles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace skirmish {

// Frames of a unit set are consecutive, so frame k of a set is `first + k`.
enum class Pic : uint8_t {
    puff0,
    kozkat0 = puff0 + 8,
    ellpuff0 = kozkat0 + 8,
    ellkozkat0 = ellpuff0 + 8,
    foepulet = ellkozkat0 + 8,
    lakohaz,
    laktanya,
    lezertorony,
    ellfoepulet,
    elllakohaz,
    elllaktanya,
    elllezertorony,
    epitIcon,
    lebontIcon,
    foepIcon,
    lakohazIcon,
    laktanyaIcon,
    lezertoronyIcon,
    puffIcon,
    kozkatIcon,
    // Solid-colour pictures made at start-up, never loaded and never given pixels.
    map,
    panel,
};

inline constexpr std::size_t kLoadedPictureCount = static_cast<std::size_t>(Pic::map);  // 48
inline constexpr std::size_t kPictureCount = static_cast<std::size_t>(Pic::panel) + 1;

struct Size {
    int32_t w = 0;
    int32_t h = 0;
    bool operator==(const Size&) const = default;
};

inline constexpr Pic frameOf(Pic first, int k) {
    return static_cast<Pic>(static_cast<int>(first) + k);
}

// Path of a loaded picture relative to the working directory, e.g. "egysegek/puffancs/puff0.bmp".
std::string assetPath(Pic pic);

// Transparent pictures leave out the colour of their bottom-left pixel: unit frames and buildings.
bool isTransparent(Pic pic);

// The order start-up loads the pictures in (frames interleaved by k, then buildings, then icons).
std::array<Pic, kLoadedPictureCount> loadOrder();

}  // namespace skirmish
