/*
 * Returns the music engine's shared state to its starting values, covering loader, song, channels,
 * voices, mixer timing, output devices and playback.
 */
#include "sound/engine_reset.h"

#include <algorithm>
#include <iterator>

#include "module/module.h"
#include "replayer/channel.h"
#include "replayer/song.h"
#include "sound/mixer.h"
#include "sound/playback.h"

namespace arblex {

void resetEngineState() {
    moduleHeader = {};
    moduleLayout = {15, 472, 600};
    std::fill(std::begin(sampleBlocks), std::end(sampleBlocks), 0);
    std::fill(std::begin(patternBlocks), std::end(patternBlocks), 0);
    patternCount = 0;
    loaderFlags = {};
    // The song state and the output devices are copied from stored start values, while most other
    // entries are simply cleared.
    songState = songStateAtStart;
    std::fill(std::begin(channels), std::end(channels), ChannelState{});
    clearVoices();
    mixTiming = {};
    std::copy(std::begin(outputDevicesAtStart), std::end(outputDevicesAtStart),
              std::begin(outputDevices));
    playbackState = {};
}

}  // namespace arblex
