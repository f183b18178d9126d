// Paints frames of the text display into an SDL renderer: the 720x400 scan-out
// into a texture, a whole-number nearest-neighbour scale of it into a second
// one, and that stretched smoothly into the letterboxed picture.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "pc/display_snapshot.h"
#include "pc/text_raster/screen_geometry.h"
#include "pc/text_raster/vga_font.h"

namespace arblex {

class WindowPainter {
  public:
    WindowPainter(SDL_Renderer* renderer, const VgaFont& font, PixelShape shape);
    ~WindowPainter();
    WindowPainter(const WindowPainter&) = delete;
    WindowPainter& operator=(const WindowPainter&) = delete;

    // Draws the frame (frame: the retrace count, for the cursor's blink) into
    // the renderer's output; the caller presents. False with SDL's error.
    bool paint(const DisplaySnapshot& snapshot, uint32_t frame);
    ScreenLayout layout() const { return layout_; }
    // The key list below the picture, which gives up the room it needs; the
    // picture itself is never drawn over.
    void showHelp(bool shown);
    bool helpShown() const { return helpShown_; }

  private:
    bool fitToOutput();

    SDL_Renderer* renderer_;
    const VgaFont& font_;
    PixelShape shape_;
    SDL_Texture* screen_ = nullptr;  // 720x400, nearest
    SDL_Texture* scaled_ = nullptr;  // the whole-number scale of it, smooth
    SDL_Texture* help_ = nullptr;
    int helpWidth_ = 0;
    int helpHeight_ = 0;
    bool helpShown_ = false;
    ScreenLayout layout_{0, 0, {0, 0, 0, 0}};
    int outputWidth_ = 0;
    int outputHeight_ = 0;
};

}  // namespace arblex
