// Bytes on the wire for the window's picture in a terminal (sixel, kitty
// graphics) beside the cell path of the same terminal (24-bit colour,
// scrolling by the terminal, its palette set), for the issue's own screens:
// the first frame of the title screen, a line and a page scroll of article 9
// (at its top, and the mean down through it and back), and a fade of the
// title screen. The time of each benchmark is the time to
// build its frames; FirstFrame's is the first frame's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/stored_screens.h"
#include "host/terminal/picture_frame.h"
#include "host/terminal/terminal_frame.h"
#include "issue_screens.h"
#include "picture/console_font.h"

namespace arblex {
namespace {

using Painter = std::function<void(const VgaState&, std::string&)>;
using MakePainter = std::function<Painter()>;

const VgaFont& font() {
    static VgaFont f = [] {
        std::string error;
        return loadVgaFont(error).value_or(VgaFont{});
    }();
    return f;
}

MakePainter cells() {
    return [] {
        auto frame = std::make_shared<TerminalFrame>(
            profileOf(ColourDepth::trueColour, ScrollForm::index, true));
        return [frame](const VgaState& v, std::string& out) { frame->paint(snapshotOf(v), out); };
    };
}

// lastRowScrolls: the terminal scrolls after an image on its last row, as xterm does.
MakePainter picture(PictureProtocol protocol, int cellWidth, int cellHeight,
                    bool lastRowScrolls = false) {
    return [=] {
        PictureChoice choice;
        choice.protocol = protocol;
        choice.cellWidth = cellWidth;
        choice.cellHeight = cellHeight;
        auto frame = std::make_shared<PictureFrame>(choice, font());
        frame->imagesOnTheLastRowScroll(lastRowScrolls);
        return [frame](const VgaState& v, std::string& out) { frame->paint(snapshotOf(v), out); };
    };
}

VgaState titleScreen() {
    VgaState v{};
    loadEgaColours(v.dac);
    std::memcpy(v.textMemory, menuScreen.cells, sizeof v.textMemory);
    return v;
}

void firstFrame(benchmark::State& state, const MakePainter& make) {
    const VgaState v = titleScreen();
    size_t bytes = 0;
    for (auto _ : state) {
        Painter paint = make();
        std::string out;
        paint(v, out);
        bytes += out.size();
    }
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

// Down by `distance` bytes and back up, from the article's top.
void scrolls(benchmark::State& state, const MakePainter& make, uint16_t distance) {
    const VgaState top = viewerAt(0), moved = viewerAt(distance);
    Painter paint = make();
    std::string out;
    paint(top, out);
    size_t bytes = 0;
    bool down = true;
    for (auto _ : state) {
        out.clear();
        paint(down ? moved : top, out);
        bytes += out.size();
        down = !down;
    }
    state.counters["bytes_per_scroll"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

// Down through the whole article by `distance` bytes and back up, as the
// viewer moves: the mean bytes of one scroll.
void scrollsThrough(benchmark::State& state, const MakePainter& make, uint16_t distance) {
    viewerAt(0);
    const int last = articleTable.size[article] - windowBytes;
    std::vector<VgaState> screens;
    for (int offset = 0;; offset += distance) {
        screens.push_back(viewerAt(static_cast<uint16_t>(std::min(offset, last))));
        if (offset >= last) break;
    }
    for (size_t k = screens.size() - 1; k-- > 0;) screens.push_back(screens[k]);
    size_t bytes = 0, count = 0;
    for (auto _ : state) {
        Painter paint = make();
        std::string out;
        paint(screens[0], out);
        for (size_t k = 1; k < screens.size(); ++k) {
            out.clear();
            paint(screens[k], out);
            bytes += out.size();
            ++count;
        }
    }
    state.counters["bytes_per_scroll"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(count));
}

// The 63 steps of the title screen's fade out, one frame a step.
void fade(benchmark::State& state, const MakePainter& make) {
    size_t bytes = 0;
    for (auto _ : state) {
        VgaState v = titleScreen();
        Painter paint = make();
        std::string out;
        paint(v, out);
        for (int step = 0; step < 63; ++step) {
            for (int k = 3; k < 768; ++k) v.dac[k] = v.dac[k] > 0 ? v.dac[k] - 1 : 0;
            out.clear();
            paint(v, out);
            bytes += out.size();
        }
    }
    state.counters["kb_per_fade"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations()) / 1000.0;
    state.SetLabel("goal <= 4000 KB");
}

void registerAll() {
    const std::pair<std::string, MakePainter> paths[] = {
        {"cells", cells()},
        {"sixel-9x16", picture(PictureProtocol::sixel, 9, 16)},
        {"sixel-11x22", picture(PictureProtocol::sixel, 11, 22)},
        {"sixel-11x22-xterm", picture(PictureProtocol::sixel, 11, 22, true)},
        {"sixel-14x28", picture(PictureProtocol::sixel, 14, 28)},
        {"kitty-9x16", picture(PictureProtocol::kitty, 9, 16)},
        {"kitty-11x22", picture(PictureProtocol::kitty, 11, 22)},
    };
    for (const auto& [name, make] : paths) {
        benchmark::RegisterBenchmark(("PictureFirstFrame/" + name).c_str(),
                                     [make = make](benchmark::State& s) { firstFrame(s, make); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PictureLineScroll/" + name).c_str(),
                                     [make = make](benchmark::State& s) { scrolls(s, make, 160); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PicturePageScroll/" + name).c_str(),
                                     [make = make](benchmark::State& s) { scrolls(s, make, 1600); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("PictureLineScrollThrough/" + name).c_str(),
            [make = make](benchmark::State& s) { scrollsThrough(s, make, 160); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
        benchmark::RegisterBenchmark(
            ("PicturePageScrollThrough/" + name).c_str(),
            [make = make](benchmark::State& s) { scrollsThrough(s, make, 1600); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
        benchmark::RegisterBenchmark(("PictureFade/" + name).c_str(),
                                     [make = make](benchmark::State& s) { fade(s, make); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
}

const int registered = (registerAll(), 0);

}  // namespace
}  // namespace arblex
