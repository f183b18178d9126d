#include <gtest/gtest.h>

#include "dos/dos_state.h"
#include "dos/keyboard.h"
#include "pc/waiter.h"

namespace arblex {
namespace {

// Counts the waits; a key typed during the nth wait arrives with it.
class CountingWaiter final : public Waiter {
  public:
    CountingWaiter() { installWaiter(this); }
    ~CountingWaiter() override { installWaiter(nullptr); }
    void waitUntil(HostClock::time_point, bool wakeOnInput) override {
        ++waits;
        EXPECT_TRUE(wakeOnInput);
        if (waits == typeDuringWait) queueKeyCode('k');
    }
    int waits = 0;
    int typeDuringWait = 0;
};

TEST(Keyboard, AnEmptyPollReturnsAtOnceAndOnlyABusyPollWaits) {
    resetMachine();
    CountingWaiter waiter;
    uint8_t code = 0;
    EXPECT_FALSE(pollKey(code));
    EXPECT_EQ(waiter.waits, 0);
    EXPECT_FALSE(pollKey(code));
    EXPECT_EQ(waiter.waits, 1);
    waiter.typeDuringWait = 2;
    EXPECT_TRUE(pollKey(code));
    EXPECT_EQ(code, 'k');
    EXPECT_FALSE(pollKey(code));  // a key came since: no wait
    EXPECT_EQ(waiter.waits, 2);
}

TEST(Keyboard, AnExtendedKeyIsZeroThenItsScanCodeOnTheNextRead) {
    resetMachine();
    CountingWaiter waiter;
    queueKeyCode(0);
    queueKeyCode(80);
    EXPECT_EQ(readKey(), 0);
    uint8_t code = 0;
    EXPECT_TRUE(pollKey(code));
    EXPECT_EQ(code, 80);
    waiter.typeDuringWait = 1;
    EXPECT_EQ(readKey(), 'k');  // waits for it
    EXPECT_EQ(waiter.waits, 1);
}

// As the BIOS buffer: 15 keystrokes, an extended key being one; what is typed
// while it is full is dropped, and a read makes room again.
TEST(Keyboard, TheBufferHoldsFifteenKeystrokesAndDropsTheRest) {
    clearKeyQueue();
    for (int k = 0; k < 14; ++k) EXPECT_TRUE(queueKeyCode('a'));
    EXPECT_TRUE(queueKeyCode(0));
    EXPECT_TRUE(queueKeyCode(80));
    EXPECT_FALSE(queueKeyCode('x'));
    EXPECT_FALSE(queueKeyCode(0));
    EXPECT_FALSE(queueKeyCode(72));  // the scan code goes with its 0
    for (int k = 0; k < 14; ++k) EXPECT_EQ(readKey(), 'a');
    EXPECT_EQ(readKey(), 0);
    EXPECT_TRUE(queueKeyCode('b'));  // the 0 took its keystroke out of the buffer
    EXPECT_EQ(readKey(), 80);
    EXPECT_EQ(readKey(), 'b');
    EXPECT_FALSE(keyWaiting());
}

}  // namespace
}  // namespace arblex
