#include "music/module/module.h"

namespace arblex {

ModuleHeader moduleHeader{};
ModuleLayout moduleLayout = fifteenSampleLayout;
uint16_t sampleBlocks[maxSampleSlots]{};
uint16_t patternBlocks[maxPatternBlocks]{};
uint8_t patternCount = 0;
LoaderFlags loaderFlags{};

namespace {
uint16_t headerWord(uint16_t offset) {
    return static_cast<uint16_t>(moduleHeader.bytes[offset] | moduleHeader.bytes[offset + 1] << 8);
}
}  // namespace

SampleInfo sampleInfo(uint8_t sampleNumber) {
    uint16_t record = static_cast<uint16_t>(20 + 30 * (sampleNumber - 1));
    return SampleInfo{headerWord(record + 22), moduleHeader.bytes[record + 24],
                      moduleHeader.bytes[record + 25], headerWord(record + 26),
                      headerWord(record + 28)};
}

uint8_t songLength() {
    return moduleHeader.bytes[moduleLayout.orderTableOffset - 2];
}

uint8_t orderEntry(uint8_t position) {
    return moduleHeader.bytes[moduleLayout.orderTableOffset + (position & 0x7F)];
}

}  // namespace arblex
