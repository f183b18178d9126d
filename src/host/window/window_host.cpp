#include "host/window/window_host.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "host/common/buffer_times.h"
#include "host/common/host_keys.h"
#include "host/common/quiet_terminal.h"
#include "host/window/foreground_link.h"
#include "host/window/window_gestures.h"
#include "host/window/window_keys.h"
#include "host/window/window_painter.h"
#include "host/window/window_size.h"
#include "host/window/x11_guard.h"
#include "pc/text_raster/text_raster.h"
#include "pc/vga.h"
#include "picture/app_icon.h"
#include "picture/console_font.h"
#include "picture/text_picture.h"

namespace arblex {
namespace {

using Clock = std::chrono::steady_clock;

// A blinking cursor changes the picture every eight retraces.
constexpr auto blinkHalfPeriod = framePeriod * (cursorBlinkFrames / 2);
// With nothing to paint the main thread still looks up this often.
constexpr int idleWaitMilliseconds = 500;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    VgaFont font{};
    WindowOptions options;
    Uint32 wakeEvent = 0;
    bool audioHeld = false;
    std::unique_ptr<WindowPainter> painter;
    Clock::duration refreshInterval{};  // zero when the display does not say
    int windowedWidth = 0;              // the size to come back to from full screen
    int windowedHeight = 0;
    WindowStats stats;
};

Window& window() {
    static Window instance;
    return instance;
}

// Where the window opens when no size was asked for: on the display's usable area.
WindowPlace choosePlace(const Window& w) {
    SDL_Rect usable{0, 0, screenWidth, screenHeight * 4 / 3};
    SDL_GetDisplayUsableBounds(0, &usable);
    return chooseWindowPlace({usable.x, usable.y, usable.w, usable.h}, w.options.shape);
}

// The same icon as the installed theme's; SDL keeps its own copy.
void setWindowIcon(SDL_Window* window, const VgaFont& font) {
    constexpr int size = 64;
    std::vector<uint32_t> icon = appIcon(font, size);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), size, size, 32, size * 4,
                                                              SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void closeEverything(Window& w) {
    reassertX11Guard();
    w.painter.reset();
    // A window destroyed from outside is not destroyed again, nor is video shut
    // down (which destroys it and puts Xlib's exiting handler back first): X
    // would refuse it, and the process is ending anyway.
    const bool gone = x11WindowGone();
    if (!gone) {
        if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
        if (w.window != nullptr) SDL_DestroyWindow(w.window);
    }
    w.renderer = nullptr;
    w.window = nullptr;
    QuietTerminal quiet;
    if (w.audioHeld) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    w.audioHeld = false;
    if (gone) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

std::string nextScreenshotName() {
    for (int n = 0; n < 1000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "arblex-%03d.png", n);
        if (!std::filesystem::exists(name)) return name;
    }
    return "arblex-999.png";
}

void writeScreenshot(const Window& w, const FrameCopy& frame) {
    const std::string name = nextScreenshotName();
    std::string error;
    if (writeTextPicture(name, w.font, frame.textMemory, textRows, frame.dac, 1, error)) {
        std::fprintf(stderr, "arblex: screenshot %s\n", name.c_str());
    } else {
        std::fprintf(stderr, "arblex: no screenshot: %s\n", error.c_str());
    }
}

// The main thread's side of one run.
class Session {
  public:
    explicit Session(Window& w)
        : w_(w),
          link_(
              [event = w.wakeEvent] {
                  SDL_Event wake{};
                  wake.type = event;
                  SDL_PushEvent(&wake);
              },
              w.options.published) {}

    static Session* active;

    int run(void (*program)()) {
        active = this;
        begun_ = Clock::now();
        link_.start(program);
        while (!done_) {
            reassertX11Guard();
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, waitMilliseconds())) {
                handle(event);
                while (SDL_PollEvent(&event)) handle(event);
            }
            if (x11WindowGone() && !gone_) {
                gone_ = true;  // destroyed from outside: as if its close button was pressed
                close();
            }
            if (!ended_ && link_.ended()) {
                ended_ = true;
                if (closing_) done_ = true;
            }
            if (link_.frames.takeNewer(seenFrame_, frame_)) {
                haveFrame_ = true;
                dirty_ = true;
            }
            if (haveFrame_ && frame_.cursorVisible && blinkOn() != paintedBlink_) dirty_ = true;
            showTitle();
            if (dirty_ && haveFrame_ && !gone_ && Clock::now() >= nextPaint_) paint();
        }
        link_.join();
        collectStats();
        active = nullptr;
        return link_.exitCode();
    }

  private:
    uint32_t retraces() const {
        return static_cast<uint32_t>((Clock::now() - begun_) / framePeriod);
    }
    bool blinkOn() const { return cursorBlinkOn(retraces()); }

    int waitMilliseconds() const {
        auto until = Clock::now() + std::chrono::milliseconds(idleWaitMilliseconds);
        if (dirty_) until = std::min(until, nextPaint_);
        if (haveFrame_ && frame_.cursorVisible) {
            const auto sinceBegun = Clock::now() - begun_;
            until = std::min(until, begun_ + (sinceBegun / blinkHalfPeriod + 1) * blinkHalfPeriod);
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        return static_cast<int>(std::max<long>(0, wait.count()));
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                close();
                break;
            case SDL_SYSWMEVENT:
                noteX11Event(event.syswm.msg);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) close();
                dirty_ = true;  // resized, exposed, restored
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                dirty_ = true;
                break;
            case SDL_KEYDOWN:
                keyDown(event.key.keysym);
                break;
            case SDL_TEXTINPUT:
                if (!ended_) typed(translateText(event.text.text));
                break;
            case SDL_MOUSEWHEEL:
                if (!ended_) {
                    const int sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                    link_.sendKeys(wheelKeys(scene(), sign * event.wheel.y));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ended_ || scene() == Scene::closing)
                    endAtClosingScreen();  // a mouse alone can close it, as a key does
                else
                    clicked(event.button);
                break;
            default:
                break;
        }
    }

    Scene scene() const {
        return w_.options.scene != nullptr ? w_.options.scene->load() : Scene::question;
    }

    void showTitle() {
        if (w_.options.scene == nullptr) return;
        const Scene now = scene();
        const bool muted = w_.options.muted && w_.options.muted();
        if (titled_ && now == titleScene_ && muted == titleMuted_) return;
        const std::string title = windowTitle(now, {w_.options.issueName, muted});
        SDL_SetWindowTitle(w_.window, title.c_str());
        setX11Title(title.c_str(), asciiWindowTitle(title).c_str());
        if (w_.options.titled) w_.options.titled(title);
        titled_ = true;
        titleScene_ = now;
        titleMuted_ = muted;
    }

    // The host's own keys (M) stay here once the question is answered.
    void typed(const std::vector<uint8_t>& codes) {
        std::vector<uint8_t> program;
        for (uint8_t code : codes)
            if (!hostKeys_.take(code)) program.push_back(code);
        link_.sendKeys(program);
    }

    void clicked(const SDL_MouseButtonEvent& button) {
        if (button.button == SDL_BUTTON_RIGHT || button.button == SDL_BUTTON_X1) {
            link_.sendKeys(backKeys(scene()));
            return;
        }
        if (button.button != SDL_BUTTON_LEFT || !haveFrame_) return;
        // The mouse is in window points, the picture in the renderer's pixels.
        int windowWidth = 1, windowHeight = 1, outputWidth = 1, outputHeight = 1;
        SDL_GetWindowSize(w_.window, &windowWidth, &windowHeight);
        SDL_GetRendererOutputSize(w_.renderer, &outputWidth, &outputHeight);
        const PixelRect picture = w_.painter->layout().picture;
        if (picture.width <= 0 || picture.height <= 0 || windowWidth <= 0 || windowHeight <= 0)
            return;
        const long x = static_cast<long>(button.x) * outputWidth / windowWidth - picture.x;
        const long y = static_cast<long>(button.y) * outputHeight / windowHeight - picture.y;
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
        const int column = static_cast<int>(x * textColumns / picture.width);
        const int row = static_cast<int>(y * textRows / picture.height);
        link_.sendKeys(clickKeys(scene(), frame_.textMemory, row, column));
    }

    // The DOS prompt would take this key or click. During the closing fade the
    // program reads no more keys: the window closes once it has ended.
    void endAtClosingScreen() {
        if (ended_ || link_.ended())
            done_ = true;
        else
            closing_ = true;
    }

    void close() {
        if (ended_) {
            done_ = true;
        } else {
            closing_ = true;
            link_.requestQuit();
        }
    }

    void keyDown(const SDL_Keysym& keysym) {
        const WindowKey key = translateKeyDown(keysym);
        if (key.action == WindowAction::toggleFullScreen) {
            toggleFullScreen();
        } else if (key.action == WindowAction::screenshot) {
            if (haveFrame_) writeScreenshot(w_, frame_);
        } else if (key.action == WindowAction::help && !ended_ && w_.options.scene != nullptr &&
                   scene() != Scene::question) {
            w_.painter->showHelp(!w_.painter->helpShown());
            dirty_ = true;
        } else if (ended_ || scene() == Scene::closing) {
            if (!isModifier(keysym.sym)) endAtClosingScreen();
        } else {
            link_.sendKeys(key.codes);
        }
    }

    // Not every driver (nor X without a window manager) gives the window its
    // size back after full screen, so it is put back here.
    void toggleFullScreen() {
        if (coveringDisplay_ || (!fullScreen() && x11WithoutWindowManager())) {
            toggleCovering();
        } else if (fullScreen()) {
            SDL_SetWindowFullscreen(w_.window, 0);
            SDL_SetWindowSize(w_.window, w_.windowedWidth, w_.windowedHeight);
        } else {
            SDL_GetWindowSize(w_.window, &w_.windowedWidth, &w_.windowedHeight);
            SDL_SetWindowFullscreen(w_.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        dirty_ = true;
    }

    bool fullScreen() const { return (SDL_GetWindowFlags(w_.window) & SDL_WINDOW_FULLSCREEN) != 0; }

    // With no window manager to ask, full screen would only tell SDL the window
    // is the display's size while X keeps it as it was (the picture cropped):
    // here the window itself covers the display, without a frame, and back.
    void toggleCovering() {
        if (coveringDisplay_) {
            SDL_SetWindowBordered(w_.window, SDL_TRUE);
            SDL_SetWindowSize(w_.window, w_.windowedWidth, w_.windowedHeight);
            SDL_SetWindowPosition(w_.window, windowedX_, windowedY_);
        } else {
            SDL_Rect display{};
            if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(w_.window), &display) != 0) return;
            SDL_GetWindowSize(w_.window, &w_.windowedWidth, &w_.windowedHeight);
            SDL_GetWindowPosition(w_.window, &windowedX_, &windowedY_);
            SDL_SetWindowBordered(w_.window, SDL_FALSE);
            SDL_SetWindowPosition(w_.window, display.x, display.y);
            SDL_SetWindowSize(w_.window, display.w, display.h);
        }
        coveringDisplay_ = !coveringDisplay_;
    }

    void paint() {
        const auto begun = Clock::now();
        paintedBlink_ = blinkOn();
        if (!w_.painter->paint(frame_.snapshot(), retraces())) {
            std::fprintf(stderr, "arblex: cannot paint the window: %s\n", SDL_GetError());
        }
        if (w_.options.painted) w_.options.painted(w_.renderer);
        SDL_RenderPresent(w_.renderer);
        const auto finished = Clock::now();
        presentTimes_.record(finished - begun);
        ++painted_;
        if (painted_ == 1) firstPaint_ = finished;
        lastPaint_ = finished;
        dirty_ = false;
        nextPaint_ = begun + w_.refreshInterval;
    }

  public:
    void collectStats() {
        const ForegroundStats foreground = link_.stats();
        WindowStats& s = w_.stats;
        s.framesPublished = foreground.framesPublished;
        s.framesPainted = painted_;
        if (painted_ > 0)
            s.firstFrameNanoseconds =
                static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          firstPaint_ - w_.options.started)
                                          .count());
        const double seconds = std::chrono::duration<double>(lastPaint_ - begun_).count();
        s.paintedPerSecond = seconds > 0 ? static_cast<double>(painted_) / seconds : 0;
        s.medianPresentNanoseconds = presentTimes_.median();
        s.worstPresentNanoseconds = presentTimes_.worst();
        s.medianLatenessNanoseconds = foreground.medianLatenessNanoseconds;
        s.worstLatenessNanoseconds = foreground.worstLatenessNanoseconds;
    }

  private:
    Window& w_;
    ForegroundLink link_;
    HostKeyFilter hostKeys_;
    bool titled_ = false;
    Scene titleScene_ = Scene::question;
    bool titleMuted_ = false;
    FrameCopy frame_{};
    uint64_t seenFrame_ = 0;
    bool haveFrame_ = false;
    bool dirty_ = false;
    bool paintedBlink_ = false;
    bool ended_ = false;    // the program has ended; its last screen shows
    bool closing_ = false;  // closed, or a key at the closing screen, while it ran
    bool done_ = false;
    bool gone_ = false;             // the window no longer exists on the display
    bool coveringDisplay_ = false;  // full screen by hand, with no window manager
    int windowedX_ = 0;
    int windowedY_ = 0;
    Clock::time_point begun_{};
    Clock::time_point nextPaint_{};
    Clock::time_point firstPaint_{};
    Clock::time_point lastPaint_{};
    unsigned long painted_ = 0;
    BufferTimes presentTimes_;
};

bool softwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name).rfind("opengl", 0) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned glRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(glRenderer) : nullptr;
    if (name == nullptr) return false;
    const std::string gl(reinterpret_cast<const char*>(name));
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (gl.find(software) != std::string::npos) return true;
    return false;
}

// A GPU's renderer where there is one. Where GL is itself drawn by the CPU
// (Mesa's llvmpipe, say) SDL's software renderer scales the one 720x400
// texture a frame as fast, without the threads and memory of a GL driver; with
// no GPU device at all GL is not even tried. SDL_RENDER_DRIVER still decides.
SDL_Renderer* createRenderer(SDL_Window* window) {
    const char* asked = SDL_getenv("SDL_RENDER_DRIVER");
    const bool chosen = asked != nullptr && *asked != '\0';
    const bool gpuDevice = std::filesystem::exists("/dev/dri");
    SDL_Renderer* renderer = nullptr;
    if (chosen || gpuDevice) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer == nullptr || chosen || !softwareGl(renderer)) return renderer;
        SDL_DestroyRenderer(renderer);
    }
    // The window's surface in plain memory too, not behind a GL renderer of SDL's own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// SDL falls back on drivers that show nothing anywhere (offscreen, dummy): a
// window there would run unseen until killed, so they count only when asked for.
bool startVideo(std::string& error) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool askedByName = asked != nullptr && *asked != '\0';
    if (!askedByName) {
        std::string shown;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const std::string name = SDL_GetVideoDriver(i);
            if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
            shown += (shown.empty() ? "" : ",") + name;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, shown.c_str());
    }
    QuietTerminal quiet(QuietTerminal::When::always);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = "no display for a window";
    std::string detail;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = SDL_getenv(name);
        if (value != nullptr && *value != '\0') detail += std::string(name) + "=" + value + ", ";
    }
    if (askedByName || !detail.empty()) error += ": " + detail + SDL_GetError();
    return false;
}

Session* Session::active = nullptr;

void displayLost(const char* name) {
    std::fprintf(stderr, "arblex: lost the connection to the display %s\n", name);
    if (Session::active != nullptr) Session::active->collectStats();
    if (window().options.displayLost != nullptr) window().options.displayLost();
}

}  // namespace

bool openWindow(const WindowOptions& options, std::string& error) {
    Window& w = window();
    w.options = options;
    if (!startVideo(error)) return false;
    std::optional<VgaFont> font = loadVgaFont(error);
    if (!font) {
        closeEverything(w);
        return false;
    }
    w.font = *font;
    WindowPlace place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                      options.height};
    if (place.width <= 0 || place.height <= 0) place = choosePlace(w);
    w.windowedWidth = place.width;
    w.windowedHeight = place.height;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN |
                         (options.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    w.window = SDL_CreateWindow("ARBLEX 11/93", place.x, place.y, place.width, place.height, flags);
    if (w.window != nullptr) {
        setWindowIcon(w.window, w.font);
        w.renderer = createRenderer(w.window);
    }
    if (w.renderer == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        closeEverything(w);
        return false;
    }
    // Shown only once guarded: another client may act on it as soon as it is there.
    guardX11Window(w.window, &displayLost);
    SDL_ShowWindow(w.window);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w.renderer, &info);
    w.stats.renderer = std::string(SDL_GetCurrentVideoDriver()) + "/" + info.name;
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(w.window, &mode) == 0 && mode.refresh_rate > 0) {
        w.refreshInterval = std::chrono::nanoseconds(1'000'000'000 / mode.refresh_rate);
    }
    w.wakeEvent = SDL_RegisterEvents(1);
    w.painter = std::make_unique<WindowPainter>(w.renderer, w.font, options.shape);
    // Audio comes up here, on the thread that owns SDL, so that the sound
    // output's own init and quit from the foreground only count up and down.
    QuietTerminal quiet;
    w.audioHeld = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return true;
}

int runWindow(void (*program)()) {
    Window& w = window();
    int code = 0;
    {
        Session session(w);
        code = session.run(program);
    }
    closeEverything(w);
    return code;
}

WindowStats windowStats() {
    return window().stats;
}

}  // namespace arblex
