// A loaded module to play cells against: sample 1 has 256 words, volume 40
// and a loop (words 2..10); sample 2 has 16 words, finetune 8, volume byte 80
// and a repeat of 3 words (no loop); sample 3 has 64 words and finetune 1.
#pragma once
#include <gtest/gtest.h>

#include "music/module/engine_fixture.h"
#include "music/module/module.h"
#include "music/module/module_builder.h"
#include "music/player.h"
#include "music/replayer/channel.h"
#include "music/replayer/song.h"
#include "music/sound/mixer.h"
#include "music/sound/playback.h"

namespace arblex::test {

inline void loadForPlaying(const ModuleBuilder& b, const std::string& name) {
    machine::music.mixTiming.sampleRate = playerSampleRate;
    machine::music.playbackState.masterLevel = 255;
    uint16_t errorCode = 0;
    ASSERT_TRUE(loadModule(b.write(name).c_str(), errorCode)) << errorCode;
}

class ReplayerTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ModuleBuilder b;
        b.samples[0] = {256, 0, 40, 2, 8, {}};
        b.samples[1] = {16, 8, 80, 0, 3, {}};
        b.samples[2] = {64, 1, 64, 0, 0, {}};
        loadForPlaying(b, "replayer.mod");
    }

  public:
    // Channel 1 and its voice as after the load, and no flow requests.
    static void resetVoicesAndChannel() {
        machine::music.channels[0] = ChannelState{};
        machine::music.channels[0].level = 255;
        machine::music.voices[0] = Voice{};
        uint8_t speed = machine::music.songState.speed;
        machine::music.songState = songStateAtStart;
        machine::music.songState.speed = speed;
        machine::music.songState.songReady = 1;
    }

    // Channel 1 playing sample 1 at a period, as after a note some rows ago.
    static void playing(ChannelState& c, Voice& v, uint16_t period) {
        c.sampleBlock = machine::music.sampleBlocks[0];
        c.sampleLength = 256;
        c.period = period;
        c.volume = 40;
        v.sampleBlock = machine::music.sampleBlocks[0];
        v.end = 512;
        v.position = 100;
        v.step = periodToStep(period);
        v.mixVolume = 39;
    }
};

inline uint16_t stepOf(uint16_t period) {
    return static_cast<uint16_t>(57600 / period);
}

}  // namespace arblex::test
