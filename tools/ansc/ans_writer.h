// Writes cells back out as an .ans source that the parser reads to the same cells.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace arblex::ansc {

// Full 80-cell rows (each ends by the wrap, no CR LF), an SGR at every
// attribute change, then SUB and a SAUCE record with the height. Characters
// 10, 13, 26 and 27 have no printable form; the parser never produces them.
std::string writeAnsPicture(std::span<const uint8_t> cells, const std::string& title);

}  // namespace arblex::ansc
