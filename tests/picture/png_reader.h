// Reads a PNG back as 0xRRGGBB pixels with libpng's simplified reader.
#pragma once
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace arblex::test {

struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // Pixels lie row by row and the index is not range-checked: in a picture 5 wide, (2, 3) is
    // element 17.
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline bool readPng(const std::string& path, PngPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Must come between the two libpng calls: the first fills in the file's own format, and both
    // the buffer size and the second call go by this one, three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(rgb.size() / 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    return true;
}

}  // namespace arblex::test
