// The page's side of the sound hardware, beside the host interface in
// platform/sound_host.h. The WebAudio callback is the interrupt context; the
// page has one thread, so the callback only runs while the foreground is
// suspended in a wait, and "interrupts disabled" holds by construction.
#pragma once
#include <cstddef>
#include <cstdint>

namespace arblex {

// The audio callback's call: the next count samples of the output, running
// the timer handler as the sample clock comes due. While the foreground has
// interrupts disabled (it waited inside a disabled section) the output holds
// its level and no handler runs, as on a PC whose timer interrupt is held off.
const uint8_t* pullAudioSamples(size_t count);
// The interrupt context when the page has no audio output: run from the
// waiter, it catches the sample clock up with the time that has passed, so
// the song advances silently.
void runSilentSampleClock();

}  // namespace arblex
