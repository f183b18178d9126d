/*
 * Decodes port writes into a count and mode for each channel. A control byte sets how the count
 * will arrive; the data bytes then pass through writeData to load, which stores the finished
 * count. Nothing counts down here: the timing is left to the readers of count and channel0Reloads.
 */
#include "pc/timer.h"

namespace arblex {

uint8_t ProgrammableTimer::in(uint16_t) {
    return 0xFF;
}

void ProgrammableTimer::out(uint16_t port, uint8_t value) {
    if (port == lastPort) {
        writeControl(value);
    } else {
        writeData(static_cast<uint8_t>(port - firstPort), value);
    }
}

void ProgrammableTimer::writeControl(uint8_t value) {
    const uint8_t channel = value >> 6;
    const uint8_t access = (value >> 4) & 3;
    if (channel == 3 || access == latch) return;  // read-back and latch commands read counters
    Channel& c = channels_[channel];
    c.access = access;
    c.mode = (value >> 1) & 7;
    // Forgets a half-written count, so the next byte is the low one again. The old count stays
    // readable until the new one is complete.
    c.highNext = false;
    c.loaded = false;
}

void ProgrammableTimer::writeData(uint8_t channel, uint8_t value) {
    Channel& c = channels_[channel];
    switch (c.access) {
        case lowOnly:
            load(channel, value);
            break;
        case highOnly:
            load(channel, uint32_t{value} << 8);
            break;
        default:
            if (!c.highNext) {
                // Held back until the high byte comes, so count never shows half a value: 4Bh then
                // 00h loads 75.
                c.low = value;
                c.highNext = true;
            } else {
                c.highNext = false;
                load(channel, uint32_t{value} << 8 | c.low);
            }
    }
}

void ProgrammableTimer::load(uint8_t channel, uint32_t count) {
    channels_[channel].count = count == 0 ? 65536 : count;
    channels_[channel].loaded = true;
    // Counts reloads, not changes, so writing the same count again also restarts the period.
    if (channel == 0) ++channel0Reloads_;
}

}  // namespace arblex
