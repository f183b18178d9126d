/*
 * Loads a module file in one forward pass: a signature picks the layout, the header goes into the
 * shared buffer, then patterns and sample data are read in file order into memory blocks. Each
 * step uses what the one before left in the engine state or the file position, so their order is
 * fixed. The block handles land in patternBlocks and sampleBlocks, where 0 means no block, and
 * freeModuleBlocks walks those same two tables. A failed load frees nothing itself but tells the
 * caller through release.
 */
#include "music/module/loader.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "dos/files.h"
#include "dos/memory.h"
#include "music/module/module.h"
#include "music/state/engine.h"

namespace arblex {
namespace {

// Counted in 16-byte units; the extra one leaves room for a remainder lost by the shift.
constexpr uint16_t patternBlockUnits = (patternBytes >> 4) + 1;

// Settles on the fifteen-sample layout unless the signature starts with "M." or "FL". The four
// bytes are read into the header buffer only for the test: the rewind to 0 lets readModule read
// the whole header over them.
bool detectLayout(uint16_t file) {
    machine::music.moduleLayout = fifteenSampleLayout;
    if (!seekFile(file, 1080)) return false;
    uint8_t* signature = machine::music.moduleHeader.bytes;
    if (!readFile(file, signature, 4)) return false;
    if ((signature[0] == 'M' && signature[1] == '.') ||
        (signature[0] == 'F' && signature[1] == 'L')) {
        machine::music.moduleLayout = thirtyOneSampleLayout;
    }
    seekFile(file, 0);
    return true;
}

// Entries count as signed, so those of 128 and up are negative and never win: entries 0, 3 and 200
// give a highest of 3 and a count of 4. All 128 entries are scanned, not just the song's length,
// because the count also decides where the sample data begins.
uint8_t countPatterns() {
    int8_t highest = 0;
    for (uint8_t position = 0; position < 128; ++position) {
        auto entry = static_cast<int8_t>(orderEntry(position));
        if (entry > highest) highest = entry;
    }
    return static_cast<uint8_t>(highest + 1);
}

// Patterns past the table's 64 entries are read and dropped, so that the sample
// data behind them is still found.
uint16_t loadPatterns(uint16_t file, uint8_t count) {
    // Handles still in the table are forgotten here, so an earlier module must have been released
    // first. Starting from zeros also means that after a failure halfway only blocks really taken
    // are given back.
    std::fill(std::begin(machine::music.patternBlocks), std::end(machine::music.patternBlocks), 0);
    uint8_t kept = std::min<uint8_t>(count, maxPatternBlocks);
    for (uint8_t p = 0; p < kept; ++p) {
        if (!allocBlock(patternBlockUnits, machine::music.patternBlocks[p])) {
            machine::music.loaderFlags.memoryError = 1;
            return loadErrorPatternMemory;
        }
    }
    uint8_t dropped[patternBytes];
    for (uint8_t p = 0; p < count; ++p) {
        uint8_t* target = p < kept ? blockData(machine::music.patternBlocks[p]) : dropped;
        if (!readFile(file, target, patternBytes)) return loadErrorPatternRead;
    }
    return 0;
}

// The file stores words high byte first, while headerWord reads them low byte first. A second swap
// would undo the first, so each word is passed here once per header read.
void swapWord(uint16_t offset) {
    uint8_t* bytes = machine::music.moduleHeader.bytes;
    std::swap(bytes[offset], bytes[offset + 1]);
}

uint16_t loadSamples(uint16_t file) {
    std::fill(std::begin(machine::music.sampleBlocks), std::end(machine::music.sampleBlocks), 0);
    machine::music.loaderFlags.sampleTooLong = 0;
    for (uint8_t slot = 0; slot < machine::music.moduleLayout.sampleSlots; ++slot) {
        uint16_t record = static_cast<uint16_t>(20 + 30 * slot);
        // The swaps must come before sampleInfo, which would otherwise see the length with its
        // bytes reversed.
        swapWord(record + 26);
        swapWord(record + 28);
        swapWord(record + 22);
        uint16_t length = sampleInfo(static_cast<uint8_t>(slot + 1)).length;
        if (length == 0) continue;
        // Lengths count words. Up to 0x7FFF the byte count, length * 2, still fits 16 bits
        // (0xFFFE); 0x8000 would wrap to 0.
        if (length >= 0x8000) {
            machine::music.loaderFlags.sampleTooLong = 1;
            return loadErrorSampleTooLong;
        }
        uint16_t block = 0;
        // For 100 words this asks for (6 + 1) * 2 = 14 units, 224 bytes for 200 bytes of data.
        if (!allocBlock(static_cast<uint16_t>(((length >> 4) + 1) * 2), block)) {
            machine::music.loaderFlags.memoryError = 1;
            return loadErrorSampleMemory;
        }
        // Stored before the read, so that a failed read leaves the block where freeModuleBlocks
        // finds it.
        machine::music.sampleBlocks[slot] = block;
        if (!readFile(file, blockData(block), static_cast<uint16_t>(length * 2))) {
            return loadErrorSampleRead;
        }
    }
    return 0;
}

// A failed load closes the file (whose close result no longer matters); the
// caller gives back what it took.
bool failLoad(uint16_t file, uint16_t code, uint16_t& errorCode, bool& release, bool took) {
    release = took;
    closeFile(file);
    errorCode = code;
    return false;
}

}  // namespace

bool readModule(const char* fileName, uint16_t& errorCode, bool& release) {
    MusicEngine& m = machine::music;
    release = false;
    uint16_t file = 0;
    if (!openFile(fileName, file)) {
        errorCode = loadErrorOpen;
        return false;
    }
    // With stopped at 1, sequencerTick returns before it touches the tables that are about to be
    // overwritten.
    m.loaderFlags.memoryError = 0;
    m.songState.songReady = 0;
    m.songState.speed = 6;
    m.songState.stopped = 1;
    if (!detectLayout(file)) return failLoad(file, loadErrorHeader, errorCode, release, false);
    if (!readFile(file, m.moduleHeader.bytes, m.moduleLayout.headerSize)) {
        return failLoad(file, loadErrorHeader, errorCode, release, false);
    }
    m.patternCount = countPatterns();
    // From here on blocks may have been taken, so failures report release as true; the two above
    // could not have taken any.
    if (uint16_t code = loadPatterns(file, m.patternCount)) {
        return failLoad(file, code, errorCode, release, true);
    }
    if (uint16_t code = loadSamples(file)) return failLoad(file, code, errorCode, release, true);
    if (!closeFile(file)) {
        release = true;
        errorCode = loadErrorClose;
        return false;
    }
    return true;
}

// Ends at the first refused release. That handle and those after it stay in the tables, so a later
// call takes them up again.
bool freeModuleBlocks() {
    auto freeAll = [](uint16_t* entries, uint8_t count) {
        for (uint8_t i = 0; i < count; ++i) {
            if (entries[i] == 0) continue;
            if (!freeBlock(entries[i])) return false;
            entries[i] = 0;  // a released block is never freed again
        }
        return true;
    };
    MusicEngine& m = machine::music;
    if (!freeAll(m.sampleBlocks, maxSampleSlots) || !freeAll(m.patternBlocks, maxPatternBlocks)) {
        m.loaderFlags.memoryError = 1;
        return false;
    }
    return true;
}

const char* loadErrorText(uint16_t errorCode) {
    switch (errorCode) {
        case loadErrorOpen:
            return "the file cannot be opened";
        case loadErrorHeader:
            return "the header cannot be read";
        case loadErrorPatternMemory:
            return "no memory for a pattern";
        case loadErrorPatternRead:
            return "a pattern cannot be read";
        case loadErrorSampleMemory:
            return "no memory for a sample";
        case loadErrorSampleRead:
            return "sample data cannot be read";
        case loadErrorClose:
            return "the file cannot be closed";
        case loadErrorSampleTooLong:
            return "a sample is longer than 0x7FFF words";
        default:
            return "unknown error";
    }
}

}  // namespace arblex
