// Pictures of text-mode cells as the VGA shows them, written as PNG.
#pragma once
#include <cstdint>
#include <string>

#include "pc/text_raster/vga_font.h"

namespace arblex {

// The pixel aspect of 720x400 shown at 4:3 (20:27), for viewers that honour it.
constexpr uint32_t monitorPixelsPerUnitX = 27;
constexpr uint32_t monitorPixelsPerUnitY = 20;

// Writes `rows` rows of 80 cells (160 bytes a row), every pixel as scale x scale,
// with the colours of the 768-byte DAC.
bool writeTextPicture(const std::string& path, const VgaFont& font, const uint8_t* cells, int rows,
                      const uint8_t* dac, int scale, std::string& error);

}  // namespace arblex
