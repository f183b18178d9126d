// The host side end to end: with no audio device a clock thread runs the timer,
// under SDL's disk driver the handler's bytes are what the device receives,
// and once the timer line is masked under the gate, or the host stopped, no
// handler runs. Waits are bounded; no timing is asserted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl_audio/audio_output.h"
#include "pc/bios.h"
#include "pc/interrupts.h"
#include "pc/pc_state.h"
#include "pc/ports.h"

namespace arblex {
namespace {

using namespace std::chrono_literals;

std::atomic<uint32_t> handlerCalls{0};

// Starts at 11, so the first byte sent is not silence.
uint8_t sequenceByte(uint32_t n) {
    return static_cast<uint8_t>(n * 37 + 11);
}

// What the mixer does on the port side: DSP direct output when a DSP is
// ready, end of interrupt, and the gate taken inside the interrupt as the
// sequencer tick may.
void playingHandler() {
    const uint32_t n = handlerCalls.load();
    if ((inPort(0x22C) & 0x80) == 0) {
        outPort(0x22C, 0x10);
        outPort(0x22C, sequenceByte(n));
    }
    outPort(0x20, 0x20);
    disableInterrupts();
    enableInterrupts();
    handlerCalls.store(n + 1);
}

// What the mixer leaves behind after the song's end: one level, held.
constexpr uint8_t heldLevel = 0x30;
void heldLevelHandler() {
    if ((inPort(0x22C) & 0x80) == 0) {
        outPort(0x22C, 0x10);
        outPort(0x22C, heldLevel);
    }
    outPort(0x20, 0x20);
    ++handlerCalls;
}

bool waitForCalls(uint32_t calls) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (handlerCalls.load() < calls) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

void writeMaskGated(uint8_t mask) {
    disableInterrupts();
    outPort(0x21, mask);
    enableInterrupts();
}

void maskTimerLine() {
    writeMaskGated(0xFF);
}

// What hookTimer does, in short: handler in, timer at the sample rate, line open.
void hookHandler(InterruptHandler handler = &playingHandler) {
    maskTimerLine();
    setInterruptVector(8, handler);
    outPort(0x43, 0x34);
    outPort(0x40, 75);
    outPort(0x40, 0);
    writeMaskGated(0xB8);
}

// Once masked under the gate, not one more call, however long we look.
void expectNoCallsAfterMasking() {
    maskTimerLine();
    const uint32_t calls = handlerCalls.load();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(handlerCalls.load(), calls);
}

class SoundHost : public testing::Test {
  protected:
    void SetUp() override { handlerCalls = 0; }
    void TearDown() override {
        stopAudioOutput();
        resetPc();
        unsetenv("SDL_AUDIODRIVER");
    }
    void startWithDriver(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        startAudioOutput();
    }
};

TEST_F(SoundHost, WithoutAudioTheClockThreadRunsTheTimerSilently) {
    startWithDriver("no-such-driver");
    EXPECT_FALSE(audioOutputHasDevice());
    EXPECT_EQ(inPort(0x22C) & 0x80, 0x80) << "no Sound Blaster without an output";
    for (uint8_t n = 0; n < 4; ++n) EXPECT_EQ(biosPrinterPort(n), 0);
    hookHandler();
    ASSERT_TRUE(waitForCalls(4000)) << audioOutputDescription();
    expectNoCallsAfterMasking();
    EXPECT_GT(audioOutputStats().buffers, 0u);
}

TEST_F(SoundHost, StoppingTheHostEndsTheCallsAndTakesTheGateAway) {
    startWithDriver("no-such-driver");
    hookHandler();
    ASSERT_TRUE(waitForCalls(100));
    stopAudioOutput();
    const uint32_t calls = handlerCalls.load();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(handlerCalls.load(), calls);
    disableInterrupts();  // the default gate again: does not block
    enableInterrupts();
    stopAudioOutput();  // a second stop is harmless
}

// The player's switch-over, many times while the interrupt context runs: after
// the mask write under the gate has returned, no handler code may run until
// the handler is hooked anew. The handler takes a while, so that a mask write
// that does not wait for a running handler is caught at the handler's end.
std::atomic<bool> handlerAllowed{false};
std::atomic<uint32_t> callsWhileBarred{0};

void barredHandler() {
    const auto until = std::chrono::steady_clock::now() + 5us;
    while (std::chrono::steady_clock::now() < until) {
    }
    if (!handlerAllowed.load()) ++callsWhileBarred;
    ++handlerCalls;
}

class GateContract : public SoundHost, public testing::WithParamInterface<const char*> {};

TEST_P(GateContract, NoHandlerRunsOnceTheMaskWriteUnderTheGateHasReturned) {
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    startWithDriver(GetParam());
    callsWhileBarred = 0;
    for (int round = 0; round < 40; ++round) {
        const uint32_t before = handlerCalls.load();
        handlerAllowed = true;
        hookHandler(&barredHandler);
        ASSERT_TRUE(waitForCalls(before + 1));
        maskTimerLine();
        handlerAllowed = false;
        setInterruptVector(8, nullptr);
        writeMaskGated(0xB8);
    }
    stopAudioOutput();
    unsetenv("SDL_DISKAUDIOFILE");
    EXPECT_EQ(callsWhileBarred.load(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ClockThreadAndAudioCallback, GateContract,
                         testing::Values("no-such-driver", "disk"));

class DiskAudio : public SoundHost {
  protected:
    void SetUp() override {
        SoundHost::SetUp();
        file = std::filesystem::temp_directory_path() /
               ("arblex-disk-audio-" + std::to_string(getpid()) + ".raw");
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    void TearDown() override {
        SoundHost::TearDown();
        unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove(file);
    }
    std::vector<uint8_t> written() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path file;
};

TEST_F(DiskAudio, TheDeviceReceivesExactlyTheHandlersBytes) {
    startWithDriver("disk");
    ASSERT_TRUE(audioOutputHasDevice()) << audioOutputDescription();
    outPort(0x226, 1);
    outPort(0x226, 0);
    EXPECT_EQ(inPort(0x22A), 0xAA) << "the Sound Blaster answers once the output is open";
    hookHandler();
    constexpr uint32_t sent = 6000;
    ASSERT_TRUE(waitForCalls(sent));
    expectNoCallsAfterMasking();
    stopAudioOutput();

    const std::vector<uint8_t> bytes = written();
    size_t first = 0;
    while (first < bytes.size() && bytes[first] == 0x80) ++first;
    ASSERT_GE(bytes.size() - first, sent);
    for (uint32_t n = 0; n < sent; ++n) {
        ASSERT_EQ(bytes[first + n], sequenceByte(n)) << "sample " << n;
    }
    const AudioOutputStats stats = audioOutputStats();
    EXPECT_GT(stats.buffers, 0u);
    EXPECT_GT(stats.samplesPerBuffer, 0u);
}

// Muted, the device hears the centre while the handler goes on; unmuted, it
// hears the handler's bytes where the sequence has got to. Each change, and
// the close, is a ramp of a few milliseconds, never a jump.
TEST_F(DiskAudio, MuteSilencesTheDeviceWhileTheSequenceGoesOn) {
    startWithDriver("disk");
    ASSERT_TRUE(audioOutputHasDevice()) << audioOutputDescription();
    hookHandler();
    ASSERT_TRUE(waitForCalls(3000));
    EXPECT_TRUE(toggleAudioMute());
    const uint32_t mutedAt = handlerCalls.load();
    ASSERT_TRUE(waitForCalls(mutedAt + 3000)) << "the handler runs on while muted";
    EXPECT_FALSE(toggleAudioMute());
    const uint32_t unmutedAt = handlerCalls.load();
    ASSERT_TRUE(waitForCalls(unmutedAt + 3000));
    maskTimerLine();
    const uint32_t sent = handlerCalls.load();
    stopAudioOutput();
    EXPECT_FALSE(toggleAudioMute()) << "nothing to mute once stopped";

    const std::vector<uint8_t> bytes = written();
    size_t first = 0;
    while (first < bytes.size() && bytes[first] == 0x80) ++first;
    ASSERT_GE(bytes.size() - first, sent);
    uint32_t n = 0;
    while (n < sent && bytes[first + n] == sequenceByte(n)) ++n;
    const uint32_t rampDown = n;
    EXPECT_GE(rampDown, 3000u);
    EXPECT_LE(rampDown, mutedAt);
    // The sequence itself passes the centre now and then: silence is a long run of it.
    auto silentFrom = [&](uint32_t k) {
        for (uint32_t i = k; i < k + 100; ++i)
            if (i >= sent || bytes[first + i] != 0x80) return false;
        return true;
    };
    while (n < sent && !silentFrom(n)) ++n;
    EXPECT_LE(n - rampDown, 64u) << "a ramp of 4 ms at most";
    const uint32_t silenceBegins = n;
    while (n < sent && bytes[first + n] == 0x80) ++n;
    EXPECT_GE(n - silenceBegins, 2900u) << "silence while muted";
    EXPECT_LE(n, unmutedAt + 64);
    const uint32_t rampUp = n;
    uint32_t exactAgain = sent;
    while (exactAgain > rampUp && bytes[first + exactAgain - 1] == sequenceByte(exactAgain - 1))
        --exactAgain;
    EXPECT_LE(exactAgain - rampUp, 64u) << "then the sequence where it had got to";
    EXPECT_GE(sent - exactAgain, 2900u);
    EXPECT_EQ(bytes.back(), 0x80) << "the device ends on the centre";
}

// The DSP holds its last byte once the handler stops; the device does not
// end on it but ramps to the centre in steps too small to click.
TEST_F(DiskAudio, TheCloseRampsAHeldLevelToTheCentre) {
    startWithDriver("disk");
    ASSERT_TRUE(audioOutputHasDevice()) << audioOutputDescription();
    hookHandler(&heldLevelHandler);
    ASSERT_TRUE(waitForCalls(2000));
    maskTimerLine();
    stopAudioOutput();
    const std::vector<uint8_t> bytes = written();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), 0x80);
    size_t held = bytes.size();
    while (held > 0 && bytes[held - 1] != heldLevel) --held;
    ASSERT_GT(held, 0u) << "the held level reached the device";
    EXPECT_LE(bytes.size() - held, 64u + 4096u) << "the ramp, then at most a little silence";
    for (size_t i = held; i < bytes.size(); ++i) {
        EXPECT_GE(bytes[i], bytes[i - 1]) << i;
        EXPECT_LE(bytes[i] - bytes[i - 1], 2) << "no jump at " << i;
    }
}

}  // namespace
}  // namespace arblex
