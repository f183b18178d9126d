// The text scan-out per frame, and a PNG of the longest article.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "content/article_table.h"
#include "pc/text_raster/text_raster.h"
#include "picture/console_font.h"
#include "picture/text_picture.h"
#include "reader/palette.h"

namespace arblex {
namespace {

const VgaFont& font() {
    // Loaded on the first call and shared by both benchmarks afterwards. A failed load leaves a
    // value-initialised font, and its error text is dropped.
    static const VgaFont f = [] {
        std::string error;
        return loadVgaFont(error).value_or(VgaFont{});
    }();
    return f;
}

ArticleEntry longestArticle() {
    // Must come before articleEntry, which copies the location out of the table along with the
    // size. The comparison below is strict, so of equally long articles the first one wins.
    buildArticleTable();
    ArticleEntry longest = articleEntry(0);
    for (int i = 1; i < articleCount; ++i)
        if (articleEntry(i).size > longest.size) longest = articleEntry(i);
    return longest;
}

void BM_RasterScreen(benchmark::State& state) {
    ArticleEntry article = longestArticle();
    std::vector<uint32_t> pixels(screenWidth * screenHeight);
    DisplaySnapshot display{articleData(article.location), targetPalette.bytes, true, 24, 0};
    uint32_t frame = 0;
    for (auto _ : state) {
        rasterScreen(font(), display, frame++, pixels.data(), screenWidth);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_RasterScreen)->Unit(benchmark::kMicrosecond);

void BM_PngOfLongestArticle(benchmark::State& state) {
    ArticleEntry article = longestArticle();
    int scale = static_cast<int>(state.range(0));
    std::string path = "/tmp/arblex-bench-longest.png";
    std::string error;
    for (auto _ : state) {
        // The size is in bytes and a row takes 160, so an article of 31040 bytes is drawn as 194
        // rows. Each pass writes the same path again, which makes the file output part of the
        // timing; the file is removed after the loop.
        if (!writeTextPicture(path, font(), articleData(article.location), article.size / 160,
                              targetPalette.bytes, scale, error))
            state.SkipWithError(error.c_str());
    }
    state.counters["rows"] = article.size / 160;
    std::remove(path.c_str());
}
BENCHMARK(BM_PngOfLongestArticle)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace arblex
