/*
 * Acts on port writes at once and keeps its state in four flags. A reset is two writes, bit 0 set
 * and then clear, and the second leaves one answer byte to read. A byte on the write port is a
 * command, unless directOutput came just before it; then it goes to the latch as a sample.
 */
#include "pc/sound_blaster.h"

namespace arblex {

uint8_t SoundBlasterDsp::in(uint16_t port) {
    switch (port - base_) {
        case writePort:
            return writeStatusReady;
        case dataAvailablePort:
            return answerPending_ ? 0xFF : 0x7F;
        case readDataPort:
            // The answer is read once; after that the port gives FFh until another reset
            // completes.
            if (!answerPending_) return 0xFF;
            answerPending_ = false;
            return resetAnswer;
        default:
            return 0xFF;
    }
}

void SoundBlasterDsp::out(uint16_t port, uint8_t value) {
    const uint16_t offset = port - base_;
    if (offset == writePort) {  // twice per sample, so it is tested first
        // Tested before the command values, so a sample of 10h or D1h is played and not obeyed.
        if (sampleNext_) {
            sampleNext_ = false;
            output_.write(value);
        } else if (value == directOutput) {
            sampleNext_ = true;
        } else {
            command(value);
        }
    } else if (offset == resetPort) {
        if (value & 1) {
            resetting_ = true;
        } else if (resetting_) {
            resetting_ = false;
            answerPending_ = true;
            // Drops a direct-output command still waiting for its sample, so the next byte is read
            // as a command.
            sampleNext_ = false;
            speakerOn_ = false;
        }
    }
}

void SoundBlasterDsp::command(uint8_t value) {
    switch (value) {
        case 0xD1:
            speakerOn_ = true;
            break;
        case 0xD3:
            speakerOn_ = false;
            break;
        default:
            break;  // other commands are not used by the player
    }
}

}  // namespace arblex
