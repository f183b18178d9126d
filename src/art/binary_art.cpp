/*
 * Turns the two cell formats into the fixed 80-column picture. Both readers cut off the SAUCE
 * record, settle a width, and end in placeCells, which lays the source rows over a blank picture.
 * Problems are collected as notes: an error stops the reading and leaves the picture without rows,
 * while a warning lets it go on.
 */
#include "art/binary_art.h"

#include <cstring>
#include <string>

namespace arblex::art {
namespace {

constexpr size_t xbinHeaderBytes = 11;
constexpr size_t xbinPaletteBytes = 48;
constexpr uint8_t xbinPaletteFlag = 1, xbinFontFlag = 2, xbinCompressFlag = 4, xbin512Flag = 16;

void error(ArtPicture& picture, int line, int column, std::string message) {
    picture.notes.push_back({ArtNote::Kind::error, line, column, 0, {}, std::move(message)});
}

void warning(ArtPicture& picture, std::string message) {
    picture.notes.push_back({ArtNote::Kind::warning, 1, 1, 0, {}, std::move(message)});
}

// Cells of `width` columns a row into the 80-column picture.
void placeCells(std::span<const uint8_t> cells, int width, ArtPicture& picture) {
    const size_t rowBytes = static_cast<size_t>(width) * cellBytes;
    // Rounds up, so a partly filled last row still gets a row: 161 bytes at width 80 make (161 +
    // 159) / 160 = 2 rows. The width must be at least 1, or this would divide by zero; widthFits
    // sees to that.
    const auto rows = static_cast<int>((cells.size() + rowBytes - 1) / rowBytes);
    if (rows > pictureRowLimit) {
        error(picture, 1, 1,
              "the picture has more than " + std::to_string(pictureRowLimit) + " rows");
        return;
    }
    picture.rows = rows;
    picture.cells.assign(static_cast<size_t>(rows) * pictureRowBytes, 0);
    // Blank cells first, because a narrow picture leaves its right-hand columns untouched and a
    // short last row leaves its tail.
    for (size_t at = 0; at < picture.cells.size(); at += cellBytes) {
        picture.cells[at] = blankCharacter;
        picture.cells[at + 1] = defaultAttribute;
    }
    for (size_t at = 0; at + 1 < cells.size(); at += cellBytes) {
        // `column` counts bytes, not cells. At width 40 a row has 80 bytes, so source byte 82 is
        // row 1, byte 2, and lands at 162 in the picture.
        const size_t row = at / rowBytes, column = at % rowBytes;
        std::memcpy(&picture.cells[row * pictureRowBytes + column], &cells[at], cellBytes);
    }
    // Only the .bin path can come here with an odd count, since readXBin passes whole cells.
    if (cells.size() % cellBytes != 0) {
        warning(picture, "the file ends half-way through a cell; the last byte is left out");
    }
}

bool widthFits(int width, ArtPicture& picture) {
    if (width >= 1 && width <= pictureColumns) return true;
    // The note points at column 81, the first one that does not fit.
    error(picture, 1, pictureColumns + 1,
          "the picture is " + std::to_string(width) + " columns wide; a row has at most 80");
    return false;
}

uint16_t word(std::span<const uint8_t> bytes, size_t at) {
    // Low byte first; the caller makes sure that both bytes are there.
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// XBin's run-length form: each run's top two bits say what repeats.
bool decompressXBin(std::span<const uint8_t> data, size_t cellCount, std::vector<uint8_t>& out) {
    size_t at = 0;
    while (out.size() < cellCount * cellBytes && at < data.size()) {
        const uint8_t head = data[at++];
        // Type 0 repeats nothing, 1 repeats the character, 2 the attribute and 3 both. The low six
        // bits hold the run less one, so a run is 1 to 64 cells.
        const int type = head >> 6;
        const size_t run = (head & 63u) + 1;
        // `fixed` is the number of bytes stored once for the run, and `each` the number stored for
        // every cell. Head 0xC4 is type 3 with a run of 5: two bytes follow and five equal cells
        // come out.
        const size_t fixed = type == 3 ? 2 : type == 0 ? 0 : 1;
        const size_t each = type == 0 ? 2 : type == 3 ? 0 : 1;
        // Checks the whole run before a byte of it is read, so the pointers below stay inside the
        // data.
        if (at + fixed + each * run > data.size()) return false;
        const uint8_t* repeat = data.data() + at;
        at += fixed;
        for (size_t k = 0; k < run; ++k) {
            const uint8_t* varying = data.data() + at + k * each;
            uint8_t character = type == 0 ? varying[0] : type == 2 ? varying[0] : repeat[0];
            uint8_t attribute = type == 0   ? varying[1]
                                : type == 1 ? varying[0]
                                : type == 2 ? repeat[0]
                                            : repeat[1];
            out.push_back(character);
            out.push_back(attribute);
        }
        at += each * run;
    }
    // The last run may go past the cell count; the caller trims the surplus.
    return out.size() >= cellCount * cellBytes;
}

}  // namespace

ArtPicture readBinaryText(std::span<const uint8_t> file) {
    ArtPicture picture;
    SauceSplit split = splitSauce(file, true);
    picture.sauce = split.sauce;
    int width = pictureColumns;
    // A FileType of 0 states no width, so the 80 columns stand. Otherwise it holds half the width:
    // 40 gives 80, and 41 gives 82, which widthFits refuses.
    if (split.sauce && split.sauce->dataType == sauceBinaryText && split.sauce->fileType != 0) {
        width = split.sauce->fileType * 2;
    }
    if (widthFits(width, picture)) placeCells(split.picture, width, picture);
    return picture;
}

ArtPicture readXBin(std::span<const uint8_t> file) {
    ArtPicture picture;
    SauceSplit split = splitSauce(file, true);
    picture.sauce = split.sauce;
    std::span<const uint8_t> bytes = split.picture;
    // The size is tested first, so the signature and the fixed header fields up to byte 10 can be
    // read without further checks.
    if (bytes.size() < xbinHeaderBytes || std::memcmp(bytes.data(), "XBIN\x1a", 5) != 0) {
        error(picture, 1, 1, "not an XBin file (it does not begin with XBIN and SUB)");
        return picture;
    }
    const int width = word(bytes, 5), height = word(bytes, 7);
    const uint8_t fontHeight = bytes[9], flags = bytes[10];
    if (!widthFits(width, picture)) return picture;
    if (height > pictureRowLimit) {
        error(picture, 1, 1, "the picture has " + std::to_string(height) + " rows, too many");
        return picture;
    }
    size_t at = xbinHeaderBytes;
    if (flags & xbinPaletteFlag) {
        // The palette is not used, but its bytes must still be stepped over to find the cells.
        at += xbinPaletteBytes;
        warning(picture, "the XBin's own palette is ignored; the VGA's colours are shown");
    }
    if (flags & xbinFontFlag) {
        // One byte for each scan line of each character: a height of 16 with 256 characters takes
        // 4096 bytes.
        at += static_cast<size_t>(fontHeight) * ((flags & xbin512Flag) ? 512 : 256);
        warning(picture, "the XBin's own font is ignored; the VGA's characters are shown");
    }
    // Must precede the subspan below, which may not start past the end. Starting exactly at the
    // end is allowed and gives no data.
    if (at > bytes.size()) {
        error(picture, 1, 1, "the XBin ends inside its palette or font");
        return picture;
    }
    const size_t cellCount = static_cast<size_t>(width) * height;
    std::vector<uint8_t> cells;
    const std::span<const uint8_t> data = bytes.subspan(at);
    if (flags & xbinCompressFlag) {
        if (!decompressXBin(data, cellCount, cells)) {
            error(picture, 1, 1, "the XBin's compressed cells end early");
            return picture;
        }
        // Drops the cells that a final run wrote beyond the picture.
        cells.resize(cellCount * cellBytes);
    } else {
        // Only too few bytes are an error; bytes after the last cell are ignored.
        if (data.size() < cellCount * cellBytes) {
            error(picture, 1, 1, "the XBin holds fewer cells than its width and height say");
            return picture;
        }
        cells.assign(data.begin(),
                     data.begin() + static_cast<std::ptrdiff_t>(cellCount * cellBytes));
    }
    placeCells(cells, width, picture);
    return picture;
}

}  // namespace arblex::art
