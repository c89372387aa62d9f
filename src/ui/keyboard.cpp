// FormKeyDown and the two button handlers.
#include "ui/keyboard.h"

#include "ui/camera.h"
#include "world/texts.h"

namespace skirmish {

void FormKeyDown(World& w, int32_t key) {
    scrollView(w, key);
    if (key == kKeyL) w.language = nextLanguage(w.language);
    if (key == kKeyEsc) kilepgombkatt(w);
}

void kilepgombkatt(World& w) {
    w.view.exitPrompt = ExitPrompt{};
}

void jatvegegombkatt(Host& host) {
    host.close();
}

void answerExit(World& w, Host& host, bool yes) {
    // Without an open box an answer is ignored, so a stray Yes cannot close the game; either
    // answer clears the box before the host is told to close.
    if (!w.view.exitPrompt) return;
    w.view.exitPrompt.reset();
    if (yes) host.close();
}

}  // namespace skirmish
