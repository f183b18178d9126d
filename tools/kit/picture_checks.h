// Checks on one compiled picture: what must stay blank, and how legible its
// text is at the default palette.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "issue_folder.h"

namespace arblex::kit {

struct Area {
    int firstRow, lastRow, firstColumn, lastColumn;  // from 0, inclusive
};

// One problem for each row of `area` that holds a cell other than a blank on
// black, at that row's first such cell.
void requireBlank(const std::vector<uint8_t>& cells, const Area& area, const std::string& file,
                  const std::string& what, std::vector<Problem>& problems);

// A warning for every run of letters, digits and punctuation in one colour
// pair whose contrast is under 3:1 at the default palette.
void warnLowContrast(const std::vector<uint8_t>& cells, const std::string& file,
                     std::vector<Problem>& problems);

// The WCAG contrast ratio of two 0xRRGGBB colours, 1 to 21.
double contrastRatio(uint32_t a, uint32_t b);

}  // namespace arblex::kit
