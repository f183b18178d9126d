/*
 * Assigns each engine global its start constant or a zero value, one after another; no port or
 * interrupt vector is touched.
 */
#include "music/reset.h"

#include <algorithm>
#include <iterator>

#include "music/module/module.h"
#include "music/replayer/channel.h"
#include "music/replayer/song.h"
#include "music/sound/mixer.h"
#include "music/sound/playback.h"

namespace arblex {

void resetEngineState() {
    moduleHeader = {};
    moduleLayout = fifteenSampleLayout;
    std::fill(std::begin(sampleBlocks), std::end(sampleBlocks), 0);
    std::fill(std::begin(patternBlocks), std::end(patternBlocks), 0);
    patternCount = 0;
    loaderFlags = {};
    // Not a plain zero value: songStateAtStart has stopped at 1.
    songState = songStateAtStart;
    std::fill(std::begin(channels), std::end(channels), ChannelState{});
    clearVoices();
    mixTiming = {};
    std::copy(std::begin(outputDevicesAtStart), std::end(outputDevicesAtStart),
              std::begin(outputDevices));
    // This also drops the saved timer handler and IRQ mask, so playback has to be stopped before
    // the reset.
    playbackState = {};
}

}  // namespace arblex
