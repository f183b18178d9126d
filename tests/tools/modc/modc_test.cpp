// Notes, rows and cells as the tool reads and encodes them.
#include <gtest/gtest.h>

#include "module_image.h"
#include "pattern_text.h"
#include "periods.h"
#include "source_error.h"
#include "synth.h"

namespace arblex::modc {
namespace {

TEST(ParseNote, NamesMapToFinetuneZeroPeriods) {
    struct Case {
        const char* text;
        int firstOctave;
        uint16_t period;
    };
    // The second argument says which octave number stands for the lowest octave, so C-1 in our
    // naming and C-4 from a clipboard are both 856. An octave up halves the period, to 428. Dots
    // and dashes both give 0, which means no note.
    const Case cases[] = {
        {"C-1", ownFirstOctave, 856},       {"C#1", ownFirstOctave, 808},
        {"A-2", ownFirstOctave, 254},       {"c-2", ownFirstOctave, 428},
        {"G#2", ownFirstOctave, 269},       {"B-3", ownFirstOctave, 113},
        {"C-4", clipboardFirstOctave, 856}, {"C-5", clipboardFirstOctave, 428},
        {"B-6", clipboardFirstOctave, 113}, {"...", ownFirstOctave, 0},
        {"---", clipboardFirstOctave, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parseNote(c.text, c.firstOctave), c.period) << c.text;
}

TEST(ParseNote, RefusesWhatIsNoNoteOfTheThreeOctaves) {
    // In turn: octaves outside 1..3, sharps that do not exist, an unknown letter, a wrong
    // separator, text too short or too long, and a mark that is not one of the empty cells.
    for (const char* text : {"C-4", "C-0", "B-9", "E#2", "B#2", "H-2", "C+2", "C-", "C-22", "==="})
        EXPECT_THROW(parseNote(text, ownFirstOctave), SourceError) << text;
    // C-3 is valid in our own naming but lies one octave below the clipboard's lowest.
    EXPECT_THROW(parseNote("C-3", clipboardFirstOctave), SourceError);
}

TEST(ParseRow, OwnRowWithRowNumber) {
    // The leading 05 has to agree with the row number passed in. Command letters may be lower
    // case, as in c20.
    const Row row = parseRow("05  C-2 01 A04 | ... .. ... | E-3 17 c20 | --- -- 037", 5);
    EXPECT_EQ(row[0].period, 428);
    EXPECT_EQ(row[0].sample, 1);
    EXPECT_EQ(row[0].command, 0xA);
    EXPECT_EQ(row[0].parameter, 0x04);
    EXPECT_EQ(row[1].period, 0);
    EXPECT_EQ(row[1].sample, 0);
    EXPECT_EQ(row[2].sample, 17);  // decimal
    EXPECT_EQ(row[2].command, 0xC);
    EXPECT_EQ(row[2].parameter, 0x20);
    EXPECT_EQ(row[3].command, 0);
    // Command digits are hexadecimal, unlike the sample number, so 037 is command 0 with parameter
    // 0x37.
    EXPECT_EQ(row[3].parameter, 0x37);
}

TEST(ParseRow, ClipboardRowTakesTrackerOctavesAndVolumeColumn) {
    // A clipboard cell is 11 characters without gaps: note 3, sample 2, volume 3, command 3.
    // E-612v32... is therefore note E-6, sample 12, volume 32 and no command.
    const Row row = parseRow("|C-501...A04|E-612v32...|...........|F#409...F06|", 0);
    EXPECT_EQ(row[0].period, 428);
    EXPECT_EQ(row[0].sample, 1);
    EXPECT_EQ(row[0].command, 0xA);
    EXPECT_EQ(row[1].period, 170);  // E-3 in our own naming
    EXPECT_EQ(row[1].sample, 12);
    EXPECT_EQ(row[1].command, 0xC);  // the volume column becomes Cxx
    // The volume column is decimal, so v32 is stored as 32, which is 0x20.
    EXPECT_EQ(row[1].parameter, 32);
    EXPECT_EQ(row[2].period, 0);
    EXPECT_EQ(row[3].period, 604);
    EXPECT_EQ(row[3].parameter, 0x06);
}

TEST(ParseRow, BadCellsNameTheirChannel) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Channels are counted from 1. Sample 32 and volume 70 are past their limits of 31 and 64. A
    // volume beside a command is refused because the volume would itself become a command, and a
    // cell holds only one.
    const Case cases[] = {
        {"C-2 01 A04 | ... .. ... | ... 32 ... | ... .. ...", "channel 3: bad sample number"},
        {"C-2 01 A04 | ... .. G00 | ... .. ... | ... .. ...", "channel 2: bad command"},
        {"C-2 01 A04 | ... .. ... | ... .. ... | H-2 .. ...", "channel 4: bad note"},
        {"C-2 01 A04 | ... .. ... | ... .. ...", "needs 4 cells"},
        {"07 C-2 01 A04 | ... .. ... | ... .. ... | ... .. ...", "row number 07"},
        {"|C-501v70...|...........|...........|...........|", "channel 1: bad volume"},
        {"|C-501v20A04|...........|...........|...........|", "volume 'v20' and a command"},
        {"|C-501...A04|...........|...........|", "3 channels"},
    };
    for (const Case& c : cases) {
        try {
            // Row 6 is expected, so a line numbered 07 is refused, while lines without a number
            // pass that check.
            parseRow(c.line, 6);
            // Reached only if parseRow accepts the line.
            ADD_FAILURE() << c.line;
        } catch (const SourceError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(ClipboardText, RowsPasteBackToTheSameCells) {
    // The braces zero all 64 rows, which matters because every cell is compared below.
    Pattern pattern{};
    // Fields are sample, period, command, parameter. The row mixes a full cell, an empty one, the
    // highest sample with the shortest period, and a command without a note. The cell set in row
    // 63 shows that the last row is written too.
    pattern[0] = {Cell{1, 428, 0xA, 0x04}, Cell{}, Cell{31, 113, 0, 0x37}, Cell{0, 0, 0xE, 0x60}};
    pattern[63][1] = {12, 856, 0xF, 0x06};
    const std::string text = clipboardText(pattern);
    // The heading is 19 characters with its line end at index 19, so a search from 20 finds the
    // end of the first row.
    EXPECT_EQ(text.substr(0, text.find('\n', 20) + 1),
              "ModPlug Tracker MOD\n|C-501...A04|...........|B-631...037|........E60\n");
    size_t start = text.find('\n') + 1;
    for (int r = 0; r < rowsPerPattern; ++r) {
        const size_t end = text.find('\n', start);
        const Row row = parseRow(std::string_view(text).substr(start, end - start), r);
        for (int c = 0; c < channelCount; ++c) {
            EXPECT_EQ(row[c].period, pattern[r][c].period) << r;
            EXPECT_EQ(row[c].sample, pattern[r][c].sample) << r;
            EXPECT_EQ(row[c].command, pattern[r][c].command) << r;
            EXPECT_EQ(row[c].parameter, pattern[r][c].parameter) << r;
        }
        start = end + 1;
    }
}

// A sample of one full-level tone of the given cycle in bytes.
SampleDefinition oneTone(Wave wave, uint32_t cycle, int length) {
    Layer tone;
    tone.wave = wave;
    tone.level = 127;
    // Equal start and end steps hold the pitch still for the whole sample.
    tone.stepFrom = tone.stepTo = cycleStep(cycle, 1);
    SampleDefinition sample;
    sample.length = length;
    sample.layers = {tone};
    return sample;
}

TEST(Synthesize, LoopedSquareRepeatsEveryCycle) {
    const std::vector<int8_t> data = synthesize(oneTone(Wave::square, 32, 512));
    ASSERT_EQ(data.size(), 512u);
    EXPECT_EQ(data[0], 126);
    // A cycle of 32 bytes is 16 high and 16 low, so byte 16 is the first low one.
    EXPECT_EQ(data[16], -127);
    // Exact equality over all 16 cycles shows that the phase gathers no rounding error.
    for (size_t i = 0; i + 32 < data.size(); ++i) ASSERT_EQ(data[i], data[i + 32]) << i;
}

TEST(Synthesize, DecayEndsInSilenceAndLayersAddWithClipping) {
    SampleDefinition sample = oneTone(Wave::saw, 50, 1000);
    // The decay is set before the layer is copied, so both layers fade out by byte 900.
    sample.layers[0].decay = 900;
    sample.layers.push_back(sample.layers[0]);
    const std::vector<int8_t> data = synthesize(sample);
    // Byte 49 ends the first 50-byte cycle, where the saw is near its peak and has hardly decayed.
    // The sum of two goes past 127 and must be held there, not wrap to a negative value.
    EXPECT_EQ(data[49], 127);  // two full saws clip at the top
    for (size_t i = 900; i < data.size(); ++i) ASSERT_EQ(data[i], 0) << i;
}

}  // namespace
}  // namespace arblex::modc
