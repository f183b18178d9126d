/*
 * Checks the palette code through a fake DAC that counts reads, writes and retraces. A fade goes
 * in 63 steps, enough to take a component over its whole range of 0 to 63, and its first argument
 * is the number of retraces per step. Fading out works on the DAC's own contents, fading in on a
 * working palette that rises towards a target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "fake_vga.h"
#include "reader/palette.h"

namespace arblex {
namespace {

TEST(TargetPalette, FollowsTheEgaRule) {
    auto entry = [](int i) {
        const uint8_t* p = targetPalette.bytes + i * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(entry(0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(entry(7), (std::array<int, 3>{42, 42, 42}));
    // 20 is binary 010100: bit 2 gives red its 42 and bit 4 gives green the weaker 21.
    EXPECT_EQ(entry(20), (std::array<int, 3>{42, 21, 0}));
    EXPECT_EQ(entry(56), (std::array<int, 3>{21, 21, 21}));
    EXPECT_EQ(entry(63), (std::array<int, 3>{63, 63, 63}));
    for (int i = 64; i < 256; ++i) EXPECT_EQ(entry(i), (std::array<int, 3>{0, 0, 0}));
}

TEST(FadeOut, TakesSixtyThreeRetracesAndSparesEntryZero) {
    FakeVga vga;
    std::copy(std::begin(targetPalette.bytes), std::end(targetPalette.bytes), vga.dac.begin());
    vga.dac[0] = 10;
    vga.dac[1] = 20;
    vga.dac[2] = 63;
    fadeOut(1);
    EXPECT_EQ(vga.retraceStarts, 63);
    EXPECT_EQ(vga.dac[0], 10);
    EXPECT_EQ(vga.dac[1], 20);
    EXPECT_EQ(vga.dac[2], 63);
    EXPECT_TRUE(std::all_of(vga.dac.begin() + 3, vga.dac.end(), [](uint8_t c) { return c == 0; }));
    EXPECT_EQ(vga.dacReads, 63 * 255 * 3);  // read back from the display, no copy
}

TEST(FadeOut, ABlackPaletteStaysBlackAndStillTakesItsSteps) {
    FakeVga vga;
    fadeOut(2);
    EXPECT_EQ(vga.retraceStarts, 126);
    EXPECT_TRUE(std::all_of(vga.dac.begin(), vga.dac.end(), [](uint8_t c) { return c == 0; }));
}

TEST(FadeIn, EndsOnTheTargetByteForByte) {
    FakeVga vga;
    Palette working{};
    fadeIn(1, working, targetPalette);
    EXPECT_EQ(vga.retraceStarts, 63);
    EXPECT_EQ(std::memcmp(working.bytes, targetPalette.bytes, 768), 0);
    EXPECT_EQ(std::memcmp(vga.dac.data(), targetPalette.bytes, 768), 0);
    // The whole palette of 768 bytes goes out at each step, including entries that have already
    // arrived.
    EXPECT_EQ(vga.dacWrites, 63 * 768);
}

TEST(FadeIn, NeverLowersAByteAndComparesSigned) {
    FakeVga vga;
    Palette working{};
    working.bytes[3] = 60;  // above its target of 0: stays
    // Negative as signed bytes, so below any target: they rise through 255 to 0.
    working.bytes[4] = 200;  // target 0: wraps onto it after 56 steps, then rests
    working.bytes[5] = 200;  // target 42: still rising after 63 steps
    fadeIn(1, working, targetPalette);
    EXPECT_EQ(working.bytes[3], 60);
    EXPECT_EQ(working.bytes[4], 0);
    // 200 is -56 as a signed byte, and 63 steps bring it to 7, still under 42; as bytes, 263 wraps
    // to 7.
    EXPECT_EQ(working.bytes[5], static_cast<uint8_t>(200 + 63));
    EXPECT_EQ(vga.dac[3], 60);
}

TEST(FadeIn, FromTheTargetChangesNothingInSixtyThreeSteps) {
    FakeVga vga;
    Palette working = targetPalette;
    fadeIn(1, working, targetPalette);
    EXPECT_EQ(vga.retraceStarts, 63);
    EXPECT_EQ(std::memcmp(working.bytes, targetPalette.bytes, 768), 0);
}

TEST(PaletteWrites, AreHeldOffFromTheInterruptSide) {
    FakeVga vga;
    setPalette(targetPalette);
    blackPalette();
    EXPECT_EQ(vga.dacWrites, 2 * 768);
    // Equal counts mean that no byte went out with interrupts on; an interrupt using the DAC in
    // between could move its write index.
    EXPECT_EQ(vga.heldWrites, 2 * 768);
    EXPECT_TRUE(std::all_of(vga.dac.begin(), vga.dac.end(), [](uint8_t c) { return c == 0; }));
}

TEST(WaitRetrace, ReturnsAtTheStartOfTheNthRetrace) {
    FakeVga vga;  // the signal starts inside a retrace
    // The first read ends the retrace the signal began in, so that one does not count and three
    // new starts are needed.
    waitRetrace(3);
    EXPECT_EQ(vga.retraceStarts, 3);
}

}  // namespace
}  // namespace arblex
