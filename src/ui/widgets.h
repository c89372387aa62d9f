// The game's own push buttons and the modal exit box: where they are, and which one a point hits.
#pragma once

#include "world/world.h"

namespace skirmish {

struct Box {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool contains(Point p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

struct PromptLayout {
    Box frame, yes, no;
};

PromptLayout promptLayout(const World& w);
Box boxOf(const PushButton& b);
Box boxOf(const EndButton& b);

// The widget under a point: with the box open only its two buttons count.
Widget widgetAt(const World& w, Point p);

// Texts of the box's buttons in the current language.
const char* yesText(const World& w);
const char* noText(const World& w);

}  // namespace skirmish
