// The four storage blocks of cell data, generated at build time from the
// issue's .ans sources.
#pragma once
#include <cstdint>

#include "content/article_table.h"

namespace arblex {

constexpr int storageBlockCount = 4;

struct StorageBlock {
    const uint8_t* bytes;
    uint16_t size;
};

extern const StorageBlock storageBlocks[storageBlockCount];  // blocks 1..4
extern const uint8_t articleBlock[articleCount];             // each article's block
extern const ArticleLocation menuScreenLocation;
extern const ArticleLocation exitScreenLocation;

}  // namespace arblex
