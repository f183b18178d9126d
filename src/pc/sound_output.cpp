/*
 * Passes start and stop to the one installed output, held by plain pointer and never deleted here;
 * with none installed both do nothing.
 */
#include "pc/sound_output.h"

namespace arblex {
namespace {
SoundOutput* currentOutput = nullptr;
}

void startSoundOutput() {
    if (currentOutput != nullptr) currentOutput->start();
}

void stopSoundOutput() {
    if (currentOutput != nullptr) currentOutput->stop();
}

void installSoundOutput(SoundOutput* output) {
    currentOutput = output;
}

}  // namespace arblex
