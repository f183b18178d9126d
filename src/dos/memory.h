// Conventional memory as DOS hands it out: 16-byte paragraphs, blocks named
// by their 16-bit segment, 0 meaning none.
#pragma once
#include <cstdint>

namespace arblex {

// Where the pool lies, in segments: [firstSegment, endSegment). The program's
// own block (its PSP first) starts at firstSegment and, as under DOS, owns all
// of the pool until it is cut down.
struct PoolLayout {
    uint16_t firstSegment = 0x0B00;  // below: DOS, drivers, resident programs
    uint32_t endSegment = 0xA000;    // 640 KB
};

// The program's own block, its reference being the PSP segment.
uint16_t programSegment();

bool resizeProgramBlock(uint16_t psp, uint16_t paragraphs);
// On success block holds the new block's segment; its bytes are zero.
bool allocBlock(uint16_t paragraphs, uint16_t& block);
// Refused for 0, an unknown segment, a freed block and the program's own block.
bool freeBlock(uint16_t block);

// Host access to a block's bytes: nullptr for anything but a live block.
uint8_t* blockData(uint16_t block);
uint32_t blockBytes(uint16_t block);
// Paragraphs not held by any block.
uint32_t freeParagraphs();

}  // namespace arblex
