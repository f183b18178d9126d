// The virtual PC in an SDL2 window: the main thread owns the window, paints the
// latest published frame at the display's refresh and turns SDL's events into
// keys; the program's foreground runs on a thread of its own.
#pragma once
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "pc/display_snapshot.h"
#include "pc/text_raster/screen_geometry.h"
#include "program/scene.h"

namespace arblex {

struct WindowOptions {
    PixelShape shape = PixelShape::monitor;
    bool fullScreen = false;
    // The window's size; 0 chooses the largest whole multiple of the picture
    // that fits the display.
    int width = 0;
    int height = 0;
    // The screen that is up, read (never written) for the title bar's hint
    // and to route the mouse; nullptr: a plain title and no gestures.
    const std::atomic<Scene>* scene = nullptr;
    // A kit issue's name for the title bar; empty: the built-in issue's.
    std::string issueName;
    // Asked on the main thread for the title bar: true while the sound is muted.
    std::function<bool()> muted;
    // Called on the main thread when the display's connection is lost, after
    // the one line that says so and before the process ends with status 1:
    // what must still happen (the sound stopped, the log written).
    void (*displayLost)() = nullptr;
    // Called on the main thread whenever the title changes.
    std::function<void(const std::string&)> titled;
    // Called on the main thread after each frame is drawn, before it is presented.
    std::function<void(SDL_Renderer*)> painted;
    // When the process began, for the first frame's time in the figures.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // Called on the foreground thread with each frame it publishes, before the
    // painter may see it: every frame the program showed, even those the
    // painter passes over when it falls behind.
    std::function<void(const DisplaySnapshot&)> published;
};

// Brings SDL video up and opens the window; false with the reason when no
// display or no font is available (then nothing is left open). SDL's
// offscreen and dummy drivers are a display only when SDL_VIDEODRIVER names them.
bool openWindow(const WindowOptions& options, std::string& error);
// Runs program() on its own thread with the window as its display and keyboard.
// Closing the window ends it as a signal would; once it has ended its last
// screen stays until a key is pressed or the window is closed. Then the window
// closes, and the result is the program's exit status.
int runWindow(void (*program)());

struct WindowStats {
    unsigned long framesPublished = 0;  // by the foreground, at most one a retrace
    unsigned long framesPainted = 0;
    double paintedPerSecond = 0;
    uint64_t medianPresentNanoseconds = 0;  // drawing and presenting one frame
    uint64_t worstPresentNanoseconds = 0;
    uint64_t medianLatenessNanoseconds = 0;  // of a publication after its retrace began
    uint64_t worstLatenessNanoseconds = 0;
    uint64_t firstFrameNanoseconds = 0;  // from options.started to the first present
    std::string renderer;
};
// Valid once runWindow has returned.
WindowStats windowStats();

}  // namespace arblex
