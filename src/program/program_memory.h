// What the program keeps of its memory when it makes room for the music, and
// so what the module may take: the rest of conventional memory.
#pragma once
#include <cstdint>

#include "dos/memory.h"

namespace arblex {

constexpr uint16_t pspParagraphs = 0x10;
constexpr uint16_t codeParagraphs = 0x400;  // 16 KB of code and tables

// The program image (its PSP, code and the stored screens), plus two.
constexpr uint32_t imageParagraphsFor(uint32_t storedBytes) {
    return pspParagraphs + codeParagraphs + (storedBytes + 15) / 16 + 2;
}
constexpr uint16_t keptParagraphsFor(uint32_t storedBytes) {
    return static_cast<uint16_t>(imageParagraphsFor(storedBytes));
}

// Bytes left for the module's blocks once the program has cut its own block down.
// None when the stored screens alone fill the pool: the program then cannot
// cut its block, and no module loads.
constexpr uint32_t moduleMemoryFor(uint32_t storedBytes, PoolLayout pool = {}) {
    const uint32_t all = pool.endSegment - pool.firstSegment;
    const uint32_t kept = imageParagraphsFor(storedBytes);
    return kept >= all ? 0 : (all - kept) * 16u;
}

}  // namespace arblex
