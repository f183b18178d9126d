// Writes 8-bit RGB PNG files line by line through libpng, so a tall picture
// never has to be held whole.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace arblex {

struct PngShape {
    int width;
    int height;
    // Pixel aspect stored in the file (pHYs); 1:1 for square pixels.
    uint32_t pixelsPerUnitX = 1;
    uint32_t pixelsPerUnitY = 1;
};

// Fills one line of width x 3 bytes (red, green, blue) for line y, top first.
using PngLineSource = std::function<void(int y, uint8_t* rgb)>;

// Writes the file, or standard output for "-"; false with the reason on any
// failure, and then no partial file is left.
bool writePng(const std::string& path, const PngShape& shape, const PngLineSource& line,
              std::string& error);

}  // namespace arblex
