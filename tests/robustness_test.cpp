// Random play: clicks, drags and keys anywhere, units and buildings dropped anywhere, for many
// seeds. Nothing may crash (the sanitizer build watches), and every stored reference the game
// makes must name an entry of its list or be -1.
#include "fixture.h"
#include "runner/runner.h"
#include "world/create.h"

#include <sstream>

namespace skirmish::test {
namespace {

void checkReferences(const World& w) {
    ASSERT_EQ(w.unitCount, static_cast<int32_t>(w.units.size()));
    ASSERT_EQ(w.buildingCount, static_cast<int32_t>(w.buildings.size()));
    ASSERT_LE(w.buttonCount, w.buttons.size());
    ASSERT_GE(w.builderIndex, -1);
    ASSERT_LT(w.builderIndex, w.unitCount);
    for (uint8_t k = 0; k < w.buttonCount; ++k) {
        ASSERT_GE(w.buttons[k].owner, -1);
        ASSERT_LT(w.buttons[k].owner, w.buildingCount);
    }
    for (const Tpuffancsok& u : w.units) {
        const TargetList list = targetListOf(u.order);
        if (list == TargetList::none) continue;
        ASSERT_GE(u.target, -1) << toString(u.order);
        ASSERT_LT(u.target, list == TargetList::units ? w.unitCount : w.buildingCount)
            << toString(u.order);
    }
}

std::string randomEvent(Rng& r, int32_t w, int32_t h) {
    auto x = [&] {
        return std::to_string(static_cast<int32_t>(r.below(static_cast<uint32_t>(w + 40))) - 20);
    };
    auto y = [&] {
        return std::to_string(static_cast<int32_t>(r.below(static_cast<uint32_t>(h + 40))) - 20);
    };
    auto mapX = [&] {
        return std::to_string(static_cast<int32_t>(r.below(static_cast<uint32_t>(3 * w + 200))) -
                              100);
    };
    auto mapY = [&] {
        return std::to_string(static_cast<int32_t>(r.below(static_cast<uint32_t>(4 * h + 200))) -
                              100);
    };
    static const char* units[] = {"puffancs", "kozkatona", "ellpuffancs", "ellkozkatona"};
    static const char* buildings[] = {"foepulet",    "lakohaz",    "laktanya",    "lezertorony",
                                      "ellfoepulet", "elllakohaz", "elllaktanya", "elllezertorony"};
    static const char* keys[] = {"37", "38", "39", "40", "76", "27", "13", "78"};
    switch (r.below(9)) {
        case 0:
            return "move " + x() + " " + y();
        case 1:
        case 2:
            return std::string("down ") + (r.below(3) ? "left " : "right ") + x() + " " + y();
        case 3:
            return std::string("up ") + (r.below(3) ? "left " : "right ") + x() + " " + y();
        case 4:
            return std::string("key ") + keys[r.below(8)];
        case 5:
            return std::string("unit ") + units[r.below(4)] + " " + mapX() + " " + mapY() + " " +
                   std::to_string(r.below(2));
        case 6:
            return std::string("building ") + buildings[r.below(8)] + " " + mapX() + " " + mapY() +
                   " " + std::to_string(r.below(256)) + " " + std::to_string(r.below(2));
        case 7:
            return "set world camX " +
                   std::to_string(-4 * static_cast<int32_t>(r.below(static_cast<uint32_t>(w / 2))));
        default:
            return "confirm no";
    }
}

TEST(Robustness, RandomPlayKeepsEveryReferenceInItsList) {
    constexpr int32_t kW = 640, kH = 480;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Rng r(seed * 7919);
        std::string text;
        for (uint64_t t = 0; t < 3000; t += r.below(12))
            text += std::to_string(t) + " " + randomEvent(r, kW, kH) + "\n";
        std::istringstream in(text);
        std::vector<ScriptEvent> events;
        std::string error;
        ASSERT_TRUE(parseScript(in, events, error)) << error;

        ScriptHost host(seed);
        World w;
        FormCreate(w, kW, kH, fixtureSizes(), host);
        const RunResult result =
            runScript(w, host, events, 3000, [&](const World& now) { checkReferences(now); });
        ASSERT_TRUE(result.ok) << result.error;
        checkReferences(w);
    }
}

TEST(Robustness, ScriptParserTakesAnyTextWithoutHarm) {
    // Words the parser knows mixed with numbers at and beyond every bound, and plain noise.
    const char* words[] = {"move",
                           "down",
                           "up",
                           "left",
                           "right",
                           "key",
                           "confirm",
                           "yes",
                           "unit",
                           "building",
                           "set",
                           "world",
                           "clear",
                           "hp",
                           "order",
                           "camX",
                           "heading",
                           "puffancs",
                           "laktanya",
                           "uldoz",
                           "-1",
                           "0",
                           "255",
                           "256",
                           "1000000",
                           "1000001",
                           "-1000001",
                           "4294967296",
                           "99999999999999999999",
                           "1e9",
                           "nan",
                           "#",
                           "\t",
                           "x",
                           ""};
    ScriptHost host(1);
    World w;
    FormCreate(w, 640, 480, fixtureSizes(), host);
    Rng r(99);
    int rejected = 0, applied = 0;
    for (int line = 0; line < 20000; ++line) {
        std::string text = std::to_string(w.tick);
        for (uint32_t k = r.below(6); k > 0; --k)
            text += std::string(" ") + words[r.below(std::size(words))];
        std::istringstream in(text);
        std::vector<ScriptEvent> events;
        std::string error;
        if (!parseScript(in, events, error)) {
            EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
            ++rejected;
            continue;
        }
        // Whatever parses must apply to the world, or be refused, without reading outside it.
        const RunResult result = runScript(w, host, events, w.tick + 1, [](const World&) {});
        if (!result.ok) {
            EXPECT_NE(result.error.find("there is no"), std::string::npos) << result.error;
        }
        applied += events.empty() ? 0 : 1;
        if (result.closed) break;
    }
    // Both paths are exercised: most noise is refused, a good part of it is a valid event.
    EXPECT_GT(rejected, 1000);
    EXPECT_GT(applied, 100);
}

}  // namespace
}  // namespace skirmish::test
