// Where the window opens: the largest picture that fits the usable area with
// room for a frame, sharp multiples of 400 lines first, 720x540 where it
// fits, always on the screen.
#include "host/window/window_size.h"

#include <gtest/gtest.h>

namespace arblex {
namespace {

TEST(WindowSize, TheLargestThatFitsAndOnTheScreen) {
    const struct {
        const char* what;
        PixelRect usable;
        PixelShape shape;
        WindowPlace place;
    } cases[] = {
        {"1920x1080: 800 lines", {0, 0, 1920, 1080}, PixelShape::monitor, {427, 140, 1066, 800}},
        {"3840x2160: 1600 lines", {0, 0, 3840, 2160}, PixelShape::monitor, {853, 280, 2133, 1600}},
        {"1024x768: 720x540", {0, 0, 1024, 768}, PixelShape::monitor, {152, 114, 720, 540}},
        {"a panel at the top", {0, 32, 1024, 736}, PixelShape::monitor, {152, 130, 720, 540}},
        {"800x600: 720x540 just fits", {0, 0, 800, 600}, PixelShape::monitor, {40, 30, 720, 540}},
        {"700x520: 400 lines", {0, 0, 700, 520}, PixelShape::monitor, {83, 60, 533, 400}},
        {"320x200: smaller, still 4:3", {0, 0, 320, 200}, PixelShape::monitor, {40, 10, 240, 180}},
        {"a second display to the right",
         {1920, 0, 1024, 768},
         PixelShape::monitor,
         {2072, 114, 720, 540}},
        {"square, 1920x1080", {0, 0, 1920, 1080}, PixelShape::square, {240, 140, 1440, 800}},
        {"square, 1024x768", {0, 0, 1024, 768}, PixelShape::square, {152, 184, 720, 400}},
        {"square, 320x200", {0, 0, 320, 200}, PixelShape::square, {16, 20, 288, 160}},
    };
    for (const auto& c : cases) {
        const WindowPlace got = chooseWindowPlace(c.usable, c.shape);
        EXPECT_EQ(got, c.place) << c.what << ": " << got.x << "," << got.y << " " << got.width
                                << "x" << got.height;
    }
}

}  // namespace
}  // namespace arblex
