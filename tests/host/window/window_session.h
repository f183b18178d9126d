// Runs a foreground program in a real SDL window on this (the main) thread,
// with a script on a thread of its own that reads each painted frame back
// from the renderer and sends keys as SDL events.
#pragma once
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/window/window_host.h"
#include "pc/text_raster/vga_font.h"

namespace arblex {

struct ReadCell {
    uint8_t code;  // ' ' for a cell of one colour
    uint32_t foreground;
    uint32_t background;
};

// A painted frame as read back: its pixels and, for a 720x400 picture, its
// cells as the font's glyphs recognised in them.
struct PaintedFrame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    unsigned long number = 0;      // counts painted frames from 1
    const VgaFont* font = nullptr;

    uint32_t pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    ReadCell cell(int row, int column) const;
    // The row's text, code page 437 codes outside ASCII as '?', trailing blanks cut.
    std::string rowText(int row) const;
};

class WindowSession {
  public:
    // Headless unless the environment names a video driver: SDL's offscreen
    // driver, the software renderer, the dummy audio driver.
    static void useHeadlessDrivers();

    explicit WindowSession(WindowOptions options = squarePixels());
    static WindowOptions squarePixels();

    // Runs program in the window and script beside it; returns runWindow's result.
    int run(void (*program)(), const std::function<void(WindowSession&)>& script);

    // For the script. Waits for a painted frame that satisfies the predicate.
    bool waitFor(const std::function<bool(const PaintedFrame&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60));
    PaintedFrame latest();
    // Instead of whole frames, only the pixel at (x, y) of every frame, so
    // that reading back costs next to nothing beside the paint.
    void sampleOnly(int x, int y) {
        sampleX_ = x;
        sampleY_ = y;
    }
    std::vector<uint32_t> samples();
    // One value of every frame the foreground publishes (all of them, also
    // those the painter passes over), worked out from the snapshot as published.
    void watchPublished(std::function<uint32_t(const DisplaySnapshot&)> value) {
        watched_ = std::move(value);
    }
    std::vector<uint32_t> publishedValues();
    void type(const char* text);
    void press(SDL_Keycode key, Uint16 modifiers = 0);
    void close();
    // The mouse, at a point of the window (square pixels at 720x400: a cell is 9x16).
    void wheel(int notches);
    void click(int x, int y, Uint8 button = SDL_BUTTON_LEFT);
    // Every title the window has had, in order.
    std::vector<std::string> titles();
    // True once run's window has closed (checked by the script).
    bool returned();

    const VgaFont& font() const { return font_; }

  private:
    void painted(SDL_Renderer* renderer);

    WindowOptions options_;
    VgaFont font_{};
    std::mutex lock_;
    std::condition_variable paintedSignal_;
    PaintedFrame latest_;
    std::vector<uint32_t> samples_;
    std::function<uint32_t(const DisplaySnapshot&)> watched_;
    std::vector<uint32_t> publishedValues_;
    std::vector<std::string> titles_;
    int sampleX_ = -1;
    int sampleY_ = -1;
    bool returned_ = false;
};

}  // namespace arblex
