/*
 * Checks how a window size turns into whole-number scales for the 720x400 text picture and the
 * rectangle it finally fills. A table pins exact layouts, and a sweep over window sizes checks the
 * rules between the numbers: the picture fits, is centred, and is covered by the smallest scale
 * that can do so.
 */
#include "pc/text_raster/screen_geometry.h"

#include <gtest/gtest.h>

namespace arblex {
namespace {

// The layout holds the scales across and down, then the picture as x, y, width, height. Take
// 1001x700 on a monitor: the height limits, 700 x 4 / 3 gives 933, and the 68 left over halve to x
// = 34. 720 is less than 933 and 400 less than 700, so both scales are 2.
struct GeometryCase {
    const char* name;
    int width, height;
    PixelShape shape;
    ScreenLayout layout;
};

// A 4:3 picture scaled by whole numbers to at least its final size, then fitted.
const GeometryCase geometryCases[] = {
    {"native size: pillarboxed to 4:3", 720, 400, PixelShape::monitor, {1, 1, {93, 0, 533, 400}}},
    {"640x480 is exactly 4:3", 640, 480, PixelShape::monitor, {1, 2, {0, 0, 640, 480}}},
    {"1440x1080 needs no smooth stretch across",
     1440,
     1080,
     PixelShape::monitor,
     {2, 3, {0, 0, 1440, 1080}}},
    {"full HD: pillarboxed", 1920, 1080, PixelShape::monitor, {2, 3, {240, 0, 1440, 1080}}},
    {"tall window: letterboxed", 800, 1000, PixelShape::monitor, {2, 2, {0, 200, 800, 600}}},
    {"tiny window shrinks", 100, 75, PixelShape::monitor, {1, 1, {0, 0, 100, 75}}},
    {"odd margins round down", 1001, 700, PixelShape::monitor, {2, 2, {34, 0, 933, 700}}},
    {"4K", 3840, 2160, PixelShape::monitor, {4, 6, {480, 0, 2880, 2160}}},
    {"empty window", 0, 0, PixelShape::monitor, {1, 1, {0, 0, 0, 0}}},
    {"square: native", 720, 400, PixelShape::square, {1, 1, {0, 0, 720, 400}}},
    {"square: twice, centred", 1920, 1080, PixelShape::square, {2, 2, {240, 140, 1440, 800}}},
    {"square: the smaller whole scale",
     1500,
     1300,
     PixelShape::square,
     {2, 2, {30, 250, 1440, 800}}},
    {"square: too small shrinks at 9:5", 360, 400, PixelShape::square, {1, 1, {0, 100, 360, 200}}},
};

TEST(ScreenGeometry, WindowSizesToPictureRects) {
    for (const GeometryCase& c : geometryCases) {
        ScreenLayout got = layoutScreen(c.width, c.height, c.shape);
        EXPECT_EQ(got, c.layout) << c.name << ": got scale " << got.scaleX << "x" << got.scaleY
                                 << " rect " << got.picture.x << "," << got.picture.y << " "
                                 << got.picture.width << "x" << got.picture.height;
    }
}

TEST(ScreenGeometry, PictureFitsAndScaledSourceCoversIt) {
    // Steps of 37 and 41 give odd and even sizes in turn, so margins with and without an odd pixel
    // both occur.
    for (int w = 1; w < 2000; w += 37) {
        for (int h = 1; h < 1500; h += 41) {
            for (PixelShape shape : {PixelShape::monitor, PixelShape::square}) {
                ScreenLayout l = layoutScreen(w, h, shape);
                ASSERT_GE(l.picture.x, 0);
                ASSERT_GE(l.picture.y, 0);
                ASSERT_LE(l.picture.x * 2 + l.picture.width, w);
                ASSERT_LE(l.picture.y * 2 + l.picture.height, h);
                ASSERT_GE(l.picture.x * 2 + l.picture.width, w - 1);  // centred
                // A square picture keeps a whole scale once it fits and may touch neither edge:
                // 1920x1080 gets 1440x800.
                ASSERT_TRUE(l.picture.width == w || l.picture.height == h ||
                            shape == PixelShape::square);
                // The whole-number scale never leaves the smooth stretch an enlargement of 2 or
                // more.
                ASSERT_GE(720 * l.scaleX, l.picture.width) << w << "x" << h;
                ASSERT_GE(400 * l.scaleY, l.picture.height) << w << "x" << h;
                // One scale less would not cover the picture. Scale 1 is exempt because in a small
                // window the source shrinks.
                ASSERT_TRUE(l.scaleX == 1 || 720 * (l.scaleX - 1) < l.picture.width);
                ASSERT_TRUE(l.scaleY == 1 || 400 * (l.scaleY - 1) < l.picture.height);
            }
        }
    }
}

}  // namespace
}  // namespace arblex
