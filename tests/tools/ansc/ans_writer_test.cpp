/*
 * Checks that writing and parsing are inverses: a made-up picture goes through writeAnsPicture, is
 * split from its SAUCE record and must parse back to the same cells.
 */
#include "ans_writer.h"

#include <gtest/gtest.h>

#include "ans_picture.h"
#include "fixture.h"
#include "sauce.h"

namespace arblex::ansc {
namespace {

// Every attribute, blink included, and every character the parser can paint.
TEST(AnsWriter, ParsesBackToTheSameCells) {
    std::vector<uint8_t> cells;
    int character = 0;
    for (int attribute = 0; attribute < 256; ++attribute) {
        // A loop rather than an `if`, because 26 and 27 are adjacent. With four values skipped,
        // 252 characters remain, so attributes 252 to 255 reuse characters 0 to 3.
        while (character == 10 || character == 13 || character == 26 || character == 27) {
            ++character;
        }
        cells.push_back(static_cast<uint8_t>(character));
        cells.push_back(static_cast<uint8_t>(attribute));
        character = (character + 1) % 256;
    }
    cells.resize(4 * pictureRowBytes, 7);  // pads with attribute 7 cells of char 7

    std::string written = writeAnsPicture(cells, "round trip");
    SauceSplit split = splitSauce(bytesOf(written));
    ASSERT_TRUE(split.sauce);
    EXPECT_EQ(split.sauce->tInfo2, 4);
    EXPECT_EQ(split.sauce->tInfo1, 80);
    AnsPicture picture = parseAnsPicture(split.picture);
    ASSERT_FALSE(picture.error);
    EXPECT_EQ(picture.cells, cells);
}

}  // namespace
}  // namespace arblex::ansc
