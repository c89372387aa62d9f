// FormKeyDown and the two button handlers.
#include "ui/keyboard.h"

namespace skirmish {

void FormKeyDown(World& w, int32_t key) {
    const Size map = w.mapSize();
    if (key == kKeyRight && w.view.camX + map.w + kScrollStep > w.screenW)
        w.view.camX -= kScrollStep;
    if (key == kKeyLeft && w.view.camX < 0) w.view.camX += kScrollStep;
    if (key == kKeyDown && w.view.camY + map.h + kScrollStep > w.screenH)
        w.view.camY -= kScrollStep;
    if (key == kKeyUp && w.view.camY < 0) w.view.camY += kScrollStep;
    if (key == kKeyL) w.language = w.language == 0 ? 1 : 0;
    if (key == kKeyEsc) kilepgombkatt(w);
}

void kilepgombkatt(World& w) {
    if (w.language == 0)
        w.view.exitPrompt = ExitPrompt{"Megerősítés", "Biztosan ki akarsz lépni?"};
    else
        w.view.exitPrompt = ExitPrompt{"Confirmation", "Are you sure you want to exit?"};
}

void jatvegegombkatt(Host& host) {
    host.close();
}

void answerExit(World& w, Host& host, bool yes) {
    if (!w.view.exitPrompt) return;
    w.view.exitPrompt.reset();
    if (yes) host.close();
}

}  // namespace skirmish
