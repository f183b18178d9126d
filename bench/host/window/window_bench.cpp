// One window frame: the scan-out into the texture, the whole-number scale and
// the smooth stretch, and the present, for the window sizes people use.
// Headless unless SDL_VIDEODRIVER names a display (then that display's renderer).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "content/stored_screens.h"
#include "host/window/window_painter.h"
#include "picture/console_font.h"
#include "reader/palette.h"

namespace arblex {
namespace {

void BM_PaintAndPresent(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::string error;
    const std::optional<VgaFont> font = loadVgaFont(error);
    if (!font || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no font or no video");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, width, height, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer == nullptr) {
        state.SkipWithError(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    {
        WindowPainter painter(renderer, *font, PixelShape::monitor);
        const DisplaySnapshot snapshot{menuScreen.cells, targetPalette.bytes, false, 0, 0};
        uint32_t frame = 0;
        for (auto _ : state) {
            painter.paint(snapshot, frame++);
            SDL_RenderPresent(renderer);
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + "/" + info.name);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PaintAndPresent)
    ->Args({720, 540})
    ->Args({1440, 1080})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace arblex
