/*
 * Takes one source through a chain of checks and stops at the first that fails. splitSauce
 * separates record and picture, checkSauce compares the record with the expected size, and
 * parseAnsPicture renders; its error, the row count and bit 7 are then tested before the cells are
 * accepted and padded. Offsets in messages count from the start of the picture, which is also the
 * start of the file.
 */
#include "source_compiler.h"

#include "ans_picture.h"
#include "sauce.h"

namespace arblex::ansc {
namespace {

constexpr uint8_t sauceCharacterData = 1;
constexpr uint8_t sauceAnsiFile = 1;

std::string checkSauce(const SauceSplit& split, int rows) {
    if (!split.sauce) return "no SAUCE record at the end of the file";
    const SauceRecord& sauce = *split.sauce;
    if (sauce.dataType != sauceCharacterData || sauce.fileType != sauceAnsiFile) {
        return "SAUCE DataType/FileType must be 1/1 (ANSi), found " +
               std::to_string(sauce.dataType) + "/" + std::to_string(sauce.fileType);
    }
    if (sauce.tInfo1 != pictureColumns) {
        return "SAUCE width (TInfo1) must be 80, found " + std::to_string(sauce.tInfo1);
    }
    if (sauce.tInfo2 != rows) {
        return "SAUCE height (TInfo2) is " + std::to_string(sauce.tInfo2) + ", expected " +
               std::to_string(rows) + " rows";
    }
    return {};
}

std::string at(size_t offset) {
    return " at byte offset " + std::to_string(offset);
}

}  // namespace

CompiledSource compileSource(std::span<const uint8_t> source, const std::string& fileName,
                             int rows) {
    CompiledSource result;
    auto fail = [&](const std::string& message) {
        result.cells.clear();
        result.error = fileName + ": " + message;
        return result;
    };
    SauceSplit split = splitSauce(source);
    if (std::string message = checkSauce(split, rows); !message.empty()) return fail(message);

    AnsPicture picture = parseAnsPicture(split.picture);
    // Tested before the row count: after an error the cells end early, and a cut-off picture would
    // otherwise pass as a short one and be padded.
    if (picture.error) {
        return fail(picture.error->message + " " + picture.error->sequence +
                    at(picture.error->offset));
    }
    if (picture.rows > rows) {
        // Rows count from 0, so with 25 allowed, index 25 is the first row too many. The test
        // above keeps that index within the rows produced.
        size_t offset = picture.firstWriteOffset[static_cast<size_t>(rows)];
        return fail("expected " + std::to_string(rows) + " rows, the picture produces " +
                    std::to_string(picture.rows) + "; row " + std::to_string(rows) +
                    " (from 0) is first written by " + describeBytes(split.picture, offset, 1) +
                    at(offset));
    }
    if (picture.firstBit7) {
        const Bit7Write& write = *picture.firstBit7;
        return fail("attribute bit 7 (blink) set by " + write.sequence + at(write.sequenceOffset) +
                    ", first painted at row " + std::to_string(write.row) + ", column " +
                    std::to_string(write.column) + at(write.writeOffset));
    }
    result.cells = std::move(picture.cells);
    // A 23-row picture holds 3680 bytes; for 25 rows the loop adds 160 blank cells to reach 4000.
    for (size_t i = result.cells.size(); i < static_cast<size_t>(rows) * pictureRowBytes; i += 2) {
        result.cells.push_back(blankCharacter);
        result.cells.push_back(defaultAttribute);
    }
    return result;
}

}  // namespace arblex::ansc
