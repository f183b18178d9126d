/*
 * Runs an SDL window on the calling thread and a test script on a second one. The paint callback
 * reads the picture back, stores it under lock_ and signals paintedSignal_, on which waitFor
 * sleeps. In the other direction the script's input methods push events into SDL's queue for the
 * window loop to take up. Text is recognised by turning each cell's pixels into dot rows and
 * looking them up among the font's glyphs.
 */
#include "window_session.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include "pc/text_raster/text_raster.h"
#include "picture/console_font.h"

// SDL's offscreen video loads EGL and Mesa's software driver (and D-Bus),
// whose own allocations outlive their shutdown. Those libraries stay loaded,
// so the leak checker can name them and leave their allocations out.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL\nleak:libGL\nleak:libglapi\nleak:_dri.so\nleak:libdbus-1\n";
}

namespace arblex {
namespace {

// Runs during static initialisation. RTLD_NODELETE keeps a library mapped even after its last
// dlclose, and the handles are not needed for that. A library that is absent makes dlopen return
// null and is passed over.
[[maybe_unused]] const bool librariesKept = [] {
    for (const char* name :
         {"libdbus-1.so.3", "libEGL.so.1", "libEGL_mesa.so.0", "libGLdispatch.so.0",
          "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
    return true;
}();

using Dots = std::array<uint16_t, cellHeight>;

// Every glyph's dots, printable ASCII winning over look-alikes.
std::map<Dots, uint8_t> glyphIndex(const VgaFont& font) {
    std::map<Dots, uint8_t> index;
    auto add = [&](int code) {
        Dots dots{};
        for (int line = 0; line < cellHeight; ++line)
            dots[line] = cellDots(font, static_cast<uint8_t>(code), line);
        // emplace leaves an existing key alone, so the first code with a given picture keeps it.
        // That is why 32 to 126 go in first; meeting them again in the second loop changes
        // nothing.
        index.emplace(dots, static_cast<uint8_t>(code));
    };
    for (int code = 32; code < 127; ++code) add(code);
    for (int code = 0; code < 256; ++code) add(code);
    return index;
}

}  // namespace

ReadCell PaintedFrame::cell(int row, int column) const {
    // Built on the first call and kept for every later one, since comparing 256 glyphs anew for
    // each cell would be slow.
    static const std::map<Dots, uint8_t> index = glyphIndex(*font);
    std::set<uint32_t> colours;
    auto at = [&](int x, int y) {
        return pixels[static_cast<size_t>(row * cellHeight + y) * screenWidth + column * cellWidth +
                      x];
    };
    // The offsets in at() take a row to be screenWidth pixels long, so a picture of another size
    // would give wrong pixels or run past the end.
    if (width != screenWidth || height != screenHeight) return {'?', 0, 0};
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < cellWidth; ++x) colours.insert(at(x, y));
    // One colour hides the shape: a blank, a solid block and text in its own background colour
    // look alike here, and all read as a space.
    if (colours.size() == 1) return {' ', *colours.begin(), *colours.begin()};
    if (colours.size() > 2) return {'?', 0, 0};
    // Nothing tells which of the two colours is the foreground, so each is tried, the smaller
    // value first. For 0xAAAAAA text on 0, the inverted shape is looked up first and the true one
    // second. Where both shapes are glyphs, the smaller colour counts as foreground.
    for (uint32_t foreground : colours) {
        Dots dots{};
        // Bit 8 is the leftmost dot: x = 0 sets 0x100 and x = 8 sets 0x001. This has to agree with
        // the dot order of cellDots.
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x)
                if (at(x, y) == foreground) dots[y] |= static_cast<uint16_t>(0x100 >> x);
        if (auto found = index.find(dots); found != index.end()) {
            const uint32_t background =
                *colours.begin() == foreground ? *colours.rbegin() : *colours.begin();
            return {found->second, foreground, background};
        }
    }
    return {'?', 0, 0};
}

std::string PaintedFrame::rowText(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column) {
        const uint8_t code = cell(row, column).code;
        text += code >= 32 && code < 127 ? static_cast<char>(code) : '?';
    }
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The last argument 0 keeps a value that is already set, separately for each variable. Call this
// before SDL chooses its drivers.
void WindowSession::useHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);  // the window surface in plain memory, no EGL
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// With one pixel to each font dot, the picture comes back at the size that cell() can read.
WindowOptions WindowSession::squarePixels() {
    WindowOptions options;
    options.shape = PixelShape::square;
    options.width = screenWidth;
    options.height = screenHeight;
    return options;
}

WindowSession::WindowSession(WindowOptions options) : options_(std::move(options)) {
    std::string error;
    if (auto font = loadVgaFont(error)) font_ = *font;
}

int WindowSession::run(void (*program)(), const std::function<void(WindowSession&)>& script) {
    WindowOptions options = options_;
    options.painted = [this](SDL_Renderer* renderer) { painted(renderer); };
    options.titled = [this](const std::string& title) {
        std::lock_guard<std::mutex> hold(lock_);
        titles_.push_back(title);
    };
    // Looked at once, before the window opens, so watchPublished has to be called before run.
    if (watched_) {
        options.published = [this](const DisplaySnapshot& snapshot) {
            // Worked out before taking the lock, so a slow function does not hold up the script's
            // readers.
            const uint32_t value = watched_(snapshot);
            std::lock_guard<std::mutex> hold(lock_);
            publishedValues_.push_back(value);
        };
    }
    std::string error;
    if (!openWindow(options, error)) {
        ADD_FAILURE() << error;
        return -1;
    }
    // A failed ASSERT leaves the script early, perhaps before its own close, hence the check
    // afterwards. After a script that passes, nothing here closes the window.
    std::thread scripted([this, &script] {
        script(*this);
        if (::testing::Test::HasFailure() && !returned())
            close();  // never leave the window waiting
    });
    const int status = runWindow(program);
    {
        std::lock_guard<std::mutex> hold(lock_);
        returned_ = true;
    }
    // Wakes a waitFor that is still sleeping. Without the flag and this signal, join would last
    // until that wait's timeout ran out.
    paintedSignal_.notify_all();
    scripted.join();
    return status;
}

void WindowSession::painted(SDL_Renderer* renderer) {
    // Sampling leaves latest_ as it was and sends no signal, so waitFor gets no new frames in this
    // mode.
    if (sampleX_ >= 0) {
        uint32_t pixel = 0;
        const SDL_Rect at{sampleX_, sampleY_, 1, 1};
        SDL_RenderReadPixels(renderer, &at, SDL_PIXELFORMAT_RGB888, &pixel, 4);
        std::lock_guard<std::mutex> hold(lock_);
        samples_.push_back(pixel & 0xFFFFFF);
        return;
    }
    PaintedFrame frame;
    SDL_GetRendererOutputSize(renderer, &frame.width, &frame.height);
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, frame.pixels.data(),
                         frame.width * 4);
    // The format has an unused top byte; clearing it lets colours be compared as plain 0xRRGGBB.
    for (uint32_t& p : frame.pixels) p &= 0xFFFFFF;
    frame.font = &font_;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Numbered under the lock from the frame being replaced, so numbers rise by one and
        // waitFor can tell a new frame from one it has judged.
        frame.number = latest_.number + 1;
        latest_ = std::move(frame);
    }
    paintedSignal_.notify_all();
}

bool WindowSession::waitFor(const std::function<bool(const PaintedFrame&)>& done,
                            std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Frames count from 1, so starting at 0 lets a frame painted before the call be judged at
    // once. Later rounds take the newest: if 4 and 5 arrive while 3 is judged, 4 is skipped. The
    // deadline covers all rounds together.
    unsigned long seen = 0;
    for (;;) {
        PaintedFrame frame;
        {
            std::unique_lock<std::mutex> hold(lock_);
            if (!paintedSignal_.wait_until(hold, deadline,
                                           [&] { return returned_ || latest_.number > seen; }))
                return false;
            if (returned_) return false;
            frame = latest_;  // judged outside the lock, so painting goes on meanwhile
        }
        seen = frame.number;
        if (done(frame)) return true;
    }
}

PaintedFrame WindowSession::latest() {
    std::lock_guard<std::mutex> hold(lock_);
    return latest_;
}

std::vector<uint32_t> WindowSession::samples() {
    std::lock_guard<std::mutex> hold(lock_);
    return samples_;
}

std::vector<uint32_t> WindowSession::publishedValues() {
    std::lock_guard<std::mutex> hold(lock_);
    return publishedValues_;
}

bool WindowSession::returned() {
    std::lock_guard<std::mutex> hold(lock_);
    return returned_;
}

void WindowSession::type(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Cuts text that is too long for the event's fixed buffer and always ends it with a null byte.
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    SDL_PushEvent(&event);
}

void WindowSession::press(SDL_Keycode key, Uint16 modifiers) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
    // SDL_PushEvent copies the event, so the same one can be altered and sent again as the
    // release.
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

void WindowSession::wheel(int notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

void WindowSession::click(int x, int y, Uint8 button) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = button;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
    event.type = SDL_MOUSEBUTTONUP;
    event.button.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

std::vector<std::string> WindowSession::titles() {
    std::lock_guard<std::mutex> hold(lock_);
    return titles_;
}

// Only queues the request; the window is still open when this returns.
void WindowSession::close() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

}  // namespace arblex
