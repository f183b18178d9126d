// The page's sound hardware. The WebAudio callback is the interrupt context;
// the page has one thread, so the callback only runs while the foreground is
// suspended in a wait, and "interrupts disabled" holds by construction.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pc/sound_output.h"

namespace arblex {

// Attaches the virtual PC and asks the page for its audio graph on the
// AudioContext the answering key made. With one, the Sound Blaster answers and
// the audio callback runs the sample clock; without, the waiter runs it
// silently for the time that passes. A second call does nothing.
void startWebAudio();
// Closes the page's audio; once it returns no timer handler runs.
void stopWebAudio();

// The audio callback's call: the next count samples of the output, running
// the timer handler as the sample clock comes due. While the foreground has
// interrupts disabled (it waited inside a disabled section) the output holds
// its level and no handler runs, as on a PC whose timer interrupt is held off.
const uint8_t* pullAudioSamples(size_t count);
// The interrupt context when the page has no audio output: run from the
// waiter, it catches the sample clock up with the time that has passed, so
// the song advances silently.
void runSilentSampleClock();

// startWebAudio and stopWebAudio as the machine's sound output.
SoundOutput& webSoundOutput();

}  // namespace arblex
