#include "ans_writer.h"

#include <gtest/gtest.h>

#include "art/ansi_art.h"
#include "fixture.h"

namespace arblex::ansc {
namespace {

using namespace art;

// Every attribute, blink included, and every character the parser can paint.
TEST(AnsWriter, ParsesBackToTheSameCells) {
    std::vector<uint8_t> cells;
    int character = 0;
    for (int attribute = 0; attribute < 256; ++attribute) {
        while (character == 10 || character == 13 || character == 26 || character == 27) {
            ++character;
        }
        cells.push_back(static_cast<uint8_t>(character));
        cells.push_back(static_cast<uint8_t>(attribute));
        character = (character + 1) % 256;
    }
    cells.resize(4 * pictureRowBytes, 7);  // pads with attribute 7 cells of char 7

    std::string written = writeAnsPicture(cells, "round trip");
    ArtPicture picture = readAnsiArt(bytesOf(written));
    ASSERT_TRUE(picture.sauce);
    EXPECT_EQ(picture.sauce->tInfo2, 4);
    EXPECT_EQ(picture.sauce->tInfo1, 80);
    EXPECT_EQ(picture.sauce->tFlags, sauceIceFlag);  // bit 7 comes back as iCE, not blink
    EXPECT_TRUE(picture.notes.empty()) << picture.notes.front().message;
    EXPECT_EQ(picture.cells, cells);
}

}  // namespace
}  // namespace arblex::ansc
