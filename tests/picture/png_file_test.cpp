/*
 * Writes small pictures through writePng and checks both outcomes. A written file is read back
 * with readPng and must match, pixel for pixel, what the line callback supplied; bad targets and
 * an empty shape must return false with a message that names the trouble.
 */
#include "picture/png_file.h"

#include <gtest/gtest.h>

#include "png_reader.h"
#include "test_folder.h"

namespace arblex {
namespace {

TEST(PngFile, WritesEveryLineAsGiven) {
    std::string path = tempPath("lines.png");
    std::string error;
    auto line = [](int y, uint8_t* rgb) {
        for (int x = 0; x < 5; ++x)
            rgb[x * 3] = uint8_t(x * 50), rgb[x * 3 + 1] = uint8_t(y), rgb[x * 3 + 2] = 7;
    };
    ASSERT_TRUE(writePng(path, {5, 300, 27, 20}, line, error)) << error;
    test::PngPicture picture;
    ASSERT_TRUE(test::readPng(path, picture));
    ASSERT_EQ(picture.width, 5);
    ASSERT_EQ(picture.height, 300);
    // The height goes past 255 so that the green byte wraps: row 299 holds 299 & 255 = 43.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(picture.at(x, y), uint32_t(x * 50) << 16 | uint32_t(y & 255) << 8 | 7);
}

TEST(PngFile, ReportsEveryFailure) {
    auto black = [](int, uint8_t*) {};
    struct Case {
        const char* name;
        std::string path;
        PngShape shape;
        const char* says;
    } cases[] = {
        {"no such folder", tempPath("missing/dir/x.png"), {8, 8}, "cannot create"},
        {"device full", "/dev/full", {720, 400}, "cannot write /dev/full"},
        {"empty", tempPath("empty.png"), {0, 16}, "empty"},
    };
    // /dev/full opens normally and fails only when data is written, so it exercises a later
    // failure than the missing folder does.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(writePng(c.path, c.shape, black, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
}  // namespace arblex
