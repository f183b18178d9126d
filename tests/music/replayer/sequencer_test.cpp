/*
 * Builds small songs and checks the order in which their rows are played. The flow tests run a
 * song through OfflineEngine, take its row trace as text and fold it with summary into a short
 * string to compare. The last tests load a module and call sequencerTick directly, to look at
 * channel and song state that the trace does not print; for them the stopped flag must be cleared
 * by hand.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "music/module/module_builder.h"
#include "music/replayer/replayer_fixture.h"
#include "offline_run.h"

namespace arblex {
namespace {

using test::Cell;
using test::ModuleBuilder;

// The row trace of a song, as the renderer prints it.
std::string rowTrace(const ModuleBuilder& b, uint64_t maxTicks) {
    OfflineEngine engine;
    uint16_t errorCode = 0;
    if (!engine.start(b.write("song.mod").c_str(), errorCode)) return "load failed";
    char* text = nullptr;
    size_t size = 0;
    // The stream allocates the buffer itself and updates text and size on a flush or close, so
    // they are read after fclose, and the buffer has to be freed here.
    std::FILE* out = open_memstream(&text, &size);
    traceRows(engine, maxTicks, out);
    std::fclose(out);
    std::string trace(text, size);
    std::free(text);
    return trace;
}

// "position:row" per row time, runs of rows of one position folded into
// "p:first-last", delay passes marked D, then "end" or "cut".
std::string summary(const std::string& trace) {
    std::istringstream lines(trace);
    std::string line;
    std::ostringstream out;
    int runPosition = -1, runFirst = 0, runLast = 0;
    // Writes the open run, if there is one, and closes it, so it may be called again without
    // printing twice.
    auto flush = [&] {
        if (runPosition < 0) return;
        out << runPosition << ':' << runFirst;
        if (runLast != runFirst) out << '-' << runLast;
        out << ' ';
        runPosition = -1;
    };
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        // These lines have no row fields, so they are caught before the numbers are read. The last
        // run is still open and is written first.
        if (first == "end" || first == "cut") {
            flush();
            out << first;
            break;
        }
        // A line such as "12 0 1 6 F" is tick, position, row, speed and kind. The tick is already
        // in first, and the speed is read just to get to the kind.
        int position, row, speed;
        char kind;
        fields >> position >> row >> speed >> kind;
        // A delay pass neither joins nor opens a run, so each one stays visible and the next row
        // begins a new run.
        if (kind == 'D') {
            flush();
            out << position << ':' << row << "D ";
        } else if (position == runPosition && row == runLast + 1) {
            runLast = row;
        } else {
            flush();
            runPosition = position;
            runFirst = runLast = row;
        }
    }
    return out.str();
}

class SequencerTest : public test::EngineTest {};

struct Song {
    const char* name;
    std::function<void(ModuleBuilder&)> build;
    std::string expected;
};

// Every song sets speed 1 on its first row, so that each tick is a row time.
ModuleBuilder fastSong(uint8_t length) {
    ModuleBuilder b;
    b.songLength = length;
    // This sits in the last of the four channels, counted from 0. The songs place their own cells
    // in channels 0 to 2, because a second cell in this place would replace the speed command.
    b.cell(0, 0, 3, {0, 0, 0xF, 0x01});
    return b;
}

TEST_F(SequencerTest, FlowOfSmallSongs) {
    const Song songs[] = {
        {"a plain pattern", [](ModuleBuilder&) {}, "0:0-63 end"},
        {"EE3 holds the row for 3 more row times",
         [](ModuleBuilder& b) {
             b.cell(0, 2, 0, {0, 0, 0xE, 0xE3});
         },
         "0:0-2 0:2D 0:2D 0:2D 0:3-63 end"},
        {"EE0 holds nothing",
         [](ModuleBuilder& b) {
             b.cell(0, 2, 0, {0, 0, 0xE, 0xE0});
         },
         "0:0-63 end"},
        {"E60 on row 8 and E62 on row 15 play rows 8 to 15 three times",
         [](ModuleBuilder& b) {
             // A count of 2 means two jumps back after the first pass, and the last pass runs on
             // to row 63.
             b.cell(0, 8, 1, {0, 0, 0xE, 0x60});
             b.cell(0, 15, 1, {0, 0, 0xE, 0x62});
         },
         "0:0-15 0:8-15 0:8-63 end"},
        {"a loop jump on row 63 comes before the end of the pattern",
         [](ModuleBuilder& b) {
             // If the pattern end came first, the song would be over after one pass.
             b.cell(0, 60, 0, {0, 0, 0xE, 0x60});
             b.cell(0, 63, 0, {0, 0, 0xE, 0x61});
         },
         "0:0-63 0:60-63 end"},
        {"the loop start row of a channel carries over into the next pattern",
         [](ModuleBuilder& b) {
             b.songLength = 2;
             b.orderTable[1] = 1;
             b.cell(0, 5, 0, {0, 0, 0xE, 0x60});
             b.cell(1, 10, 0, {0, 0, 0xE, 0x61});
         },
         "0:0-63 1:0-10 1:5-63 end"},
        {"E62 without E60 loops from row 0",
         [](ModuleBuilder& b) {
             b.cell(0, 3, 2, {0, 0, 0xE, 0x61});
         },
         "0:0-3 0:0-63 end"},
        {"Bxx equal to the song length ends the song",
         [](ModuleBuilder& b) {
             b.songLength = 2;
             b.cell(0, 5, 0, {0, 0, 0xB, 0x02});
         },
         "0:0-5 end"},
        {"D32 goes to row 32 of the next position",
         [](ModuleBuilder& b) {
             b.songLength = 2;
             b.orderTable[1] = 1;
             // The digits are read as decimal, so 0x32 is row 32 and not 50.
             b.cell(0, 0, 0, {0, 0, 0xD, 0x32});
         },
         "0:0 1:32-63 end"},
        {"B05 then D10 gives position 5, row 10",
         [](ModuleBuilder& b) {
             b.songLength = 6;
             b.orderTable[5] = 1;
             // Channels are handled in order and both commands write the target. The break changes
             // just the row, while a Bxx also puts the row back to 0, so the later one decides the
             // row.
             b.cell(0, 0, 0, {0, 0, 0xB, 0x05});
             b.cell(0, 0, 1, {0, 0, 0xD, 0x10});
         },
         "0:0 5:10-63 end"},
        {"D10 then B05 gives position 5, row 0",
         [](ModuleBuilder& b) {
             b.songLength = 6;
             b.orderTable[5] = 1;
             b.cell(0, 0, 0, {0, 0, 0xD, 0x10});
             b.cell(0, 0, 1, {0, 0, 0xB, 0x05});
         },
         "0:0 5:0-63 end"},
        {"a break on the last position ends the song",
         [](ModuleBuilder& b) {
             b.cell(0, 3, 0, {0, 0, 0xD, 0x00});
         },
         "0:0-3 end"},
        {"a break with a delay holds the next position's row and skips it",
         [](ModuleBuilder& b) {
             b.songLength = 2;
             b.orderTable[1] = 1;
             b.cell(0, 1, 0, {0, 0, 0xD, 0x00});
             b.cell(0, 1, 1, {0, 0, 0xE, 0xE2});
         },
         "0:0-1 1:0D 1:0D 1:1-63 end"},
        {"an order entry without a pattern plays empty rows",
         [](ModuleBuilder& b) {
             b.songLength = 2;
             // The builder ignores entries of 128 and above when it counts patterns, so the file
             // has no data for this one.
             b.orderTable[1] = 200;
         },
         "0:0-63 1:0-63 end"},
    };
    for (const Song& song : songs) {
        ModuleBuilder b = fastSong(1);
        song.build(b);
        EXPECT_EQ(summary(rowTrace(b, 2000)), song.expected) << song.name;
    }
}

TEST_F(SequencerTest, FirstRowComesOnTheSpeedthTickAndTheSpeedCountsRowTimes) {
    ModuleBuilder b;
    // At the starting speed of 6, row n comes on tick 6 x (n + 1), so row 63 falls on tick 384.
    std::string trace = rowTrace(b, 2000);
    EXPECT_EQ(trace.substr(0, trace.find('\n')), "6 0 0 6 F");
    EXPECT_NE(trace.find("\n12 0 1 6 F\n"), std::string::npos);
    EXPECT_NE(trace.find("\n384 0 63 6 F\nend 384\n"), std::string::npos);

    struct Case {
        uint8_t parameter;
        const char* secondRow;
    };
    // Row 0 still comes on tick 6, and the new speed sets the distance to row 1: 6 + 1 = 7 and 6 +
    // 31 = 37. Parameters 0x00 and 0x20 leave 6, so 12.
    for (Case c : {Case{0x01, "\n7 0 1 1 F\n"}, Case{0x1F, "\n37 0 1 31 F\n"},
                   Case{0x00, "\n12 0 1 6 F\n"}, Case{0x20, "\n12 0 1 6 F\n"}}) {
        ModuleBuilder s;
        s.cell(0, 0, 2, {0, 0, 0xF, c.parameter});
        EXPECT_NE(rowTrace(s, 100).find(c.secondRow), std::string::npos) << int(c.parameter);
    }
}

TEST_F(SequencerTest, SongLengthZeroPlaysAll128PositionsAndAbove127NeverEnds) {
    ModuleBuilder all = fastSong(0);
    // All order entries are 0, so this break acts at each position and leaves after one row.
    all.cell(0, 0, 0, {0, 0, 0xD, 0x00});
    std::string expected;
    for (int p = 0; p < 128; ++p) expected += std::to_string(p) + ":0 ";
    EXPECT_EQ(summary(rowTrace(all, 1000)), expected + "end");

    // The position wraps from 127 to 0 and so never reaches 200. 300 ticks give 295 rows, enough
    // for two full rounds of 128.
    ModuleBuilder endless = fastSong(200);
    endless.cell(0, 0, 0, {0, 0, 0xD, 0x00});
    std::string trace = summary(rowTrace(endless, 300));
    EXPECT_NE(trace.find("126:0 127:0 0:0 1:0 "), std::string::npos);
    EXPECT_EQ(trace.substr(trace.size() - 3), "cut");
}

// The first five ticks at speed 6 are no row times: 135 rows in 140 ticks.
TEST_F(SequencerTest, B00LoopsToTheStartWithoutEnding) {
    ModuleBuilder b = fastSong(2);
    b.orderTable[1] = 1;
    b.cell(1, 0, 0, {0, 0, 0xB, 0x00});
    EXPECT_EQ(summary(rowTrace(b, 140)), "0:0-63 1:0 0:0-63 1:0 0:0-4 cut");
}

// A Bxx in channel 1 does not change the pattern that channels 2 to 4 read.
TEST_F(SequencerTest, PatternIsLookedUpOncePerRowBeforeChannel1) {
    ModuleBuilder b;
    b.songLength = 3;
    b.orderTable[1] = 1;
    // While the row is being read, this leaves the position at 1, one before its target, and
    // position 1 holds pattern 1. A fresh lookup for the next channel would therefore find period
    // 214 instead of 428.
    b.cell(0, 0, 0, {0, 0, 0xB, 0x02});
    b.cell(0, 0, 1, {1, 428, 0, 0});
    b.cell(1, 0, 1, {1, 214, 0, 0});
    b.samples[0] = {16, 0, 64, 0, 0, {}};
    test::loadForPlaying(b, "lookup.mod");
    machine::music.songState.stopped = 0;
    for (int t = 0; t < 6; ++t) sequencerTick();
    EXPECT_EQ(machine::music.songState.songPosition, 2);
    EXPECT_EQ(machine::music.channels[1].period, 428);
}

// The delay passes run the effects at tick 0: the fine slide acts once per pass.
TEST_F(SequencerTest, DelayPassesRepeatTickZeroEffectsButNoNotes) {
    ModuleBuilder b;
    b.cell(0, 0, 0, {0, 0, 0xE, 0xE2});
    b.cell(0, 0, 1, {1, 428, 0xE, 0x12});
    b.samples[0] = {16, 0, 64, 0, 0, {}};
    test::loadForPlaying(b, "delay.mod");
    machine::music.songState.stopped = 0;
    for (int t = 0; t < 6; ++t) sequencerTick();
    EXPECT_EQ(machine::music.channels[1].period, 426);
    machine::music.voices[1].position = 7;
    // Two delay passes of 6 ticks each lower the period by 2 more: 426 - 4 = 422.
    for (int t = 0; t < 12; ++t) sequencerTick();
    EXPECT_EQ(machine::music.channels[1].period, 422);
    EXPECT_EQ(machine::music.voices[1].position, 7) << "the note is not triggered again";
    // One row is 4 channels x 4 bytes, so the offset already points at row 1 and the passes did
    // not move it.
    EXPECT_EQ(machine::music.songState.rowOffset, 16);
}

TEST_F(SequencerTest, StoppedSongTicksChangeNothing) {
    test::loadForPlaying(ModuleBuilder{}, "idle.mod");
    // A loaded song starts out stopped; the comparison below depends on it.
    ASSERT_EQ(machine::music.songState.stopped, 1);
    SongState before = machine::music.songState;
    sequencerTick();
    EXPECT_EQ(machine::music.songState.tick, before.tick);
    EXPECT_EQ(machine::music.songState.rowOffset, before.rowOffset);
}

}  // namespace
}  // namespace arblex
