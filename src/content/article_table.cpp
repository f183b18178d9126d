/*
 * Looks up one article's fields and works out each article's offset as a running sum of sizes that
 * starts again at zero when the block changes.
 */
#include "content/article_table.h"

#include "content/storage_blocks.h"

namespace arblex {

ArticleEntry articleEntry(int index) {
    return {articleTable.title[index], articleTable.size[index], articleTable.location[index]};
}

void buildArticleTable() {
    uint16_t offset = 0;
    for (int i = 0; i < articleCount; ++i) {
        // Sizes 4000 and 8000 in one block give offsets 0 and 4000.
        if (i > 0 && blockOfArticle(i) != blockOfArticle(i - 1)) offset = 0;
        articleTable.location[i] = {blockOfArticle(i), offset};
        offset = static_cast<uint16_t>(offset + articleTable.size[i]);
    }
}

}  // namespace arblex
