// Filtering the one harmless X error on the way out (see the header).
#include "platform/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace skirmish {
namespace {

XErrorHandler previous = nullptr;

int onXError(Display* display, XErrorEvent* e) {
    if (e->error_code == BadWindow && e->request_code == X_SendEvent) return 0;
    return previous ? previous(display, e) : 0;
}

}  // namespace

void letLostWakeupsPass() {
    // SDL loads Xlib itself when it finds an X display; the game does not link it, so that a
    // machine with Wayland alone needs no X libraries.
    static void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (!xlib) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (!set) return;
    const XErrorHandler was = set(onXError);
    if (was != onXError) previous = was;
}

}  // namespace skirmish
