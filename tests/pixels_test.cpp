// Pictures as files and frames as pixels: loading errors, the generated art, offscreen frames.
#include <SDL.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "platform/offscreen.h"
#include "platform/picture_files.h"
#include "world/create.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

namespace fs = std::filesystem;

// Checks picture loading and drawing down to single pixels. The BrokenAssets tests damage one
// picture at a time in a private copy of the asset folder and compare the loaders' messages, while
// the other tests read the intact assets through generated(), which loads them once and hands out
// the same surfaces again. The art tests then walk those surfaces with raw(), comparing keys,
// headings and team colours. The last test paints a small world with them into an offscreen
// surface and probes chosen points.
const PictureFiles& generated() {
    static PictureFiles files;
    // The initialiser of a static local runs once, so only the first call loads. A failed load
    // stays recorded in `loaded`, and the check below then fails in whichever later test asks for
    // the pictures too.
    static bool loaded = [] {
        std::string error;
        const bool ok = loadPictureFiles(SKIRMISH_ASSETS, files, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    EXPECT_TRUE(loaded);
    return files;
}

// Takes four bytes a pixel, so the surface must be 32-bit, and x and y must lie inside it because
// nothing here checks them. Rows are stepped by pitch, which counts bytes and may exceed w * 4.
Uint32 raw(SDL_Surface* s, int x, int y) {
    Uint32 p;
    std::memcpy(&p, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    return p;
}

// A copy of the generated assets in a fresh folder, to break one file in.
struct BrokenAssets : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id and the test's name keep tests running at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("skirmish-assets-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left behind under the same name has to go first: without an overwrite option,
        // fs::copy fails on files that already exist.
        fs::remove_all(dir);
        fs::copy(SKIRMISH_ASSETS, dir, fs::copy_options::recursive);
    }
    // GoogleTest calls this after a failed assertion as well, so the copy doesn't outlive its
    // test.
    void TearDown() override { fs::remove_all(dir); }
    // Expects the load to fail and returns its message. An unexpected success is reported here,
    // not by the caller's comparison.
    std::string load() {
        PictureFiles files;
        std::string error;
        EXPECT_FALSE(loadPictureFiles(dir.string(), files, error));
        return error;
    }
};

TEST_F(BrokenAssets, MissingEmptyAndForeignFilesAreNamed) {
    fs::remove(dir / "egysegek/kozkatona/kozkat3.bmp");
    EXPECT_EQ(load(),
              "egysegek/kozkatona/kozkat3.bmp: cannot open picture: No such file or directory");

    // Puts the removed file back, so that the next message can only be about the icon broken
    // below.
    fs::copy(fs::path(SKIRMISH_ASSETS) / "egysegek/kozkatona/kozkat3.bmp",
             dir / "egysegek/kozkatona/kozkat3.bmp");
    std::ofstream(dir / "ikonok/puffikon.bmp", std::ios::trunc).close();
    const std::string empty = load();
    // rfind with position 0 matches only at the very start, so this means "begins with" and leaves
    // the rest of the message open.
    EXPECT_EQ(empty.rfind("ikonok/puffikon.bmp: not a readable BMP picture", 0), 0u) << empty;

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before load() reads it.
    std::ofstream(dir / "ikonok/puffikon.bmp", std::ios::trunc)
        << "GIF89a this is not a bitmap at all";
    const std::string foreign = load();
    EXPECT_EQ(foreign.rfind("ikonok/puffikon.bmp: not a readable BMP picture", 0), 0u) << foreign;
}

// A BMP header: 14 bytes of file header and a 40-byte info header, then `extra` pixel bytes.
std::string bmp(int32_t w, int32_t h, uint16_t bits, uint32_t compression, std::size_t extra) {
    std::string b(54 + extra, '\0');
    // Writes the low n bytes of v, lowest first, as BMP fields are stored: put(18, 64, 4) gives
    // the bytes 40 00 00 00 in hex.
    auto put = [&](std::size_t at, uint32_t v, int n) {
        for (int k = 0; k < n; ++k)
            b[at + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    // A negative height marks rows stored from the top down. The cast keeps its two's complement
    // bits, so -64 is written as 0xFFFFFFC0.
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(30, compression, 4);
    return b;
}

TEST_F(BrokenAssets, HeadersAreCheckedBeforeAnyPixelIsRead) {
    struct Row {
        std::string bytes;
        const char* said;
    };
    const Row rows[] = {
        // 54 bytes that claim 65535 x 65535: refused from the header, nothing allocated.
        {bmp(65535, 65535, 32, 0, 0), "picture size 65535 x 65535 is out of range (1 to 4096)"},
        {bmp(64, -70000, 24, 0, 0), "picture size 64 x 70000 is out of range (1 to 4096)"},
        {bmp(0, 10, 24, 0, 0), "picture size 0 x 10 is out of range (1 to 4096)"},
        {bmp(64, 64, 7, 0, 64 * 64), "unsupported bit depth 7"},
        {bmp(64, 64, 24, 4, 64 * 64 * 3), "unsupported compression 4"},
        {bmp(64, 64, 24, 0, 100), "truncated: the file is shorter than its pixels"},
        {bmp(64, 64, 32, 3, 100), "truncated: the file is shorter than its pixels"},  // bit fields
        {bmp(64, 64, 24, 0, 0).substr(0, 30), "not a readable BMP picture: truncated header"},
    };
    for (const Row& r : rows) {
        std::ofstream(dir / "epuletek/lakohaz.bmp", std::ios::trunc | std::ios::binary) << r.bytes;
        EXPECT_EQ(load(), std::string("epuletek/lakohaz.bmp: ") + r.said);
        LoadedSizes sizes{};
        std::string error;
        EXPECT_FALSE(loadPictureSizes(dir.string(), sizes, error));
        EXPECT_EQ(error, std::string("epuletek/lakohaz.bmp: ") + r.said);
    }
    // A well-formed top-down picture passes the header check with its real height.
    std::ofstream(dir / "epuletek/lakohaz.bmp", std::ios::trunc | std::ios::binary)
        << bmp(64, -64, 24, 0, 64 * 64 * 3);
    LoadedSizes sizes{};
    std::string error;
    EXPECT_TRUE(loadPictureSizes(dir.string(), sizes, error)) << error;
    EXPECT_EQ(sizes[static_cast<size_t>(Pic::lakohaz)], (Size{64, 64}));
}

TEST(GeneratedArt, HeaderSizesAreTheLoadedSizes) {
    LoadedSizes sizes{};
    std::string error;
    ASSERT_TRUE(loadPictureSizes(SKIRMISH_ASSETS, sizes, error)) << error;
    EXPECT_EQ(sizes, generated().sizes());
}

TEST(GeneratedArt, TransparentPicturesAreKeyedByTheirBottomLeftPixel) {
    const PictureFiles& files = generated();
    for (Pic p : loadOrder()) {
        SDL_Surface* s = files.surfaces[static_cast<size_t>(p)].get();
        ASSERT_NE(s, nullptr) << assetPath(p);
        Uint32 key = 0;
        // SDL_GetColorKey returns 0 only when a key is set, so `key` has a meaning only past the
        // `continue` below.
        const bool keyed = SDL_GetColorKey(s, &key) == 0;
        EXPECT_EQ(keyed, isTransparent(p)) << assetPath(p);
        if (!keyed) continue;
        EXPECT_EQ(raw(s, 0, s->h - 1), key);
        // The figure fills a good part of the picture and the key is the background around it.
        int figure = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                figure += raw(s, x, y) != key;
        // More than a fifth must be figure: for a 32 x 32 picture 1024 / 5 = 204, so at least 205
        // pixels.
        EXPECT_GT(figure, s->w * s->h / 5) << assetPath(p);
        EXPECT_LT(figure, s->w * s->h) << assetPath(p);
    }
}

TEST(GeneratedArt, FramesAreOneFigureTurnedToEachHeading) {
    const PictureFiles& files = generated();
    for (Pic first : {Pic::puff0, Pic::kozkat0, Pic::ellpuff0, Pic::ellkozkat0}) {
        // Two frames on is a quarter turn, so one frame is 45 degrees. Stopping at 5 keeps k + 2
        // within the eight frames, 0 to 7.
        for (int k = 0; k < 6; ++k) {
            SDL_Surface* a = files.surfaces[static_cast<size_t>(frameOf(first, k))].get();
            SDL_Surface* b = files.surfaces[static_cast<size_t>(frameOf(first, k + 2))].get();
            // The turn swaps x and y, so the picture must be square for the turned position to
            // stay inside it.
            ASSERT_EQ(a->w, a->h);
            // Turning a quarter counter-clockwise on screen: (x, y) goes to (y, n - 1 - x).
            int same = 0;
            // With n = 32, the point (31, 16) at the right edge goes to (16, 0) at the top.
            const int n = a->w;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    same += raw(a, x, y) == raw(b, y, n - 1 - x);
            // Allows a few pixels to differ: for n = 32 the bound is 1003, so at most 20 of 1024
            // may.
            EXPECT_GT(same, n * n * 98 / 100)
                << assetPath(frameOf(first, k)) << " vs frame " << k + 2;
        }
    }
    // Frame 0 faces right: the figure reaches further right of the centre than left of it.
    SDL_Surface* s = files.surfaces[static_cast<size_t>(Pic::kozkat0)].get();
    const Uint32 key = raw(s, 0, s->h - 1);
    int right = 0, left = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (raw(s, x, y) != key) (x >= s->w / 2 ? right : left)++;
    EXPECT_GT(right, left);
}

TEST(GeneratedArt, KindsAndSidesLookDifferent) {
    const PictureFiles& files = generated();
    auto differing = [&](Pic a, Pic b) {
        SDL_Surface* x = files.surfaces[static_cast<size_t>(a)].get();
        SDL_Surface* y = files.surfaces[static_cast<size_t>(b)].get();
        // Different sizes count as wholly different, which also keeps raw() from reading outside
        // the smaller picture.
        if (x->w != y->w || x->h != y->h) return x->w * x->h;
        int n = 0;
        for (int j = 0; j < x->h; ++j)
            for (int i = 0; i < x->w; ++i)
                n += raw(x, i, j) != raw(y, i, j);
        return n;
    };
    EXPECT_GT(differing(Pic::puff0, Pic::kozkat0), 150);
    // Each side's pictures carry its own team colour, and never the other side's.
    auto count = [&](Pic p, Uint32 argb) {
        SDL_Surface* x = files.surfaces[static_cast<size_t>(p)].get();
        int n = 0;
        for (int j = 0; j < x->h; ++j)
            for (int i = 0; i < x->w; ++i)
                n += raw(x, i, j) == argb;
        return n;
    };
    // raw() returns the whole 32-bit pixel, so the constants include the alpha byte FF.
    constexpr Uint32 kGold = 0xFFFAC41E, kCrimson = 0xFFD6242C;
    for (int k = 0; k < 8; ++k) {
        // k % 4 goes through each side's four building pictures twice. This relies on them being
        // consecutive in Pic, starting at the one named here.
        const auto player = static_cast<Pic>(static_cast<int>(Pic::foepulet) + k % 4);
        const auto computer = static_cast<Pic>(static_cast<int>(Pic::ellfoepulet) + k % 4);
        // The order matters: the loops below take the first two as the player's and the last two
        // as the computer's.
        const Pic units[] = {frameOf(Pic::puff0, k), frameOf(Pic::kozkat0, k),
                             frameOf(Pic::ellpuff0, k), frameOf(Pic::ellkozkat0, k)};
        for (Pic p : {units[0], units[1], player}) {
            EXPECT_GT(count(p, kGold), 40) << assetPath(p);
            EXPECT_EQ(count(p, kCrimson), 0) << assetPath(p);
        }
        for (Pic p : {units[2], units[3], computer}) {
            EXPECT_GT(count(p, kCrimson), 40) << assetPath(p);
            EXPECT_EQ(count(p, kGold), 0) << assetPath(p);
        }
    }
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_GT(differing(buildingPicture(static_cast<BuildingKind>(a)),
                                buildingPicture(static_cast<BuildingKind>(b))),
                      1000);
    for (int a = static_cast<int>(Pic::epitIcon); a <= static_cast<int>(Pic::kozkatIcon); ++a) {
        EXPECT_EQ(files.surfaces[static_cast<size_t>(a)]->w, 64);
        for (int b = a + 1; b <= static_cast<int>(Pic::kozkatIcon); ++b)
            EXPECT_GT(differing(static_cast<Pic>(a), static_cast<Pic>(b)), 300);
    }
}

// A 640 x 480 world of the generated pictures' sizes, with no unit or building.
World emptyFrameWorld(const PictureFiles& files) {
    FakeHost host;
    World w;
    FormCreate(w, 640, 480, files.sizes(), host);
    w.units.clear();
    w.buildings.clear();
    w.unitCount = w.buildingCount = 0;
    return w;
}

TEST(OffscreenFrame, ShowsTheBattlefieldPanelBarsAndBeams) {
    const PictureFiles& files = generated();
    World w = emptyFrameWorld(files);
    addUnit(w, UnitKind::puffancs, 100, 100, 0);  // 32 x 32: sprite from (84, 84)
    w.units[0].selected = true;
    w.units[0].hp = 25;  // red, 25 % of 32 = 8 pixels
    w.beams.push_back({300, 50, 300, 150});
    w.beamPen = true;
    std::string error;
    SurfacePtr frame = renderOffscreen(w, files, {600, 50}, error);
    ASSERT_TRUE(frame) << error;
    SDL_Surface* s = frame.get();
    EXPECT_EQ(pixelAt(s, 500, 300), kBlue);
    EXPECT_EQ(pixelAt(s, 500, 400), kDarkGreen);
    EXPECT_EQ(pixelAt(s, 87, 80), kRed);    // bar fill, inside the 2-pixel red outline too
    EXPECT_EQ(pixelAt(s, 95, 80), kGrey);   // beyond the 8 filled pixels
    EXPECT_EQ(pixelAt(s, 84, 74), kBlue);   // the bar is 8 rows high, right above the sprite
    EXPECT_EQ(pixelAt(s, 300, 100), kRed);  // the beam
    EXPECT_EQ(pixelAt(s, 301, 100), kRed);  // two pixels wide
    // The focus rectangle alternates black and white dots along its edge.
    const Color a = pixelAt(s, 84, 84), b = pixelAt(s, 85, 84);
    EXPECT_TRUE((a == kBlack && b == kWhite) || (a == kWhite && b == kBlack));
    // The exit button's face is light grey at (1, 353) and beyond.
    EXPECT_EQ(pixelAt(s, 5, 356), Color{0xE1E1E1});
}

// What fell a moment ago is drawn over the field: a yellow flash where a unit fell, sparks round
// it; rubble and smoke where a building stood, fading as its time runs out.
TEST(OffscreenFrame, WhatFellLeavesAFlashOrAWreck) {
    const PictureFiles& files = generated();
    World w = emptyFrameWorld(files);
    const Size worker = files.sizes()[static_cast<std::size_t>(Pic::puff0)];
    const Size hall = files.sizes()[static_cast<std::size_t>(Pic::foepulet)];
    FrameOptions o;
    o.wrecks = {{100, 100, worker, false, 1},
                {200, 100, worker, false, 0.6},
                {300, 100, worker, false, 0.2},
                {400, 200, hall, true, 0.9}};
    std::string error;
    SurfacePtr frame = renderOffscreen(w, files, {600, 50}, error, o);
    ASSERT_TRUE(frame) << error;
    SDL_Surface* s = frame.get();
    EXPECT_EQ(pixelAt(s, 100, 100), kWhite);  // the flash's core
    EXPECT_EQ(pixelAt(s, 100, 105), kYellow);
    int32_t rubble = 0, field = 0;
    for (int32_t y = 200 - hall.h / 2; y < 200 + hall.h / 2; ++y)
        for (int32_t x = 400 - hall.w / 2; x < 400 + hall.w / 2; ++x)
            (pixelAt(s, x, y) == kBlue ? field : rubble) += 1;
    EXPECT_GT(rubble, hall.w * hall.h / 4);
    EXPECT_GT(field, hall.w * hall.h / 4) << "the wreck is no whole building";
    // Gone: the field as it was.
    o.wrecks = {{100, 100, worker, false, 0}};
    frame = renderOffscreen(w, files, {600, 50}, error, o);
    ASSERT_TRUE(frame) << error;
    EXPECT_EQ(pixelAt(frame.get(), 100, 100), kBlue);
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
