// FormKeyDown and the two button handlers.
#include "ui/keyboard.h"

namespace skirmish {

void FormKeyDown(World& w, int32_t key) {
    const Size map = w.mapSize();
    if (key == kKeyRight && w.camX + map.w + kScrollStep > w.screenW) w.camX -= kScrollStep;
    if (key == kKeyLeft && w.camX < 0) w.camX += kScrollStep;
    if (key == kKeyDown && w.camY + map.h + kScrollStep > w.screenH) w.camY -= kScrollStep;
    if (key == kKeyUp && w.camY < 0) w.camY += kScrollStep;
    if (key == kKeyL) w.language = w.language == 0 ? 1 : 0;
    if (key == kKeyEsc) kilepgombkatt(w);
}

void kilepgombkatt(World& w) {
    if (w.language == 0)
        w.exitPrompt = ExitPrompt{"Megerősítés", "Biztosan ki akarsz lépni?"};
    else
        w.exitPrompt = ExitPrompt{"Confirmation", "Are you sure you want to exit?"};
}

void jatvegegombkatt(Host& host) {
    host.close();
}

void answerExit(World& w, Host& host, bool yes) {
    if (!w.exitPrompt) return;
    w.exitPrompt.reset();
    if (yes) host.close();
}

}  // namespace skirmish
