/*
 * Runs the pacer against a display that counts what it is given. Time is handed to serve() as an
 * argument, so the tests step from retrace to retrace through nextFrame() without sleeping. Text
 * memory is the shared input: a write there makes changed() true, and the next frame due carries
 * it to the display.
 */
#include "host/common/frame_pacer.h"

#include <gtest/gtest.h>

#include "pc/pc_state.h"
#include "pc/vga.h"

namespace arblex {
namespace {

class CountingDisplay final : public Display {
  public:
    bool busy() override { return takingFrame; }
    void finishFrame() override {
        takingFrame = false;
        ++finished;
    }
    void show(const DisplaySnapshot& snapshot) override {
        ++shown;
        lastGlyph = snapshot.textMemory[0];
    }
    bool takingFrame = false;
    int finished = 0;
    int shown = 0;
    uint8_t lastGlyph = 0;
};

class FramePacerTest : public testing::Test {
  protected:
    void SetUp() override { resetPc(); }
    void TearDown() override { resetPc(); }
    // Declared before pacer, which is constructed with it: members are built in this order and
    // destroyed in reverse.
    CountingDisplay display;
    FramePacer pacer{display};
};

TEST_F(FramePacerTest, SendsAFrameOnlyWhenTheDisplayChanged) {
    pacer.serve(HostClock::now());
    ASSERT_EQ(display.shown, 1);  // the first frame: nothing has been shown yet
    EXPECT_FALSE(pacer.changed());
    pacer.serve(pacer.nextFrame());
    EXPECT_EQ(display.shown, 1);
    textMemory()[0] = 'A';
    EXPECT_TRUE(pacer.changed());
    pacer.serve(pacer.nextFrame());
    EXPECT_EQ(display.shown, 2);
    EXPECT_EQ(display.lastGlyph, 'A');
}

TEST_F(FramePacerTest, WaitsForTheNextRetraceBetweenFrames) {
    pacer.serve(HostClock::now());
    textMemory()[0] = 'B';
    // One microsecond early nothing is shown; the change waits for the retrace.
    pacer.serve(pacer.nextFrame() - std::chrono::microseconds(1));
    EXPECT_EQ(display.shown, 1);
    pacer.serve(pacer.nextFrame());
    EXPECT_EQ(display.shown, 2);
}

TEST_F(FramePacerTest, DropsFramesWhileThePresenterIsBusyButNotForcedOnes) {
    display.takingFrame = true;
    const auto before = HostClock::now();
    pacer.serve(before);
    EXPECT_EQ(display.shown, 0);
    EXPECT_EQ(pacer.framesDropped(), 1u);
    EXPECT_TRUE(pacer.changed());          // still owed, at the next retrace
    EXPECT_GT(pacer.nextFrame(), before);  // a retrace after the drop, however late we look
    // Forced, the pacer has the display finish the frame it is taking and then shows the new one;
    // nothing is dropped, so the count stays at 1.
    pacer.present(true);
    EXPECT_EQ(display.finished, 1);
    EXPECT_EQ(display.shown, 1);
    EXPECT_EQ(pacer.framesDropped(), 1u);
}

}  // namespace
}  // namespace arblex
