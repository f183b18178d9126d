/*
 * Checks how a module file becomes sample and pattern blocks in the machine's memory, and how
 * those blocks are given back. A test shapes a file with ModuleBuilder, writes it, loads it
 * through the fixture and then looks at machine::music, the blocks and errorCode. Failures are
 * brought about by refusing the nth call of one service, so those tests depend on the order of the
 * loader's calls. The base fixture resets the machine around a whole test; loops over several
 * files reset it themselves for each case.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dos/faults.h"
#include "dos/memory.h"
#include "music/module/engine_fixture.h"
#include "music/module/module.h"
#include "music/module/module_builder.h"
#include "music/player.h"
#include "music/replayer/song.h"
#include "music/sound/playback.h"

namespace arblex {
namespace {

using test::ModuleBuilder;

class LoaderTest : public test::EngineTest {
  protected:
    // A 31-sample module with one pattern, two samples and an empty slot between.
    static ModuleBuilder twoSamples() {
        // Sample fields are length, finetune, volume, repeat start and repeat length, with lengths
        // in words, then the data. Empty data lets the builder fill in bytes counting up from 1,
        // which the tests below rely on.
        ModuleBuilder b;
        b.cell(0, 0, 0, {1, 428, 0xC, 0x20});
        b.samples[0] = {16, 3, 40, 2, 8, {}};
        b.samples[1] = {0, 0, 0, 0x1234, 0x0005, {}};  // empty, with loop words to swap
        b.samples[2] = {33, 0, 64, 0, 1, {}};
        return b;
    }

    bool load(const std::string& path) { return loadModule(path.c_str(), errorCode); }

    // Nothing the loader took is still held and the tables name no block.
    void expectNothingHeld(uint32_t freeBefore) {
        // Compares with a count taken before the load, so a block that was dropped from the tables
        // without being freed shows up too.
        EXPECT_EQ(freeParagraphs(), freeBefore);
        for (uint16_t block : machine::music.sampleBlocks) EXPECT_EQ(block, 0);
        for (uint16_t block : machine::music.patternBlocks) EXPECT_EQ(block, 0);
    }

    uint16_t errorCode = 0;
};

TEST_F(LoaderTest, LoadsThirtyOneSampleModuleWithNativeWordsAndSizedBlocks) {
    ModuleBuilder b = twoSamples();
    ASSERT_TRUE(load(b.write("two.mod")));
    EXPECT_EQ(machine::music.moduleLayout.sampleSlots, 31);
    EXPECT_EQ(machine::music.moduleLayout.headerSize, 1084);
    EXPECT_EQ(machine::music.patternCount, 1);
    EXPECT_EQ(machine::music.songState.songReady, 1);
    EXPECT_EQ(machine::music.songState.speed, 6);
    EXPECT_EQ(machine::music.songState.stopped, 1);

    // sampleInfo counts samples from 1 while sampleBlocks counts from 0, so sampleInfo(2) and
    // sampleBlocks[1] are the same slot.
    SampleInfo first = sampleInfo(1);
    EXPECT_EQ(first.length, 16);
    EXPECT_EQ(first.finetune, 3);
    EXPECT_EQ(first.volume, 40);
    EXPECT_EQ(first.repeatStart, 2);
    EXPECT_EQ(first.repeatLength, 8);
    // The empty slot takes no block, but its words are turned all the same.
    EXPECT_EQ(machine::music.sampleBlocks[1], 0);
    EXPECT_EQ(sampleInfo(2).repeatStart, 0x1234);
    EXPECT_EQ(sampleInfo(2).repeatLength, 5);

    // ((length >> 4) + 1) * 2 units: 64 bytes for 16 words, 96 bytes for 33 words.
    EXPECT_EQ(blockBytes(machine::music.sampleBlocks[0]), 64u);
    EXPECT_EQ(blockBytes(machine::music.sampleBlocks[2]), 96u);
    // 64 rows of 4 channels at 4 bytes make 1024, and the block is 16 bytes larger.
    EXPECT_EQ(blockBytes(machine::music.patternBlocks[0]), 1040u);
    const uint8_t* data = blockData(machine::music.sampleBlocks[2]);
    // 33 words are 66 bytes, so index 65 is the last sample byte and the other 30 of the 96 are
    // slack.
    for (int i = 0; i < 66; ++i) ASSERT_EQ(data[i], static_cast<uint8_t>(i + 1)) << i;
    EXPECT_EQ(data[66], 0) << "the slack after the data is cleared";
    const uint8_t* pattern = blockData(machine::music.patternBlocks[0]);
    // The cell as packed in the file: period 428 is 0x1AC, giving 0x01 and 0xAC; sample 1 and
    // effect 0xC share 0x1C; the parameter 0x20 comes last.
    EXPECT_EQ(pattern[0], 0x01);
    EXPECT_EQ(pattern[1], 0xAC);
    EXPECT_EQ(pattern[2], 0x1C);
    EXPECT_EQ(pattern[3], 0x20);
}

TEST_F(LoaderTest, LayoutFollowsTheFirstTwoSignatureBytes) {
    struct Case {
        std::array<char, 4> signature;
        uint16_t slots;
    };
    // "M." and "FL" mean 31 slots whatever follows, even zeros. "M!K!" and "4CHN" fail on those
    // two bytes and fall back to 15.
    for (Case c : {Case{{'M', '.', 'K', '.'}, 31}, Case{{'F', 'L', 'T', '4'}, 31},
                   Case{{'M', '.', 0, 0}, 31}, Case{{'F', 'L', '8', '!'}, 31},
                   Case{{'M', '!', 'K', '!'}, 15}, Case{{'4', 'C', 'H', 'N'}, 15}}) {
        resetAll();
        ModuleBuilder b;
        b.signature = c.signature;
        ASSERT_TRUE(load(b.write("sig.mod")));
        EXPECT_EQ(machine::music.moduleLayout.sampleSlots, c.slots) << c.signature.data();
        // 20 bytes, the 30-byte sample records and 2 more bytes precede the table: 20 + 31 * 30 +
        // 2 = 952 and 20 + 15 * 30 + 2 = 472.
        EXPECT_EQ(machine::music.moduleLayout.orderTableOffset, c.slots == 31 ? 952 : 472);
    }
}

TEST_F(LoaderTest, FifteenSampleModuleLoadsItsPatternsAfterOffset600) {
    ModuleBuilder b;
    b.thirtyOneSamples = false;
    b.songLength = 2;
    // Entry 1 is what makes the loader count two patterns.
    b.orderTable[1] = 1;
    b.cell(1, 63, 3, {0, 0, 0xF, 0x03});
    b.samples[14] = {4, 0, 64, 0, 0, {}};
    ASSERT_TRUE(load(b.write("st.mod")));
    EXPECT_EQ(machine::music.moduleLayout.sampleSlots, 15);
    EXPECT_EQ(songLength(), 2);
    EXPECT_EQ(machine::music.patternCount, 2);
    // Row 63, channel 3, byte 3 is offset 1023, the pattern's last byte, so a pattern read from
    // the wrong place or cut short would show.
    EXPECT_EQ(blockData(machine::music.patternBlocks[1])[63 * 16 + 12 + 3], 0x03);
    EXPECT_EQ(sampleInfo(15).length, 4);
    // 4 words are 8 bytes and the last holds 8. The samples follow the patterns, so this also
    // proves that both patterns were passed over in full.
    EXPECT_EQ(blockData(machine::music.sampleBlocks[14])[7], 8);
}

TEST_F(LoaderTest, FifteenSampleModuleWithSignatureBytesInItsPatternIsTakenForThirtyOne) {
    ModuleBuilder b;
    b.thirtyOneSamples = false;
    // File offset 1080 lies in pattern 0 at byte 480 (row 30, channel 0).
    b.cell(0, 30, 0, {0x40, 0xD2E, 0, 0});  // bytes 'M' '.'
    ASSERT_TRUE(load(b.write("fake.mod")));
    EXPECT_EQ(machine::music.moduleLayout.sampleSlots, 31);
}

TEST_F(LoaderTest, PatternCountIsTheHighestOrderEntryBelow128PlusOne) {
    struct Case {
        uint8_t position;
        uint8_t entry;
        uint8_t count;
    };
    // Position 127 shows that the whole table is searched, not just the song's length. Entry 200
    // is ignored, which leaves the zeros and a count of 1; 127 is the highest entry that counts.
    for (Case c : {Case{127, 5, 6}, Case{3, 200, 1}, Case{0, 0, 1}, Case{10, 127, 128}}) {
        resetAll();
        ModuleBuilder b;
        b.orderTable[c.position] = c.entry;
        ASSERT_TRUE(load(b.write("order.mod"))) << errorCode;
        EXPECT_EQ(machine::music.patternCount, c.count) << int(c.entry);
    }
}

TEST_F(LoaderTest, PatternsFrom64OnAreReadAndDroppedSoTheSamplesAreStillFound) {
    ModuleBuilder b;
    // Entry 69 means 70 patterns, while the last one checked for a block is 63. Patterns 64 to 69
    // still take up 6 * 1024 bytes in the file, and skipping their reads would put pattern data
    // into the sample.
    b.orderTable[0] = 69;
    b.cell(63, 0, 0, {0, 0, 0xF, 0x0A});
    b.samples[0] = {8, 0, 64, 0, 0, std::vector<uint8_t>(16, 0x55)};
    ASSERT_TRUE(load(b.write("many.mod")));
    EXPECT_EQ(machine::music.patternCount, 70);
    EXPECT_NE(machine::music.patternBlocks[63], 0);
    EXPECT_EQ(blockData(machine::music.patternBlocks[63])[3], 0x0A);
    EXPECT_EQ(blockData(machine::music.sampleBlocks[0])[15], 0x55);
}

TEST_F(LoaderTest, LongestSampleFillsA64KBlock) {
    ModuleBuilder b;
    // 0x7FFF words are 65534 bytes. The block takes ((0x7FFF >> 4) + 1) * 2 = 4096 units of 16
    // bytes, or 65536, so two bytes of slack remain.
    b.samples[0].length = 0x7FFF;
    ASSERT_TRUE(load(b.write("long.mod")));
    EXPECT_EQ(blockBytes(machine::music.sampleBlocks[0]), 65536u);
    EXPECT_EQ(blockData(machine::music.sampleBlocks[0])[65533], static_cast<uint8_t>(65534));
    EXPECT_EQ(blockData(machine::music.sampleBlocks[0])[65534], 0);
}

TEST_F(LoaderTest, TruncatedFileLoadsWithTheMissingBytesZero) {
    ModuleBuilder b = twoSamples();
    size_t full = b.bytes().size();
    // The last sample in the file has 66 bytes; without the final 10 it ends at index 55, which
    // holds 56. A short read is not an error to the loader.
    ASSERT_TRUE(load(b.write("cut.mod", full - 10)));
    const uint8_t* data = blockData(machine::music.sampleBlocks[2]);
    EXPECT_EQ(data[55], 56);
    EXPECT_EQ(data[56], 0);
}

TEST_F(LoaderTest, MissingFileGivesCode1AndChangesNothing) {
    // Each value differs from what a load or a reset would leave, such as speed 6 and stopped 1,
    // so any write by the loader would be noticed.
    machine::music.songState.speed = 3;
    machine::music.songState.stopped = 0;
    machine::music.songState.songReady = 1;
    machine::music.loaderFlags.memoryError = 1;
    EXPECT_FALSE(load(testing::TempDir() + "/no-such.mod"));
    EXPECT_EQ(errorCode, 1);
    EXPECT_EQ(machine::music.songState.speed, 3);
    EXPECT_EQ(machine::music.songState.stopped, 0);
    EXPECT_EQ(machine::music.songState.songReady, 1);
    EXPECT_EQ(machine::music.loaderFlags.memoryError, 1);
}

// Calls counted for twoSamples(): reads are signature, header, one pattern,
// sample 1, sample 3; allocations are the pattern, then the two samples.
TEST_F(LoaderTest, EveryFailureGivesItsCodeAndReleasesWhatWasTaken) {
    struct Case {
        const char* what;
        Service service;
        uint32_t nth;
        uint16_t code;
        uint8_t memoryError;
    };
    // Calls are counted separately for each service. The two refused allocations are the cases
    // that set memoryError. By the time close is refused every block has been filled, and all of
    // them must still be given back.
    const Case cases[] = {
        {"seek to 1080", Service::seek, 1, 2, 0},
        {"signature read", Service::read, 1, 2, 0},
        {"header read", Service::read, 2, 2, 0},
        {"pattern block", Service::alloc, 1, 3, 1},
        {"pattern read", Service::read, 3, 4, 0},
        {"second sample block", Service::alloc, 3, 5, 1},
        {"second sample read", Service::read, 5, 6, 0},
        {"close", Service::close, 1, 7, 0},
    };
    for (const Case& c : cases) {
        resetAll();
        std::string path = twoSamples().write("fail.mod");
        uint32_t freeBefore = freeParagraphs();
        // Set beforehand so that the 0 expected below proves the loader cleared it. Unlike a
        // missing file, a failure after opening does away with the old song state.
        machine::music.songState.songReady = 1;
        refuseCall(c.service, c.nth);
        EXPECT_FALSE(load(path)) << c.what;
        EXPECT_EQ(errorCode, c.code) << c.what;
        EXPECT_EQ(machine::music.loaderFlags.memoryError, c.memoryError) << c.what;
        EXPECT_EQ(machine::music.songState.songReady, 0) << c.what;
        EXPECT_EQ(machine::music.songState.stopped, 1) << c.what;
        expectNothingHeld(freeBefore);
        // Lifted first, so that no leftover refusal can affect the release that follows.
        clearFaults();
        EXPECT_TRUE(releaseModule()) << c.what << ": nothing is freed twice";
    }
}

TEST_F(LoaderTest, SampleOf0x8000WordsGivesCode9AfterFreeingTheEarlierBlocks) {
    ModuleBuilder b = twoSamples();
    // One word more than the longest length allowed, 0x7FFF; in bytes it would be 65536.
    b.samples[2].length = 0x8000;
    b.samples[3].length = 0x0102;
    // The cut at 4000 keeps the file small yet leaves all that is read before the failure: 1084
    // bytes of header, 1024 of pattern and 32 of the first sample.
    std::string path = b.write("toolong.mod", 4000);
    uint32_t freeBefore = freeParagraphs();
    EXPECT_FALSE(load(path));
    EXPECT_EQ(errorCode, 9);
    EXPECT_EQ(machine::music.loaderFlags.sampleTooLong, 1);
    EXPECT_EQ(machine::music.loaderFlags.memoryError, 0);
    expectNothingHeld(freeBefore);
    // Records after the failing one are left as in the file.
    EXPECT_EQ(machine::music.moduleHeader.bytes[20 + 30 * 3 + 22], 0x01);
    EXPECT_EQ(machine::music.moduleHeader.bytes[20 + 30 * 3 + 23], 0x02);
}

TEST_F(LoaderTest, RefusedReleaseStopsAtOnceAndARetryFreesTheRest) {
    ASSERT_TRUE(load(twoSamples().write("rel.mod")));
    uint16_t second = machine::music.sampleBlocks[2];
    // The empty slot makes no free call, so the second call is for sampleBlocks[2]. Samples are
    // freed before patterns, which is why the pattern block is still held afterwards.
    refuseCall(Service::free, 2);
    EXPECT_FALSE(releaseModule());
    EXPECT_EQ(machine::music.loaderFlags.memoryError, 1);
    EXPECT_EQ(machine::music.sampleBlocks[0], 0);
    EXPECT_EQ(machine::music.sampleBlocks[2], second);
    EXPECT_NE(machine::music.patternBlocks[0], 0);
    // The refusal was for one call, so it need not be cleared. Slots already freed hold 0 and are
    // passed over, and the retry goes on from the refused block.
    EXPECT_TRUE(releaseModule());
    EXPECT_EQ(machine::music.sampleBlocks[2], 0);
    EXPECT_EQ(machine::music.patternBlocks[0], 0);
}

TEST_F(LoaderTest, ReleaseWithNothingLoadedSucceeds) {
    uint32_t freeBefore = freeParagraphs();
    // Tables full of zeros give nothing to free, and that counts as success.
    EXPECT_TRUE(releaseModule());
    EXPECT_EQ(freeParagraphs(), freeBefore);
}

TEST_F(LoaderTest, ReleaseStopsRunningPlaybackBeforeFreeing) {
    ASSERT_TRUE(load(twoSamples().write("play.mod")));
    initPlayer(automaticDevice);
    ASSERT_TRUE(startPlayback());
    // Makes sure the timer really was hooked, or the 0 after the release would prove nothing. A
    // timer left running could still read sample blocks that had been freed.
    ASSERT_EQ(machine::music.playbackState.timerHooked, 1);
    EXPECT_TRUE(releaseModule());
    EXPECT_EQ(machine::music.playbackState.timerHooked, 0);
    EXPECT_EQ(machine::music.songState.stopped, 1);
}

}  // namespace
}  // namespace arblex
