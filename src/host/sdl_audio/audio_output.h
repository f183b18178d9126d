// The host side of the PC's sound hardware, through an SDL2 audio device. The
// program driver starts it (as the installed SoundOutput) before the player
// looks for devices; it stops after playback has been stopped. Neither call
// writes anything to the terminal.
#pragma once
#include <cstdint>
#include <string>

#include "pc/sound_output.h"

namespace arblex {

// Attaches the virtual PC's timer, interrupt controller and speaker, then
// opens the host audio output at 15909 Hz, unsigned 8-bit, mono. When it
// opens, the Sound Blaster answers at 0x220 and the audio callback is the
// interrupt context; otherwise a clock thread of its own runs the timer
// silently. Installs the matching interrupt gate. A second call does nothing.
void startAudioOutput();
// Closes the output, after ramping it to the centre so that a held level
// does not click, or joins the clock thread; once it returns no timer
// handler runs. Takes the Sound Blaster and the interrupt gate away again.
void stopAudioOutput();

// True while the host audio output is open (false: clock thread or stopped).
bool audioOutputHasDevice();
// For a process about to end while the foreground still runs (from another
// thread): the output ramped to the centre and paused, the device, the gate
// and the interrupt context left as they are.
void silenceAudioOutput();

// Silences the host output, or brings it back (a ramp of a few milliseconds
// either way); the virtual PC and its mixer go on meanwhile, so the song keeps
// its place. Does nothing without an open output. True while muted.
bool toggleAudioMute();
// True while the output is open and muted.
bool audioMuted();

// One line for a log: the audio driver and format, or why there is none.
std::string audioOutputDescription();

// Time spent in the audio callback, over the buffers since startAudioOutput.
struct AudioOutputStats {
    uint64_t buffers = 0;
    uint32_t samplesPerBuffer = 0;   // 0 for the clock thread, whose batches vary
    uint64_t medianNanoseconds = 0;  // over the last 4096 buffers
    uint64_t worstNanoseconds = 0;   // over all buffers
};
AudioOutputStats audioOutputStats();

// startAudioOutput and stopAudioOutput as the machine's sound output.
SoundOutput& sdlSoundOutput();

}  // namespace arblex
