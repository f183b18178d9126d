// arblex-content png: the compiled issue's pictures as the VGA shows them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/article_table.h"
#include "content/storage_blocks.h"
#include "pc/text_raster/text_raster.h"
#include "picture/console_font.h"
#include "png_reader.h"
#include "reader/palette.h"
#include "test_folder.h"

namespace arblex {
namespace {

// Runs the program in a shell and gives its exit status, or -1 when the shell did not exit
// normally, which no test expects. Error messages go to a file and stay out of the test's own
// output.
int runContent(const std::string& arguments) {
    std::string command = std::string(ARBLEX_BINARY_DIR) + "/arblex-content " + arguments + " 2>" +
                          tempPath("content.err");
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string picturePath(const std::string& name) {
    return tempPath(name + ".png");
}

// The EGA colour of an attribute colour, worked out apart from the renderer.
uint32_t egaColour(int colour) {
    // A text colour first becomes a palette entry: 6 becomes 20, and 8 to 15 become 56 to 63. Each
    // channel then has a high bit worth AAh and a low bit worth 55h. Entry 20 is 010100b: red has
    // its high bit, bit 2, and green its low bit, bit 4, which gives AA5500h.
    int entry = colour == 6 ? 20 : colour < 8 ? colour : colour + 48;
    auto level = [&](int high, int low) {
        return 0xAA * (entry >> high & 1) + 0x55 * (entry >> low & 1);
    };
    return uint32_t(level(2, 5)) << 16 | uint32_t(level(1, 4)) << 8 | uint32_t(level(0, 3));
}

class ContentPng : public ::testing::Test {
  protected:
    // The expected cells and sizes are read from the table in this process. arblex-content runs as
    // a process of its own and shares no memory with it.
    void SetUp() override { buildArticleTable(); }
};

TEST_F(ContentPng, MenuCellsShowTheirGlyphsInTheirColours) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        std::string path = picturePath("menu-" + std::to_string(scale));
        ASSERT_EQ(runContent("png menu -o " + path + " --scale " + std::to_string(scale)), 0);
        test::PngPicture picture;
        ASSERT_TRUE(test::readPng(path, picture));
        ASSERT_EQ(picture.width, 720 * scale);
        ASSERT_EQ(picture.height, 400 * scale);

        // A row is 80 cells of two bytes, code then attribute, hence the 160 below.
        const uint8_t* cells = articleData(menuScreenLocation);
        std::string error;
        std::optional<VgaFont> font = loadVgaFont(error);
        ASSERT_TRUE(font) << error;
        int checkedGlyphs = 0;
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                uint8_t code = cells[row * 160 + column * 2];
                uint8_t attribute = cells[row * 160 + column * 2 + 1];
                // The mask of 7 keeps the blink bit out of the background colour.
                uint32_t fg = egaColour(attribute & 15), bg = egaColour(attribute >> 4 & 7);
                for (int line = 0; line < 16; ++line) {
                    // Nine dots come back with the leftmost in bit 8, so the ninth column is
                    // already settled here.
                    uint16_t dots = cellDots(*font, code, line);
                    for (int dot = 0; dot < 9; ++dot) {
                        uint32_t want = dots & (0x100 >> dot) ? fg : bg;
                        int x = (column * 9 + dot) * scale, y = (row * 16 + line) * scale;
                        // k walks the square of pixels that one dot becomes. At scale 2 the
                        // offsets are (0,0), (1,0), (0,1) and (1,1).
                        for (int k = 0; k < scale * scale; ++k)
                            ASSERT_EQ(picture.at(x + k % scale, y + k / scale), want)
                                << "row " << row << " column " << column << " line " << line;
                    }
                }
                // Blank codes and cells with equal colours show no glyph and do not count. Without
                // this count an empty screen would pass the comparison.
                checkedGlyphs += code != 32 && code != 0 && code != 255 && fg != bg;
            }
        }
        EXPECT_GT(checkedGlyphs, 100);  // the title screen is not blank
    }
}

TEST_F(ContentPng, EveryPictureIsAllItsRowsTall) {
    struct Picture {
        std::string name;
        int rows;
    };
    std::vector<Picture> pictures = {{"menu", 25}, {"exit", 25}};
    for (int i = 0; i < articleCount; ++i)
        pictures.push_back({std::to_string(i), articleEntry(i).size / 160});
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        std::string path = picturePath("article-" + p.name);
        ASSERT_EQ(runContent("png " + p.name + " -o " + path), 0);
        test::PngPicture picture;
        ASSERT_TRUE(test::readPng(path, picture));
        EXPECT_EQ(picture.width, 720);
        EXPECT_EQ(picture.height, p.rows * 16);
    }
}

// "-" is standard output, as for arblex-render: the same picture, and no file named "-".
TEST_F(ContentPng, DashIsStandardOutput) {
    const std::filesystem::path folder = makeTestFolder("png-dash");
    const std::string piped = (folder / "piped.png").string();
    // The shell enters the test folder first, so a file named "-" would land where the check below
    // looks for it.
    const std::string command = "cd " + folder.string() + " && " + ARBLEX_BINARY_DIR +
                                "/arblex-content png menu -o - >" + piped;
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(runContent("png menu -o " + (folder / "file.png").string()), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "-"));
    test::PngPicture fromPipe, fromFile;
    ASSERT_TRUE(test::readPng(piped, fromPipe));
    ASSERT_TRUE(test::readPng((folder / "file.png").string(), fromFile));
    EXPECT_EQ(fromPipe.width, fromFile.width);
    EXPECT_EQ(fromPipe.height, fromFile.height);
    // Decoded pixels are compared, not file bytes, so the test asks only for the same picture.
    EXPECT_EQ(fromPipe.pixels, fromFile.pixels);
}

TEST_F(ContentPng, BadRequestsAndWriteErrorsFail) {
    // Status 1 is for a request that is understood but cannot be written, 2 for arguments that are
    // refused. /dev/full can be opened but fails on writing, which covers an error after the open;
    // the missing folder covers the open itself. Picture 13 and scales 0 and 9 are refused, and so
    // is 2x, a number with text after it.
    struct Case {
        const char* arguments;
        int status;
    } cases[] = {
        {"png menu -o /dev/full", 1},
        {"png 3 -o /no/such/folder/x.png", 1},
        {"png 13 -o x.png", 2},
        {"png menu", 2},
        {"png menu -o x.png --scale 0", 2},
        {"png menu -o x.png --scale 9", 2},
        {"png menu -o x.png --scale 2x", 2},
        {"png menu -o", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(runContent(c.arguments), c.status) << c.arguments;
}

}  // namespace
}  // namespace arblex
