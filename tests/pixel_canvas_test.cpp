// The browser's pixel canvas, natively: pictures with their colour key and clipping, fills,
// outlines in the pen round the brush, the dotted focus rectangle, wide lines, text in drawing
// order, and a whole frame of the game.
#include <fstream>
#include <iterator>

#include "fixture.h"
#include "match/picture_sizes.h"
#include "ui/render.h"
#include "web/pixel_canvas.h"
#include "world/create.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// Text as solid boxes, 7 pixels a character and 10 high, so that what text covers is known.
class BoxText final : public TextPainter {
  public:
    Size size(std::string_view t) override { return {static_cast<int32_t>(t.size()) * 7, 10}; }
    void paint(uint32_t* px, int32_t w, int32_t h, int32_t x, int32_t y, std::string_view t,
               Color c) override {
        for (int32_t yy = y; yy < y + 10; ++yy)
            for (int32_t xx = x; xx < x + static_cast<int32_t>(t.size()) * 7; ++xx)
                if (xx >= 0 && yy >= 0 && xx < w && yy < h) px[yy * w + xx] = pixelOf(c);
    }
};

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every picture the game draws, decoded from the generator's files.
std::array<Picture, kLoadedPictureCount> assetPictures() {
    std::array<Picture, kLoadedPictureCount> out{};
    for (Pic p : loadOrder()) {
        const std::vector<uint8_t> b = bytesOf(std::string(SKIRMISH_ASSETS) + "/" + assetPath(p));
        std::string error;
        EXPECT_TRUE(decodeBmp(b.data(), b.size(), isTransparent(p),
                              out[static_cast<std::size_t>(p)], error))
            << assetPath(p) << ": " << error;
    }
    return out;
}

TEST(PixelCanvas, PicturesKeepTheirSizesAndLoseTheirKeyColour) {
    const auto pics = assetPictures();
    LoadedSizes fromHeaders{};
    std::string error;
    ASSERT_TRUE(loadPictureSizes(SKIRMISH_ASSETS, fromHeaders, error)) << error;
    for (Pic p : loadOrder()) {
        const Picture& pic = pics[static_cast<std::size_t>(p)];
        EXPECT_EQ((Size{pic.w, pic.h}), fromHeaders[static_cast<std::size_t>(p)]) << assetPath(p);
        EXPECT_EQ(pic.keyed, isTransparent(p));
    }
    // A worker drawn over red: its corner (the key colour) shows the red, its middle does not.
    BoxText text;
    PixelCanvas c(100, 100, pics, text);
    c.clear(kRed);
    c.draw(Pic::puff0, 10, 10);
    const Picture& worker = pics[static_cast<std::size_t>(Pic::puff0)];
    EXPECT_EQ(c.at(10, 10 + worker.h - 1), pixelOf(kRed));
    EXPECT_NE(c.at(10 + worker.w / 2, 10 + worker.h / 2), pixelOf(kRed));
    // Drawn half outside, it is clipped, never written outside the buffer.
    c.draw(Pic::foepulet, -50, 90);
    c.draw(Pic::foepulet, 95, -70);
}

TEST(PixelCanvas, BrokenPicturesAreNamedNotRead) {
    const std::vector<uint8_t> good =
        bytesOf(std::string(SKIRMISH_ASSETS) + "/" + assetPath(Pic::puff0));
    struct Row {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    std::vector<uint8_t> cut(good.begin(), good.begin() + 100);
    std::vector<uint8_t> eight = good;
    eight[28] = 8;
    const Row rows[] = {{{}, "not a BMP picture"},
                        {cut, "truncated: the file is shorter than its pixels"},
                        {eight, "only 24- and 32-bit uncompressed BMP pictures are read here"}};
    for (const Row& r : rows) {
        Picture p;
        std::string error;
        EXPECT_FALSE(decodeBmp(r.bytes.data(), r.bytes.size(), true, p, error));
        EXPECT_EQ(error, r.error);
    }
}

TEST(PixelCanvas, FillsOutlinesDotsLinesAndTextInOrder) {
    const std::array<Picture, kLoadedPictureCount> none{};
    BoxText text;
    PixelCanvas c(60, 40, none, text);
    c.clear(kBlue);
    c.fillRect(-10, -10, 15, 15, kYellow);  // clipped at the corner
    EXPECT_EQ(c.at(4, 4), pixelOf(kYellow));
    EXPECT_EQ(c.at(5, 5), pixelOf(kBlue));
    // A rectangle: the pen outline, two pixels wide, round the brush.
    c.setPen(kRed, 2);
    c.setBrush(kGrey);
    c.rectangle(10, 10, 20, 18);
    EXPECT_EQ(c.at(10, 10), pixelOf(kRed));
    EXPECT_EQ(c.at(11, 11), pixelOf(kRed));
    EXPECT_EQ(c.at(12, 12), pixelOf(kGrey));
    EXPECT_EQ(c.at(19, 17), pixelOf(kRed));
    EXPECT_EQ(c.at(20, 18), pixelOf(kBlue));  // right and bottom left out
    // The focus rectangle: black and white dots, alternating along the edge.
    c.focusRect(30, 2, 40, 8);
    EXPECT_EQ(c.at(30, 2), pixelOf(kBlack));
    EXPECT_EQ(c.at(31, 2), pixelOf(kWhite));
    EXPECT_EQ(c.at(35, 5), pixelOf(kBlue));  // inside untouched
    // A line in a wide pen: a second line beside the first.
    c.line(0, 30, 59, 30);
    EXPECT_EQ(c.at(20, 30), pixelOf(kRed));
    EXPECT_EQ(c.at(20, 31), pixelOf(kRed));
    EXPECT_EQ(c.at(20, 32), pixelOf(kBlue));
    c.line(-1000, -1000, -500, -2000);  // far outside: nothing, and no time spent
    // textOut: a box in the brush, then the text over it; text over a fill drawn before it.
    c.setBrush(kYellow);
    c.textOut(2, 20, "ab");
    EXPECT_EQ(c.at(3, 21), pixelOf(kBlack));
    EXPECT_EQ(c.textSize("abc").w, 21);
}

// Fills are made of a short run and copies of it: every width round the run's length and the
// copies' doublings, clipped on each side, leaves exactly its rectangle filled.
TEST(PixelCanvas, FillsOfEveryWidthCoverTheirRectangleExactly) {
    const std::array<Picture, kLoadedPictureCount> none{};
    BoxText text;
    const int32_t W = 700, H = 9;
    PixelCanvas c(W, H, none, text);
    std::vector<uint32_t> model(static_cast<std::size_t>(W * H), pixelOf(kBlack));
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            ASSERT_EQ(c.at(x, y), model[static_cast<std::size_t>(y * W + x)]) << "new canvas";
    struct Fill {
        int32_t x, y, w, h;
    };
    const Fill fills[] = {{3, 1, 1, 1},   {0, 0, 255, 2},   {10, 2, 256, 3},  {5, 3, 257, 4},
                          {1, 4, 513, 1}, {-20, 5, 300, 2}, {600, 0, 200, 9}, {-5, -5, 800, 20},
                          {100, 6, 0, 3}, {100, 6, 3, 0},   {200, 7, 129, 2}};
    Color colour = kRed;
    for (const Fill& f : fills) {
        colour = colour == kRed ? kYellow : kRed;
        c.fillRect(f.x, f.y, f.w, f.h, colour);
        for (int32_t y = std::max(f.y, 0); y < std::min(f.y + f.h, H); ++y)
            for (int32_t x = std::max(f.x, 0); x < std::min(f.x + f.w, W); ++x)
                model[static_cast<std::size_t>(y * W + x)] = pixelOf(colour);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                ASSERT_EQ(c.at(x, y), model[static_cast<std::size_t>(y * W + x)])
                    << "after the fill at " << f.x << "," << f.y << " " << f.w << "x" << f.h
                    << ": pixel " << x << "," << y;
    }
    c.clear(kGrey);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            ASSERT_EQ(c.at(x, y), pixelOf(kGrey));
}

TEST(PixelCanvas, DrawsAWholeFrameOfTheGame) {
    const auto pics = assetPictures();
    LoadedSizes sizes{};
    for (std::size_t i = 0; i < kLoadedPictureCount; ++i)
        sizes[i] = {pics[i].w, pics[i].h};
    FakeHost host;
    World w;
    FormCreate(w, 640, 480, sizes, host);
    addUnit(w, UnitKind::kozkatona, 200, 200, 0);
    w.units.back().selected = true;
    BoxText text;
    PixelCanvas c(640, 480, pics, text);
    FormPaint(w, c, {0, 0});
    EXPECT_EQ(c.at(600, 100), pixelOf(kBlue));                        // the battlefield
    EXPECT_EQ(c.at(300, 470), pixelOf(kDarkGreen));                   // the panel
    EXPECT_NE(c.at(200, 200), pixelOf(kBlue));                        // the private
    EXPECT_EQ(c.at(1 + 16 + 3, 480 - 127 + 7 + 3), pixelOf(kBlack));  // "Esc: X", centred
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
