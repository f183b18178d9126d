// Bytes the presenter sends for the viewer's scrolls on article 9 (the
// longest; art at its top, text below), at its top and on the way through it
// and back, and for a whole fade of the title screen, per kind of terminal.
// "diff-only" is the frame diff without the terminal's scrolling;
// "no-palette" a terminal that did not say its colours, so fades go cell by cell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "content/article_table.h"
#include "content/stored_screens.h"
#include "host/terminal/terminal_frame.h"
#include "host/terminal/terminal_probe.h"
#include "issue_screens.h"
#include "pc/vga.h"
#include "reader/viewer.h"

namespace arblex {
namespace {

// What the end adds where the palette was set: the picture in the terminal's
// own colours, and its 16 colours back as xterm says them.
size_t closingBytes(const TerminalProfile& profile, const VgaState& v) {
    if (!profile.setsPalette) return 0;
    ProbeResult said;
    said.palette = true;
    said.colours.fill("rgb:0000/0000/0000");
    return pictureInOwnColours(profile, snapshotOf(v)).size() + paletteRestore(said).size();
}

// Scrolls down and back up by `distance` bytes, counting the bytes per scroll.
void scrollsAtTop(benchmark::State& state, const TerminalProfile& profile, uint16_t distance) {
    VgaState top = viewerAt(0), moved = viewerAt(distance);
    TerminalFrame frame(profile);
    std::string out;
    frame.paint(snapshotOf(top), out);
    size_t bytes = 0;
    bool down = true;
    for (auto _ : state) {
        out.clear();
        frame.paint(snapshotOf(down ? moved : top), out);
        bytes += out.size();
        down = !down;
    }
    state.counters["bytes_per_scroll"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

// Scrolls through the whole article by `distance` and back, as the viewer moves.
void scrollsThrough(benchmark::State& state, const TerminalProfile& profile, uint16_t distance) {
    const uint16_t last = static_cast<uint16_t>(articleTable.size[article] - windowBytes);
    std::vector<VgaState> screens;
    for (int offset = 0;; offset += distance) {
        screens.push_back(viewerAt(static_cast<uint16_t>(std::min<int>(offset, last))));
        if (offset >= last) break;
    }
    for (size_t k = screens.size() - 1; k-- > 0;) screens.push_back(screens[k]);
    size_t bytes = 0, count = 0;
    for (auto _ : state) {
        TerminalFrame frame(profile);
        std::string out;
        frame.paint(snapshotOf(screens[0]), out);
        for (size_t k = 1; k < screens.size(); ++k) {
            out.clear();
            frame.paint(snapshotOf(screens[k]), out);
            bytes += out.size();
            ++count;
        }
    }
    state.counters["bytes_per_scroll"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(count));
}

// The 63 steps of a fade-out of the title screen, in bytes for the whole fade.
void fade(benchmark::State& state, const TerminalProfile& profile) {
    VgaState v{};
    std::memcpy(v.textMemory, menuScreen.cells, sizeof v.textMemory);
    size_t bytes = 0;
    for (auto _ : state) {
        loadEgaColours(v.dac);
        TerminalFrame frame(profile);
        std::string out;
        frame.paint(snapshotOf(v), out);
        for (int step = 0; step < 63; ++step) {
            for (int k = 3; k < 768; ++k) v.dac[k] = v.dac[k] > 0 ? v.dac[k] - 1 : 0;
            out.clear();
            frame.paint(snapshotOf(v), out);
            bytes += out.size();
        }
    }
    state.counters["bytes_per_fade"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

// One 63-step fade in of a screen from black, then (closing) preceded by
// the menu's fade out: each step one frame, as at a retrace per step.
void fadeIn(TerminalFrame& frame, VgaState& v, const TextScreen& screen, size_t& bytes) {
    std::memcpy(v.textMemory, screen.cells, sizeof v.textMemory);
    uint8_t target[768];
    loadEgaColours(target);
    std::memset(v.dac, 0, sizeof v.dac);
    std::string out;
    for (int step = 0; step < 63; ++step) {
        for (int k = 0; k < 768; ++k) v.dac[k] += v.dac[k] < target[k];
        out.clear();
        frame.paint(snapshotOf(v), out);
        bytes += out.size();
    }
}

void fadeOut(TerminalFrame& frame, VgaState& v, size_t& bytes) {
    std::string out;
    for (int step = 0; step < 63; ++step) {
        for (int k = 3; k < 768; ++k) v.dac[k] = v.dac[k] > 0 ? v.dac[k] - 1 : 0;
        out.clear();
        frame.paint(snapshotOf(v), out);
        bytes += out.size();
    }
}

void screenFades(benchmark::State& state, const TerminalProfile& profile, bool closing,
                 double goalKb) {
    size_t bytes = 0;
    for (auto _ : state) {
        VgaState v{};
        loadEgaColours(v.dac);
        std::memcpy(v.textMemory, menuScreen.cells, sizeof v.textMemory);
        TerminalFrame frame(profile);
        std::string out;
        frame.paint(snapshotOf(v), out);
        if (closing) fadeOut(frame, v, bytes);
        fadeIn(frame, v, closing ? exitScreen : menuScreen, bytes);
        if (closing) bytes += closingBytes(profile, v);
    }
    double kb = static_cast<double>(bytes) / static_cast<double>(state.iterations()) / 1000.0;
    state.counters["kb_per_fade"] = kb;
    if (goalKb > 0) state.SetLabel("goal <= " + std::to_string(static_cast<int>(goalKb)) + " KB");
}

const ColourDepth depths[] = {ColourDepth::trueColour, ColourDepth::xterm256, ColourDepth::ansi16,
                              ColourDepth::linuxConsole};

// Each depth as a terminal that passed the start-up probe has it (scrolling
// by line feed and reverse index, CSI n b but on the console, its colours
// set); "/no-repeat" as one without CSI n b, "/diff-only" without scrolling,
// "/neither" as one that failed or never answered the probe, "/no-palette"
// as one that passed it but did not say its colours.
void registerAll() {
    for (ColourDepth depth : depths) {
        const bool console = depth == ColourDepth::linuxConsole;
        const std::string name = colourDepthName(depth);
        const ScrollForm form = ScrollForm::index;
        std::vector<std::pair<std::string, TerminalProfile>> variants = {
            {"", profileOf(depth, form, !console)},
            {"/diff-only", profileOf(depth, ScrollForm::none, !console)}};
        if (!console) {
            variants.push_back({"/no-repeat", profileOf(depth, form, false)});
            variants.push_back({"/neither", profileOf(depth, ScrollForm::none, false)});
            TerminalProfile cellByCell = profileOf(depth, form, true);
            cellByCell.setsPalette = false;
            variants.push_back({"/no-palette", cellByCell});
        }
        for (auto [what, distance] :
             {std::pair{"LineScroll", 160}, std::pair{"PageScroll", 1600}}) {
            auto d = static_cast<uint16_t>(distance);
            for (const auto& [variant, profile] : variants) {
                std::string suffix = "/" + name + variant;
                benchmark::RegisterBenchmark(
                    ("Article9" + std::string(what) + "AtTop" + suffix).c_str(),
                    [=](benchmark::State& s) { scrollsAtTop(s, profile, d); });
                benchmark::RegisterBenchmark(
                    ("Article9" + std::string(what) + "Through" + suffix).c_str(),
                    [=](benchmark::State& s) { scrollsThrough(s, profile, d); });
            }
        }
        for (const auto& [variant, profile] : variants) {
            if (variant == "/diff-only" || variant == "/neither") continue;
            TerminalProfile still = profile;
            still.scroll = ScrollForm::none;
            benchmark::RegisterBenchmark(("TitleScreenFade/" + name + variant).c_str(),
                                         [=](benchmark::State& s) { fade(s, still); });
            const bool truecolour = depth == ColourDepth::trueColour && variant != "/no-palette";
            benchmark::RegisterBenchmark(
                ("MenuFadeIn/" + name + variant).c_str(),
                [=](benchmark::State& s) { screenFades(s, still, false, truecolour ? 60 : 0); });
            benchmark::RegisterBenchmark(
                ("ClosingFades/" + name + variant).c_str(),
                [=](benchmark::State& s) { screenFades(s, still, true, truecolour ? 100 : 0); });
        }
    }
}

const int registered = (registerAll(), 0);

}  // namespace
}  // namespace arblex
