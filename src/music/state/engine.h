// The music engine as one record: the module in memory, the song and its
// channels, the voices and the mix timing, the output devices and playback,
// beside the machine it plays on. One reset puts all of it back.
#pragma once
#include <cstdint>

#include "music/state/module_data.h"
#include "music/state/output_state.h"
#include "music/state/song_state.h"
#include "music/state/voice.h"

namespace arblex {

struct MusicEngine {
    ModuleHeader moduleHeader{};
    ModuleLayout moduleLayout = fifteenSampleLayout;
    uint16_t sampleBlocks[maxSampleSlots]{};
    uint16_t patternBlocks[maxPatternBlocks]{};
    uint8_t patternCount = 0;
    LoaderFlags loaderFlags{};

    SongState songState = songStateAtStart;
    ChannelState channels[4]{};

    Voice voices[4]{};
    VoiceView voiceViews[4]{};
    MixTiming mixTiming{};

    OutputDevice outputDevices[outputDeviceCount] = {
        outputDevicesAtStart[0], outputDevicesAtStart[1], outputDevicesAtStart[2],
        outputDevicesAtStart[3], outputDevicesAtStart[4], outputDevicesAtStart[5],
    };
    PlaybackState playbackState{};
};

namespace machine {
// The one music engine of the process, at a fixed address like the PC.
extern constinit MusicEngine music;
}  // namespace machine

// Every field back to its program-start value, for tests and tools that run
// the engine more than once in one process.
void resetMusic();

// The timer divisor, the samples per sequencer tick and the step constant
// for the sample rate in mixTiming.
void computeTiming();
// The 8.8 step a voice advances by per sample at a period.
uint16_t periodToStep(uint16_t period);
// All four voices and the mixer's views of them to zero (the song's reset).
void clearVoices();

}  // namespace arblex
