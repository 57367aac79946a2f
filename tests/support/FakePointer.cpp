/*
 * Sends synthetic pointer and key events to the X server through the XTEST extension, over a
 * connection of its own. The connection is null when no display can be opened, so isAvailable has
 * to be true before an event is sent.
 */
#include "support/FakePointer.h"

#include "support/MessagePump.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
Display* x11 (void* display)
{
    return static_cast<Display*> (display);
}
}

FakePointer::FakePointer()
    : display (XOpenDisplay (nullptr))
{
}

FakePointer::~FakePointer()
{
    if (display != nullptr)
        XCloseDisplay (x11 (display));
}

bool FakePointer::isAvailable() const
{
    int event, error, major, minor;
    return display != nullptr && XTestQueryExtension (x11 (display), &event, &error, &major, &minor);
}

void FakePointer::moveTo (int x, int y)
{
    // Screen -1 means the one the pointer is already on.
    XTestFakeMotionEvent (x11 (display), -1, x, y, CurrentTime);
    flush();
}

void FakePointer::button (bool down)
{
    XTestFakeButtonEvent (x11 (display), 1, down ? True : False, CurrentTime);
    flush();
}

void FakePointer::shift (bool down)
{
    XTestFakeKeyEvent (x11 (display), XKeysymToKeycode (x11 (display), XK_Shift_L), down ? True : False, CurrentTime);
    flush();
}

void FakePointer::flush()
{
    // Xlib buffers requests, so the event is pushed out before the messages get their 40 ms.
    XFlush (x11 (display));
    pumpMessages (40);
}
