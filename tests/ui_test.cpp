// The command panel, the keyboard, the exit box, input routing and the mouse handlers.
#include <algorithm>

#include "fixture.h"
#include "recording_canvas.h"
#include "ui/camera.h"
#include "ui/input.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/panel.h"
#include "ui/render.h"
#include "ui/widgets.h"
#include "world/create.h"

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

std::vector<Command> commands(const World& w) {
    std::vector<Command> out;
    for (uint8_t k = 0; k < w.buttonCount; ++k)
        out.push_back(w.buttons[k].command);
    return out;
}

TEST(Panel, MenusAndTheirLayout) {
    World w = emptyWorld();
    showButtons(w, kWorkerMenu, -1);
    EXPECT_EQ(commands(w), (std::vector<Command>{Command::epit, Command::lebont}));
    w.mode = Mode::lebont;
    showButtons(w, kBuildMenu, -1);
    EXPECT_EQ(w.mode, Mode::nincs);
    ASSERT_EQ(w.buttonCount, 4);
    EXPECT_EQ(commands(w), (std::vector<Command>{Command::foepulet, Command::lakohaz,
                                                 Command::laktanya, Command::lezertorony}));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(w.buttons[static_cast<size_t>(k)].x, 79 + 68 * k);
        EXPECT_EQ(w.buttons[static_cast<size_t>(k)].y, 953);
        EXPECT_EQ(w.buttons[static_cast<size_t>(k)].owner, -1);
    }
    showButtons(w, kMainBuildingMenu, 5);
    EXPECT_EQ(commands(w), (std::vector<Command>{Command::puffancs}));
    EXPECT_EQ(w.buttons[0].owner, 5);
    EXPECT_EQ(w.buttons[0].x, 79);
    showButtons(w, kBarracksMenu, 2);
    EXPECT_EQ(commands(w), (std::vector<Command>{Command::kozkatona}));
    showButtons(w, 7, 0);
    EXPECT_EQ(w.buttonCount, 0);
    clearButtons(w);
    EXPECT_EQ(w.buttonCount, 0);

    // The layout follows the widths of the button and of each icon.
    w.exitButton.width = 90;
    w.pictures[static_cast<size_t>(Pic::foepIcon)] = {50, 64};
    showButtons(w, kBuildMenu, -1);
    EXPECT_EQ(w.buttons[0].x, 94);
    EXPECT_EQ(w.buttons[1].x, 148);
    EXPECT_EQ(w.buttons[2].x, 216);
}

TEST(Panel, PlacementCentresTheGhostOnThePointer) {
    World w = emptyWorld();
    FakeHost host;
    host.at = {500, 300};
    w.mode = Mode::lebont;
    beginPlacement(w, host, BuildingKind::lakohaz);  // 100 x 80
    ASSERT_TRUE(w.placement);
    EXPECT_EQ(w.placement->x, 450);
    EXPECT_EQ(w.placement->y, 260);
    EXPECT_EQ(w.placement->sprite, Pic::lakohaz);
    EXPECT_EQ(w.mode, Mode::nincs);
    w.pictures[static_cast<size_t>(Pic::lezertorony)] = {75, 73};
    beginPlacement(w, host, BuildingKind::lezertorony);
    EXPECT_EQ(w.placement->x, 462);
    EXPECT_EQ(w.placement->y, 264);
    EXPECT_EQ(w.placement->kind, BuildingKind::lezertorony);
}

TEST(Keyboard, ScrollsWithinTheMapAndTogglesLanguage) {
    World w = emptyWorld();
    FormKeyDown(w, kKeyLeft);
    FormKeyDown(w, kKeyUp);
    EXPECT_EQ(w.view.camX, 0);
    EXPECT_EQ(w.view.camY, 0);
    for (int k = 0; k < 960; ++k)
        FormKeyDown(w, kKeyRight);
    EXPECT_EQ(w.view.camX, -3840);
    FormKeyDown(w, kKeyRight);  // the 961st press reaches the limit
    EXPECT_EQ(w.view.camX, -3844);
    FormKeyDown(w, kKeyRight);
    EXPECT_EQ(w.view.camX, -3844);
    for (int k = 0; k < 2000; ++k)
        FormKeyDown(w, kKeyDown);
    EXPECT_EQ(w.view.camY, -3244);
    FormKeyDown(w, kKeyLeft);
    EXPECT_EQ(w.view.camX, -3840);
    FormKeyDown(w, kKeyL);
    EXPECT_EQ(w.language, 1);
    FormKeyDown(w, kKeyL);
    EXPECT_EQ(w.language, 0);
    FormKeyDown(w, 65);  // A: nothing
    EXPECT_EQ(w.language, 0);
}

// Whether a frame of `w` writes `words` somewhere.
bool drawsText(const World& w, const std::string& words) {
    RecordingCanvas c;
    FormPaint(w, c, {1500, 100});
    const auto texts = c.only("text");
    return std::any_of(texts.begin(), texts.end(), [&](const Call& k) { return k.text == words; });
}

TEST(Keyboard, ExitAsksInTheCurrentLanguage) {
    FakeHost host;
    World w = emptyWorld();
    onKeyDown(w, host, kKeyEsc);
    ASSERT_TRUE(w.view.exitPrompt);
    EXPECT_TRUE(drawsText(w, "Megerősítés"));
    EXPECT_TRUE(drawsText(w, "Biztosan ki akarsz lépni?"));
    // While the box is open every key goes to it: arrows and L do nothing, N or Esc says No.
    onKeyDown(w, host, kKeyRight);
    onKeyDown(w, host, kKeyL);
    EXPECT_EQ(w.view.camX, 0);
    EXPECT_EQ(w.language, 0);
    const World before = w;
    onKeyDown(w, host, kKeyN);
    EXPECT_FALSE(w.view.exitPrompt);
    EXPECT_FALSE(host.closed);
    EXPECT_EQ(w.units, before.units);

    w.language = 1;
    onKeyDown(w, host, kKeyEsc);
    EXPECT_TRUE(drawsText(w, "Confirmation"));
    EXPECT_TRUE(drawsText(w, "Are you sure you want to exit?"));
    onKeyDown(w, host, kKeyEsc);
    EXPECT_FALSE(host.closed);
    onKeyDown(w, host, kKeyEsc);
    onKeyDown(w, host, kKeyEnter);
    EXPECT_TRUE(host.closed);
}

// The exit box is modal: no key, group or press reaches the battlefield while it is open.
TEST(Keyboard, TheExitBoxSwallowsEveryOtherInput) {
    FakeHost host;
    World w = emptyWorld();
    addUnit(w, UnitKind::puffancs, 300, 300, 0);
    addUnit(w, UnitKind::kozkatona, 400, 300, 0);
    w.units[0].selected = true;
    w.view.groups[2] = {1};
    w.view.alerts.push_back({3000, 2000, 100});
    onKeyDown(w, host, kKeyEsc);
    ASSERT_TRUE(w.view.exitPrompt);
    const World before = w;
    const Input rows[] = {
        {Input::key, MouseButton::left, 0, 0, kKeyRight},
        {Input::key, MouseButton::left, 0, 0, kKeyDown},
        {Input::key, MouseButton::left, 0, 0, kKeyL},
        {Input::key, MouseButton::left, 0, 0, kKeyHome},
        {Input::key, MouseButton::left, 0, 0, kKeySpace},
        {Input::keepGroup, MouseButton::left, 0, 0, 1},
        {Input::selectGroup, MouseButton::left, 0, 0, 2},
        {Input::showGroup, MouseButton::left, 0, 0, 2},
        {Input::press, MouseButton::left, 400, 300, 0},
        {Input::press, MouseButton::right, 700, 700, 0},
    };
    for (const Input& in : rows) {
        deliver(w, host, in);
        EXPECT_TRUE(w.view.exitPrompt) << int(in.kind) << " " << in.code;
        EXPECT_EQ(w.units, before.units) << int(in.kind) << " " << in.code;
        EXPECT_EQ(w.view.groups, before.view.groups) << int(in.kind) << " " << in.code;
        EXPECT_EQ((Point{w.view.camX, w.view.camY}), (Point{before.view.camX, before.view.camY}))
            << int(in.kind) << " " << in.code;
        EXPECT_EQ(w.language, before.language);
    }
}

TEST(Widgets, PushButtonsTakeTheirClicksOnRelease) {
    FakeHost host;
    World w = emptyWorld();
    addUnit(w, UnitKind::puffancs, 30, 960, 0);  // hidden under the exit button
    // Press and release on the exit button: the box opens; the unit under it is untouched.
    onMouseDown(w, host, MouseButton::left, 10, 960);
    EXPECT_FALSE(w.view.exitPrompt);
    EXPECT_EQ(w.view.dragX1, -1);
    onMouseUp(w, host, MouseButton::left, 10, 960);
    ASSERT_TRUE(w.view.exitPrompt);
    EXPECT_FALSE(w.units[0].selected);

    // With the box open, a click on the battlefield does nothing; No closes the box.
    onMouseDown(w, host, MouseButton::left, 30, 960);
    onMouseUp(w, host, MouseButton::left, 30, 960);
    EXPECT_FALSE(w.units[0].selected);
    const PromptLayout l = promptLayout(w);
    onMouseDown(w, host, MouseButton::left, l.no.x + 5, l.no.y + 5);
    onMouseUp(w, host, MouseButton::left, l.no.x + 5, l.no.y + 5);
    EXPECT_FALSE(w.view.exitPrompt);
    EXPECT_FALSE(host.closed);

    // A press on a button released elsewhere clicks nothing.
    onMouseDown(w, host, MouseButton::left, 10, 960);
    onMouseUp(w, host, MouseButton::left, 400, 400);
    EXPECT_FALSE(w.view.exitPrompt);

    // Yes closes; the end button closes without asking.
    kilepgombkatt(w);
    onMouseDown(w, host, MouseButton::left, l.yes.x + 1, l.yes.y + 1);
    onMouseUp(w, host, MouseButton::left, l.yes.x + 1, l.yes.y + 1);
    EXPECT_TRUE(host.closed);
    FakeHost other;
    w.endButton = EndButton{960, 540, 150, 40, Outcome::won, 0};
    onMouseDown(w, other, MouseButton::left, 1000, 550);
    onMouseUp(w, other, MouseButton::left, 1000, 550);
    EXPECT_TRUE(other.closed);
}

// The press cases over one small scene: screen 1920 x 1080, camera at (0, 0).
struct Press : ::testing::Test {
    FakeHost host;
    World w = emptyWorld();
    Tpuffancsok& unit(int i) { return w.units[static_cast<size_t>(i)]; }
    Tepuletek& building(int i) { return w.buildings[static_cast<size_t>(i)]; }
    void left(int32_t x, int32_t y) {
        host.at = {x, y};
        onMouseDown(w, host, MouseButton::left, x, y);
        onMouseUp(w, host, MouseButton::left, x, y);
    }
    void right(int32_t x, int32_t y) {
        host.at = {x, y};
        onMouseDown(w, host, MouseButton::right, x, y);
        onMouseUp(w, host, MouseButton::right, x, y);
    }
};

TEST_F(Press, SpriteEdgesAreInclusive) {
    addUnit(w, UnitKind::puffancs, 100, 100, 0);  // 20 x 20: 90..110
    left(110, 110);
    EXPECT_TRUE(unit(0).selected);
    EXPECT_EQ(commands(w), (std::vector<Command>{Command::epit, Command::lebont}));
    EXPECT_EQ(w.builderIndex, 0);
    left(111, 100);  // just outside: a walk order and a rectangle, no toggle
    EXPECT_TRUE(unit(0).selected);
    EXPECT_EQ(unit(0).order, Order::megy);
    EXPECT_EQ(unit(0).destX, 111);
    left(90, 90);  // the other corner deselects and clears the panel
    EXPECT_FALSE(unit(0).selected);
    EXPECT_EQ(w.buttonCount, 0);
}

TEST_F(Press, UnitsHiddenByThePanelAreHitBeforeItsIcons) {
    addUnit(w, UnitKind::kozkatona, 100, 980, 0);
    addUnit(w, UnitKind::puffancs, 500, 500, 0);
    left(500, 500);  // worker menu: epit at 79..143
    left(100, 980);  // over the epit icon and the private
    EXPECT_TRUE(unit(0).selected);
    EXPECT_EQ(commands(w),
              (std::vector<Command>{Command::epit, Command::lebont}));  // the icon did not run
}

TEST_F(Press, OverlappingUnitsAllToggle) {
    addUnit(w, UnitKind::kozkatona, 300, 300, 0);
    addUnit(w, UnitKind::kozkatona, 305, 305, 0);
    left(302, 302);
    EXPECT_TRUE(unit(0).selected);
    EXPECT_TRUE(unit(1).selected);
    EXPECT_EQ(w.buttonCount, 0);  // privates open no menu
}

TEST_F(Press, ComputerUnitsAreChasedOnlyByPlayerUnits) {
    addUnit(w, UnitKind::ellkozkatona, 1000, 1000, 1);
    left(1000, 1000);  // nobody selected: only toggles it
    EXPECT_TRUE(unit(0).selected);
    EXPECT_EQ(unit(0).order, Order::semmit);
    left(1000, 1000);
    addUnit(w, UnitKind::kozkatona, 100, 100, 0);
    addUnit(w, UnitKind::kozkatona, 200, 100, 0);
    unit(1).selected = unit(2).selected = true;
    left(1000, 1000);
    for (int i : {1, 2}) {
        EXPECT_EQ(unit(i).order, Order::uldoz);
        EXPECT_EQ(unit(i).target, 0);
        EXPECT_EQ(unit(i).destX, 1000);
    }
}

TEST_F(Press, SelectedComputerBuildingOnlyDeselects) {
    addBuilding(w, BuildingKind::elllaktanya, 1000, 1000, 250, 1);
    addUnit(w, UnitKind::kozkatona, 100, 100, 0);
    building(0).selected = true;
    unit(0).selected = true;
    left(1000, 1000);
    EXPECT_FALSE(building(0).selected);
    EXPECT_EQ(unit(0).order, Order::semmit);
    left(1000, 1000);  // unselected now: the selected private goes to pull it down
    EXPECT_TRUE(building(0).selected);
    EXPECT_EQ(unit(0).order, Order::megybontani);
    EXPECT_EQ(unit(0).target, 0);
}

TEST_F(Press, HouseAtFullHitPointsOnlySelectsDamagedOneCallsBuilders) {
    addBuilding(w, BuildingKind::lakohaz, 1000, 1000, 150, 0);
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    addUnit(w, UnitKind::ellpuffancs, 200, 100, 1);
    unit(0).selected = unit(1).selected = true;
    left(1000, 1000);
    EXPECT_TRUE(building(0).selected);
    EXPECT_EQ(unit(0).order, Order::semmit);
    EXPECT_EQ(w.buttonCount, 0);
    building(0).selected = false;
    building(0).hp = 100;
    left(1000, 1000);
    EXPECT_EQ(unit(0).order, Order::megyepiteni);
    EXPECT_EQ(unit(0).destX, 1000);
    // The computer's unit takes no order from the player.
    EXPECT_EQ(unit(1).order, Order::semmit);
}

TEST_F(Press, ArmedDemolitionBeatsTheBarracksMenu) {
    addBuilding(w, BuildingKind::laktanya, 1000, 1000, 250, 0);
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    left(100, 100);       // worker menu
    left(147 + 10, 960);  // lebont icon
    EXPECT_EQ(w.mode, Mode::lebont);
    left(1000, 1000);
    EXPECT_EQ(unit(0).order, Order::megybontani);
    EXPECT_EQ(w.mode, Mode::nincs);
    EXPECT_EQ(commands(w), (std::vector<Command>{Command::epit, Command::lebont}));
    // Unarmed, a finished barracks opens its menu.
    building(0).selected = false;
    left(1000, 1000);
    EXPECT_EQ(commands(w), (std::vector<Command>{Command::kozkatona}));
}

TEST_F(Press, TrainingQueuesStopAt254AndZero) {
    addBuilding(w, BuildingKind::foepulet, 1000, 1000, 255, 0);
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    left(1000, 1000);
    ASSERT_EQ(commands(w), (std::vector<Command>{Command::puffancs}));
    building(0).workerQueue = 254;
    left(90, 960);
    EXPECT_EQ(building(0).workerQueue, 254);
    EXPECT_EQ(building(0).production, Production::puffancs);
    building(0).workerQueue = 0;
    unit(0).selected = true;
    right(90, 960);  // a queue click: units lose their selection, the rest stays
    EXPECT_EQ(building(0).workerQueue, 0);
    EXPECT_FALSE(unit(0).selected);
    EXPECT_TRUE(building(0).selected);
    EXPECT_EQ(w.buttonCount, 1);
    left(90, 960);
    left(90, 960);
    right(90, 960);
    EXPECT_EQ(building(0).workerQueue, 1);
    // A right press elsewhere clears the panel, the selections and the ghost.
    right(500, 500);
    EXPECT_EQ(w.buttonCount, 0);
    EXPECT_FALSE(building(0).selected);
}

// Each training queue holds 254 at most, however many clicks its icon gets.
TEST_F(Press, EachTrainingQueueTakesClicksUpTo254) {
    struct Row {
        BuildingKind kind;
        Command icon;
        uint8_t Tepuletek::*queue;
        int clicks;
        uint8_t queued;
    };
    const Row rows[] = {
        {BuildingKind::foepulet, Command::puffancs, &Tepuletek::workerQueue, 253, 253},
        {BuildingKind::foepulet, Command::puffancs, &Tepuletek::workerQueue, 254, 254},
        {BuildingKind::foepulet, Command::puffancs, &Tepuletek::workerQueue, 255, 254},
        {BuildingKind::laktanya, Command::kozkatona, &Tepuletek::privateQueue, 253, 253},
        {BuildingKind::laktanya, Command::kozkatona, &Tepuletek::privateQueue, 254, 254},
        {BuildingKind::laktanya, Command::kozkatona, &Tepuletek::privateQueue, 255, 254},
    };
    for (const Row& r : rows) {
        w = emptyWorld();
        addBuilding(w, r.kind, 1000, 1000, 255, 0);
        left(1000, 1000);
        ASSERT_EQ(commands(w), (std::vector<Command>{r.icon}));
        for (int k = 0; k < r.clicks; ++k)
            left(90, 960);
        EXPECT_EQ(building(0).*r.queue, r.queued) << r.clicks << " clicks";
    }
}

TEST_F(Press, IconOfAVanishedBuildingDoesNothing) {
    addBuilding(w, BuildingKind::laktanya, 1000, 1000, 250, 0);
    left(1000, 1000);
    ASSERT_EQ(commands(w), (std::vector<Command>{Command::kozkatona}));
    building(0).alive = false;
    removeBuilding(w, 0);
    ASSERT_EQ(w.buttons[0].owner, -1);
    left(90, 960);
    right(90, 960);
    EXPECT_EQ(w.buildingCount, 0);
}

TEST_F(Press, GhostIsRefusedOverThePanelAndOverUnits) {
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    left(100, 100);
    left(90, 960);        // epit: the build menu replaces the worker menu
    left(215 + 10, 960);  // laktanya: the ghost
    ASSERT_TRUE(w.placement);
    left(500, 1000);  // over the panel: refused, and the press goes on
    EXPECT_TRUE(w.placement);
    EXPECT_EQ(w.buildingCount, 0);
    left(130, 100);  // the ghost would cover the worker: refused, a walk order instead
    EXPECT_TRUE(w.placement);
    EXPECT_EQ(unit(0).order, Order::megy);
    left(600, 400);  // free ground: placed, selected, and the worker goes to build it
    EXPECT_FALSE(w.placement);
    ASSERT_EQ(w.buildingCount, 1);
    EXPECT_EQ(building(0).kind, BuildingKind::laktanya);
    EXPECT_EQ(building(0).hp, 1);
    EXPECT_TRUE(building(0).selected);
    EXPECT_EQ(unit(0).order, Order::megyepiteni);
    EXPECT_EQ(unit(0).target, 0);
    EXPECT_EQ(w.view.dragX1, -1);  // the press ended in the building step
}

TEST_F(Press, PlacementUsesMapCoordinates) {
    w.view.camX = -400;
    w.view.camY = -200;
    host.at = {500, 300};
    beginPlacement(w, host, BuildingKind::lakohaz);
    left(500, 300);
    ASSERT_EQ(w.buildingCount, 1);
    EXPECT_EQ(building(0).x, 900);
    EXPECT_EQ(building(0).y, 500);
}

TEST_F(Press, WalkOrderOnlyForPlayerUnitsAndStartsARectangle) {
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    addUnit(w, UnitKind::puffancs, 200, 100, 0);
    addUnit(w, UnitKind::ellpuffancs, 300, 100, 1);
    for (int i = 0; i < 3; ++i)
        unit(i).selected = true;
    unit(0).target = 7;
    w.view.camX = -8;
    host.at = {600, 500};
    onMouseDown(w, host, MouseButton::left, 600, 500);
    EXPECT_EQ(unit(0).order, Order::megy);
    EXPECT_EQ(unit(0).destX, 608);
    EXPECT_EQ(unit(0).target, 7);
    EXPECT_EQ(unit(1).order, Order::megy);
    EXPECT_EQ(unit(2).order, Order::semmit);
    EXPECT_EQ(w.view.dragX1, 600);
    EXPECT_EQ(w.view.dragY2, 500);
}

TEST_F(Press, RectangleSelectsByTheSpritesTopLeftCorner) {
    addUnit(w, UnitKind::puffancs, 100, 100, 0);        // corner (90, 90)
    addUnit(w, UnitKind::ellpuffancs, 300, 300, 1);     // corner (290, 290)
    addUnit(w, UnitKind::puffancs, 400, 400, 0);        // corner (390, 390), centre outside
    onMouseDown(w, host, MouseButton::left, 412, 395);  // beside unit 2, not on it
    onMouseMove(w, 85, 85);
    onMouseUp(w, host, MouseButton::left, 1000, 1000);  // the release point is not used
    EXPECT_TRUE(unit(0).selected);
    EXPECT_TRUE(unit(1).selected);
    EXPECT_TRUE(unit(2).selected);
    EXPECT_EQ(w.view.dragX1, -1);
    EXPECT_EQ(w.view.dragX2, 85);

    for (Tpuffancsok& u : w.units)
        u.selected = false;
    onMouseDown(w, host, MouseButton::left, 500, 500);
    onMouseMove(w, 395, 395);  // contains unit 2's centre but not its corner
    onMouseUp(w, host, MouseButton::left, 0, 0);
    EXPECT_FALSE(unit(2).selected);
    // A click without moving selects only a unit whose corner is exactly there.
    left(90, 90);  // also a hit on unit 0: toggles it on in step B
    EXPECT_TRUE(unit(0).selected);
}

TEST_F(Press, RightPressDeselectsDisarmsAndDropsTheGhost) {
    addUnit(w, UnitKind::puffancs, 100, 100, 0);
    left(100, 100);
    left(90, 960);
    left(215 + 10, 960);
    w.mode = Mode::lebont;
    right(700, 700);
    EXPECT_EQ(w.mode, Mode::nincs);
    EXPECT_FALSE(unit(0).selected);
    EXPECT_FALSE(w.placement);
    EXPECT_EQ(w.buttonCount, 0);
    EXPECT_EQ(w.builderIndex, 0);  // not touched by the right button
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
