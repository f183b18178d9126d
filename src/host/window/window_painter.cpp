/*
 * Draws a text frame in stages: it is rasterised into the screen texture, enlarged by whole
 * numbers into the scaled texture, then stretched into the picture rectangle, with the help panel
 * added last when shown. Each paint first refits the textures and layout to the renderer's current
 * output size. Showing or hiding the help invalidates the remembered size, so the next paint lays
 * everything out again.
 */
#include "host/window/window_painter.h"

#include <algorithm>

#include "host/window/help_panel.h"
#include "pc/text_raster/text_raster.h"

namespace arblex {

// The renderer and font are borrowed and must outlive the painter. The textures wait until they
// are first needed.
WindowPainter::WindowPainter(SDL_Renderer* renderer, const VgaFont& font, PixelShape shape)
    : renderer_(renderer), font_(font), shape_(shape) {}

// Must run before the renderer is destroyed, since SDL frees a renderer's textures with it and
// these pointers would dangle.
WindowPainter::~WindowPainter() {
    if (help_ != nullptr) SDL_DestroyTexture(help_);
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    if (screen_ != nullptr) SDL_DestroyTexture(screen_);
}

bool WindowPainter::fitToOutput() {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
    if (screen_ == nullptr) {
        screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, screenWidth, screenHeight);
        if (screen_ == nullptr) return false;
        SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
    }
    // A failed creation below leaves scaled_ null, so the next call gets past this test and tries
    // again even at an unchanged size.
    if (width == outputWidth_ && height == outputHeight_ && scaled_ != nullptr) return true;
    // The help takes at most half the output: a panel 300 high in a window 400 high reserves 200
    // rows.
    const int band = helpShown_ ? std::min(helpHeight_, height / 2) : 0;
    const ScreenLayout layout = layoutScreen(width, height - band, shape_);
    // Many resizes keep the same whole-number scale, and then the texture is reused. A 2 by 2
    // scale needs 1440x800.
    if (scaled_ == nullptr || layout.scaleX != layout_.scaleX || layout.scaleY != layout_.scaleY) {
        if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
        scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    screenWidth * layout.scaleX, screenHeight * layout.scaleY);
        if (scaled_ == nullptr) return false;
        SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    }
    layout_ = layout;
    outputWidth_ = width;
    outputHeight_ = height;
    return true;
}

bool WindowPainter::paint(const DisplaySnapshot& snapshot, uint32_t frame) {
    if (!fitToOutput()) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(screen_, nullptr, &pixels, &pitch) != 0) return false;
    // SDL gives the pitch in bytes and may pad rows; the rasteriser gets it in pixels, so 2880
    // bytes become 720.
    rasterScreen(font_, snapshot, frame, static_cast<uint32_t*>(pixels),
                 static_cast<size_t>(pitch) / sizeof(uint32_t));
    SDL_UnlockTexture(screen_);

    if (SDL_SetRenderTarget(renderer_, scaled_) != 0) return false;
    SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
    // Back to the window before clearing, or the clear would wipe the enlarged frame just drawn.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect picture{layout_.picture.x, layout_.picture.y, layout_.picture.width,
                           layout_.picture.height};
    if (SDL_RenderCopy(renderer_, scaled_, nullptr, &picture) != 0) return false;
    if (!helpShown_ || help_ == nullptr) return true;
    // Under the picture, centred, narrowed (never widened) to the window.
    const int band = std::min(helpHeight_, outputHeight_ / 2);
    const int width = std::min(helpWidth_, outputWidth_ * band / helpHeight_);
    const int height = width * helpHeight_ / helpWidth_;
    const SDL_Rect panel{(outputWidth_ - width) / 2, outputHeight_ - band + (band - height) / 2,
                         width, height};
    return SDL_RenderCopy(renderer_, help_, nullptr, &panel) == 0;
}

// The panel is drawn once, on first showing, and its texture is kept while hidden. If the texture
// cannot be created the help stays hidden, which helpShown() reports.
void WindowPainter::showHelp(bool shown) {
    if (shown && help_ == nullptr) {
        const HelpPicture picture = drawHelpPanel(font_);
        help_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                  picture.width, picture.height);
        if (help_ == nullptr) return;
        SDL_UpdateTexture(help_, nullptr, picture.pixels.data(), picture.width * 4);
        SDL_SetTextureScaleMode(help_, SDL_ScaleModeLinear);
        helpWidth_ = picture.width;
        helpHeight_ = picture.height;
    }
    helpShown_ = shown && help_ != nullptr;
    outputWidth_ = 0;  // lay the picture out again
}

}  // namespace arblex
