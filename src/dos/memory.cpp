/*
 * Hands out paragraphs of one pool, with the block map in machine::dos as the only record of what
 * is taken. Allocation and resizing find free space from the gaps between map entries, so erasing
 * an entry is all it takes to free a block. Host pointers come from blockData, which looks the
 * segment up first.
 */
#include "dos/memory.h"

#include <algorithm>
#include <cstring>

#include "dos/dos_state.h"
#include "dos/faults.h"

namespace arblex {
namespace {

MemoryPool& pool() {
    return machine::dos.pool;
}

// Paragraphs free from segment up to the next block or the pool's end.
uint32_t gapAfter(const MemoryPool& p, uint32_t segment) {
    if (segment >= p.layout.endSegment) return 0;
    auto next = p.blocks.lower_bound(static_cast<uint16_t>(segment));
    uint32_t limit = next == p.blocks.end() ? p.layout.endSegment : next->first;
    return limit > segment ? limit - segment : 0;
}

}  // namespace

uint16_t programSegment() {
    return pool().layout.firstSegment;
}

bool resizeProgramBlock(uint16_t psp, uint16_t paragraphs) {
    MemoryPool& p = pool();
    if (faultStrikes(Service::resize)) return false;
    auto it = p.blocks.find(psp);
    if (it == p.blocks.end() || paragraphs == 0) return false;
    // A block grows only into the gap right behind it: cut from 0x9500 to 0x1000 paragraphs, it
    // finds 0x8500 free and may regain all 0x9500.
    uint32_t room = it->second + gapAfter(p, psp + it->second);
    if (paragraphs > room) return false;
    it->second = paragraphs;
    return true;
}

bool allocBlock(uint16_t paragraphs, uint16_t& block) {
    MemoryPool& p = pool();
    if (faultStrikes(Service::alloc) || paragraphs == 0) return false;
    // First fit, the DOS default strategy.
    uint32_t candidate = p.layout.firstSegment;
    // The map runs in segment order, so candidate is the end of the blocks passed: 0x1B00 after
    // one at 0x0B00 of 0x1000 paragraphs. If no gap fits, it ends behind the last block.
    for (const auto& [segment, size] : p.blocks) {
        if (segment >= candidate && segment - candidate >= paragraphs) break;
        candidate = std::max<uint32_t>(candidate, segment + size);
    }
    if (candidate + paragraphs > p.layout.endSegment) return false;
    block = static_cast<uint16_t>(candidate);
    // Entered before the memset, as blockData returns nullptr for a segment not in the map.
    p.blocks[block] = paragraphs;
    std::memset(blockData(block), 0, paragraphs * 16u);
    return true;
}

bool freeBlock(uint16_t block) {
    MemoryPool& p = pool();
    if (faultStrikes(Service::free)) return false;
    auto it = p.blocks.find(block);
    if (block == 0 || it == p.blocks.end() || block == p.layout.firstSegment) return false;
    p.blocks.erase(it);
    return true;
}

uint8_t* blockData(uint16_t block) {
    MemoryPool& p = pool();
    if (block == 0 || p.blocks.find(block) == p.blocks.end()) return nullptr;
    return p.bytes.get() + (block - p.layout.firstSegment) * 16u;
}

uint32_t blockBytes(uint16_t block) {
    MemoryPool& p = pool();
    auto it = p.blocks.find(block);
    return block == 0 || it == p.blocks.end() ? 0 : it->second * 16u;
}

uint32_t freeParagraphs() {
    const MemoryPool& p = pool();
    uint32_t used = 0;
    for (const auto& entry : p.blocks) used += entry.second;
    return p.layout.endSegment - p.layout.firstSegment - used;
}

}  // namespace arblex
