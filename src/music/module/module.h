// Reading the module in memory: sample records and the order table.
#pragma once
#include <cstdint>

#include "music/state/module_data.h"

namespace arblex {

// Record of sample number 1..sampleSlots, read from the header buffer.
SampleInfo sampleInfo(uint8_t sampleNumber);
uint8_t songLength();
uint8_t orderEntry(uint8_t position);

}  // namespace arblex
