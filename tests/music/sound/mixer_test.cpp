/*
 * Checks how voices become output bytes and how those bytes reach a device. The tests set voice
 * fields directly in the shared machine::music state, call mixSample for each output sample, and
 * read the fields back. A mixing step moves the voice first and reads its byte afterwards, so a
 * position names the byte just heard. The interrupt tests build on this: timerInterrupt sends a
 * mixed byte to the selected device and counts samples down to the next sequencer tick, so
 * computeTiming has to run first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dos/memory.h"
#include "music/module/engine_fixture.h"
#include "music/replayer/channel.h"
#include "music/replayer/song.h"
#include "music/sound/mixer.h"
#include "music/sound/playback.h"
#include "music/sound/recording_bus.h"

namespace arblex {
namespace {

class MixerTest : public test::EngineTest {
  protected:
    // A block of the given bytes, all one value, and voice n playing it from 0.
    uint16_t blockOf(uint16_t paragraphs, uint8_t fill) {
        uint16_t block = 0;
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and this helper
        // has a result.
        EXPECT_TRUE(allocBlock(paragraphs, block));
        std::memset(blockData(block), fill, paragraphs * 16u);
        return block;
    }
    void play(uint8_t n, uint16_t block, uint8_t mixVolume, uint16_t end = 16) {
        // Clearing the whole voice first puts position, fraction and loop fields back to their
        // defaults, so tests that need others set them after this call. The step is in 1/256
        // bytes, so 0x100 moves one byte per sample.
        machine::music.voices[n] = Voice{};
        machine::music.voices[n].sampleBlock = block;
        machine::music.voices[n].end = end;
        machine::music.voices[n].step = 0x100;
        machine::music.voices[n].mixVolume = mixVolume;
    }
};

TEST_F(MixerTest, SumsAndLimitsOfTheOutputByte) {
    EXPECT_EQ(mixSample(), 0x80) << "four idle voices";
    struct Case {
        const char* name;
        uint8_t sample;
        uint8_t mixVolume;
        uint8_t voicesPlaying;
        uint8_t output;
    };
    // Each voice adds the high byte of its signed product, rounded down, to the midpoint 0x80. 127
    // x 63 = 8001 gives 31, and four of those make 0xFC; -128 x 63 = -8064 gives -32, and four
    // reach exactly 0x00. These volumes therefore fill the byte without overflowing it.
    const Case cases[] = {
        {"four voices of 127 at 63", 0x7F, 63, 4, 0xFC},
        {"four voices of -128 at 63", 0x80, 63, 4, 0x00},
        {"-1 at volume 1 contributes -1", 0xFF, 1, 1, 0x7F},
        {"-1 at volume 63 contributes -1", 0xFF, 63, 1, 0x7F},
        {"anything at volume 0 contributes 0", 0x80, 0, 4, 0x80},
        {"the high byte of the product: 100 x 40 / 256", 100, 40, 1, 0x8F},
        {"the floor for negatives: -100 x 40 / 256", 156, 40, 1, 0x70},
    };
    for (const Case& c : cases) {
        // The cases use different numbers of voices: without the reset, voices 1 to 3 of a
        // four-voice case would still sound in the one-voice case after it.
        resetAll();
        uint16_t block = blockOf(2, c.sample);
        for (uint8_t n = 0; n < c.voicesPlaying; ++n) play(n, block, c.mixVolume);
        EXPECT_EQ(mixSample(), c.output) << c.name;
    }
}

TEST_F(MixerTest, AdvanceReadsTheByteAfterTheStepWithTheFractionsCarry) {
    uint16_t block = blockOf(2, 0);
    for (uint8_t i = 0; i < 32; ++i) blockData(block)[i] = i;
    play(0, block, 63, 32);
    // A step of 1.5 bytes from fraction 0x80: the halves add up to 0x100, which carries, so the
    // position moves 0 + 1 + 1 = 2 and the fraction becomes 0. The next step has no carry and goes
    // to 3, leaving 0x80.
    machine::music.voices[0].step = 0x180;
    machine::music.voices[0].fraction = 0x80;
    mixSample();
    EXPECT_EQ(machine::music.voices[0].position, 2) << "1 whole byte plus the carry";
    EXPECT_EQ(machine::music.voices[0].fraction, 0);
    mixSample();
    EXPECT_EQ(machine::music.voices[0].position, 3);
    EXPECT_EQ(machine::music.voices[0].fraction, 0x80);

    machine::music.voices[0].step = 0;
    uint8_t held = mixSample();
    EXPECT_EQ(mixSample(), held) << "step 0 repeats the byte";
}

TEST_F(MixerTest, VoiceWithoutLoopFallsSilentAtItsEndAndStaysUnchanged) {
    // The block holds sound throughout, so the 0x80 expected later comes from the voice having
    // ended and not from silent data.
    uint16_t block = blockOf(2, 0x40);
    play(0, block, 63, 4);
    machine::music.voices[0].position = 3;
    mixSample();
    EXPECT_EQ(machine::music.voices[0].position, 4);
    EXPECT_EQ(mixSample(), 0x80);
    EXPECT_EQ(machine::music.voices[0].position, 4);
    EXPECT_EQ(machine::music.voices[0].fraction, 0);
    EXPECT_EQ(machine::music.voices[0].end, 4);
}

TEST_F(MixerTest, LoopingVoiceWrapsToLoopStartPlusOneStepAndKeepsTheLoopEnd) {
    uint16_t block = blockOf(4, 0x10);
    play(0, block, 63, 40);
    machine::music.voices[0].loopStart = 8;
    machine::music.voices[0].loopEnd = 13;
    // Position 40 equals the end, so this call wraps before it moves: loopStart 8 plus one step is
    // 9, and the end becomes the loop end 13. Four more calls reach 13 and the next wraps again,
    // so the loop repeats bytes 9 to 13, five samples long.
    machine::music.voices[0].position = 40;
    mixSample();
    EXPECT_EQ(machine::music.voices[0].position, 9);
    EXPECT_EQ(machine::music.voices[0].end, 13);
    for (int i = 0; i < 4; ++i) mixSample();
    EXPECT_EQ(machine::music.voices[0].position, 13);
    mixSample();
    EXPECT_EQ(machine::music.voices[0].position, 9);
}

// Loop ends and steps can reach past the block; those bytes read as 0 even when
// the next block holds data.
TEST_F(MixerTest, BytesAtOrPastTheBlocksEndReadAsZero) {
    uint16_t block = blockOf(2, 0x7F);
    blockOf(2, 0x7F);  // the neighbour in memory
    play(0, block, 63, 0xFFFF);
    // Two paragraphs are 32 bytes, so moving 2 from 30 lands on the first byte past the block.
    machine::music.voices[0].position = 30;
    machine::music.voices[0].step = 0x200;
    EXPECT_EQ(mixSample(), 0x80);
    EXPECT_EQ(machine::music.voices[0].position, 32);
    machine::music.voices[0].loopStart = 0x7000;
    machine::music.voices[0].loopEnd = 0x7100;
    // An end of 0 makes the next call wrap at once, to a loop that lies wholly outside the block.
    machine::music.voices[0].end = 0;
    EXPECT_EQ(mixSample(), 0x80);
    EXPECT_EQ(machine::music.voices[0].position, 0x7002);
}

TEST_F(MixerTest, PositionWrapsIn16Bits) {
    uint16_t block = blockOf(2, 0);
    blockData(block)[1] = 0x7F;
    play(0, block, 63, 0xFFFF);
    // 0xFFFE + 3 is 0x10001, which is kept as 1. Byte 1 is the sole nonzero byte, so the output of
    // 0x80 + 31 proves that the read uses the wrapped position too.
    machine::music.voices[0].position = 0xFFFE;
    machine::music.voices[0].step = 0x300;
    EXPECT_EQ(mixSample(), 0x80 + 31);
    EXPECT_EQ(machine::music.voices[0].position, 1);
}

TEST_F(MixerTest, TimingValuesAndSteps) {
    machine::music.mixTiming.sampleRate = playerSampleRate;
    computeTiming();
    // 15909 samples a second in ticks of 318 samples make about 50 ticks a second. The divisor 75
    // turns the PC timer's 1193182 Hz into that sample rate.
    EXPECT_EQ(machine::music.mixTiming.samplesPerTick, 318);
    EXPECT_EQ(machine::music.mixTiming.tickCountdown, 318);
    EXPECT_EQ(machine::music.mixTiming.timerDivisor, 75);
    EXPECT_EQ(machine::music.mixTiming.stepConstant, 57600u);
    // A step is stepConstant divided by the period, rounded down: 57600 / 856 = 67.3 gives 67.
    // Period 0 gives step 0 instead of a division by zero.
    EXPECT_EQ(periodToStep(856), 67);
    EXPECT_EQ(periodToStep(428), 134);
    EXPECT_EQ(periodToStep(113), 509);
    EXPECT_EQ(periodToStep(0), 0);
}

class InterruptTest : public MixerTest {
  protected:
    void SetUp() override {
        MixerTest::SetUp();
        overridePorts(&bus);
        machine::music.mixTiming.sampleRate = playerSampleRate;
        computeTiming();
    }
    test::RecordingBus bus;
};

TEST_F(InterruptTest, WritesTheSampleToTheSelectedDevice) {
    struct Case {
        const char* name;
        uint8_t device;
        uint16_t port;
        std::vector<std::string> log;
    };
    // No voice plays, so the sample is 0x80. The DSP is polled before both the direct output
    // command 0x10 and the sample, while the printer port takes the bare byte. The end of
    // interrupt, 0x20 to port 0x20, comes last even when there is nothing to play, since the
    // interrupt controller would otherwise hold back further timer interrupts.
    const Case cases[] = {
        {"Sound Blaster",
         1,
         0x22C,
         {"in 22C 00", "out 22C 10", "in 22C 00", "out 22C 80", "out 020 20"}},
        {"printer-port DAC", 3, 0x278, {"out 278 80", "out 020 20"}},
        {"no device", 0, 0, {"out 020 20"}},
        {"a device without a port", 1, 0, {"out 020 20"}},
    };
    for (const Case& c : cases) {
        bus.log.clear();
        bus.readyDspBases = {0x220};
        machine::music.playbackState.deviceIndex = c.device;
        machine::music.mixTiming.outputPort = c.port;
        timerInterrupt();
        EXPECT_EQ(bus.log, c.log) << c.name;
    }
}

TEST_F(InterruptTest, SequencerTicksAfterEvery318thSample) {
    machine::music.songState.stopped = 0;
    // A speed far above the three ticks played here lets the tick counter simply count up. It must
    // still be 0 after sample 317 and become 1 at sample 318.
    machine::music.songState.speed = 100;
    for (int sample = 1; sample <= 318 * 3; ++sample) {
        timerInterrupt();
        ASSERT_EQ(machine::music.songState.tick, sample / 318) << sample;
    }
    EXPECT_EQ(machine::music.mixTiming.tickCountdown, 318);
}

}  // namespace
}  // namespace arblex
