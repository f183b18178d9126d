#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/sound_output.h"
#include "pc/vga.h"
#include "pc/waiter.h"

namespace arblex {
namespace {

std::vector<std::string> events;

class RecordingWaiter final : public Waiter {
  public:
    void waitUntil(HostClock::time_point until, bool) override {
        events.push_back("wait");
        deadline = until;
    }
    HostClock::time_point deadline{};
};

class RecordingOutput final : public SoundOutput {
  public:
    void start() override { events.push_back("start"); }
    void stop() override { events.push_back("stop"); }
};

// The host's audio can be slow to open; the screen gets its next retrace
// first, so what was printed before (the answer "Yeah") is not held up.
TEST(SoundOutput, StartsOnlyAfterTheNextRetrace) {
    events.clear();
    RecordingWaiter waiter;
    RecordingOutput output;
    installWaiter(&waiter);
    installSoundOutput(&output);
    const auto before = HostClock::now();
    startSoundOutput();
    const auto after = HostClock::now();
    installSoundOutput(nullptr);
    installWaiter(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"wait", "start"}));
    EXPECT_GT(waiter.deadline, before);
    EXPECT_EQ(nextRetraceStart(waiter.deadline - std::chrono::nanoseconds(1)), waiter.deadline);
    // The next one, not a later one, however long the call itself was held up.
    EXPECT_LE(waiter.deadline, nextRetraceStart(after));
}

}  // namespace
}  // namespace arblex
