#include "host/window/x11_guard.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <atomic>

namespace arblex {
namespace {

std::atomic<bool> gone{false};
void (*lost)(const char*) = nullptr;

#if defined(SDL_VIDEO_DRIVER_X11)
::Window guarded = 0;

// Errors only ever come from the main thread's requests; none is fatal here.
int onError(Display*, XErrorEvent* error) {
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
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    guarded = info.info.x11.window;
    lost = displayLost;
    gone = false;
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

bool x11WindowGone() {
    return gone;
}

}  // namespace arblex
