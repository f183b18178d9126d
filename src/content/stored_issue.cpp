/*
 * Finds cell data by block and offset, either in the built-in blocks or in a pack taken over by
 * usePackedIssue, with usingPack choosing the side. usePackedIssue fills in titles and sizes but
 * not articleTable's locations, so buildArticleTable has to run after it; its running sums then
 * agree with the placement made here.
 */
#include "content/stored_issue.h"

#include <cstring>
#include <vector>

#include "content/storage_blocks.h"
#include "content/stored_screens.h"

namespace arblex {
namespace {

// Keeps every offset and block size within 16 bits. Two articles of 31040 bytes fill 62080, so a
// following one of 4000 would reach 66080 and opens a new block.
constexpr uint32_t blockLimit = 64000;
constexpr uint16_t screenBytes = sizeof(TextScreen);

// A pack's content, kept for the program's life; empty for the built-in issue.
struct PackedContent {
    std::vector<uint8_t> cells;
    std::vector<StorageBlock> blocks;
    uint8_t articleBlock[articleCount] = {};
    ArticleLocation menu{}, exit{};
};
PackedContent packed;

bool usingPack() {
    return !packed.blocks.empty();
}

}  // namespace

// Checks nothing itself: the cells must be as long as the sizes and the two screens require, as
// decodePack ensures. A second call frees the earlier cells, and pointers into them with it.
void usePackedIssue(IssuePack pack) {
    packed = {};
    packed.cells = std::move(pack.cells);
    // Block starts and sizes, filled greedily in storage order.
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    uint32_t at = 0;
    auto place = [&](uint32_t size) -> ArticleLocation {
        if (spans.empty() || spans.back().second + size > blockLimit) spans.push_back({at, 0});
        ArticleLocation location{static_cast<uint8_t>(spans.size()),
                                 static_cast<uint16_t>(spans.back().second)};
        spans.back().second += size;
        at += size;
        return location;
    };
    for (int i = 0; i < articleCount; ++i) {
        std::memcpy(articleTable.title[i], pack.titles[static_cast<size_t>(i)].data(), titleLength);
        articleTable.size[i] = pack.sizes[static_cast<size_t>(i)];
        // Only the block is kept, as buildArticleTable derives the offset again.
        packed.articleBlock[i] = place(articleTable.size[i]).block;
    }
    packed.menu = place(screenBytes);
    packed.exit = place(screenBytes);
    for (const auto& [start, size] : spans) {
        // The blocks point into packed.cells, which must not be resized from here on.
        packed.blocks.push_back({packed.cells.data() + start, static_cast<uint16_t>(size)});
    }
}

const uint8_t* articleData(const ArticleLocation& location) {
    if (!usingPack()) {
        if (location.block < 1 || location.block > storageBlockCount) return nullptr;
        return storageBlocks[location.block - 1].bytes + location.offset;
    }
    if (location.block < 1 || location.block > packed.blocks.size()) return nullptr;
    return packed.blocks[location.block - 1u].bytes + location.offset;
}

uint8_t blockOfArticle(int index) {
    return usingPack() ? packed.articleBlock[index] : articleBlock[index];
}

const TextScreen& issueMenuScreen() {
    // place never splits a piece between blocks, so the screen lies in one run.
    return usingPack() ? *reinterpret_cast<const TextScreen*>(articleData(packed.menu))
                       : menuScreen;
}

const TextScreen& issueExitScreen() {
    return usingPack() ? *reinterpret_cast<const TextScreen*>(articleData(packed.exit))
                       : exitScreen;
}

uint32_t storedIssueBytes() {
    uint32_t bytes = 0;
    if (usingPack()) {
        for (const StorageBlock& block : packed.blocks) bytes += block.size;
    } else {
        for (const StorageBlock& block : storageBlocks) bytes += block.size;
    }
    return bytes;
}

}  // namespace arblex
