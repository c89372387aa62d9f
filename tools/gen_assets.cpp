// Draws the game's 48 BMP pictures: unit frames for eight headings, the building pictures of
// both sides and the command icons. Figures are described in their own coordinates and
// sampled into pixels, so a frame is the same figure truly turned to its heading. It also draws
// the application icon for the desktop, as PNG files in the usual sizes.
//
//   gen_assets OUTDIR          the 48 pictures under OUTDIR
//   gen_assets --icons OUTDIR  OUTDIR/NxN/apps/skirmish.png for N = 16 ... 512
//   gen_assets --maskable FILE  the 512-pixel icon for launchers that cut it to their own shape
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The transparent key colour: bottom-left pixel of every transparent picture, never in a figure.
constexpr Rgb kKey{255, 0, 255};

struct Image {
    int w, h;
    std::vector<Rgb> px;
    Image(int width, int height, Rgb fill)
        : w(width), h(height), px(static_cast<size_t>(width * height), fill) {}
    Rgb& at(int x, int y) { return px[static_cast<size_t>(y * w + x)]; }
};

bool writeBmp(const Image& img, const std::filesystem::path& path) {
    const int rowBytes = (img.w * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes * img.h);
    std::vector<uint8_t> out(54 + dataSize, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
    };
    out[0] = 'B', out[1] = 'M';
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(img.w));
    put32(22, static_cast<uint32_t>(img.h));
    out[26] = 1, out[28] = 24;
    put32(34, dataSize);
    put32(38, 2835), put32(42, 2835);
    for (int y = 0; y < img.h; ++y) {
        const size_t row = 54 + static_cast<size_t>((img.h - 1 - y) * rowBytes);  // bottom-up
        for (int x = 0; x < img.w; ++x) {
            const Rgb c = img.px[static_cast<size_t>(y * img.w + x)];
            out[row + static_cast<size_t>(x * 3)] = c.b;
            out[row + static_cast<size_t>(x * 3 + 1)] = c.g;
            out[row + static_cast<size_t>(x * 3 + 2)] = c.r;
        }
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    return static_cast<bool>(f.write(reinterpret_cast<const char*>(out.data()),
                                     static_cast<std::streamsize>(out.size())));
}

// ---- shapes in figure coordinates -------------------------------------------------------

constexpr Rgb kInk{24, 20, 28};  // outlines

enum class Kind { disk, box, capsule, triangle };

struct Shape {
    Kind kind;
    double a, b, c, d, e,
        f;  // disk: cx cy r; box: x0 y0 x1 y1; capsule: ax ay bx by r; triangle: 3 points
    Rgb color;

    bool contains(double u, double v) const {
        switch (kind) {
            case Kind::disk:
                return (u - a) * (u - a) + (v - b) * (v - b) <= c * c;
            case Kind::box:
                return u >= a && u <= c && v >= b && v <= d;
            case Kind::capsule: {
                const double dx = c - a, dy = d - b;
                const double len2 = dx * dx + dy * dy;
                double t = len2 > 0 ? ((u - a) * dx + (v - b) * dy) / len2 : 0;
                t = std::fmax(0, std::fmin(1, t));
                const double px = a + t * dx - u, py = b + t * dy - v;
                return px * px + py * py <= e * e;
            }
            case Kind::triangle: {
                auto side = [](double x1, double y1, double x2, double y2, double x, double y) {
                    return (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1);
                };
                const double s1 = side(a, b, c, d, u, v), s2 = side(c, d, e, f, u, v),
                             s3 = side(e, f, a, b, u, v);
                return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
            }
        }
        return false;
    }
};

struct Figure {
    std::vector<Shape> shapes;  // painted in order

    void disk(double cx, double cy, double r, Rgb c) {
        shapes.push_back({Kind::disk, cx, cy, r, 0, 0, 0, c});
    }
    void box(double x0, double y0, double x1, double y1, Rgb c) {
        shapes.push_back({Kind::box, x0, y0, x1, y1, 0, 0, c});
    }
    void capsule(double ax, double ay, double bx, double by, double r, Rgb c) {
        shapes.push_back({Kind::capsule, ax, ay, bx, by, r, 0, c});
    }
    void triangle(double ax, double ay, double bx, double by, double cx, double cy, Rgb c) {
        shapes.push_back({Kind::triangle, ax, ay, bx, by, cx, cy, c});
    }
    // A shape with a dark outline of width `o` around it.
    void diskO(double cx, double cy, double r, Rgb c, double o = 0.08) {
        disk(cx, cy, r + o, kInk), disk(cx, cy, r, c);
    }
    void boxO(double x0, double y0, double x1, double y1, Rgb c, double o = 0.06) {
        box(x0 - o, y0 - o, x1 + o, y1 + o, kInk), box(x0, y0, x1, y1, c);
    }
    void capsuleO(double ax, double ay, double bx, double by, double r, Rgb c, double o = 0.07) {
        capsule(ax, ay, bx, by, r + o, kInk), capsule(ax, ay, bx, by, r, c);
    }

    bool sample(double u, double v, Rgb& out) const {
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
            if (it->contains(u, v)) return out = it->color, true;
        return false;
    }
};

// Paints a figure into an image: figure unit = `scale` pixels, centred at (cx, cy), turned so
// that the figure's +u axis points at `degrees` counter-clockwise from screen right.
void paint(Image& img, const Figure& fig, double cx, double cy, double scale, double degrees) {
    const double t = degrees * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(t), sn = std::sin(t);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const double dx = (x + 0.5 - cx) / scale, dy = (y + 0.5 - cy) / scale;
            const double u = dx * cs - dy * sn, v = dx * sn + dy * cs;
            Rgb c;
            if (fig.sample(u, v, c)) img.at(x, y) = c;
        }
}

// ---- palette ----------------------------------------------------------------------------

struct Team {
    Rgb main, dark, light;
};
constexpr Team kPlayer{{250, 196, 30}, {176, 120, 10}, {255, 232, 140}};  // gold
constexpr Team kComputer{{214, 36, 44}, {130, 14, 22}, {250, 130, 120}};  // crimson
constexpr Rgb kSkin{236, 190, 150}, kSteel{150, 156, 168}, kDarkSteel{70, 74, 84},
    kWood{140, 92, 48}, kStone{176, 170, 158}, kStoneDark{120, 114, 104}, kGlass{120, 230, 255},
    kLaser{255, 40, 40};

// ---- units: figures face +u, about 1 unit from centre to edge ---------------------------

Figure worker(const Team& t) {
    Figure f;
    f.diskO(-0.12, 0.0, 0.60, t.main);  // round body in team colour
    f.diskO(0.38, -0.50, 0.16, kSkin);  // hands, reaching forward
    f.diskO(0.38, 0.50, 0.16, kSkin);
    f.capsuleO(0.38, 0.50, 0.88, 0.50, 0.07, kWood);   // pickaxe handle, forward
    f.capsuleO(0.88, 0.18, 0.88, 0.82, 0.08, kSteel);  // pickaxe head
    f.diskO(0.08, 0.0, 0.24, {250, 230, 90});          // pale yellow hard hat
    f.box(0.05, -0.24, 0.11, 0.24, {200, 160, 20});    // hat ridge
    return f;
}

Figure soldier(const Team& t) {
    Figure f;
    f.boxO(-0.40, -0.64, 0.12, 0.64, t.dark);              // armoured shoulders
    f.boxO(-0.30, -0.50, 0.38, 0.50, t.main);              // chest plate
    f.capsuleO(0.05, 0.30, 0.96, 0.30, 0.10, kDarkSteel);  // laser rifle, forward
    f.disk(0.96, 0.30, 0.07, kLaser);                      // muzzle
    f.diskO(0.08, 0.0, 0.28, t.light);                     // helmet in the team's light colour
    f.box(0.20, -0.17, 0.34, 0.17, kGlass);                // visor, facing forward
    return f;
}

Image unitFrame(const Figure& fig, int frame) {
    Image img(32, 32, kKey);
    paint(img, fig, 16, 16, 15.5, frame * 45.0);
    img.at(0, 31) = kKey;
    return img;
}

// ---- buildings: seen from above, in their own pixel units (1 unit = 1 pixel at size 1) ----

Figure mainBuilding(const Team& t) {  // 128 x 96: walls, four corner towers, a domed keep
    Figure f;
    f.boxO(-56, -36, 56, 40, kStone, 2);
    for (double sx : {-52.0, 52.0})
        for (double sy : {-32.0, 36.0})
            f.diskO(sx, sy, 11, kStoneDark, 2), f.disk(sx, sy, 7, t.main);
    f.boxO(-30, -26, 30, 26, t.dark, 2);
    f.diskO(0, 0, 20, t.main, 2);
    f.disk(-5, -5, 8, t.light);
    f.boxO(-8, 40, 8, 46, kWood, 1);       // gate
    f.capsule(0, -20, 0, -44, 1.5, kInk);  // flag pole and flag
    f.triangle(0, -44, 16, -40, 0, -36, t.main);
    return f;
}

Figure house(const Team& t) {  // 64 x 64: peaked roof seen from above, chimney
    Figure f;
    f.boxO(-26, -22, 26, 24, t.dark, 2);
    f.triangle(-26, -22, 26, -22, 0, 1, t.main);
    f.triangle(-26, 24, 26, 24, 0, 1, t.light);
    f.triangle(-26, -22, -26, 24, 0, 1, t.main);
    f.triangle(26, -22, 26, 24, 0, 1, t.light);
    f.capsule(-26, -22, 26, 24, 1, t.dark);
    f.capsule(26, -22, -26, 24, 1, t.dark);
    f.boxO(10, -18, 18, -10, kStoneDark, 1);
    f.boxO(-5, 24, 5, 29, kWood, 1);  // door step
    return f;
}

Figure barracks(const Team& t) {  // 112 x 80: long hall, flat roof, crossed swords
    Figure f;
    f.boxO(-52, -34, 52, 32, kStoneDark, 2);
    f.box(-48, -30, 48, 28, t.dark);
    for (double x = -44; x <= 44; x += 11)
        f.box(x, -30, x + 5, 28, t.main);
    f.diskO(0, -1, 16, kStone, 2);
    f.capsule(-10, -11, 10, 9, 2.5, kSteel);
    f.capsule(10, -11, -10, 9, 2.5, kSteel);
    f.capsule(-12, 5, -6, 11, 2.5, kWood);
    f.capsule(12, 5, 6, 11, 2.5, kWood);
    f.boxO(-10, 32, 10, 38, kWood, 1);
    return f;
}

Figure tower(const Team& t) {  // 48 x 72: square footing, round turret, laser lens
    Figure f;
    f.boxO(-20, -8, 20, 32, kStoneDark, 2);
    f.box(-16, -4, 16, 28, kStone);
    f.boxO(-6, -34, 6, 0, kDarkSteel, 1);  // mast
    f.diskO(0, -8, 14, t.main, 2);
    f.disk(0, -8, 8, t.dark);
    f.diskO(0, -8, 5, kLaser, 1);  // lens
    f.disk(-2, -10, 2, {255, 200, 200});
    f.diskO(0, -32, 4, kGlass, 1);
    return f;
}

Image building(const Figure& fig, int w, int h) {
    Image img(w, h, kKey);
    paint(img, fig, w / 2.0, h / 2.0, 1.0, 0);
    img.at(0, h - 1) = kKey;
    return img;
}

// ---- icons: 64 x 64, opaque -------------------------------------------------------------

constexpr Rgb kIconBack{214, 222, 200}, kIconEdge{60, 80, 60};

Image iconBase() {
    Image img(64, 64, kIconBack);
    for (int k = 0; k < 64; ++k)
        for (int e : {0, 1, 62, 63})
            img.at(k, e) = kIconEdge, img.at(e, k) = kIconEdge;
    return img;
}

Image iconOf(const Figure& fig, double scale, double degrees = 0) {
    Image img = iconBase();
    paint(img, fig, 32, 32, scale, degrees);
    return img;
}

Figure hammer() {
    Figure f;
    f.capsuleO(-22, 20, 12, -14, 3.5, kWood, 2);
    f.boxO(0, -26, 28, -12, kDarkSteel, 2);
    f.box(2, -24, 12, -20, kSteel);
    return f;
}

Figure demolish() {
    Figure f;
    f.boxO(-22, -8, 22, 24, kStone, 2);  // a wall of bricks
    for (double y = -4; y < 24; y += 8)
        f.box(-22, y, 22, y + 1.5, kStoneDark);
    f.capsuleO(-24, -24, 24, 24, 4, kLaser, 2);  // struck through
    f.capsuleO(24, -24, -24, 24, 4, kLaser, 2);
    return f;
}

// ---- the application icon: PNG with an alpha channel ---------------------------------------

uint32_t crc32(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c;
}

// A PNG of RGBA pixels, each row filtered by the difference from the pixel on its left and the
// whole compressed by zlib at its best.
bool writePng(int w, int h, const std::vector<uint8_t>& rgba, const std::filesystem::path& path) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(1);  // the "sub" filter
        const uint8_t* row = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w * 4; ++x)
            raw.push_back(static_cast<uint8_t>(row[x] - (x >= 4 ? row[x - 4] : 0)));
    }
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(packed);
    if (compress2(z.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    z.resize(packed);

    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* kind, const std::vector<uint8_t>& body) {
        const auto n = static_cast<uint32_t>(body.size());
        for (int k = 3; k >= 0; --k)
            out.push_back(static_cast<uint8_t>(n >> (8 * k)));
        std::vector<uint8_t> typed(kind, kind + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        out.insert(out.end(), typed.begin(), typed.end());
        const uint32_t c = ~crc32(typed.data(), typed.size());
        for (int k = 3; k >= 0; --k)
            out.push_back(static_cast<uint8_t>(c >> (8 * k)));
    };
    std::vector<uint8_t> head;
    for (int v : {w, h})
        for (int k = 3; k >= 0; --k)
            head.push_back(static_cast<uint8_t>(v >> (8 * k)));
    head.insert(head.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
    chunk("IHDR", head);
    chunk("IDAT", z);
    chunk("IEND", {});
    std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    return static_cast<bool>(f.write(reinterpret_cast<const char*>(out.data()),
                                     static_cast<std::streamsize>(out.size())));
}

// The game's icon: a gold private marching up-right on a round battlefield-blue shield.
std::vector<uint8_t> appIcon(int size) {
    Figure f;
    f.diskO(0, 0, 1.0, {30, 60, 200}, 0.06);
    const double r = size / 2.0;
    std::vector<uint8_t> rgba(static_cast<size_t>(size * size * 4), 0);
    Image body(size, size, kKey);
    paint(body, f, r, r, r * 0.98, 0);
    paint(body, soldier(kPlayer), r * 0.95, r * 1.05, r * 0.8, 45);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Rgb c = body.at(x, y);
            const bool clear = c.r == kKey.r && c.g == kKey.g && c.b == kKey.b;
            uint8_t* p = &rgba[static_cast<size_t>((y * size + x) * 4)];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = clear ? 0 : 255;
        }
    return rgba;
}

// The same for a launcher that cuts the icon to its own shape (a circle, a rounded square):
// opaque to the edges, the figure inside the middle 80 %, where every shape keeps it.
std::vector<uint8_t> maskableIcon(int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size * size * 4), 0);
    const int inner = size * 4 / 5, at = (size - inner) / 2;
    const std::vector<uint8_t> icon = appIcon(inner);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>((y * size + x) * 4)];
            p[0] = 30, p[1] = 60, p[2] = 200, p[3] = 255;  // the shield's blue
            const int ix = x - at, iy = y - at;
            if (ix < 0 || iy < 0 || ix >= inner || iy >= inner) continue;
            const uint8_t* q = &icon[static_cast<size_t>((iy * inner + ix) * 4)];
            if (q[3]) p[0] = q[0], p[1] = q[1], p[2] = q[2];
        }
    return rgba;
}

struct Output {
    std::filesystem::path dir;
    bool ok = true;
    void save(const Image& img, const std::string& name) {
        if (!writeBmp(img, dir / name)) {
            std::fprintf(stderr, "gen_assets: cannot write %s\n", (dir / name).c_str());
            ok = false;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        for (int size : {16, 24, 32, 48, 64, 128, 192, 256, 512}) {
            const std::string n = std::to_string(size);
            const auto path =
                std::filesystem::path(argv[2]) / (n + "x" + n) / "apps" / "skirmish.png";
            if (!writePng(size, size, appIcon(size), path)) {
                std::fprintf(stderr, "gen_assets: cannot write %s\n", path.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--maskable") {
        if (writePng(512, 512, maskableIcon(512), argv[2])) return 0;
        std::fprintf(stderr, "gen_assets: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_assets OUTDIR | gen_assets --icons OUTDIR\n");
        return 2;
    }
    Output out{argv[1]};
    struct UnitSet {
        const char* path;
        Figure fig;
    };
    const UnitSet units[] = {{"egysegek/puffancs/puff", worker(kPlayer)},
                             {"egysegek/kozkatona/kozkat", soldier(kPlayer)},
                             {"egysegek/ellpuffancs/ellpuff", worker(kComputer)},
                             {"egysegek/ellkozkatona/ellkozkat", soldier(kComputer)}};
    for (const UnitSet& u : units)
        for (int k = 0; k < 8; ++k)
            out.save(unitFrame(u.fig, k), std::string(u.path) + std::to_string(k) + ".bmp");

    struct Still {
        const char* name;
        Figure (*make)(const Team&);
        int w, h;
    };
    const Still stills[] = {{"foepulet", mainBuilding, 128, 96},
                            {"lakohaz", house, 64, 64},
                            {"laktanya", barracks, 112, 80},
                            {"lezertorony", tower, 48, 72}};
    for (const Still& s : stills) {
        out.save(building(s.make(kPlayer), s.w, s.h), std::string("epuletek/") + s.name + ".bmp");
        out.save(building(s.make(kComputer), s.w, s.h),
                 std::string("epuletek/ell") + s.name + ".bmp");
    }

    out.save(iconOf(hammer(), 1.0), "ikonok/epitikon.bmp");
    out.save(iconOf(demolish(), 1.0), "ikonok/lebontikon.bmp");
    out.save(iconOf(mainBuilding(kPlayer), 0.42), "ikonok/foepikon.bmp");
    out.save(iconOf(house(kPlayer), 0.8), "ikonok/lakohazikon.bmp");
    out.save(iconOf(barracks(kPlayer), 0.48), "ikonok/laktanyaikon.bmp");
    out.save(iconOf(tower(kPlayer), 0.7), "ikonok/lezertoronyikon.bmp");
    out.save(iconOf(worker(kPlayer), 26, 270), "ikonok/puffikon.bmp");
    out.save(iconOf(soldier(kPlayer), 26, 270), "ikonok/kozkatikon.bmp");
    return out.ok ? 0 : 1;
}
