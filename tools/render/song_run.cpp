/*
 * Plays a song through the engine tick by tick, gathers its length, way of ending and commands in
 * a SongRun, and puts that into words. playSong gets each tick's earlier state from runTicks and
 * reads the channels as they stand after it. describeSongRun formats the result, with
 * songCentiseconds turning ticks into time.
 */
#include "song_run.h"

#include <cstdio>

#include "music/state/engine.h"
#include "pc/timer.h"

namespace arblex {
namespace {

// Splits the two words back into the cell's four bytes, high byte first.
PatternCell currentCell(const ChannelState& channel) {
    return decodeCell({static_cast<uint8_t>(channel.noteWord >> 8),
                       static_cast<uint8_t>(channel.noteWord & 0xFF),
                       static_cast<uint8_t>(channel.commandWord >> 8),
                       static_cast<uint8_t>(channel.commandWord & 0xFF)});
}

// E6x goes to slot 16 + 6 = 22, so slot 14 stays at zero.
size_t commandSlot(const PatternCell& cell) {
    return cell.command == 0xE ? 16 + (cell.parameter >> 4) : cell.command;
}

}  // namespace

SongRun playSong(OfflineEngine& engine, uint64_t maxTicks) {
    SongRun run;
    const ChannelState* channels = engine.music().channels;
    RowReturns returns;
    run.ticks = runTicks(engine, maxTicks, run.ended, [&](uint64_t n, const TickBefore& tick) {
        // Tested first, so the tick that returns adds neither a row time nor commands; false stops
        // the run.
        if (returns.returnsAt(tick, n)) {
            run.returned = true;
            run.loopPosition = returns.position();
            run.loopRow = returns.row();
            run.loopTick = returns.firstFetchTick();
            return false;
        }
        const SongState& before = tick.song;
        // With speed 6, ticks 0 to 4 leave here and tick 5 goes on to count a row time. The cast
        // keeps the sum in a byte, so 255 is followed by 0.
        if (static_cast<uint8_t>(before.tick + 1) < before.speed) return true;
        ++run.rowTimes;
        // A pattern delay fills a row time without a fetch, and counting its cells would add the
        // same commands again.
        if (before.delayCount != 0) return true;
        // A row fetch: the channels hold the cells just played.
        for (size_t c = 0; c < run.lastRow.size(); ++c) {
            const PatternCell cell = currentCell(channels[c]);
            run.lastRow[c] = cell;
            if (cell.command != 0 || cell.parameter != 0) ++run.commands[commandSlot(cell)];
        }
        return true;
    });
    return run;
}

uint64_t songCentiseconds(uint64_t ticks) {
    // The engine's divisor of the timer's input clock sets the rate.
    const MixTiming& timing = machine::music.mixTiming;
    // Multiplying first leaves a single division, so the result is rounded down just once.
    return ticks * timing.samplesPerTick * timing.timerDivisor * 100 / timerInputClock;
}

std::string describeSongRun(const SongRun& run) {
    static const char* const names[16] = {
        "0xy arpeggio",   "1xx portamento up", "2xx portamento down", "3xx tone portamento",
        "4xy vibrato",    "5xy porta+slide",   "6xy vibrato+slide",   "7xy tremolo",
        "8xx (none)",     "9xx sample offset", "Axy volume slide",    "Bxx position jump",
        "Cxx set volume", "Dxy pattern break", "Exy extended",        "Fxx set speed"};
    const uint64_t centiseconds = songCentiseconds(run.ticks);
    char line[128];
    std::snprintf(line, sizeof line, "length: %llu ticks, %llu.%02llu s, %llu row times\n",
                  static_cast<unsigned long long>(run.ticks),
                  static_cast<unsigned long long>(centiseconds / 100),
                  static_cast<unsigned long long>(centiseconds % 100),
                  static_cast<unsigned long long>(run.rowTimes));
    std::string text = line;
    if (run.ended) {
        text += "end: end of the order list\n";
    } else if (run.returned) {
        const uint64_t at = songCentiseconds(run.loopTick);
        std::snprintf(line, sizeof line,
                      "end: returns to position %u, row %u, first played at %llu.%02llu s\n",
                      run.loopPosition, run.loopRow, static_cast<unsigned long long>(at / 100),
                      static_cast<unsigned long long>(at % 100));
        text += line;
    } else {
        text += "end: still playing at the limit\n";
    }
    text += "commands played:\n";
    for (size_t i = 0; i < commandSlots; ++i) {
        if (run.commands[i] == 0) continue;
        // E, the digit, x and 19 blanks make 22 columns, in line with the names above; slot 22
        // prints as E6x.
        if (i < 16)
            std::snprintf(line, sizeof line, "  %-22s %llu\n", names[i],
                          static_cast<unsigned long long>(run.commands[i]));
        else
            std::snprintf(line, sizeof line, "  E%zXx%-19s %llu\n", i - 16, "",
                          static_cast<unsigned long long>(run.commands[i]));
        text += line;
    }
    return text;
}

}  // namespace arblex
