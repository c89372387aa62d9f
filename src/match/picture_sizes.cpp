// Reading the pictures' sizes from their BMP headers, and finding the pictures' folder.
#include "match/picture_sizes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace skirmish {
namespace {

// The unsigned little-endian number in the `n` bytes at `p`, as BMP headers store them.
uint32_t littleEndian(const uint8_t* p, int n) {
    uint32_t v = 0;
    // Starts at the last byte, the most significant one. Bytes 36 04 00 00 in hex give 0x436,
    // which is 1078.
    for (int k = n - 1; k >= 0; --k)
        v = (v << 8) | p[k];
    return v;
}

}  // namespace

// Reads the fields at their fixed offsets and tests them in turn, each length check coming before
// the reads it covers. `out` is written only when every test has passed, `what` only when one
// fails.
bool checkBmpHeader(const uint8_t* head, std::size_t n, uint64_t fileSize, BmpHeader& out,
                    std::string& what) {
    constexpr std::size_t kFileHeader = 14;
    if (n == 0) return what = "not a readable BMP picture: the file is empty", false;
    // 18 bytes are the least that hold the header size field read at offset 14.
    if (n < kFileHeader + 4 || head[0] != 'B' || head[1] != 'M')
        return what = "not a readable BMP picture: no \"BM\" header", false;
    const uint32_t pixelsAt = littleEndian(head + 10, 4);
    const uint32_t infoSize = littleEndian(head + 14, 4);
    int64_t w = 0, h = 0;
    uint32_t bits = 0, compression = 0;
    if (infoSize == 12) {  // the old OS/2 header: 16-bit sizes
        if (n < kFileHeader + 12)
            return what = "not a readable BMP picture: truncated header", false;
        w = littleEndian(head + 18, 2), h = littleEndian(head + 20, 2),
        bits = littleEndian(head + 24, 2);
    } else if (infoSize >= 40 && infoSize <= 124) {
        if (n < kFileHeader + 40)
            return what = "not a readable BMP picture: truncated header", false;
        w = static_cast<int32_t>(littleEndian(head + 18, 4));
        // The height is signed here: a negative one marks rows stored top first. Held in 64 bits,
        // even the smallest 32-bit value can be negated below without overflow.
        h = static_cast<int32_t>(littleEndian(head + 22, 4));
        bits = littleEndian(head + 28, 2), compression = littleEndian(head + 30, 4);
    } else {
        return what = "not a readable BMP picture: unknown header size " + std::to_string(infoSize),
               false;
    }
    const bool topDown = h < 0;
    if (topDown) h = -h;
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide)
        return what = "picture size " + std::to_string(w) + " x " + std::to_string(h) +
                      " is out of range (1 to " + std::to_string(kMaxPictureSide) + ")",
               false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return what = "unsupported bit depth " + std::to_string(bits), false;
    // 0: plain; 1, 2: run-length coded; 3, 6: bit fields. Nothing else is a picture we read.
    if (compression != 0 && compression != 1 && compression != 2 && compression != 3 &&
        compression != 6)
        return what = "unsupported compression " + std::to_string(compression), false;
    if (compression != 1 && compression != 2) {  // every row stored whole
        // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
        // 32 = 4 words, so 16 bytes. The 64-bit arithmetic, with both sides already capped at
        // kMaxPictureSide, cannot overflow.
        const uint64_t row = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
        if (pixelsAt < kFileHeader + infoSize ||
            pixelsAt + row * static_cast<uint64_t>(h) > fileSize)
            return what = "truncated: the file is shorter than its pixels", false;
    }
    out = {
        {static_cast<int32_t>(w), static_cast<int32_t>(h)}, pixelsAt, bits, compression, topDown};
    return true;
}

// Hands checkBmpHeader up to the first 64 bytes and the file's length; `size` is untouched on
// failure.
bool readBmpSize(const std::string& path, Size& size, std::string& what) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return what = std::string("cannot open picture: ") + std::strerror(errno), false;
    uint8_t head[64] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    uint64_t fileSize = 0;
    // If the length cannot be told, fileSize stays 0 and a picture with plain rows is refused as
    // truncated.
    if (std::fseek(f, 0, SEEK_END) == 0)
        fileSize = static_cast<uint64_t>(std::max(0L, std::ftell(f)));
    std::fclose(f);
    BmpHeader header;
    if (!checkBmpHeader(head, n, fileSize, header, what)) return false;
    size = header.size;
    return true;
}

#ifndef SKIRMISH_DATA_FROM_BIN
#define SKIRMISH_DATA_FROM_BIN "../share/skirmish"
#endif

std::vector<std::string> pictureFolders() {
    std::vector<std::string> folders{"."};
    std::error_code ec;
    // The link names the running executable, so /usr/bin/skirmish leads to /usr/share/skirmish
    // with the default SKIRMISH_DATA_FROM_BIN. Where it cannot be read, the working directory is
    // the only candidate.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        folders.push_back((exe.parent_path() / SKIRMISH_DATA_FROM_BIN).lexically_normal().string());
    return folders;
}

bool findPictureFolder(std::string& dir, std::string& error) {
    const std::vector<std::string> folders = pictureFolders();
    const std::string first = assetPath(loadOrder()[0]);
    std::error_code ec;
    // Only the first picture in load order is looked for. A folder that has it but lacks another
    // is accepted here, and loadPictureSizes fails on the missing one.
    for (const std::string& f : folders)
        if (std::filesystem::exists(std::filesystem::path(f) / first, ec)) {
            dir = f;
            return true;
        }
    std::string where;
    // Builds the list for the message, with "." shown as the full working directory and the places
    // joined by " nor in ".
    for (const std::string& f : folders) {
        const std::string shown =
            f == "." ? "the working directory (" + std::filesystem::current_path(ec).string() + ")"
                     : f;
        where += (where.empty() ? "" : " nor in ") + shown;
    }
    error = first + ": cannot open picture: not in " + where;
    return false;
}

bool pictureFolderIsThere(const std::string& dir, std::string& error) {
    std::error_code ec;
    if (dir.empty() || std::filesystem::is_directory(dir, ec)) return true;
    return error = dir + (std::filesystem::exists(dir, ec) ? ": not a folder of pictures"
                                                           : ": no such folder of pictures"),
           false;
}

// Stops at the first picture that fails, so `out` may then be partly filled and should not be
// used.
bool loadPictureSizes(const std::string& dir, LoadedSizes& out, std::string& error) {
    if (!pictureFolderIsThere(dir, error)) return false;
    // An empty `dir` stays empty, since adding a slash would turn relative paths into paths from
    // the root.
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    for (Pic pic : loadOrder()) {
        const std::string path = assetPath(pic);
        std::string what;
        if (!readBmpSize(prefix + path, out[static_cast<std::size_t>(pic)], what))
            return error = path + ": " + what, false;
    }
    return true;
}

}  // namespace skirmish
