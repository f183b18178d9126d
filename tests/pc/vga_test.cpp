/*
 * Drives the emulated VGA through its I/O ports and mode calls, then looks at the DAC, cursor and
 * text memory behind them. That state is global, so the fixture resets it around each test and
 * attaches the VGA before the ports are used. DAC data moves one byte at a time in red, green,
 * blue order from the index set first.
 */
#include <gtest/gtest.h>

#include "pc/pc_state.h"
#include "pc/ports.h"
#include "pc/vga.h"

namespace arblex {
namespace {

class VgaPortsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPc();
        attachVga();
    }
    void TearDown() override { resetPc(); }
};

TEST_F(VgaPortsTest, DacStartsWithTheEgaColours) {
    const uint8_t* dac = vga().dac;
    EXPECT_EQ(dac[7 * 3], 42);
    EXPECT_EQ(dac[20 * 3 + 1], 21);
    EXPECT_EQ(dac[56 * 3 + 2], 21);
    EXPECT_EQ(dac[63 * 3], 63);
    EXPECT_EQ(dac[64 * 3], 0);
}

TEST_F(VgaPortsTest, WriteIndexAdvancesEveryThirdByteAndWrapsAfter255) {
    outPort(dacWriteIndexPort, 255);
    // Bytes 1 to 3 fill entry 255 and the next three land in entry 0, where FFh is cut to 3Fh.
    for (uint8_t v : {1, 2, 3, 4, 5, 0xFF}) outPort(dacDataPort, v);
    EXPECT_EQ(vga().dac[255 * 3 + 2], 3);
    EXPECT_EQ(vga().dac[0], 4);
    EXPECT_EQ(vga().dac[2], 0x3F);  // six bits only
}

TEST_F(VgaPortsTest, ReadBackEntryByEntry) {
    outPort(dacReadIndexPort, 20);
    EXPECT_EQ(inPort(dacDataPort), 42);
    EXPECT_EQ(inPort(dacDataPort), 21);
    EXPECT_EQ(inPort(dacDataPort), 0);
    EXPECT_EQ(inPort(dacDataPort), 42);  // entry 21 follows
}

TEST_F(VgaPortsTest, RetraceBitAlternatesBetweenReads) {
    // A reader that sees no change sleeps until the signal changes.
    uint8_t last = inPort(inputStatusPort) & retraceBit;
    for (int k = 0; k < 6; ++k) {
        uint8_t now = inPort(inputStatusPort) & retraceBit;
        EXPECT_NE(now, last);
        last = now;
    }
}

TEST_F(VgaPortsTest, ModeThreeClearsAndRestoresTheCursor) {
    textMemory()[0] = 'X';
    vga().dac[3] = 0;
    // Hides the cursor first, so the mode set has something to restore.
    setCursorShape(0xFFFF);
    EXPECT_FALSE(vga().cursorVisible);
    setVideoMode(3);
    EXPECT_EQ(textMemory()[0], ' ');
    EXPECT_EQ(textMemory()[1], 7);
    EXPECT_EQ(vga().dac[3 + 2], 42);
    EXPECT_TRUE(vga().cursorVisible);
    setCursorPosition(0, 23, 1);
    EXPECT_EQ(vga().cursorRow, 23);
    EXPECT_EQ(vga().cursorColumn, 1);
}

}  // namespace
}  // namespace arblex
