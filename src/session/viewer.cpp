// The one viewer of recordings.
#include "session/viewer.h"

#include "ui/keyboard.h"
#include "ui/replay_bar.h"

namespace skirmish {

void Viewer::mouse(const Input& in) {
    host_.at = {in.x, in.y};
    // The pointer's place is kept even during a jump, so the first frame drawn after it has the
    // current one.
    if (!watcher_.jumping()) watcher_.input(in, host_);
}

bool Viewer::key(const KeyMeaning& m, bool ctrl, bool repeat) {
    const KeyPress p = keyPress(m, ctrl, repeat);
    const bool isKey = p.input && p.input->kind == Input::key;
    // During a jump Esc cancels and other presses do nothing, yet they return true as taken; a key
    // let go returns false unless it carries a watcher control.
    if (watcher_.jumping()) {
        if (isKey && p.input->code == kKeyEsc) watcher_.cancelJump();
        return isKey || m.watcher;
    }
    if (m.watcher) {
        // A held key's repeat is dropped unless its meaning repeats, but still counts as taken.
        if (!(repeat && !m.repeats)) watcher_.control(*m.watcher);
        return true;
    }
    if (!isKey) return false;
    watcher_.input(*p.input, host_);
    return true;
}

int Viewer::advance(double ms) {
    return watcher_.run(clock_.due(ms));
}

void Viewer::draw(Canvas& c, const FrameOptions& options) {
    // The progress display replaces the whole frame, and jumpTarget() must hold a value whenever
    // jumping() does.
    if (const auto j = watcher_.jumping()) {
        const World& w = watcher_.match().world();
        drawProgress(c, {w.screenW, w.screenH}, w.language, LongWork::jumping,
                     {*j, w.tick, *watcher_.jumpTarget()});
        return;
    }
    const World& w = watcher_.frame();
    FrameOptions shown = options;
    shown.wholeField = watcher_.hasViews() && watcher_.watching() == WatchView::whole;
    FormPaint(w, c, host_.at, shown);
    drawReplayStatus(w, c, watcher_.status());
}

}  // namespace skirmish
