// Panel menus. Icons are laid out from the exit button's width: the first at width + 4 from the
// window's left edge, each next one 4 pixels after the previous icon.
#include "ui/panel.h"

#include <span>

#include "world/create.h"

namespace skirmish {
namespace {

// One icon of a menu; the order of entries in the tables below is their order from left to right.
struct Entry {
    Pic icon;
    Command command;
};

constexpr Entry kWorker[] = {{Pic::epitIcon, Command::epit}, {Pic::lebontIcon, Command::lebont}};
constexpr Entry kBuild[] = {{Pic::foepIcon, Command::foepulet},
                            {Pic::lakohazIcon, Command::lakohaz},
                            {Pic::laktanyaIcon, Command::laktanya},
                            {Pic::lezertoronyIcon, Command::lezertorony}};
constexpr Entry kMainBuilding[] = {{Pic::puffIcon, Command::puffancs}};
constexpr Entry kBarracks[] = {{Pic::kozkatIcon, Command::kozkatona}};

std::span<const Entry> menuOf(uint8_t context) {
    switch (context) {
        case kWorkerMenu:
            return kWorker;
        case kBuildMenu:
            return kBuild;
        case kMainBuildingMenu:
            return kMainBuilding;
        case kBarracksMenu:
            return kBarracks;
        // An unknown context gives an empty menu, so showButtons then only clears the panel and
        // the mode.
        default:
            return {};
    }
}

}  // namespace

void showButtons(World& w, uint8_t context, int32_t owner) {
    // Opening a menu cancels an armed demolition or attack-move.
    w.mode = Mode::nincs;
    clearButtons(w);
    for (const Entry& e : menuOf(context)) {
        Tgombok b;
        if (w.buttonCount == 0) {
            b.x = w.exitButton.width + 4;
        } else {
            const Tgombok& prev = w.buttons[w.buttonCount - 1u];
            // With an exit button 75 wide and icons 50 wide, the first icon stands at 79 and the
            // next at 79 + 50 + 4 = 133.
            b.x = prev.x + w.size(prev.icon).w + 4;
        }
        b.y = w.exitButton.top;
        b.icon = e.icon;
        b.command = e.command;
        b.owner = owner;
        // Slots are added only when missing; buttonCount says how many are in use, so loops must
        // stop there and not at the vector's size.
        if (w.buttons.size() < w.buttonCount + 1u) w.buttons.resize(w.buttonCount + 1u);
        w.buttons[w.buttonCount] = b;
        ++w.buttonCount;
    }
}

void beginPlacement(World& w, const Host& host, BuildingKind kind) {
    w.mode = Mode::nincs;
    Tepitendo p;
    p.sprite = buildingPicture(kind);
    const Size s = w.size(p.sprite);
    const Point at = host.pointer();
    // Window pixels, not map points; FormPaint places the ghost by the live pointer instead.
    p.x = at.x - half(s.w);
    p.y = at.y - half(s.h);
    p.kind = kind;
    w.placement = p;
}

}  // namespace skirmish
