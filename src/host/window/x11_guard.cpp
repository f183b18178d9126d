/*
 * Watches one X window for destruction and its connection for loss, and sends the few X requests
 * made directly. guardX11Window comes first: it records the window and connection that the other
 * functions use, and until it succeeds they do nothing or answer false. A failed request, through
 * onError, and a DestroyNotify, through noteX11Event, both end in the flag gone, which
 * x11WindowGone reports. Built without SDL's X11 driver, the functions do nothing or answer false.
 */
#include "host/window/x11_guard.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace arblex {
namespace {

std::atomic<bool> gone{false};
void (*lost)(const char*) = nullptr;

#if defined(SDL_VIDEO_DRIVER_X11)
::Window guarded = 0;
Display* guardedDisplay = nullptr;

// Errors only ever come from the main thread's requests; none is fatal here.
int onError(Display*, XErrorEvent* error) {
    // Only an error naming the guarded window itself marks it gone; one about another resource is
    // swallowed and changes nothing.
    if (error->resourceid == guarded &&
        (error->error_code == BadWindow || error->error_code == BadDrawable))
        gone = true;
    return 0;
}

int onConnectionLost(Display* display) {
    if (lost != nullptr) lost(DisplayString(display));
    _exit(1);  // Xlib would exit on return; the foreground must not run on meanwhile
}
#endif

}  // namespace

void guardX11Window(SDL_Window* window, void (*displayLost)(const char* name)) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL checks this version before filling info in, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    guarded = info.info.x11.window;
    guardedDisplay = info.info.x11.display;
    lost = displayLost;
    gone = false;
    // SDL leaves these events off by default; without this no DestroyNotify would reach
    // noteX11Event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // for the DestroyNotify
    XSetIOErrorHandler(onConnectionLost);
    reassertX11Guard();
#else
    (void)window;
    (void)displayLost;
#endif
}

void reassertX11Guard() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (guarded == 0) return;
    XSetErrorHandler(onError);
#endif
}

void noteX11Event(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11 || guarded == 0) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == guarded) gone = true;
#else
    (void)message;
#endif
}

void setX11Title(const char* utf8, const char* ascii) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (guarded == 0 || gone) return;
    const Atom name = XInternAtom(guardedDisplay, "_NET_WM_NAME", False);
    const Atom text = XInternAtom(guardedDisplay, "UTF8_STRING", False);
    XChangeProperty(guardedDisplay, guarded, name, text, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8),
                    static_cast<int>(std::strlen(utf8)));
    // SDL writes the UTF-8 bytes into WM_NAME too, which is read as Latin-1.
    XChangeProperty(guardedDisplay, guarded, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(ascii),
                    static_cast<int>(std::strlen(ascii)));
    // Xlib buffers requests, so without a flush the new title could wait until later traffic.
    XFlush(guardedDisplay);
#else
    (void)utf8;
    (void)ascii;
#endif
}

bool x11WithoutWindowManager() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (guarded == 0) return false;
    // A window manager that follows the EWMH names its window on the root.
    const Atom check = XInternAtom(guardedDisplay, "_NET_SUPPORTING_WM_CHECK", True);
    // With only-if-exists set to True, None means no client has ever created the atom on this
    // server.
    if (check == None) return true;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    const int got = XGetWindowProperty(guardedDisplay, DefaultRootWindow(guardedDisplay), check, 0,
                                       1, False, XA_WINDOW, &type, &format, &items, &after, &value);
    // A missing property still returns Success, with no items, so the status alone proves nothing.
    const bool found = got == Success && value != nullptr && items == 1;
    if (value != nullptr) XFree(value);
    return !found;
#else
    return false;
#endif
}

bool x11WindowGone() {
    return gone;
}

}  // namespace arblex
