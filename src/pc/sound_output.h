// The host's sound hardware as the driver switches it on. The host installs
// its output (an audio device, or a clock thread); without one there is
// nothing to start and the player finds no device.
#pragma once

namespace arblex {

class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    virtual void start() = 0;
    // Once it returns no timer handler runs.
    virtual void stop() = 0;
};

void startSoundOutput();
void stopSoundOutput();
// nullptr: no sound hardware.
void installSoundOutput(SoundOutput* output);

}  // namespace arblex
