// The browser's pixel canvas, natively: pictures with their colour key and clipping, fills,
// outlines in the pen round the brush, the dotted focus rectangle, wide lines, text in drawing
// order, and a whole frame of the game.
#include <fstream>
#include <iterator>

#include "fixture.h"
#include "match/picture_sizes.h"
#include "ui/minimap.h"
#include "ui/render.h"
#include "web/pixel_canvas.h"
#include "world/create.h"
#include "world/texts.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// Text as solid boxes, 7 pixels a character and 10 high, so that what text covers is known.
class BoxText final : public TextPainter {
  public:
    Size size(std::string_view t) override { return {static_cast<int32_t>(t.size()) * 7, 10}; }
    void paint(uint32_t* px, int32_t w, int32_t h, int32_t x, int32_t y, std::string_view t,
               Color c, int32_t scale) override {
        scales.push_back(scale);
        for (int32_t yy = y; yy < y + 10 * scale; ++yy)
            for (int32_t xx = x; xx < x + static_cast<int32_t>(t.size()) * 7 * scale; ++xx)
                if (xx >= 0 && yy >= 0 && xx < w && yy < h) px[yy * w + xx] = pixelOf(c);
    }
    std::vector<int32_t> scales;  // of every paint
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
    const Row rows[] = {{{}, "not a readable BMP picture: the file is empty"},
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
    // The frame's texts are known until the next one begins.
    c.text(-3, 35, "cd", kWhite);
    ASSERT_EQ(c.texts().size(), 2u);
    EXPECT_EQ(c.texts()[0].text, "ab");
    const PixelCanvas::DrawnText& ab = c.texts()[0];
    EXPECT_EQ((std::array{ab.x, ab.y, ab.w, ab.h}), (std::array{2, 20, 14, 10}));
    EXPECT_EQ(c.texts()[1].x, -3);
    c.clear(kBlue);
    EXPECT_TRUE(c.texts().empty());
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

// A started world on a w x h screen with the pictures' own sizes, and a selected private.
World frameWorld(const std::array<Picture, kLoadedPictureCount>& pics, int32_t w, int32_t h,
                 Point privateAt) {
    LoadedSizes sizes{};
    for (std::size_t i = 0; i < kLoadedPictureCount; ++i)
        sizes[i] = {pics[i].w, pics[i].h};
    FakeHost host;
    World world;
    FormCreate(world, w, h, sizes, host);
    addUnit(world, UnitKind::kozkatona, privateAt.x, privateAt.y, 0);
    world.units.back().selected = true;
    return world;
}

TEST(PixelCanvas, DrawsAWholeFrameOfTheGame) {
    const auto pics = assetPictures();
    const World w = frameWorld(pics, 640, 480, {200, 200});
    BoxText text;
    PixelCanvas c(640, 480, pics, text);
    FormPaint(w, c, {0, 0});
    EXPECT_EQ(c.at(600, 100), pixelOf(kBlue));                        // the battlefield
    EXPECT_EQ(c.at(300, 470), pixelOf(kDarkGreen));                   // the panel
    EXPECT_NE(c.at(200, 200), pixelOf(kBlue));                        // the private
    EXPECT_EQ(c.at(1 + 16 + 3, 480 - 127 + 7 + 3), pixelOf(kBlack));  // "Esc: X", centred
}

// Whose the match is, in a match of two people: the minimap marks the view's own side gold and
// the other side crimson, whichever side the view is, and a refused command of the view's person
// is said above the panel, in the game's language, while it lasts.
TEST(PixelCanvas, TheViewsSideIsGoldOnTheMinimapAndItsRefusalIsSaid) {
    const auto pics = assetPictures();
    LoadedSizes sizes{};
    for (std::size_t i = 0; i < kLoadedPictureCount; ++i)
        sizes[i] = {pics[i].w, pics[i].h};
    MatchStart start{1, {640, 480}, kEnglish};
    start.rules.version = kLatestRulesVersion;
    start.rules.players = 2;
    start.rules.playerSides = {0, 1};
    struct Row {
        uint8_t player, language;
        std::optional<Text> refusal;
        int32_t ticks;
        const char* said;  // the refusal's words, or none shown
    };
    const Row rows[] = {{0, 1, std::nullopt, 0, nullptr},
                        {1, 1, Text::refusedNotYours, 120, "That is not yours"},
                        {1, 0, Text::refusedGone, 1, "Ez már nincs meg"},
                        {0, 1, Text::refusedGone, 0, nullptr}};  // its time is up
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.player));
        Match m(start, sizes);
        m.seat(r.player);
        World w = m.world();
        w.language = r.language;
        w.view.refusal = r.refusal;
        w.view.refusalTicks = r.ticks;
        BoxText painter;
        PixelCanvas c(640, 480, pics, painter);
        FormPaint(w, c, {-1, -1});
        // Each side's foundation on the minimap, in the middle of its mark.
        const Box b = *minimapBox(w);
        const Size map = w.mapSize();
        for (const Tepuletek& f : w.buildings) {
            const int32_t x = b.x + f.x * b.w / map.w, y = b.y + f.y * b.h / map.h;
            EXPECT_EQ(c.at(x, y), pixelOf(f.side == w.view.side ? kOwnMark : kEnemyMark))
                << "side " << static_cast<int>(f.side);
        }
        const PixelCanvas::DrawnText* said = nullptr;
        for (const PixelCanvas::DrawnText& t : c.texts())
            if (r.refusal && t.text == text(*r.refusal, r.language)) said = &t;
        ASSERT_EQ(said != nullptr, r.said != nullptr);
        if (!said) continue;
        EXPECT_EQ(said->text, r.said);
        EXPECT_LT(said->y + said->h, 480 - kPanelHeight);  // above the panel
        EXPECT_GT(said->y, 480 - kPanelHeight - 40);
        EXPECT_EQ(c.at(said->x - 2, said->y), pixelOf(kRefusalBack));
    }
}

// A frame with things cut at every edge of the screen.
void paintCut(const World& w, Canvas& c) {
    FormPaint(w, c, {0, 0});
    c.draw(Pic::foepulet, -50, 200);  // cut at the left and the bottom
    c.draw(Pic::puff0, 310, -5);      // at the right and the top
    c.setPen(kRed, 3);
    c.line(-20, 50, 400, 60);
    c.line(100, -10, 90, 300);
    c.focusRect(-1, 30, 50, 241);
    c.setBrush(kYellow);
    c.rectangle(300, 220, 330, 250);
    c.textOut(315, 5, "cut");
    c.text(-20, -4, "before the corner", kWhite);
}

// Drawn at twice or three times its size, a frame is the same frame with each pixel a block,
// and its text is painted at the buffer's size; clipping at every edge holds at every scale.
TEST(PixelCanvas, AScaledCanvasDrawsEachPixelAsABlockAndTextAtItsOwnSize) {
    const auto pics = assetPictures();
    const World w = frameWorld(pics, 320, 240, {200, 100});
    const auto paint = [&](Canvas& c) { paintCut(w, c); };
    BoxText once;
    PixelCanvas one(320, 240, pics, once);
    paint(one);
    for (const int32_t s : {2, 3}) {
        BoxText text;
        PixelCanvas c(320, 240, pics, text, s);
        ASSERT_EQ(c.scale(), s);
        ASSERT_EQ(c.bufferWidth(), 320 * s);
        ASSERT_EQ(c.bufferHeight(), 240 * s);
        paint(c);
        for (int32_t y = 0; y < c.bufferHeight(); ++y)
            for (int32_t x = 0; x < c.bufferWidth(); ++x)
                ASSERT_EQ(c.at(x, y), one.at(x / s, y / s))
                    << "scale " << s << ", pixel " << x << "," << y;
        ASSERT_FALSE(text.scales.empty());
        for (const int32_t painted : text.scales)
            EXPECT_EQ(painted, s);
    }
    // A scale beyond what the canvas draws is its largest.
    BoxText text;
    EXPECT_EQ(PixelCanvas(10, 10, pics, text, 9).scale(), PixelCanvas::kMostScale);
    EXPECT_EQ(PixelCanvas(10, 10, pics, text, 0).scale(), 1);
}

// Text that paints nothing, but says where it was painted and at what scale.
class QuietText final : public TextPainter {
  public:
    Size size(std::string_view t) override { return {static_cast<int32_t>(t.size()) * 7, 10}; }
    void paint(uint32_t*, int32_t, int32_t, int32_t x, int32_t y, std::string_view, Color,
               int32_t scale) override {
        painted.push_back({x, y, scale});
    }
    std::vector<std::array<int32_t, 3>> painted;
};

// A screen larger than the page draws, drawn 3 or 8 times smaller (at scale 1 whatever was
// asked): each of the buffer's pixels is the whole frame's pixel at its top left corner,
// clipping at every edge included, and text is painted at its own size from the buffer's pixel
// at or before where it begins.
TEST(PixelCanvas, AShrunkCanvasShowsTheFramesPixelAtEachOfItsCorners) {
    const auto pics = assetPictures();
    const World w = frameWorld(pics, 320, 240, {200, 100});
    QuietText wholeText;
    PixelCanvas whole(320, 240, pics, wholeText);
    paintCut(w, whole);
    for (const int32_t d : {3, 8}) {
        QuietText text;
        PixelCanvas c(320, 240, pics, text, 2, d);
        ASSERT_EQ(c.scale(), 1);
        ASSERT_EQ(c.shrink(), d);
        ASSERT_EQ(c.bufferWidth(), (320 + d - 1) / d);
        ASSERT_EQ(c.bufferHeight(), (240 + d - 1) / d);
        paintCut(w, c);
        for (int32_t y = 0; y < c.bufferHeight(); ++y)
            for (int32_t x = 0; x < c.bufferWidth(); ++x)
                ASSERT_EQ(c.at(x, y), whole.at(x * d, y * d))
                    << "shrunk " << d << ", pixel " << x << "," << y;
        ASSERT_EQ(text.painted.size(), wholeText.painted.size());
        const auto floorOf = [d](int32_t v) { return v >= 0 ? v / d : -((-v + d - 1) / d); };
        for (std::size_t k = 0; k < text.painted.size(); ++k) {
            const std::array<int32_t, 3>& was = wholeText.painted[k];
            EXPECT_EQ(text.painted[k],
                      (std::array<int32_t, 3>{floorOf(was[0]), floorOf(was[1]), 1}))
                << "text " << k << ", shrunk " << d;
        }
    }
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
