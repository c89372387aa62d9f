// X11's errors on the way out. SDL wakes a waiting event loop by sending an event to the window
// from a second connection to the X server; when a key closes the game at once, the window can be
// gone before the server gets to that event, and Xlib's default answer to the resulting BadWindow
// is to end the process with status 1 after the match was already saved. A wake-up that finds no
// window has nothing left to wake, so that one error is let pass; every other X error still goes
// to the handler that was there before (Xlib's, which reports it and exits).
#pragma once

namespace skirmish {

// Installs the filter. Call before SDL starts its video, which keeps the handler it finds and
// puts it back when it quits. Does nothing where there is no Xlib.
void letLostWakeupsPass();

}  // namespace skirmish
