// The commands of rules version 4: what each does, what refuses it and who is told; a person's
// clicks giving commands that do at the next tick what the same clicks did at once before; and
// the start of a match by who plays each side.
#include <cctype>
#include <map>

#include "fixture.h"
#include "match/hash.h"
#include "match/invariants.h"
#include "match/script.h"
#include "sim/commands.h"
#include "sim/outcome.h"
#include "ui/keyboard.h"
#include "ui/panel.h"
#include "world/create.h"
#include "world/texts.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// A small world of rules version 4 on a 1920 x 1080 screen (a 5760 x 4320 battlefield): player 0
// plays side 0, player 1 side 1. Its units and buildings are named, and a command line names
// them by $NAME.
struct Scene {
    World w = emptyWorld();
    std::map<std::string, uint32_t> ids;

    Scene() {
        w.rules.version = 4;
        w.rules.players = 2;
        w.rules.playerSides = {0, 1};
        unit("A", UnitKind::puffancs, 300, 300, 0);
        unit("B", UnitKind::puffancs, 340, 300, 0);
        unit("P", UnitKind::kozkatona, 400, 300, 0);
        unit("D", UnitKind::puffancs, 500, 300, 0);  // dead: it leaves at the next tick
        unit("E", UnitKind::ellpuffancs, 2000, 2000, 1);
        unit("X", UnitKind::ellkozkatona, 2100, 2000, 1);  // dead
        w.units[3].alive = w.units[5].alive = false;
        building("H", BuildingKind::foepulet, 1000, 500, 255, 0);
        building("K", BuildingKind::laktanya, 1300, 500, 250, 0);
        building("U", BuildingKind::laktanya, 1600, 500, 1, 0);  // a foundation
        building("L", BuildingKind::lakohaz, 1000, 800, 150, 0);
        building("EH", BuildingKind::ellfoepulet, 3000, 3000, 255, 1);
        building("EK", BuildingKind::elllaktanya, 3300, 3000, 250, 1);
        // Whatever the view holds, no command may take it for an order.
        for (Tpuffancsok& u : w.units)
            u.selected = true;
    }
    void unit(const std::string& name, UnitKind k, int32_t x, int32_t y, uint8_t side) {
        ids[name] = w.nextId;
        addUnit(w, k, x, y, side);
    }
    void building(const std::string& name, BuildingKind k, int32_t x, int32_t y, uint8_t hp,
                  uint8_t side) {
        ids[name] = w.nextId;
        addBuilding(w, k, x, y, hp, side);
    }
    int32_t unitAt(const std::string& name) const { return unitById(w, ids.at(name)); }
    int32_t buildingAt(const std::string& name) const { return buildingById(w, ids.at(name)); }
    const Tpuffancsok& u(const std::string& name) const {
        return w.units[static_cast<std::size_t>(unitAt(name))];
    }
    const Tepuletek& b(const std::string& name) const {
        return w.buildings[static_cast<std::size_t>(buildingAt(name))];
    }
    Tepuletek& b(const std::string& name) {
        return w.buildings[static_cast<std::size_t>(buildingAt(name))];
    }
    // The line with every $NAME put as its id.
    std::string line(const std::string& text) const {
        std::string out;
        for (std::size_t k = 0; k < text.size(); ++k) {
            if (text[k] != '$') {
                out += text[k];
                continue;
            }
            std::size_t end = k + 1;
            while (end < text.size() && std::isupper(static_cast<unsigned char>(text[end])))
                ++end;
            out += std::to_string(ids.at(text.substr(k + 1, end - k - 1)));
            k = end - 1;
        }
        return out;
    }
    // Applies one command line as a script's event at this tick; false with the line's fault.
    bool apply(const std::string& text, std::string& error) {
        ScriptEvent e;
        e.tick = w.tick;
        e.line = 1;
        for (std::size_t at = 0, end = 0; at < text.size(); at = end + 1) {
            end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            e.words.push_back(text.substr(at, end - at));
        }
        MatchHost host(1);
        return applyEvent(w, host, e, error);
    }
};

void walksTo(const Tpuffancsok& u, int32_t x, int32_t y) {
    EXPECT_EQ(u.order, Order::megy);
    EXPECT_EQ(u.destX, x);
    EXPECT_EQ(u.destY, y);
    EXPECT_FALSE(u.attacking);
}
void goesFor(const Scene& s, const std::string& unit, Order o, int32_t target, int32_t x,
             int32_t y) {
    EXPECT_EQ(s.u(unit).order, o) << unit;
    EXPECT_EQ(s.u(unit).target, target) << unit;
    EXPECT_EQ(s.u(unit).destX, x) << unit;
    EXPECT_EQ(s.u(unit).destY, y) << unit;
}

struct CommandCase {
    const char* line;
    void (*effect)(const Scene&) = nullptr;  // what it did (a refusal changes nothing)
    std::optional<Text> refused = {};        // else it runs
    void (*arrange)(Scene&) = nullptr;       // before the line
};

// Each command's main path, then what each refuses: every row a line in the scene.
TEST(Commands, EachDoesItsWorkOrIsRefusedWithItsReason) {
    const CommandCase rows[] = {
        {"walk 0 400 310 $A $B",
         [](const Scene& s) {
             walksTo(s.u("A"), 400, 310);
             walksTo(s.u("B"), 400, 310);
             EXPECT_EQ(s.u("P").order, Order::semmit);  // selected, yet not named
         }},
        {"attack 0 900 700 $P",
         [](const Scene& s) {
             EXPECT_EQ(s.u("P").order, Order::tamadva);
             EXPECT_TRUE(s.u("P").attacking);
             EXPECT_EQ(s.u("P").goalX, 900);
             EXPECT_EQ(s.u("P").goalY, 700);
         }},
        {"chase 0 $E $A $P",
         [](const Scene& s) {
             for (const char* n : {"A", "P"})
                 goesFor(s, n, Order::uldoz, s.unitAt("E"), 2000, 2000);
         }},
        {"build 0 $U $A $B",
         [](const Scene& s) {
             for (const char* n : {"A", "B"})
                 goesFor(s, n, Order::megyepiteni, s.buildingAt("U"), 1600, 500);
         }},
        {"demolish 0 $EK $P",
         [](const Scene& s) {
             goesFor(s, "P", Order::megybontani, s.buildingAt("EK"), 3300, 3000);
         }},
        // One's own building may be pulled down on purpose.
        {"demolish 0 $L $A",
         [](const Scene& s) { goesFor(s, "A", Order::megybontani, s.buildingAt("L"), 1000, 800); }},
        {"place 0 laktanya 2000 600",
         [](const Scene& s) {
             const Tepuletek& b = s.w.buildings.back();
             EXPECT_EQ(b.kind, BuildingKind::laktanya);
             EXPECT_EQ(b.side, 0);
             EXPECT_EQ(b.x, 2000);
             EXPECT_EQ(b.y, 600);
             EXPECT_EQ(b.hp, 1);
             EXPECT_FALSE(b.complete);
             EXPECT_EQ(b.id + 1, s.w.nextId);
         }},
        // The click that drops a foundation has the selected units build it up; builders that
        // are gone leave the foundation dropped.
        {"place 0 laktanya 2000 600 $A $D",
         [](const Scene& s) {
             goesFor(s, "A", Order::megyepiteni, s.w.buildingCount - 1, 2000, 600);
             EXPECT_EQ(s.u("B").order, Order::semmit);
         }},
        {"place 0 laktanya 2000 600 $D",
         [](const Scene& s) { EXPECT_EQ(s.w.buildings.back().kind, BuildingKind::laktanya); }},
        // A kind is named plainly and means the giver's side's own.
        {"place 1 lezertorony 4000 3500",
         [](const Scene& s) {
             EXPECT_EQ(s.w.buildings.back().kind, BuildingKind::elllezertorony);
             EXPECT_EQ(s.w.buildings.back().side, 1);
         }},
        {"train 0 $H puffancs",
         [](const Scene& s) {
             EXPECT_EQ(s.b("H").workerQueue, 1);
             EXPECT_EQ(s.b("H").production, Production::puffancs);
         }},
        {"train 0 $K kozkatona",
         [](const Scene& s) {
             EXPECT_EQ(s.b("K").privateQueue, 1);
             EXPECT_EQ(s.b("K").production, Production::kozkatona);
         }},
        {"train 1 $EK kozkatona",
         [](const Scene& s) {
             EXPECT_EQ(s.b("EK").privateQueue, 1);
             EXPECT_EQ(s.b("EK").production, Production::ellkozkatona);
         }},
        {"untrain 0 $K kozkatona",
         [](const Scene& s) {
             EXPECT_EQ(s.b("K").privateQueue, 1);
             EXPECT_EQ(s.b("K").production, Production::kozkatona);
         },
         {},
         [](Scene& s) {
             s.b("K").privateQueue = 2;
             s.b("K").production = Production::kozkatona;
         }},
        // A queue stops at 254, and at 0 going down: neither is refused.
        {"train 0 $K kozkatona",
         [](const Scene& s) { EXPECT_EQ(s.b("K").privateQueue, 254); },
         {},
         [](Scene& s) { s.b("K").privateQueue = 254; }},
        {"untrain 0 $H puffancs",
         [](const Scene& s) {
             EXPECT_EQ(s.b("H").workerQueue, 0);
             EXPECT_EQ(s.b("H").production, Production::semmit);
         }},
        {"rally 0 700 710 $H $K",
         [](const Scene& s) {
             for (const char* n : {"H", "K"}) {
                 EXPECT_TRUE(s.b(n).rally) << n;
                 EXPECT_EQ(s.b(n).rallyX, 700) << n;
                 EXPECT_EQ(s.b(n).rallyY, 710) << n;
             }
         }},
        // Dead and unknown ids are passed over.
        {"walk 0 400 310 $D 999 $A",
         [](const Scene& s) {
             walksTo(s.u("A"), 400, 310);
             EXPECT_EQ(s.u("D").order, Order::semmit);
         }},
        // A subject of the other side refuses the whole command.
        {"walk 0 400 310 $A $E", nullptr, Text::refusedNotYours},
        {"walk 1 400 310 $E $A", nullptr, Text::refusedNotYours},
        {"rally 0 700 710 $H $EK", nullptr, Text::refusedNotYours},
        {"build 0 $EK $A", nullptr, Text::refusedNotYours},
        {"place 0 laktanya 2000 600 $A $E", nullptr, Text::refusedNotYours},
        {"train 0 $EK kozkatona", nullptr, Text::refusedNotYours},
        {"train 1 $K kozkatona", nullptr, Text::refusedNotYours},
        // Nothing left to order or to aim at.
        {"walk 0 400 310 $D 999", nullptr, Text::refusedGone},
        {"rally 0 700 710 999", nullptr, Text::refusedGone},
        {"chase 0 $X $A", nullptr, Text::refusedGone},
        {"chase 0 999 $A", nullptr, Text::refusedGone},
        {"build 0 999 $A", nullptr, Text::refusedGone},
        {"demolish 0 $EK $D", nullptr, Text::refusedGone},
        {"train 0 999 puffancs", nullptr, Text::refusedGone},
        {"chase 0 $B $A", nullptr, Text::refusedYours},
        // Places: taken by a unit (of either side) or a building, or off the battlefield.
        {"place 0 lakohaz 300 300", nullptr, Text::refusedPlaceTaken},
        {"place 1 lakohaz 2040 2010", nullptr, Text::refusedPlaceTaken},
        {"place 0 lakohaz 1090 560", nullptr, Text::refusedPlaceTaken},
        {"place 0 lakohaz 5760 100", nullptr, Text::refusedOffMap},
        {"walk 0 400 4320 $A", nullptr, Text::refusedOffMap},
        {"attack 0 6000 10 $P", nullptr, Text::refusedOffMap},
        {"rally 0 5760 0 $H", nullptr, Text::refusedOffMap},
        // Training at a foundation, at a building that trains the other kind or nothing.
        {"train 0 $U kozkatona", nullptr, Text::refusedCannotTrain},
        {"train 0 $H kozkatona", nullptr, Text::refusedCannotTrain},
        {"train 0 $K puffancs", nullptr, Text::refusedCannotTrain},
        {"untrain 0 $L puffancs", nullptr, Text::refusedCannotTrain},
        {"rally 0 700 710 $H $L", nullptr, Text::refusedCannotTrain},
        // From version 6 a player may hand their side to the computer; every command of theirs
        // after it is refused, a second handover and a concede too, and the other's still run.
        {"handover 0",
         [](const Scene& s) { EXPECT_EQ(s.w.handedOver, 1); },
         {},
         [](Scene& s) { s.w.rules.version = 6; }},
        {"handover 1",
         [](const Scene& s) { EXPECT_EQ(s.w.handedOver, 3); },
         {},
         [](Scene& s) { s.w.rules.version = 6, s.w.handedOver = 1; }},
        {"walk 0 400 310 $A", nullptr, Text::refusedHandedOver,
         [](Scene& s) { s.w.rules.version = 6, s.w.handedOver = 1; }},
        {"handover 0", nullptr, Text::refusedHandedOver,
         [](Scene& s) { s.w.rules.version = 6, s.w.handedOver = 1; }},
        {"concede 0", nullptr, Text::refusedHandedOver,
         [](Scene& s) { s.w.rules.version = 6, s.w.handedOver = 1; }},
        {"walk 1 2100 2100 $E",
         [](const Scene& s) { walksTo(s.u("E"), 2100, 2100); },
         {},
         [](Scene& s) { s.w.rules.version = 6, s.w.handedOver = 1; }},
    };
    for (const CommandCase& r : rows) {
        SCOPED_TRACE(r.line);
        // The same line in the world of its giver and in the world of the other player: only
        // the giver's view keeps the refusal, and the state is the same in both.
        uint64_t hashes[2] = {};
        for (const uint8_t viewer : {0, 1}) {
            Scene s;
            if (r.arrange) r.arrange(s);
            s.w.view.player = viewer;
            s.w.view.side = viewer;
            const World before = s.w;
            const std::string line = s.line(r.line);
            const uint8_t giver = static_cast<uint8_t>(line[line.find(' ') + 1] - '0');
            std::string error;
            ASSERT_TRUE(s.apply(line, error)) << error;  // a refusal is no fault of the line
            const bool told = r.refused && viewer == giver;
            EXPECT_EQ(s.w.view.refusal, told ? r.refused : std::nullopt) << "viewer " << +viewer;
            EXPECT_EQ(s.w.view.refusalTicks, told ? kRefusalTicks : 0);
            if (r.refused) {
                EXPECT_EQ(stateHash(s.w), stateHash(before));
                EXPECT_EQ(s.w.handedOver, before.handedOver);
                EXPECT_EQ(s.w.conceded, before.conceded);
                EXPECT_EQ(s.w.units, before.units);
                EXPECT_EQ(s.w.buildings, before.buildings);
            } else if (r.effect) {
                r.effect(s);
            }
            EXPECT_EQ(brokenInvariant(s.w), "");
            hashes[viewer] = stateHash(s.w);
        }
        EXPECT_EQ(hashes[0], hashes[1]);
    }
}

// A refusal shows for 3 s, to its giver alone; a line naming a player the match has not is the
// script's fault, named with its line.
TEST(Commands, ARefusalShowsForThreeSecondsToItsGiver) {
    MatchStart start;
    start.rules.version = 4;
    start.rules.players = 2;
    start.rules.playerSides = {0, 1};
    Script script;
    std::string error;
    // The match's first worker is id 1 (side 0's), its third id 3 (side 1's).
    ASSERT_TRUE(
        scriptFromText("rules 4\nplayer 0 a\nplayer 1 b\n5 walk 1 100 100 1\n"
                       "10 walk 0 100 100 3\n",
                       false, script, error))
        << error;
    Match m(start, fixtureSizes(), std::move(script));
    ASSERT_EQ(m.world().units[0].id, 1u);
    ASSERT_EQ(m.world().units[2].side, 1);
    ASSERT_TRUE(m.run(9).ok);
    EXPECT_FALSE(m.world().view.refusal);  // player 1's, and this is player 0's view
    ASSERT_TRUE(m.run(10).ok);
    EXPECT_EQ(m.world().view.refusal, Text::refusedNotYours);
    ASSERT_TRUE(m.run(10 + kRefusalTicks - 1).ok);
    EXPECT_EQ(m.world().view.refusal, Text::refusedNotYours);
    ASSERT_TRUE(m.run(10 + kRefusalTicks).ok);
    EXPECT_FALSE(m.world().view.refusal);
    EXPECT_EQ(m.world().units[0].order, Order::semmit);
}

// ---- one person's match of rules version 4 answers as one of version 3 did

MatchStart startBy(uint8_t version, uint32_t seed = 11) {
    MatchStart s;
    s.seed = seed;
    s.rules.version = version;
    return s;
}

// Two matches of one person against the computer, of rules 3 and 4, given the same input.
struct Twins {
    Match v3{startBy(3), fixtureSizes()};
    Match v4{startBy(4), fixtureSizes()};
    void input(const Input& in) {
        v3.input(in);
        v4.input(in);
    }
    void click(int32_t x, int32_t y, MouseButton button = MouseButton::left) {
        input({Input::press, button, x, y, 0});
        input({Input::release, button, x, y, 0});
        input({Input::move, button, 960, 500, 0});  // off the window's edges
    }
    // Clicks the panel's icon of `c` (in both: their panels are the same).
    void icon(Command c) {
        const World& w = v3.world();
        for (uint8_t k = 0; k < w.buttonCount; ++k)
            if (w.buttons[k].command == c) return click(w.buttons[k].x + 5, w.buttons[k].y + 5);
        ADD_FAILURE() << "no icon " << +static_cast<uint8_t>(c);
    }
    void step() {
        v3.step();
        v4.step();
    }
    // The same units and buildings doing the same, and the same view of them; ids aside.
    void same(const char* after) const {
        SCOPED_TRACE(after);
        const World& a = v3.world();
        const World& b = v4.world();
        ASSERT_EQ(a.tick, b.tick);
        ASSERT_EQ(a.unitCount, b.unitCount);
        ASSERT_EQ(a.buildingCount, b.buildingCount);
        for (std::size_t i = 0; i < a.units.size(); ++i) {
            Tpuffancsok u = b.units[i];
            u.id = a.units[i].id;
            EXPECT_EQ(u, a.units[i]) << "unit " << i << " at tick " << a.tick;
        }
        for (std::size_t j = 0; j < a.buildings.size(); ++j) {
            Tepuletek e = b.buildings[j];
            e.id = a.buildings[j].id;
            EXPECT_EQ(e, a.buildings[j]) << "building " << j << " at tick " << a.tick;
        }
        EXPECT_EQ(a.buttonCount, b.buttonCount);
        EXPECT_EQ(a.placement, b.placement);
        EXPECT_EQ(a.builderIndex, b.builderIndex);
        EXPECT_EQ(a.mode, b.mode);
    }
};

// The typical order and what follows it, click by click: a box round the two workers, the
// foundation, the ground, the build and barracks icons and the barracks' place; once it stands,
// its menu, two privates, one of them taken back, and a rally point. After each next tick the
// two matches are alike, and so for a while after.
TEST(Commands, APersonAloneIsAnsweredAtTheNextTickAsBefore) {
    Twins t;
    const World& w = t.v3.world();
    ASSERT_EQ(w.unitCount, 2);
    for (const Tpuffancsok& u : w.units)
        ASSERT_TRUE(u.x > 12 && u.y > 12 && u.x < 500 && u.y < 500)
            << "a seed whose workers a box takes";
    t.input({Input::press, MouseButton::left, 530, 530, 0});
    t.input({Input::move, MouseButton::left, 1, 1, 0});
    t.input({Input::release, MouseButton::left, 1, 1, 0});
    t.input({Input::move, MouseButton::left, 960, 500, 0});
    ASSERT_TRUE(w.units[0].selected && w.units[1].selected);
    ASSERT_TRUE(t.v4.world().units[0].selected && t.v4.world().units[1].selected);
    t.step();
    t.same("the box");
    t.click(800, 800);                             // the foundation
    EXPECT_TRUE(t.v4.world().view.given.empty());  // taken by the match for its next tick
    t.step();
    t.same("the foundation");
    EXPECT_EQ(w.units[0].order, Order::megyepiteni);
    t.click(300, 700);
    t.step();
    t.same("the ground");
    EXPECT_EQ(w.units[1].order, Order::megy);
    t.icon(Command::epit);
    t.icon(Command::laktanya);
    ASSERT_TRUE(w.placement);
    t.same("the barracks icon");
    t.click(1400, 400);
    ASSERT_FALSE(w.placement);
    t.step();
    t.same("the barracks placed");
    ASSERT_EQ(w.buildingCount, 4);
    EXPECT_EQ(w.units[0].order, Order::megyepiteni);
    EXPECT_EQ(w.units[0].target, 3);
    // On until the barracks stands.
    while (!w.buildings[3].complete && w.tick < 2000)
        t.step();
    ASSERT_TRUE(w.buildings[3].complete);
    t.same("the barracks built");
    t.click(1200, 200, MouseButton::right);  // nothing selected, no menu
    t.click(1400, 400);                      // the barracks' menu
    ASSERT_EQ(w.buttonCount, 1);
    t.icon(Command::kozkatona);
    t.icon(Command::kozkatona);
    t.step();
    t.same("two privates");
    EXPECT_EQ(w.buildings[3].privateQueue, 2);
    const Tgombok icon = w.buttons[0];
    t.click(icon.x + 5, icon.y + 5, MouseButton::right);
    t.step();
    t.same("one taken back");
    EXPECT_EQ(w.buildings[3].privateQueue, 1);
    t.click(1700, 300);  // the barracks selected, no unit: its rally point
    t.step();
    t.same("the rally point");
    EXPECT_TRUE(w.buildings[3].rally);
    for (int k = 0; k < 400; ++k)
        t.step();
    t.same("the private trained");
    int privates = 0;
    for (const Tpuffancsok& u : w.units)
        if (u.side == 0 && u.kind == UnitKind::kozkatona) {
            ++privates;
            EXPECT_EQ(u.destX, 1700);
        }
    EXPECT_EQ(privates, 1);
}

// From version 4 the person's view is no part of the state: the camera, the selection and the
// language move no hash, then or after the next ticks; in version 3 they do.
TEST(Commands, TheViewMovesNoHashFromVersionFour) {
    for (const uint8_t version : {3, 4}) {
        SCOPED_TRACE(version);
        Match seen(startBy(version), fixtureSizes()), unseen(startBy(version), fixtureSizes());
        const uint64_t before = stateHash(seen.world());
        for (const Input& in :
             std::initializer_list<Input>{{Input::key, MouseButton::left, 0, 0, kKeyRight},
                                          {Input::press, MouseButton::left, 530, 530, 0},
                                          {Input::move, MouseButton::left, 1, 1, 0},
                                          {Input::release, MouseButton::left, 1, 1, 0},
                                          {Input::move, MouseButton::left, 960, 500, 0},
                                          {Input::key, MouseButton::left, 0, 0, kKeyL}})
            seen.input(in);
        EXPECT_TRUE(seen.world().units[0].selected);
        EXPECT_NE(seen.world().language, unseen.world().language);
        EXPECT_EQ(stateHash(seen.world()) == before, version == 4);
        for (int k = 0; k < 20; ++k)
            seen.step(), unseen.step();
        EXPECT_NE(seen.world().view.camX, unseen.world().view.camX);
        EXPECT_EQ(stateHash(seen.world()) == stateHash(unseen.world()), version == 4);
    }
}

// A selection of more units than a command names is given as several commands, and every unit
// takes the order at the next tick; a foundation is dropped once, its builders the first it can
// name.
TEST(Commands, ALargeSelectionIsGivenAsSeveralCommands) {
    Match m(startBy(4), fixtureSizes());
    World& w = m.arrange();
    constexpr int32_t kCrowd = 300;
    for (int32_t k = 0; k < kCrowd; ++k)
        addUnit(w, UnitKind::kozkatona, 1200 + 30 * (k % 20), 100 + 30 * (k / 20), 0);
    for (Tpuffancsok& u : w.units)
        u.selected = u.kind == UnitKind::kozkatona;
    m.input({Input::press, MouseButton::left, 1000, 800, 0});
    m.input({Input::release, MouseButton::left, 1000, 800, 0});
    m.step();
    ASSERT_EQ(m.ranLastStep().size(), 2u);
    EXPECT_EQ(m.ranLastStep()[0].ids.size(), kMaxCommandIds);
    EXPECT_EQ(m.ranLastStep()[1].ids.size(), kCrowd - kMaxCommandIds);
    int walking = 0;
    for (const Tpuffancsok& u : w.units)
        walking += u.order == Order::megy && u.destX == 1000 && u.destY == 800;
    EXPECT_EQ(walking, kCrowd);

    beginPlacement(w, m.host(), BuildingKind::lakohaz);
    m.input({Input::press, MouseButton::left, 1500, 800, 0});
    m.step();
    ASSERT_EQ(m.ranLastStep().size(), 1u);
    EXPECT_EQ(m.ranLastStep()[0].kind, CommandKind::place);
    EXPECT_EQ(m.ranLastStep()[0].ids.size(), kMaxCommandIds);
    EXPECT_EQ(w.buildings.back().kind, BuildingKind::lakohaz);
    EXPECT_EQ(brokenInvariant(w), "");
}

// ---- the start by who plays each side

World startedBy(FakeHost& host, std::initializer_list<uint8_t> sides, uint8_t version = 4) {
    Rules rules;
    rules.version = version;
    rules.players = static_cast<uint8_t>(sides.size());
    std::copy(sides.begin(), sides.end(), rules.playerSides.begin());
    World w;
    host.draws = {10, 20, 499, 0};
    FormCreate(w, 1920, 1080, fixtureSizes(), host, rules);
    return w;
}

// A person against the computer on side 0 starts as ever; two people start each in a corner,
// side 1 turned about the map's centre, with no barracks or tower; and the computer may play
// side 0, in the plain kinds, its buildings turned into the top left corner.
TEST(Commands, EachSideStartsAsItsPlayersAre) {
    FakeHost before, alone;
    const World v3 = startedBy(before, {0}, 3), v4 = startedBy(alone, {0});
    EXPECT_EQ(alone.asked, (std::vector<uint32_t>{500, 500, 500, 500}));
    EXPECT_EQ(alone.asked, before.asked);
    EXPECT_EQ(v4.units, v3.units);
    EXPECT_EQ(v4.buildings, v3.buildings);
    EXPECT_EQ(v4.nextId, v3.nextId);

    const Size map = v3.mapSize();
    // Turned about the centre of the field the view reaches without the full view (the map's
    // last rows stay under the panel).
    auto turned = [&](int32_t x, int32_t y) { return Point{map.w - x, map.h - kPanelHeight - y}; };
    FakeHost two;
    const World pair = startedBy(two, {0, 1});
    EXPECT_EQ(two.asked, alone.asked);
    ASSERT_EQ(pair.unitCount, 4);
    ASSERT_EQ(pair.buildingCount, 2);
    for (int k = 0; k < 2; ++k) {
        const Tpuffancsok& mine = pair.units[static_cast<std::size_t>(k)];
        const Tpuffancsok& theirs = pair.units[static_cast<std::size_t>(k + 2)];
        EXPECT_EQ(mine.kind, UnitKind::puffancs);
        EXPECT_EQ((Point{mine.x, mine.y}), (Point{v3.units[k].x, v3.units[k].y}));
        EXPECT_EQ(theirs.kind, UnitKind::ellpuffancs);
        EXPECT_EQ(theirs.side, 1);
        EXPECT_EQ((Point{theirs.x, theirs.y}), turned(mine.x, mine.y));
    }
    EXPECT_EQ(pair.buildings[0].kind, BuildingKind::foepulet);
    EXPECT_EQ((Point{pair.buildings[0].x, pair.buildings[0].y}), (Point{800, 800}));
    EXPECT_EQ(pair.buildings[1].kind, BuildingKind::ellfoepulet);
    EXPECT_EQ(pair.buildings[1].side, 1);
    EXPECT_EQ((Point{pair.buildings[1].x, pair.buildings[1].y}), turned(800, 800));
    EXPECT_EQ(pair.buildings[1].hp, 1);
    EXPECT_EQ(brokenInvariant(pair), "");

    FakeHost far;
    const World computerFirst = startedBy(far, {1});
    EXPECT_EQ(far.asked, alone.asked);
    ASSERT_EQ(computerFirst.unitCount, 2);
    for (int k = 0; k < 2; ++k) {
        const Tpuffancsok& u = computerFirst.units[static_cast<std::size_t>(k)];
        EXPECT_EQ(u.kind, UnitKind::ellpuffancs);
        EXPECT_EQ((Point{u.x, u.y}), turned(v3.units[k].x, v3.units[k].y));
    }
    ASSERT_EQ(computerFirst.buildingCount, 3);
    const Tepuletek &hall = computerFirst.buildings[0], &barracks = computerFirst.buildings[1],
                    &tower = computerFirst.buildings[2];
    EXPECT_EQ(hall.kind, BuildingKind::ellfoepulet);
    EXPECT_EQ((Point{hall.x, hall.y}), turned(800, 800));
    EXPECT_EQ(barracks.kind, BuildingKind::laktanya);
    EXPECT_EQ(barracks.side, 0);
    EXPECT_TRUE(barracks.complete);
    EXPECT_EQ((Point{barracks.x, barracks.y}), turned(v3.buildings[1].x, v3.buildings[1].y));
    EXPECT_EQ(tower.kind, BuildingKind::lezertorony);
    EXPECT_EQ(tower.side, 0);
    EXPECT_EQ(tower.hp, 200);
    EXPECT_EQ((Point{tower.x, tower.y}), turned(v3.buildings[2].x, v3.buildings[2].y));
    EXPECT_EQ(brokenInvariant(computerFirst), "");
}

// The computer on side 0 trains at its barracks in the top left corner, and its privates go
// for the person's side; the person's view starts on their foundation.
TEST(Commands, TheComputerPlaysSideZeroAsItPlaysSideOne) {
    MatchStart start = startBy(4);
    start.rules.playerSides = {1};
    Match m(start, fixtureSizes());
    const World& w = m.world();
    EXPECT_EQ(w.view.side, 1);
    EXPECT_LT(w.view.camX, -1000);  // scrolled towards the bottom right
    int privates = 0;
    bool raided = false;
    m.run(4000, [&](const World& now) {
        privates = 0;
        for (const Tpuffancsok& u : now.units) {
            if (u.side != 0) continue;
            EXPECT_EQ(u.kind, UnitKind::kozkatona);
            ++privates;
            raided = raided || u.order != Order::semmit;
        }
    });
    EXPECT_GT(privates, 3);
    EXPECT_TRUE(raided);
    EXPECT_EQ(brokenInvariant(w), "");
}

// A side handed to the computer early, in the people's corner (side 0, whose start is not
// turned), is played as the computer plays its own: its idle worker builds up the town hall's
// foundation, the hall trains workers and the barracks privates, which go for side 1 and win.
// The person's commands after it are refused, and the other person's still run.
TEST(Commands, AHandedOverSideIsPlayedByTheComputer) {
    Script script;
    std::string error;
    ASSERT_TRUE(openScript(std::string(SKIRMISH_TEST_DATA) + "/handover.txt", false, script, error))
        << error;
    MatchStart start = recordedStart(script.header());
    start.seed = 5;
    start.screen = {1280, 720};
    Match m(start, fixtureSizes(), std::move(script));
    const World& w = m.world();
    ASSERT_EQ(w.view.player, 0);
    // A script's line runs before the tick it names.
    ASSERT_TRUE(m.run(19).ok);
    EXPECT_FALSE(computerPlays(w, 0));
    ASSERT_TRUE(m.run(20).ok);
    EXPECT_TRUE(computerPlays(w, 0));
    EXPECT_FALSE(computerPlays(w, 1));
    EXPECT_FALSE(w.view.refusal);
    ASSERT_TRUE(m.run(30).ok);  // player 0's walk
    EXPECT_EQ(w.view.refusal, Text::refusedHandedOver);
    EXPECT_NE(w.units[1].order, Order::megy);
    ASSERT_TRUE(m.run(50).ok);  // a second handover and a concede
    EXPECT_EQ(w.handedOver, 1);
    EXPECT_EQ(w.conceded, 0);
    ASSERT_TRUE(m.run(600).ok);  // player 1's walk
    const int32_t walker = unitById(w, 4);
    ASSERT_GE(walker, 0);
    EXPECT_EQ(w.units[static_cast<std::size_t>(walker)].destX, 3000);
    uint64_t raidedAt = 0;
    // Its privates go for side 1's units and buildings.
    const auto raids = [&](const Tpuffancsok& u) {
        const auto t = static_cast<std::size_t>(u.target);
        if (u.side != 0 || u.kind != UnitKind::kozkatona || u.target < 0) return false;
        if (u.order == Order::uldoz) return w.units[t].side == 1;
        return u.order == Order::megybontani && w.buildings[t].side == 1;
    };
    while (!w.decided && w.tick < 20000) {
        ASSERT_TRUE(m.run(w.tick + 1).ok);
        for (const Tpuffancsok& u : w.units)
            if (raidedAt == 0 && raids(u)) raidedAt = w.tick;
        ASSERT_EQ(brokenInvariant(w), "") << "tick " << w.tick;
    }
    ASSERT_TRUE(w.decided);
    EXPECT_EQ(winner(w), 0);
    EXPECT_GT(raidedAt, 0u);
    EXPECT_GE(w.stats.trained[0], 4u);  // workers and privates
    EXPECT_EQ(w.stats.built[0], 2u);    // the hall and the barracks
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
