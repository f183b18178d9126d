#include "host/window/window_host.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "host/common/buffer_times.h"
#include "host/common/quiet_terminal.h"
#include "host/icon/app_icon.h"
#include "host/window/foreground_link.h"
#include "host/window/window_keys.h"
#include "host/window/window_painter.h"
#include "pc/text_raster/text_raster.h"
#include "pc/vga.h"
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

int largestMultiple(int available, int unit) {
    return std::max(1, available / unit);
}

// The largest whole multiple of the picture's natural size that fits nine
// tenths of the display.
void chooseSize(Window& w, int& width, int& height) {
    const bool square = w.options.shape == PixelShape::square;
    const int unitW = screenWidth, unitH = square ? screenHeight : screenWidth * 3 / 4;
    SDL_Rect usable{0, 0, unitW, unitH};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int k = std::min(largestMultiple(usable.w * 9 / 10, unitW),
                           largestMultiple(usable.h * 9 / 10, unitH));
    width = unitW * k;
    height = unitH * k;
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
    w.painter.reset();
    if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
    if (w.window != nullptr) SDL_DestroyWindow(w.window);
    w.renderer = nullptr;
    w.window = nullptr;
    QuietTerminal quiet;
    if (w.audioHeld) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    w.audioHeld = false;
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

    int run(void (*program)()) {
        begun_ = Clock::now();
        link_.start(program);
        while (!done_) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, waitMilliseconds())) {
                handle(event);
                while (SDL_PollEvent(&event)) handle(event);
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
            if (dirty_ && haveFrame_ && Clock::now() >= nextPaint_) paint();
        }
        link_.join();
        collectStats();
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
                if (!ended_) link_.sendKeys(translateText(event.text.text));
                break;
            default:
                break;
        }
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
        } else if (ended_) {
            if (!isModifier(keysym.sym)) done_ = true;  // the DOS prompt would take this key
        } else {
            link_.sendKeys(key.codes);
        }
    }

    // Not every driver (nor X without a window manager) gives the window its
    // size back after full screen, so it is put back here.
    void toggleFullScreen() {
        if ((SDL_GetWindowFlags(w_.window) & SDL_WINDOW_FULLSCREEN) != 0) {
            SDL_SetWindowFullscreen(w_.window, 0);
            SDL_SetWindowSize(w_.window, w_.windowedWidth, w_.windowedHeight);
        } else {
            SDL_GetWindowSize(w_.window, &w_.windowedWidth, &w_.windowedHeight);
            SDL_SetWindowFullscreen(w_.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        dirty_ = true;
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
        lastPaint_ = finished;
        dirty_ = false;
        nextPaint_ = begun + w_.refreshInterval;
    }

    void collectStats() {
        const ForegroundStats foreground = link_.stats();
        WindowStats& s = w_.stats;
        s.framesPublished = foreground.framesPublished;
        s.framesPainted = painted_;
        const double seconds = std::chrono::duration<double>(lastPaint_ - begun_).count();
        s.paintedPerSecond = seconds > 0 ? static_cast<double>(painted_) / seconds : 0;
        s.medianPresentNanoseconds = presentTimes_.median();
        s.worstPresentNanoseconds = presentTimes_.worst();
        s.medianLatenessNanoseconds = foreground.medianLatenessNanoseconds;
        s.worstLatenessNanoseconds = foreground.worstLatenessNanoseconds;
    }

    Window& w_;
    ForegroundLink link_;
    FrameCopy frame_{};
    uint64_t seenFrame_ = 0;
    bool haveFrame_ = false;
    bool dirty_ = false;
    bool paintedBlink_ = false;
    bool ended_ = false;    // the program has ended; its last screen shows
    bool closing_ = false;  // the window was closed while it ran
    bool done_ = false;
    Clock::time_point begun_{};
    Clock::time_point nextPaint_{};
    Clock::time_point lastPaint_{};
    unsigned long painted_ = 0;
    BufferTimes presentTimes_;
};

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
    int width = options.width, height = options.height;
    if (width <= 0 || height <= 0) chooseSize(w, width, height);
    w.windowedWidth = width;
    w.windowedHeight = height;
    const Uint32 flags =
        SDL_WINDOW_RESIZABLE | (options.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    w.window = SDL_CreateWindow("ARBLEX 11/93", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, flags);
    if (w.window != nullptr) {
        setWindowIcon(w.window, w.font);
        w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (w.renderer == nullptr) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    }
    if (w.renderer == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        closeEverything(w);
        return false;
    }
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
