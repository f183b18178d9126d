/*
 * Turns a stream of text mixed with ANSI escape sequences into a grid of character and attribute
 * byte pairs. One pass walks the bytes: plain ones are painted at the cursor, while an escape
 * sequence is first parsed whole and then applied to the cursor, the pen or the grid. Rows come
 * into being only when something is painted on or below them. The first error ends the pass and is
 * returned inside the picture, next to the cells painted so far.
 */
#include "ans_picture.h"

#include <algorithm>
#include <cstdio>

namespace arblex::ansc {
namespace {

constexpr uint8_t carriageReturn = 13;
constexpr uint8_t lineFeed = 10;
constexpr uint8_t substitute = 26;
constexpr uint8_t escape = 27;
// Marks a parameter left empty, as before the semicolon in ESC[;5H, so that it stays distinct from
// a written 0.
constexpr int absent = -1;
// Larger numbers are clamped while their digits are read, so a long run of digits cannot overflow
// the int.
constexpr int parameterLimit = 9999;
// Counts the whole sequence, from ESC through the final byte.
constexpr size_t sequenceLimit = 32;
// Far beyond any article; stops a stray cursor move from allocating without bound.
constexpr int rowLimit = 4096;

// ANSI colour order (red = 1, blue = 4) to the text-mode attribute's (blue = 1, red = 4).
constexpr uint8_t attributeColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Pen state as SGR leaves it; the attribute byte is derived when a cell is painted.
struct Pen {
    uint8_t foreground = 7;
    uint8_t background = 0;
    bool bright = false;
    bool blink = false;
    bool inverse = false;
    // Where the sequence that last turned blink on starts in the input; paint() quotes it when a
    // cell first gets bit 7.
    size_t blinkOffset = 0;
    size_t blinkLength = 0;

    uint8_t attribute() const {
        // Inverse swaps only the three-bit colours; bright stays with whatever is in front. Bright
        // red on black is 0x0C, and inverted it is 0x48. Colours never exceed 7, so bit 7 comes
        // from blink alone.
        uint8_t front = inverse ? background : foreground;
        uint8_t back = inverse ? foreground : background;
        return static_cast<uint8_t>((blink ? 0x80 : 0) | back << 4 | (bright ? 8 : 0) | front);
    }
};

// ESC[1;31m gives parameters {1, 31}, final 'm' and length 7.
struct Sequence {
    std::vector<int> parameters;
    uint8_t final = 0;
    size_t length = 0;  // ESC through the final byte
};

// Good for one run, since run() moves the picture out. Between steps column_ stays within
// 0..pictureColumns - 1, but row_ may lie below the last existing row or past rowLimit; paint()
// checks it before touching a cell.
class Renderer {
  public:
    explicit Renderer(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    AnsPicture run() {
        size_t at = 0;
        while (at < bytes_.size() && !picture_.error) {
            uint8_t byte = bytes_[at];
            // The DOS end-of-file mark: whatever follows it is not part of the picture.
            if (byte == substitute) break;
            if (byte == escape) {
                at += escapeSequence(at);
                continue;
            }
            if (byte == carriageReturn) {
                column_ = 0;
            } else if (byte == lineFeed) {
                // Moves down without returning to column 0; that takes a carriage return.
                ++row_;
            } else {
                paint(byte, at);
            }
            ++at;
        }
        return std::move(picture_);
    }

  private:
    void fail(size_t offset, size_t length, std::string message) {
        picture_.error =
            AnsError{offset, describeBytes(bytes_, offset, length), std::move(message)};
    }

    // Rows skipped by cursor moves are created blank here too, and they take the offset of the
    // byte that made the picture grow as their first write.
    void growTo(int rows, size_t offset) {
        picture_.cells.resize(static_cast<size_t>(rows) * pictureRowBytes);
        for (int r = picture_.rows; r < rows; ++r) {
            for (int c = 0; c < pictureColumns; ++c) {
                picture_.cells[static_cast<size_t>(r) * pictureRowBytes + c * cellBytes] =
                    blankCharacter;
                picture_.cells[static_cast<size_t>(r) * pictureRowBytes + c * cellBytes + 1] =
                    defaultAttribute;
            }
        }
        picture_.firstWriteOffset.resize(static_cast<size_t>(rows), offset);
        picture_.rows = rows;
    }

    void paint(uint8_t character, size_t offset) {
        if (row_ >= rowLimit) {
            fail(offset, 1, "picture grows past " + std::to_string(rowLimit) + " rows");
            return;
        }
        if (row_ >= picture_.rows) growTo(row_ + 1, offset);
        uint8_t attribute = pen_.attribute();
        size_t cell = static_cast<size_t>(row_) * pictureRowBytes + column_ * cellBytes;
        picture_.cells[cell] = character;
        picture_.cells[cell + 1] = attribute;
        // Only the first such write is kept, even if the cell is later overwritten or erased;
        // clear() alone forgets it.
        if ((attribute & 0x80) && !picture_.firstBit7) {
            picture_.firstBit7 =
                Bit7Write{row_, column_, offset, pen_.blinkOffset,
                          describeBytes(bytes_, pen_.blinkOffset, pen_.blinkLength)};
        }
        // Wraps at once after the last column, so a full-width line followed by a line feed ends
        // up two rows down, not one.
        if (++column_ == pictureColumns) {
            column_ = 0;
            ++row_;
        }
    }

    // Reads ESC [ parameters final; returns the bytes consumed, or sets the error.
    size_t escapeSequence(size_t at) {
        Sequence sequence;
        // The error is already set, so run() stops and the returned length no longer matters.
        if (!readSequence(at, sequence)) return 1;
        size_t length = sequence.length;
        if (!apply(sequence, at)) {
            fail(at, length, "unsupported sequence");
        }
        return length;
    }

    bool readSequence(size_t at, Sequence& sequence) {
        if (at + 1 >= bytes_.size() || bytes_[at + 1] != '[') {
            fail(at, 2, "ESC not followed by [");
            return false;
        }
        int current = absent;
        for (size_t i = at + 2; i < bytes_.size() && i - at < sequenceLimit; ++i) {
            uint8_t byte = bytes_[i];
            if (byte >= '0' && byte <= '9') {
                current =
                    std::min((current == absent ? 0 : current) * 10 + (byte - '0'), parameterLimit);
            } else if (byte == ';') {
                sequence.parameters.push_back(current);
                current = absent;
            } else if (byte >= 0x40 && byte <= 0x7E) {
                // Keeps ESC[m at no parameters at all, while ESC[1;m gets a trailing absent one.
                if (current != absent || !sequence.parameters.empty()) {
                    sequence.parameters.push_back(current);
                }
                sequence.final = byte;
                sequence.length = i - at + 1;
                return true;
            } else {
                fail(at, i - at + 1, "unexpected byte in sequence");
                return false;
            }
        }
        fail(at, std::min(bytes_.size() - at, sequenceLimit), "unterminated sequence");
        return false;
    }

    // A count parameter: absent or 0 mean 1.
    static int count(const Sequence& s, size_t index) {
        if (index >= s.parameters.size() || s.parameters[index] <= 0) return 1;
        return s.parameters[index];
    }

    static bool onlyParameter(const Sequence& s, int value) {
        return s.parameters.size() == 1 && s.parameters[0] == value;
    }

    // Returns false for an unknown final byte or unaccepted parameters, which escapeSequence()
    // turns into an error. The cursor may have moved by then, but the error ends the run.
    bool apply(const Sequence& s, size_t at) {
        size_t parameters = s.parameters.size();
        switch (s.final) {
            case 'm':
                return applyGraphics(s, at);
            case 'A':
                row_ = std::max(0, row_ - count(s, 0));
                return parameters <= 1;
            case 'B':
                // May stop at rowLimit itself, one past the last allowed row; painting there is
                // what fails.
                row_ = std::min(rowLimit, row_ + count(s, 0));
                return parameters <= 1;
            case 'C':
                column_ = std::min(pictureColumns - 1, column_ + count(s, 0));
                return parameters <= 1;
            case 'D':
                column_ = std::max(0, column_ - count(s, 0));
                return parameters <= 1;
            case 'H':
            case 'f':
                // Positions count from 1 in the sequence and from 0 here: ESC[5;10H goes to row 4,
                // column 9, and ESC[H to the top left.
                row_ = count(s, 0) - 1;
                column_ = std::min(pictureColumns, count(s, 1)) - 1;
                return parameters <= 2;
            case 's':
                savedRow_ = row_, savedColumn_ = column_;
                return parameters == 0;
            case 'u':
                // Without an earlier save this goes to the top left, where the saved position
                // starts. The pen is not part of what is saved.
                row_ = savedRow_, column_ = savedColumn_;
                return parameters == 0;
            case 'J':
                // Only the whole-screen form, ESC[2J, is accepted.
                if (!onlyParameter(s, 2)) return false;
                clear();
                return true;
            case 'K':
                if (parameters != 0 && !onlyParameter(s, 0)) return false;
                eraseToEndOfLine();
                return true;
            default:
                return false;
        }
    }

    // Parameters act from left to right, so in ESC[1;0;31m the 0 drops the brightness and only the
    // red remains.
    bool applyGraphics(const Sequence& s, size_t at) {
        if (s.parameters.empty()) pen_ = Pen{};
        for (int parameter : s.parameters) {
            if (parameter == absent || parameter == 0) {
                pen_ = Pen{};
            } else if (parameter == 1) {
                pen_.bright = true;
            } else if (parameter == 22) {
                pen_.bright = false;
            } else if (parameter == 5 || parameter == 6) {
                pen_.blink = true;
                pen_.blinkOffset = at;
                pen_.blinkLength = s.length;
            } else if (parameter == 7) {
                pen_.inverse = true;
            } else if (parameter == 27) {
                pen_.inverse = false;
            } else if (parameter >= 30 && parameter <= 37) {
                pen_.foreground = attributeColour[parameter - 30];
            } else if (parameter == 39) {
                pen_.foreground = 7;
            } else if (parameter >= 40 && parameter <= 47) {
                pen_.background = attributeColour[parameter - 40];
            } else if (parameter == 49) {
                pen_.background = 0;
            } else {
                return false;
            }
        }
        return true;
    }

    // Starts the picture over with no rows, so offsets and the bit 7 record describe only what is
    // painted afterwards. The pen and the saved cursor position survive.
    void clear() {
        picture_.cells.clear();
        picture_.firstWriteOffset.clear();
        picture_.firstBit7.reset();
        picture_.rows = 0;
        row_ = 0;
        column_ = 0;
    }

    void eraseToEndOfLine() {
        // A row that does not exist yet will be blank when growTo() creates it.
        if (row_ >= picture_.rows) return;
        for (int c = column_; c < pictureColumns; ++c) {
            size_t cell = static_cast<size_t>(row_) * pictureRowBytes + c * cellBytes;
            // Erased cells, the cursor's own included, take the default attribute, not the pen's.
            // The cursor stays put.
            picture_.cells[cell] = blankCharacter;
            picture_.cells[cell + 1] = defaultAttribute;
        }
    }

    std::span<const uint8_t> bytes_;
    AnsPicture picture_;
    Pen pen_;
    int row_ = 0;
    int column_ = 0;
    int savedRow_ = 0;
    int savedColumn_ = 0;
};

}  // namespace

AnsPicture parseAnsPicture(std::span<const uint8_t> bytes) {
    return Renderer(bytes).run();
}

// Text for error messages, cut off at the end of the input. Printable bytes appear as themselves
// within a longer range, as in ESC[5m, but a single byte is given in hex: 'A' alone becomes 0x41.
std::string describeBytes(std::span<const uint8_t> bytes, size_t offset, size_t length) {
    std::string text;
    for (size_t i = offset; i < bytes.size() && i < offset + length; ++i) {
        uint8_t byte = bytes[i];
        if (byte == escape) {
            text += "ESC";
        } else if (byte >= 0x20 && byte < 0x7F && length > 1) {
            text += static_cast<char>(byte);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", byte);
            text += (text.empty() ? "" : " ");
            text += hex;
        }
    }
    return text;
}

}  // namespace arblex::ansc
