// The interrupt context's contract: per output sample, the timer handler runs as
// often as channel 0's count says, only with the timer line open, and the byte
// it sends is that sample.
#include <gtest/gtest.h>

#include <vector>

#include "pc/bios.h"
#include "pc/pc_state.h"
#include "pc/ports.h"
#include "pc/virtual_pc.h"

namespace arblex {
namespace {

uint32_t handlerCalls = 0;
std::vector<uint8_t> bytesToSend;  // one per call; past the end the call sends nothing

void countingHandler() {
    if (handlerCalls < bytesToSend.size()) {
        outPort(0x22C, 0x10);
        outPort(0x22C, bytesToSend[handlerCalls]);
    }
    ++handlerCalls;
}

void programChannel0(uint16_t count) {
    outPort(0x43, 0x34);
    outPort(0x40, count & 0xFF);
    outPort(0x40, count >> 8);
}

class SampleClockContract : public testing::Test {
  protected:
    void SetUp() override {
        resetPc();
        attachVirtualPc();
        attachSoundBlaster(true);
        handlerCalls = 0;
        bytesToSend.clear();
        setInterruptVector(8, &countingHandler);
        programChannel0(75);
        outPort(0x21, 0xB8);
    }
    void TearDown() override { resetPc(); }
    std::vector<uint8_t> render(size_t count) {
        std::vector<uint8_t> out(count);
        clock.render(out.data(), out.size());
        return out;
    }

    SampleClock clock;
};

TEST_F(SampleClockContract, AtTheSampleRateEachSampleIsTheByteOfOneHandlerCall) {
    bytesToSend = {0x01, 0xFF, 0x00, 0x7F, 0x80, 0x81, 0x33};
    EXPECT_EQ(render(bytesToSend.size()), bytesToSend);
    EXPECT_EQ(handlerCalls, bytesToSend.size());
}

TEST_F(SampleClockContract, ASampleWithoutAByteRepeatsTheLastOneAndStartsAsSilence) {
    EXPECT_EQ(render(3), std::vector<uint8_t>(3, 0x80));
    bytesToSend = {0, 0, 0, 0x20};  // the first three calls have been made
    EXPECT_EQ(render(3), (std::vector<uint8_t>{0x20, 0x20, 0x20}));
    EXPECT_EQ(handlerCalls, 6u);
}

TEST_F(SampleClockContract, HandlerCallsFollowChannel0sCount) {
    struct Case {
        uint16_t count;
        size_t samples;
        uint32_t calls;
    };
    // calls = samples x 75 / count, whole periods only; count 0 is 65536 (18.2 per second)
    for (const Case c : {Case{75, 1000, 1000}, Case{150, 1000, 500}, Case{37, 1000, 2027},
                         Case{0, 65536, 75}, Case{0, 873, 0}, Case{1193, 15909, 1000}}) {
        SCOPED_TRACE(c.count);
        programChannel0(c.count);
        handlerCalls = 0;
        render(c.samples);
        EXPECT_EQ(handlerCalls, c.calls);
    }
}

TEST_F(SampleClockContract, ANewCountStartsAFreshPeriod) {
    programChannel0(0);
    render(800);  // most of a 65536-clock period
    EXPECT_EQ(handlerCalls, 0u);
    programChannel0(75);
    render(1);
    EXPECT_EQ(handlerCalls, 1u);
}

TEST_F(SampleClockContract, AMaskedTimerLineCallsNothingAndHoldsTheOutput) {
    bytesToSend = {0x11, 0x22};
    render(1);
    outPort(0x21, 0xFF);
    EXPECT_EQ(render(500), std::vector<uint8_t>(500, 0x11));
    EXPECT_EQ(handlerCalls, 1u);
    outPort(0x21, 0xFE);  // other lines masked, the timer's open
    render(1);
    EXPECT_EQ(handlerCalls, 2u);
}

TEST_F(SampleClockContract, TheSystemHandlerBackInPlaceEndsTheCalls) {
    render(10);
    setInterruptVector(8, &systemTimerHandler);
    programChannel0(0);
    render(65536);
    EXPECT_EQ(handlerCalls, 10u);
}

}  // namespace
}  // namespace arblex
