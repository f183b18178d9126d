/*
 * Checks the life of the player: initPlayer probes for a device and fills the device table,
 * startPlayback takes over the PC timer interrupt, and stopPlayback gives it back. The calls
 * depend on each other in that order, and a song must be loaded before the start. Port accesses
 * and interrupt switches go into one recorded log, so the tests can compare complete hardware
 * sequences, while the outcome is read from machine::music and interrupt vector 8.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "music/module/engine_fixture.h"
#include "music/module/module_builder.h"
#include "music/replayer/channel.h"
#include "music/replayer/replayer_fixture.h"
#include "music/replayer/song.h"
#include "music/sound/mixer.h"
#include "music/sound/playback.h"
#include "music/sound/recording_bus.h"
#include "pc/bios.h"

namespace arblex {
namespace {

using Log = std::vector<std::string>;

class PlaybackTest : public test::EngineTest {
  protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        overridePorts(&bus);
        // The same object serves as port bus and interrupt gate, so cli and sti appear in the log
        // between the port accesses they protect.
        installInterruptGate(&bus);
    }

    // A loaded song and a player that found nothing: ready to start.
    void readyToStart() {
        // Detection runs here, so a test that wants a printer port or card found must set it up
        // before calling this. The log is cleared afterwards to keep the probing out of the
        // expected sequences.
        initPlayer(automaticDevice);
        test::loadForPlaying(test::ModuleBuilder{}, "play.mod");
        bus.log.clear();
    }

    test::RecordingBus bus;
};

// What the machine offers and what detection should make of it. Cards are given by base address,
// but the port expected is the DSP's write port at base + 0xC: 0x220 gives 0x22C.
struct DetectionCase {
    const char* name;
    uint16_t printerPorts[4];
    std::set<uint16_t> cards;
    uint8_t deviceIndex;
    uint16_t soundBlasterPort;
};

TEST_F(PlaybackTest, DetectionFindsTheDeviceToPlayThrough) {
    // Device 1 is the sound card and 2 + n is printer port n, so 0x278 in slot 1 gives device 3. A
    // card wins over a printer port, and the lowest of two cards is taken.
    const DetectionCase cases[] = {
        {"no device", {0, 0, 0, 0}, {}, 0, 0},
        {"printer port 2 only", {0, 0x278, 0, 0}, {}, 3, 0},
        {"a printer port and a card", {0x378, 0, 0x3BC, 0}, {0x220}, 1, 0x22C},
        {"cards at 0x220 and 0x240", {0, 0, 0, 0}, {0x220, 0x240}, 1, 0x22C},
    };
    for (const DetectionCase& c : cases) {
        resetAll();
        // The recording bus is attached again after the reset, so that this case's probing reaches
        // the log.
        overridePorts(&bus);
        bus.log.clear();
        bus.readyDspBases = c.cards;
        for (uint8_t n = 0; n < 4; ++n) setBiosPrinterPort(n, c.printerPorts[n]);
        initPlayer(automaticDevice);
        EXPECT_EQ(machine::music.playbackState.deviceIndex, c.deviceIndex) << c.name;
        EXPECT_EQ(machine::music.outputDevices[1].port, c.soundBlasterPort) << c.name;
        for (uint8_t n = 0; n < 4; ++n)
            EXPECT_EQ(machine::music.outputDevices[2 + n].port, c.printerPorts[n]);
        EXPECT_EQ(machine::music.outputDevices[0].port, 0);
        EXPECT_EQ(machine::music.playbackState.playerReady, 1);
        EXPECT_EQ(machine::music.playbackState.masterLevel, 255);
        EXPECT_EQ(machine::music.mixTiming.sampleRate, 15909);
        EXPECT_EQ(machine::music.songState.loopSong, 0);
        if (c.soundBlasterPort != 0) {
            EXPECT_EQ(bus.log.back(), "out 22C D1") << "speaker on, then the probe stops";
        }
    }
}

TEST_F(PlaybackTest, EachBaseGetsAResetPulseAnd2550StatusReadsWhenSilent) {
    initPlayer(automaticDevice);
    // No card answers, so all six bases are tried. Writing 1 and then 0 to base + 6 is the reset
    // pulse; the status port then reads 0xFF until the probe gives up.
    for (uint16_t base = 0x210; base <= 0x260; base += 0x10) {
        Log reset = bus.accessesOf(base + 6);
        EXPECT_EQ(reset, (Log{test::RecordingBus::entry("out", base + 6, 1),
                              test::RecordingBus::entry("out", base + 6, 0)}));
        EXPECT_EQ(bus.accessesOf(base + 0xC).size(), 2550u);
    }
    EXPECT_EQ(machine::music.playbackState.deviceIndex, 0);
}

TEST_F(PlaybackTest, ForcedDeviceOverridesTheChoice) {
    initPlayer(1);
    EXPECT_EQ(machine::music.playbackState.deviceIndex, 1);
    EXPECT_EQ(machine::music.outputDevices[1].port, 0) << "no card: playback will be silent";
}

TEST_F(PlaybackTest, HookTimerProgramsTheTimerWithAllLinesMasked) {
    readyToStart();
    // An empty vector beforehand shows that startPlayback itself installed the handler.
    setInterruptVector(8, nullptr);
    ASSERT_TRUE(startPlayback());
    // The old mask 0xB8 is read first, then all lines are masked while the timer changes. 0x34
    // selects channel 0 with a two-byte count, here 0x004B = 75. 0x90 puts channel 2 in one-byte,
    // mode 0 counting, and 0x30 becomes 0x33 to turn on the speaker's gate and data bits. The old
    // mask goes back last, so no timer interrupt arrives half-way through.
    const Log expected = {
        "in 021 B8",  "cli",       "out 021 FF", "sti", "out 043 34", "out 040 4B", "out 040 00",
        "out 043 90", "in 061 30", "out 061 33", "cli", "out 021 B8", "sti",
    };
    EXPECT_EQ(bus.log, expected);
    EXPECT_EQ(getInterruptVector(8), &timerInterrupt);
    EXPECT_EQ(machine::music.playbackState.timerHooked, 1);
    EXPECT_EQ(machine::music.playbackState.savedIrqMask, 0xB8);
    EXPECT_EQ(machine::music.songState.stopped, 0);
}

// The log does not show changes of the interrupt vector, so this bus also notes which handler is
// installed at each write to the mask port 0x21.
class VectorProbe : public test::RecordingBus {
  public:
    void out(uint16_t port, uint8_t value) override {
        test::RecordingBus::out(port, value);
        if (port == 0x21) vectorAtMaskWrite.push_back(getInterruptVector(8));
    }
    std::vector<InterruptHandler> vectorAtMaskWrite;
};

TEST_F(PlaybackTest, StopPlaybackRestoresTimerSpeakerAndHandlerInOrder) {
    VectorProbe probe;
    overridePorts(&probe);
    installInterruptGate(&probe);
    readyToStart();
    ASSERT_TRUE(startPlayback());
    // readyToStart clears the fixture's own bus, not this one, and startPlayback has written the
    // mask as well, so both records are emptied here.
    probe.log.clear();
    probe.vectorAtMaskWrite.clear();
    stopPlayback();
    // The speaker bits are cleared (0x33 to 0x30), and channel 0 gets count 0, which means 65536,
    // the PC's usual 18.2 Hz. Channel 2 returns to two-byte square wave counting with 0x0533 =
    // 1331, and the saved mask is written last.
    const Log expected = {
        "cli",        "out 021 FF", "sti",        "in 061 33",  "out 061 30",
        "out 043 34", "out 040 00", "out 040 00", "out 043 B6", "out 042 33",
        "out 042 05", "cli",        "out 021 B8", "sti",
    };
    EXPECT_EQ(probe.log, expected);
    // The handler is switched only while every line is masked.
    ASSERT_EQ(probe.vectorAtMaskWrite.size(), 2u);
    EXPECT_EQ(probe.vectorAtMaskWrite[0], &timerInterrupt);
    EXPECT_EQ(probe.vectorAtMaskWrite[1], &systemTimerHandler);
    EXPECT_EQ(getInterruptVector(8), &systemTimerHandler);
    EXPECT_EQ(machine::music.playbackState.timerHooked, 0);
    EXPECT_EQ(machine::music.songState.stopped, 1);
}

TEST_F(PlaybackTest, StartPlaybackRefusesWithoutAReadyPlayerAndSong) {
    EXPECT_FALSE(startPlayback()) << "player not initialised";
    initPlayer(automaticDevice);
    bus.log.clear();
    EXPECT_FALSE(startPlayback()) << "no song loaded";
    EXPECT_TRUE(bus.log.empty());
    EXPECT_EQ(machine::music.playbackState.timerHooked, 0);
    EXPECT_EQ(getInterruptVector(8), &systemTimerHandler);
}

TEST_F(PlaybackTest, StopPlaybackWithNothingRunningOnlyStopsTheSong) {
    machine::music.songState.stopped = 0;
    stopPlayback();
    EXPECT_EQ(machine::music.songState.stopped, 1);
    // Being initialised is not enough: until the timer is hooked there is no saved mask or handler
    // to put back, so stopping must leave the ports alone.
    initPlayer(automaticDevice);
    bus.log.clear();
    machine::music.songState.stopped = 0;
    stopPlayback();
    EXPECT_TRUE(bus.log.empty());
    EXPECT_EQ(machine::music.songState.stopped, 1);
}

TEST_F(PlaybackTest, StartWhilePlayingKeepsTheHandlerFoundBeforePlayback) {
    readyToStart();
    ASSERT_TRUE(startPlayback());
    // If the second start saved the current handler again, it would save timerInterrupt, and
    // stopPlayback would then leave the player's own handler installed.
    ASSERT_TRUE(startPlayback());
    stopPlayback();
    EXPECT_EQ(getInterruptVector(8), &systemTimerHandler);
}

TEST_F(PlaybackTest, StartCopiesTheDevicePortAndResetSetsTheChannelLevels) {
    setBiosPrinterPort(0, 0x378);
    readyToStart();
    ASSERT_TRUE(startPlayback());
    // The interrupt handler takes its port from mixTiming, so the detected device's port has to be
    // copied there before samples can reach it.
    EXPECT_EQ(machine::music.mixTiming.outputPort, 0x378);
    for (const ChannelState& c : machine::music.channels) EXPECT_EQ(c.level, 255);
    machine::music.playbackState.masterLevel = 0x1C0;
    setChannelLevels();
    EXPECT_EQ(machine::music.channels[3].level, 0xC0) << "the low 8 bits";
}

}  // namespace
}  // namespace arblex
