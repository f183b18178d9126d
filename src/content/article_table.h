// The thirteen articles: menu titles, sizes and where their rows lie.
#pragma once
#include <cstdint>

namespace arblex {

constexpr int articleCount = 13;
constexpr int titleLength = 31;  // blank padded, no terminator

// A storage block (1 to 4; 0 = not yet built) and a byte offset inside it.
struct ArticleLocation {
    uint8_t block;
    uint16_t offset;
};

// Three parallel arrays indexed by article number; the titles lie back to
// back as one 403-byte block.
struct ArticleTable {
    uint8_t title[articleCount][titleLength];
    uint16_t size[articleCount];  // bytes, whole 160-byte rows
    ArticleLocation location[articleCount];
};
static_assert(sizeof(ArticleTable::title) == articleCount * titleLength);

extern ArticleTable articleTable;

// One article's fields, read together.
struct ArticleEntry {
    const uint8_t* title;  // titleLength bytes
    uint16_t size;
    ArticleLocation location;
};

ArticleEntry articleEntry(int index);

// Fills every location: the article's block and the sizes of the articles
// before it in the same block.
void buildArticleTable();

// The first byte of the rows at `location` (an article's first row, or a
// screen's); null for a location that names no block.
const uint8_t* articleData(const ArticleLocation& location);

// The storage block holding article `index`.
uint8_t blockOfArticle(int index);

}  // namespace arblex
