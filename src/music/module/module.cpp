/*
 * Reads sample records and the order table straight from the shared header buffer on each call, so
 * the answers always follow the header read last.
 */
#include "music/module/module.h"

#include "music/state/engine.h"

namespace arblex {

namespace {
// Low byte first: the loader must have swapped the word already.
uint16_t headerWord(uint16_t offset) {
    return static_cast<uint16_t>(machine::music.moduleHeader.bytes[offset] |
                                 machine::music.moduleHeader.bytes[offset + 1] << 8);
}
}  // namespace

// Numbers start at 1, so 0 must not be passed.
SampleInfo sampleInfo(uint8_t sampleNumber) {
    uint16_t record = static_cast<uint16_t>(20 + 30 * (sampleNumber - 1));
    return SampleInfo{headerWord(record + 22), machine::music.moduleHeader.bytes[record + 24],
                      machine::music.moduleHeader.bytes[record + 25], headerWord(record + 26),
                      headerWord(record + 28)};
}

uint8_t songLength() {
    return machine::music.moduleHeader.bytes[machine::music.moduleLayout.orderTableOffset - 2];
}

// The mask keeps the index within 128 entries: position 130 reads entry 2.
uint8_t orderEntry(uint8_t position) {
    return machine::music.moduleHeader
        .bytes[machine::music.moduleLayout.orderTableOffset + (position & 0x7F)];
}

}  // namespace arblex
