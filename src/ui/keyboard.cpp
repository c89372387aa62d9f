// FormKeyDown and the two button handlers.
#include "ui/keyboard.h"

#include "ui/camera.h"

namespace skirmish {

void FormKeyDown(World& w, int32_t key) {
    scrollView(w, key);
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
