/*
 * Decodes a source, then passes it through a chain of checks: the SAUCE record, attribute bit 7,
 * the reader's notes and the row count. The first check that fails decides the message, and the
 * result then has no cells. A source that passes them all is padded with blank rows to the
 * expected height.
 */
#include "source_compiler.h"

#include <algorithm>

#include "art/ansi_art.h"

namespace arblex::ansc {
namespace {

using namespace art;

constexpr uint8_t sauceAnsiFile = 1;

// Returns the first mismatch as a message, or an empty string. The height must equal the row count
// from the issue list, so changing a picture's height means changing both.
std::string checkSauce(const std::optional<SauceRecord>& record, int rows) {
    if (!record) return "no SAUCE record at the end of the file";
    const SauceRecord& sauce = *record;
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

// The built-in issue is read as strictly as ever: anything the reader had to
// say about a source is a fault in it, but for a full row then a line end,
// which it has always read as DOS does.
bool isFault(const ArtNote& note) {
    return note.kind != ArtNote::Kind::blankRowAfter;
}

// A skipped sequence is named by its text and byte offset; the other notes carry their own message
// and are placed by line and column.
std::string strictly(const ArtNote& note) {
    if (note.kind == ArtNote::Kind::skippedSequence) {
        return "unsupported sequence " + note.sequence + at(note.offset);
    }
    return note.message + " (line " + std::to_string(note.line) + ", column " +
           std::to_string(note.column) + ")";
}

}  // namespace

CompiledSource compileSource(std::span<const uint8_t> source, const std::string& fileName,
                             int rows) {
    CompiledSource result;
    // Clearing the cells keeps a partly drawn picture from travelling with an error.
    auto fail = [&](const std::string& message) {
        result.cells.clear();
        result.error = fileName + ": " + message;
        return result;
    };
    ArtPicture picture = readAnsiArt(source);
    if (std::string message = checkSauce(picture.sauce, rows); !message.empty()) {
        return fail(message);
    }
    if (picture.firstBit7) {
        const Bit7Write& write = *picture.firstBit7;
        return fail("attribute bit 7 (blink) set by " + write.sequence + at(write.sequenceOffset) +
                    ", first painted at row " + std::to_string(write.row) + ", column " +
                    std::to_string(write.column) + at(write.writeOffset));
    }
    // Notes are searched in the reader's order, so the first one that counts as a fault is
    // reported.
    auto fault = std::find_if(picture.notes.begin(), picture.notes.end(), isFault);
    if (fault != picture.notes.end()) return fail(strictly(*fault));
    if (picture.rows > rows) {
        const std::span<const uint8_t> text = splitSauce(source).picture;
        // Rows count from 0, so this index is the first row too many: with 25 expected, entry 25
        // belongs to the 26th row.
        size_t offset = picture.firstWriteOffset[static_cast<size_t>(rows)];
        return fail("expected " + std::to_string(rows) + " rows, the picture produces " +
                    std::to_string(picture.rows) + "; row " + std::to_string(rows) +
                    " (from 0) is first written by " + describeBytes(text, offset, 1) + at(offset));
    }
    result.cells = std::move(picture.cells);
    // The row check above leaves only short or exact pictures here. With 23 rows of an expected
    // 25, the size grows from 3680 to 4000 bytes by 160 blank cells.
    for (size_t i = result.cells.size(); i < static_cast<size_t>(rows) * pictureRowBytes; i += 2) {
        result.cells.push_back(blankCharacter);
        result.cells.push_back(defaultAttribute);
    }
    return result;
}

}  // namespace arblex::ansc
