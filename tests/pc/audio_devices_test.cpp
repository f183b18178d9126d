// The virtual PC's timer, interrupt controller, speaker, DSP and printer DAC,
// driven through the port space as the player drives them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "pc/pc_state.h"
#include "pc/ports.h"
#include "pc/virtual_pc.h"

namespace arblex {
namespace {

using PortWrites = std::vector<std::pair<uint16_t, uint8_t>>;

// The pairs go out in the order listed; the timer and the DSP take a byte's meaning from the bytes
// before it.
void writeAll(const PortWrites& writes) {
    for (const auto& [port, value] : writes) outPort(port, value);
}

// Each test starts from a reset machine with the devices and a sound card attached; the reset in
// TearDown detaches them, so later tests in the process find open ports again.
class VirtualPcPorts : public testing::Test {
  protected:
    void SetUp() override {
        resetPc();
        attachVirtualPc();
        attachSoundBlaster(true);
    }
    void TearDown() override { resetPc(); }

    VirtualPc& pc = virtualPc();
};

struct TimerCase {
    const char* what;
    PortWrites writes;
    uint8_t channel;
    uint32_t count;
    uint8_t mode;
    bool loaded;
};

TEST_F(VirtualPcPorts, TimerTakesCountsAsTheControlByteSays) {
    // The cases run on one machine with no reset between them, so each begins with its own control
    // byte. 0x34 picks channel 0, low byte then high byte, mode 2; 0xB6 picks channel 2, low then
    // high, mode 3; 0x90 picks channel 2, low byte only, mode 0. Thus 0x33, 0x05 gives 5 * 256 +
    // 51 = 1331, while a lone low byte 9 leaves the earlier 75 as the count.
    const std::vector<TimerCase> cases = {
        {"player rate", {{0x43, 0x34}, {0x40, 75}, {0x40, 0}}, 0, 75, 2, true},
        {"count 0 is 65536", {{0x43, 0x34}, {0x40, 0}, {0x40, 0}}, 0, 65536, 2, true},
        {"high byte counts", {{0x43, 0x34}, {0x40, 0x33}, {0x40, 0x05}}, 0, 1331, 2, true},
        {"low byte alone loads nothing",
         {{0x43, 0x34}, {0x40, 75}, {0x40, 0}, {0x43, 0x34}, {0x40, 9}},
         0,
         75,
         2,
         false},
        {"0x90 wants no count", {{0x43, 0xB6}, {0x42, 1}, {0x42, 0}, {0x43, 0x90}}, 2, 1, 0, false},
        {"0x90 then a low byte", {{0x43, 0x90}, {0x42, 0x20}}, 2, 0x20, 0, true},
        {"0xB6 beep", {{0x43, 0xB6}, {0x42, 0x33}, {0x42, 0x05}}, 2, 1331, 3, true},
        {"channel 2 leaves channel 0",
         {{0x43, 0x34}, {0x40, 75}, {0x40, 0}, {0x43, 0xB6}, {0x42, 1}, {0x42, 1}},
         0,
         75,
         2,
         true},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(c.writes);
        EXPECT_EQ(pc.timer.count(c.channel), c.count);
        EXPECT_EQ(pc.timer.mode(c.channel), c.mode);
        EXPECT_EQ(pc.timer.countLoaded(c.channel), c.loaded);
    }
}

TEST_F(VirtualPcPorts, TimerCountsChannel0ReloadsOnlyWhenACountIsComplete) {
    const uint32_t before = pc.timer.channel0Reloads();
    writeAll({{0x43, 0x34}, {0x40, 75}});
    EXPECT_EQ(pc.timer.channel0Reloads(), before);
    // The 0 is the high byte that completes channel 0's count of 75; the full channel 2 count
    // after it must add nothing, hence exactly one more reload.
    writeAll({{0x40, 0}, {0x43, 0xB6}, {0x42, 0x33}, {0x42, 0x05}});
    EXPECT_EQ(pc.timer.channel0Reloads(), before + 1);
}

TEST_F(VirtualPcPorts, InterruptControllerKeepsTheMaskAndCountsEndOfInterrupt) {
    for (uint8_t mask : {0xFF, 0xB8, 0x00, 0x01}) {
        outPort(0x21, mask);
        EXPECT_EQ(inPort(0x21), mask);
        // Bit 0 is the timer's line: 0xFF and 0x01 close it, 0xB8 and 0x00 leave it open.
        EXPECT_EQ(pc.interruptController.timerMasked(), (mask & 1) != 0);
    }
    const uint32_t before = pc.interruptController.endOfInterrupts();
    outPort(0x20, 0x20);
    outPort(0x20, 0x0B);  // a status-read command, not an end of interrupt
    EXPECT_EQ(pc.interruptController.endOfInterrupts(), before + 1);
}

TEST_F(VirtualPcPorts, SpeakerControlReadsBackEveryBit) {
    for (uint8_t bits : {0x0F, 0x0C, 0xF3, 0x00}) {
        outPort(0x61, bits);
        EXPECT_EQ(inPort(0x61), bits);
    }
}

TEST_F(VirtualPcPorts, DspAnswersTheResetPulseAndIsAlwaysReady) {
    // Writing 1 then 0 is the reset pulse. Bit 7 of 0x22E then stays set until the answer is read
    // from 0x22A, so the status is checked on both sides of that read. On 0x22C the same bit is
    // clear when the DSP can take a byte.
    outPort(0x226, 1);
    outPort(0x226, 0);
    EXPECT_EQ(inPort(0x22E) & 0x80, 0x80);
    EXPECT_EQ(inPort(0x22A), 0xAA);
    EXPECT_EQ(inPort(0x22E) & 0x80, 0);
    EXPECT_EQ(inPort(0x22C) & 0x80, 0);
    outPort(0x22C, 0xD1);
    EXPECT_TRUE(pc.soundBlaster.speakerOn());
}

TEST_F(VirtualPcPorts, DspTakesOneSampleAfterEachDirectOutputCommand) {
    writeAll({{0x22C, 0x10}, {0x22C, 0x42}});
    EXPECT_EQ(pc.output.value(), 0x42);
    // The value alone would not show the latch being written again with the same byte, so the
    // number of writes is compared too.
    const uint32_t writes = pc.output.writes();
    outPort(0x22C, 0x55);  // a command byte, not a sample
    EXPECT_EQ(pc.output.value(), 0x42);
    EXPECT_EQ(pc.output.writes(), writes);
    writeAll({{0x22C, 0x10}, {0x22C, 0x10}});  // the byte after 0x10 is a sample even if it is 0x10
    EXPECT_EQ(pc.output.value(), 0x10);
}

TEST_F(VirtualPcPorts, OnlyAPresentDspAt0x220Answers) {
    // An unattached port reads 0xFF, whose set bit 7 looks like a DSP that stays busy.
    for (uint16_t base : {0x210, 0x230, 0x240, 0x260}) {
        EXPECT_EQ(inPort(base + 0xC) & 0x80, 0x80) << std::hex << base;
    }
    attachSoundBlaster(false);
    EXPECT_EQ(inPort(0x22C) & 0x80, 0x80);
    writeAll({{0x22C, 0x10}, {0x22C, 0x42}});
    EXPECT_EQ(pc.output.value(), SampleLatch::silence);
}

TEST_F(VirtualPcPorts, PrinterDacSendsEachDataByteAndMovesWithItsPort) {
    attachPrinterDac(0x378);
    outPort(0x378, 0x21);
    EXPECT_EQ(pc.output.value(), 0x21);
    EXPECT_EQ(inPort(0x378), 0x21);
    outPort(0x37A, 0x99);  // control register: no sample
    EXPECT_EQ(pc.output.value(), 0x21);
    // Attaching at a new base releases the old one, so the next write to 0x378 changes nothing;
    // base 0 detaches the DAC altogether.
    attachPrinterDac(0x278);
    outPort(0x378, 0x33);
    EXPECT_EQ(pc.output.value(), 0x21);
    outPort(0x278, 0x34);
    EXPECT_EQ(pc.output.value(), 0x34);
    attachPrinterDac(0);
    outPort(0x278, 0x35);
    EXPECT_EQ(pc.output.value(), 0x34);
}

}  // namespace
}  // namespace arblex
