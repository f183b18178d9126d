#include "song_stats.h"

#include <cstdio>

namespace arblex::modc {
namespace {

constexpr uint32_t rowLimit = 100000;  // well past any song that ends

struct Flow {
    int speed = 6;  // what the loader sets
    int targetRow = 0;
    bool jump = false;
    bool loopJump = false;
    int delay = 0;
    int position = 0;
    std::array<int, channelCount> loopRow{};
    std::array<int, channelCount> loopCount{};
};

void rowCommand(const Cell& cell, int channel, int row, Flow& flow) {
    const int x = cell.parameter >> 4;
    const int y = cell.parameter & 15;
    switch (cell.command) {
        case 0xB:
            flow.position = (cell.parameter - 1) & 0xFF;
            flow.targetRow = 0;
            flow.jump = true;
            break;
        case 0xD:
            flow.targetRow = x * 10 + y <= 63 ? x * 10 + y : 0;
            flow.jump = true;
            break;
        case 0xF:
            if (cell.parameter >= 1 && cell.parameter <= 31) flow.speed = cell.parameter;
            break;
        case 0xE:
            if (x == 6) {
                bool jump = false;
                if (y == 0) {
                    flow.loopRow[channel] = row;
                } else if (flow.loopCount[channel] == 0) {
                    flow.loopCount[channel] = y;
                    jump = true;
                } else {
                    jump = --flow.loopCount[channel] != 0;
                }
                if (jump) {
                    flow.targetRow = flow.loopRow[channel];
                    flow.loopJump = true;
                }
            } else if (x == 0xE && flow.delay == 0) {
                flow.delay = y;
            }
            break;
        default:
            break;
    }
}

}  // namespace

SongStats playThrough(const ModuleImage& module) {
    SongStats stats;
    Flow flow;
    const int songLength = int(module.orders.size());
    int row = 0;
    while (stats.rows < rowLimit) {
        const Pattern& pattern = module.patterns[module.orders[size_t(flow.position)]];
        flow.delay = 0;
        stats.lastRow = pattern[size_t(row)];
        for (int c = 0; c < channelCount; ++c) {
            const Cell& cell = pattern[size_t(row)][size_t(c)];
            if (cell.command == 0xE)
                ++stats.commands[16 + (cell.parameter >> 4)];
            else if (cell.command != 0 || cell.parameter != 0)
                ++stats.commands[cell.command];
            rowCommand(cell, c, row, flow);
        }
        stats.rows += uint32_t(1 + flow.delay);
        stats.ticks += uint32_t(flow.speed * (1 + flow.delay));
        ++row;
        if (flow.loopJump) {
            flow.loopJump = false;
            row = flow.targetRow;
            flow.targetRow = 0;
        }
        if (row >= rowsPerPattern || flow.jump) {
            row = flow.targetRow;
            flow.targetRow = 0;
            flow.jump = false;
            flow.position = (flow.position + 1) & 0x7F;
            if (flow.position == songLength) {
                stats.ends = true;
                break;
            }
        }
    }
    return stats;
}

std::string describe(const SongStats& stats) {
    static const char* const names[16] = {
        "0xy arpeggio",   "1xx portamento up", "2xx portamento down", "3xx tone portamento",
        "4xy vibrato",    "5xy porta+slide",   "6xy vibrato+slide",   "7xy tremolo",
        "8xx (none)",     "9xx sample offset", "Axy volume slide",    "Bxx position jump",
        "Cxx set volume", "Dxy pattern break", "Exy extended",        "Fxx set speed"};
    std::string text;
    char line[96];
    for (int i = 0; i < 32; ++i) {
        if (stats.commands[size_t(i)] == 0) continue;
        if (i < 16)
            std::snprintf(line, sizeof line, "%-22s %u\n", names[i], stats.commands[size_t(i)]);
        else
            std::snprintf(line, sizeof line, "E%Xx%-19s %u\n", i - 16, "",
                          stats.commands[size_t(i)]);
        text += line;
    }
    // The sequencer runs 15909.07 / 318 = 50.03 ticks a second.
    const uint32_t centiseconds = uint32_t(uint64_t(stats.ticks) * 318 * 75 * 100 / 1193180);
    std::snprintf(line, sizeof line, "%s: %u rows, %u ticks, %u.%02u s\n",
                  stats.ends ? "ends" : "does not end", stats.rows, stats.ticks, centiseconds / 100,
                  centiseconds % 100);
    return text + line;
}

}  // namespace arblex::modc
