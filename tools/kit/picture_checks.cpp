/*
 * Reads a compiled picture as rows of 80 cells, each a character byte followed by its attribute
 * byte, and adds what it finds to the caller's list of problems. One check wants an area blank;
 * the other turns each text run's attribute into two palette colours and measures their contrast.
 * Rows and columns count from 0 in the code and from 1 in the problems.
 */
#include "picture_checks.h"

#include <cmath>
#include <cstdio>

#include "pc/display_snapshot.h"
#include "reader/palette.h"

namespace arblex::kit {
namespace {

constexpr int columns = 80;
constexpr int rowBytes = 160;
constexpr double minimumContrast = 3.0;

const char* const colourNames[16] = {"black",     "blue",       "green",       "cyan",
                                     "red",       "magenta",    "brown",       "light grey",
                                     "dark grey", "light blue", "light green", "light cyan",
                                     "light red", "pink",       "yellow",      "white"};

double luminance(uint32_t rgb) {
    auto channel = [](uint32_t v) {
        // Undoes the sRGB curve, as the weights below hold only for linear light. Black comes to 0
        // and white to 1.
        double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16 & 255) + 0.7152 * channel(rgb >> 8 & 255) +
           0.0722 * channel(rgb & 255);
}

uint32_t colourOf(int colour) {
    return dacColour(targetPalette.bytes, dacEntryOfColour(static_cast<uint8_t>(colour)));
}

bool isText(uint8_t character) {
    // Space, line drawing and block characters do not count as text.
    return character > 32 && character < 127;
}

}  // namespace

double contrastRatio(uint32_t a, uint32_t b) {
    double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter: white and
    // black give 1.05 / 0.05 = 21, equal colours 1.
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

void requireBlank(const std::vector<uint8_t>& cells, const Area& area, const std::string& file,
                  const std::string& what, std::vector<Problem>& problems) {
    for (int row = area.firstRow; row <= area.lastRow; ++row) {
        for (int column = area.firstColumn; column <= area.lastColumn; ++column) {
            const size_t at = static_cast<size_t>(row * rowBytes + column * 2);
            // A picture that ends before the area does is not a problem here.
            if (at + 1 >= cells.size()) return;
            if (cells[at] == 32 && cells[at + 1] == 7) continue;
            char found[64];
            std::snprintf(found, sizeof found, "character %d in attribute %02Xh", cells[at],
                          cells[at + 1]);
            problems.push_back(
                {file, row + 1, column + 1,
                 what + " must be blank (spaces on black, attribute 07h); found " + found});
            break;
        }
    }
}

void warnLowContrast(const std::vector<uint8_t>& cells, const std::string& file,
                     std::vector<Problem>& problems) {
    const int rows = static_cast<int>(cells.size() / rowBytes);
    for (int row = 0; row < rows; ++row) {
        int runAttribute = -1;  // of the text run being read; blanks do not end it
        for (int column = 0; column < columns; ++column) {
            const size_t at = static_cast<size_t>(row * rowBytes + column * 2);
            // A run goes on over blanks and graphics of any colour until text in another attribute
            // appears.
            if (!isText(cells[at]) || cells[at + 1] == runAttribute) continue;
            const int attribute = runAttribute = cells[at + 1];
            // Attribute 1Eh is yellow (14) on blue (1). All four high bits are the background, so
            // 8Fh is white on dark grey, not blinking.
            const int foreground = attribute & 15, background = attribute >> 4 & 15;
            const double ratio = contrastRatio(colourOf(foreground), colourOf(background));
            if (ratio >= minimumContrast) continue;
            char message[160];
            std::snprintf(message, sizeof message,
                          "text in %s on %s has a contrast of %.1f:1, under 3:1 at the default "
                          "palette",
                          colourNames[foreground], colourNames[background], ratio);
            problems.push_back({file, row + 1, column + 1, message, true});
        }
    }
}

}  // namespace arblex::kit
