// The pictures' files without decoding them: their sizes from the BMP headers, checked before
// anything is read, and the folder they are found in. What a match needs of its pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/startup.h"

namespace skirmish {

inline constexpr int kMaxPictureSide = 4096;  // anything larger is not one of our pictures

// What a BMP file's header says about its pixels.
struct BmpHeader {
    Size size;
    uint32_t pixelsAt = 0;  // where the rows start in the file
    uint32_t bits = 0, compression = 0;
    bool topDown = false;  // the first row is the top one
};

// The one reader of BMP headers, for the window's pictures and the page's. Checks the first
// bytes of a BMP file (`n` of them, at least 54 when the file has them) and the file's size: the
// magic, the header, the size within 1..kMaxPictureSide, a bit depth and a compression SDL
// reads, and, for pixels stored as they are (not run-length coded), a file long enough to hold
// them. Nothing is allocated, so an absurd header is refused at once. False with what is wrong.
bool checkBmpHeader(const uint8_t* head, std::size_t n, uint64_t fileSize, BmpHeader& out,
                    std::string& what);
bool readBmpSize(const std::string& path, Size& size, std::string& what);

// Where the pictures are looked for, in order: the working directory, then the installed data
// folder found relative to the executable.
std::vector<std::string> pictureFolders();
// The first of those folders that holds the pictures; false with a message naming every place
// that was looked in.
bool findPictureFolder(std::string& dir, std::string& error);

// Whether `dir` (a folder given for the pictures) is a folder; false with a message naming it.
// An empty `dir` is the working directory.
bool pictureFolderIsThere(const std::string& dir, std::string& error);
// The sizes of every picture from `dir`, from their headers alone: what the headless runner
// needs unless it draws a frame.
bool loadPictureSizes(const std::string& dir, LoadedSizes& out, std::string& error);

}  // namespace skirmish
