// Widget geometry. The box sits in the middle of the window.
#include "ui/widgets.h"

#include "world/texts.h"

namespace skirmish {

// Places the exit box and its two buttons, and decides which widget a point hits. widgetAt asks
// promptLayout for the boxes anew, so they follow the current screen size.
inline constexpr int32_t kPromptW = 380, kPromptH = 150;

PromptLayout promptLayout(const World& w) {
    PromptLayout l;
    // On a 640 x 480 screen the frame's corner is at (130, 165).
    l.frame = {(w.screenW - kPromptW) / 2, (w.screenH - kPromptH) / 2, kPromptW, kPromptH};
    const int32_t by = l.frame.y + kPromptH - kButtonHeight - 14;
    // Counted from the frame's right edge: yes stands left of no, with 12 pixels between them and
    // 12 after no.
    l.yes = {l.frame.x + kPromptW - 2 * (kButtonWidth + 12), by, kButtonWidth, kButtonHeight};
    l.no = {l.frame.x + kPromptW - (kButtonWidth + 12), by, kButtonWidth, kButtonHeight};
    return l;
}

Box boxOf(const PushButton& b) {
    return {b.left, b.top, b.width, b.height};
}
Box boxOf(const EndButton& b) {
    return {b.left, b.top, b.width, b.height};
}

Widget widgetAt(const World& w, Point p) {
    // While the box is open, a point outside its buttons gives none, even over the end or exit
    // button.
    if (w.view.exitPrompt) {
        const PromptLayout l = promptLayout(w);
        if (l.yes.contains(p)) return Widget::promptYes;
        if (l.no.contains(p)) return Widget::promptNo;
        return Widget::none;
    }
    // The end button is created later, so it lies above the exit button.
    if (w.endButton && boxOf(*w.endButton).contains(p)) return Widget::endButton;
    if (boxOf(w.exitButton).contains(p)) return Widget::exitButton;
    return Widget::none;
}

const char* yesText(const World& w) {
    return text(Text::yes, w.language).data();
}
const char* noText(const World& w) {
    return text(Text::no, w.language).data();
}

}  // namespace skirmish
