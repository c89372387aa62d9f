// The X error filter: a wake-up sent to a window already closed passes; every other error still
// reaches the handler that was installed before (normally Xlib's, which exits).
#include <gtest/gtest.h>

// After the test framework: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include "platform/x11_errors.h"

namespace skirmish {
namespace SKIRMISH_TEST_FILE {

using SetHandler = XErrorHandler (*)(XErrorHandler);

int reached = 0;
unsigned char lastRequest = 0;
int countingHandler(Display*, XErrorEvent* e) {
    ++reached;
    lastRequest = e->request_code;
    return 7;
}

TEST(X11Errors, OnlyAWakeUpToAClosedWindowIsLetPass) {
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
    if (!xlib) GTEST_SKIP() << "no Xlib on this machine";
    auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
    ASSERT_NE(set, nullptr);
    const XErrorHandler xlibs = set(countingHandler);
    letLostWakeupsPass();
    // What SDL does at start and at quit: keep the handler it finds, and put it back.
    const XErrorHandler installed = set(xlibs);
    ASSERT_NE(installed, countingHandler);
    set(installed);

    struct Case {
        unsigned char error, request;
        bool passes;
    } cases[] = {{BadWindow, X_SendEvent, true},
                 {BadWindow, X_MapWindow, false},
                 {BadValue, X_SendEvent, false},
                 {BadAlloc, X_CreatePixmap, false}};
    for (const Case& c : cases) {
        XErrorEvent e{};
        e.type = 0;
        e.error_code = c.error;
        e.request_code = c.request;
        reached = 0;
        const int answer = installed(nullptr, &e);
        EXPECT_EQ(reached, c.passes ? 0 : 1) << int(c.error) << " on request " << int(c.request);
        EXPECT_EQ(answer, c.passes ? 0 : 7);
        if (!c.passes) {
            EXPECT_EQ(lastRequest, c.request);
        }
    }
    // Installed twice, it still hands other errors to the first handler, not to itself.
    set(installed);
    letLostWakeupsPass();
    const XErrorHandler again = set(xlibs);
    XErrorEvent other{};
    other.error_code = BadAlloc;
    reached = 0;
    EXPECT_EQ(again(nullptr, &other), 7);
    EXPECT_EQ(reached, 1);
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish
