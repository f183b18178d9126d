// What X does to a window from outside. A window destroyed by another client
// (xdotool windowclose) makes every later request fail with BadWindow, which
// Xlib's default handler answers by exiting: here it is the window closed. A
// connection the server broke (xdotool windowkill) cannot be lived through:
// the callback gets the display's name to say so, then the process ends.
#pragma once
#include <SDL.h>
#include <SDL_syswm.h>

namespace arblex {

// Does nothing unless the window is on X.
void guardX11Window(SDL_Window* window, void (*displayLost)(const char* name));
// SDL sets a handler of its own now and then: called before each round of X
// requests (on any thread), this keeps ours in place.
void reassertX11Guard();
// A window-system event SDL passed on: the window's DestroyNotify.
void noteX11Event(const SDL_SysWMmsg* message);
// The title as UTF-8 where window managers look for it (SDL, in a locale
// that is not UTF-8, leaves _NET_WM_NAME as it was first set), and in ASCII
// in the legacy WM_NAME.
void setX11Title(const char* utf8, const char* ascii);
// True on X when no window manager runs (then nobody acts on full screen).
bool x11WithoutWindowManager();
// True once X has said the window is no more.
bool x11WindowGone();

}  // namespace arblex
