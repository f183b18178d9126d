// The period table of the format's sixteen finetunes and the vibrato half-sine.
#pragma once
#include <cstdint>

namespace arblex {

constexpr uint8_t periodColumns = 36;
constexpr uint8_t lastPeriodColumn = periodColumns - 1;

extern const uint16_t periodTable[16 * periodColumns];
extern const uint8_t vibratoTable[32];

// Start of finetune row f (0..15) in periodTable.
inline const uint16_t* periodRow(uint8_t finetune) {
    return periodTable + (finetune & 0x0F) * periodColumns;
}
// First column whose period is at or below the given one; periodColumns if none.
uint8_t firstColumnAtOrBelow(const uint16_t* row, uint16_t period);

}  // namespace arblex
