/*
 * Turns the bytes of a text picture into rows of character and attribute cells, with notes on what
 * is odd in the text. Both entry points go through readText, which splits off the SAUCE record,
 * takes width and iCE from it, decodes the rest and hands it to a Renderer. That walks the bytes
 * once with a cursor and a pen: sequences change these, characters are painted with them, and the
 * picture grows only when a character lands below its last row. Repeated findings are counted on
 * the way and become notes in summarise, before readText sorts all notes by place.
 */
#include "art/ansi_art.h"

#include <algorithm>
#include <map>
#include <string>

#include "art/ansi_pen.h"
#include "art/ansi_sequence.h"
#include "art/art_text.h"

namespace arblex::art {
namespace {

constexpr uint8_t bell = 7;
constexpr uint8_t lineFeed = 10;
constexpr uint8_t carriageReturn = 13;
constexpr uint8_t shiftOut = 14;  // ends an ANSI music string
constexpr uint8_t escape = 27;
constexpr size_t stringLimit = 4096;  // an OSC or music string, at most
constexpr int listedRows = 10;        // rows named one by one in a repeated warning
constexpr size_t listedKinds = 20;    // kinds of skipped sequence named one by one

// A repeated thing worth one note: how often, and where it was first seen.
struct Tally {
    int count = 0;
    int line = 1, column = 1;
    size_t offset = 0;
    std::string sequence;
};

// Holds references to the reading and the picture, so both must outlive it. row_ may stand below
// the picture's last row after a move or line end, but column_ stays from 0 to width - 1.
class Renderer {
  public:
    Renderer(std::span<const uint8_t> text, const TextReading& reading, ArtPicture& picture)
        : text_(text), reading_(reading), picture_(picture), positions_(text), ice_(reading.ice) {}

    void run() {
        size_t at = 0;
        while (at < text_.size() && !failed_) {
            const uint8_t byte = text_[at];
            if (reading_.sequences && byte == escape) {
                at += escapeSequence(at);
            } else if (byte == carriageReturn) {
                // CR LF is taken as a pair so that justWrapped_ is still set when lineEnd looks at
                // it. The path for a lone CR clears the flag, and the blank-row note would be
                // lost.
                if (at + 1 < text_.size() && text_[at + 1] == lineFeed) {
                    lineEnd(at);
                    at += 2;
                    continue;
                }
                column_ = 0;
                justWrapped_ = false;
                ++at;
            } else if (byte == lineFeed) {
                lineEnd(at);
                ++at;
            } else {
                paint(byte, at);
                ++at;
            }
        }
        summarise();
    }

  private:
    void note(ArtNote::Kind kind, size_t offset, size_t length, std::string message) {
        auto [line, column] = positions_.at(offset);
        picture_.notes.push_back(
            {kind, line, column, offset, describeBytes(text_, offset, length), std::move(message)});
    }

    Tally& tally(Tally& t, size_t offset, size_t length) {
        if (t.count++ == 0) {
            std::tie(t.line, t.column) = positions_.at(offset);
            t.offset = offset;
            t.sequence = describeBytes(text_, offset, length);
        }
        return t;
    }

    void noteTally(const Tally& t, ArtNote::Kind kind, std::string message) {
        if (t.count == 0) return;
        picture_.notes.push_back(
            {kind, t.line, t.column, t.offset, t.sequence, std::move(message)});
    }

    // One note a row for the first rows; the rest are counted in one note at the first of them.
    void rowWarning(Tally& listed, Tally& rest, size_t offset, ArtNote::Kind kind,
                    const std::string& message) {
        // With 25 such rows, ten get a note each and `rest` counts 15, which summarise words as
        // here and at 14 more rows.
        if (++listed.count <= listedRows) {
            note(kind, offset, 1, message);
        } else {
            tally(rest, offset, 1);
        }
    }

    void lineEnd(size_t at) {
        // The wrap has already moved to the next row, so this line end moves one further: 80
        // characters on row 0 and then CR LF put the next text on row 2 and leave row 1 empty.
        if (justWrapped_) {
            rowWarning(fullRows_, moreFullRows_, at, ArtNote::Kind::blankRowAfter,
                       std::to_string(reading_.width) +
                           " columns then a line end: a blank row follows, as on DOS");
        }
        justWrapped_ = false;
        column_ = 0;
        ++row_;
    }

    void growTo(int rows, size_t offset) {
        picture_.cells.resize(static_cast<size_t>(rows) * pictureRowBytes);
        for (int r = picture_.rows; r < rows; ++r) {
            for (int c = 0; c < pictureColumns; ++c) {
                const size_t cell = static_cast<size_t>(r) * pictureRowBytes + c * cellBytes;
                picture_.cells[cell] = blankCharacter;
                picture_.cells[cell + 1] = defaultAttribute;
            }
        }
        // Older rows keep their offsets and the new ones all get this one, also those a move
        // jumped over: if the picture has 2 rows, a character on row 5 sets the offset of rows 2
        // to 5.
        picture_.firstWriteOffset.resize(static_cast<size_t>(rows), offset);
        picture_.rows = rows;
    }

    void paint(uint8_t character, size_t offset) {
        if (justWrapped_ && !reading_.hasSauce) {
            rowWarning(wrapped_, moreWrapped_, offset, ArtNote::Kind::warning,
                       "wraps at column 80: the text runs on in the next row (a SAUCE record "
                       "with a width of 80 says this is meant)");
        }
        justWrapped_ = false;
        // The limit is tested here and not where the cursor moves: line ends and ESC[B may carry
        // row_ to it, and that is an error only once a character is to be painted there.
        if (row_ >= pictureRowLimit) {
            note(ArtNote::Kind::error, offset, 1,
                 "the picture grows past " + std::to_string(pictureRowLimit) + " rows");
            failed_ = true;
            return;
        }
        if (row_ >= picture_.rows) growTo(row_ + 1, offset);
        const uint8_t attribute = pen_.attribute();
        const size_t cell = static_cast<size_t>(row_) * pictureRowBytes + column_ * cellBytes;
        picture_.cells[cell] = character;
        picture_.cells[cell + 1] = attribute;
        if (pen_.approximated()) tally(approximated_, offset, 1);
        // The note will point at the sequence that turned blink on, not at this character, while
        // the count goes up once per character painted.
        if (pen_.blink && !ice_) tally(blinkWithoutIce_, pen_.blinkOffset, pen_.blinkLength);
        if ((attribute & brightBackgroundBit) && !picture_.firstBit7) {
            picture_.firstBit7 =
                Bit7Write{row_, column_, offset, pen_.blinkOffset,
                          describeBytes(text_, pen_.blinkOffset, pen_.blinkLength)};
        }
        // With wrapping switched off, neither branch is taken at the last column, so later
        // characters overwrite that cell.
        if (column_ < reading_.width - 1) {
            ++column_;
        } else if (autowrap_) {
            column_ = 0;
            ++row_;
            justWrapped_ = true;
        }
    }

    // Reads and acts on the sequence at `at`; returns the bytes it takes.
    size_t escapeSequence(size_t at) {
        if (at + 1 >= text_.size()) return skip("ESC at the end", at, 1);
        if (text_[at + 1] == ']') return skipString(at, "OSC (ESC])");
        if (text_[at + 1] != '[') {
            return skip("ESC " + describeBytes(text_, at + 1, 1), at, 2);
        }
        AnsiSequence s;
        // `bad` counts the bytes before the one that broke the sequence, so that byte is read
        // again as text: in ESC [ 3 LF three bytes are skipped and the LF still ends the line.
        if (size_t bad = readAnsiSequence(text_, at, s); bad != 0)
            return skip("a malformed sequence", at, bad);
        if ((s.final == 'M' || s.final == 'N') && s.parameters.empty() && s.prefix == 0) {
            return skipMusic(at, s.length);
        }
        // Keeping the flag across colour changes lets an ESC[0m between column 80 and CR LF still
        // lead to the blank-row note.
        justWrapped_ = justWrapped_ && keepsWrap(s);
        if (!apply(s, at)) return skip(kindOf(s), at, s.length);
        return s.length;
    }

    // Colours and modes leave a just-finished row as it is; moves do not.
    static bool keepsWrap(const AnsiSequence& s) {
        return s.final == 'm' || s.final == 't' || s.prefix != 0 || s.final == 's';
    }

    size_t skip(const std::string& kind, size_t at, size_t length) {
        // The map sorts by name, so skipOrder_ keeps the order of first sight. Each kind enters it
        // once, because its count is 1 only at the first tally.
        if (tally(skipped_[kind], at, length).count == 1) skipOrder_.push_back(kind);
        return length;
    }

    // An OSC runs to BEL or ESC \.
    size_t skipString(size_t at, const std::string& kind) {
        // `end` stops on the last byte of the terminator, so ESC ] 0 BEL at offset 0 gives end 3
        // and length 4. If the text runs out first, `end` is already the text's size, and the
        // std::min below keeps the length inside it.
        size_t end = at + 2;
        for (; end < text_.size() && end - at < stringLimit; ++end) {
            if (text_[end] == bell) break;
            if (text_[end] == escape && end + 1 < text_.size() && text_[end + 1] == '\\') {
                ++end;
                break;
            }
        }
        return skip(kind, at, std::min(end + 1, text_.size()) - at);
    }

    // ANSI music (ESC[M or ESC[N, its notes, then SO); without an SO, only the sequence.
    size_t skipMusic(size_t at, size_t length) {
        for (size_t end = at + length; end < text_.size() && end - at < stringLimit; ++end) {
            if (text_[end] == shiftOut) return skip("ANSI music", at, end + 1 - at);
            // Stopping at an ESC or LF keeps a missing SO from swallowing later sequences and
            // rows; the bytes after ESC[M are then read as text.
            if (text_[end] == escape || text_[end] == lineFeed) break;
        }
        return skip("ANSI music", at, length);
    }

    // A count parameter: absent or 0 mean 1.
    static int count(const AnsiSequence& s, size_t index) {
        if (index >= s.parameters.size() || s.parameters[index] <= 0) return 1;
        return s.parameters[index];
    }

    // The only parameter, absent or 0 as 0; -1 when there are several.
    static int mode(const AnsiSequence& s) {
        if (s.parameters.size() > 1) return -1;
        return s.parameters.empty() ? 0 : std::max(0, s.parameters[0]);
    }

    bool apply(const AnsiSequence& s, size_t at) {
        if (s.intermediate) return false;
        if (s.prefix == '?') return privateMode(s);
        if (s.prefix != 0) return false;
        const size_t parameters = s.parameters.size();
        switch (s.final) {
            case 'm':
                return graphics(s, at);
            case 't':
                return applyPabloColour(pen_, s.parameters);
            case 'A':
                row_ = std::max(0, row_ - count(s, 0));
                return parameters <= 1;
            case 'B':
                // The clamp lets through the limit itself, one past the last valid row, so that
                // painting there brings the error instead of writing over the last row.
                row_ = std::min(pictureRowLimit, row_ + count(s, 0));
                return parameters <= 1;
            case 'C':
                column_ = std::min(reading_.width - 1, column_ + count(s, 0));
                return parameters <= 1;
            case 'D':
                column_ = std::max(0, column_ - count(s, 0));
                return parameters <= 1;
            case 'H':
            case 'f':
                // The text counts from 1 and the cursor from 0: ESC[H goes to row 0, column 0, and
                // ESC[5;90H at width 80 goes to row 4, column 79.
                row_ = count(s, 0) - 1;
                column_ = std::min(reading_.width, count(s, 1)) - 1;
                return parameters <= 2;
            case 's':
                savedRow_ = row_, savedColumn_ = column_;
                return parameters == 0;
            case 'u':
                // Without an earlier ESC[s this goes to the top left, where the saved position
                // starts.
                row_ = savedRow_, column_ = savedColumn_;
                return parameters == 0;
            case 'J':
                return eraseInPicture(mode(s));
            case 'K':
                return eraseInLine(mode(s));
            default:
                return false;
        }
    }

    // ?7 wraps at the last column or not; ?33 reads blink as a bright background.
    bool privateMode(const AnsiSequence& s) {
        if ((s.final != 'h' && s.final != 'l') || s.parameters.size() != 1) return false;
        const bool set = s.final == 'h';
        if (s.parameters[0] == 7) {
            autowrap_ = set;
        } else if (s.parameters[0] == 33) {
            // This decides only whether blink is warned of; the attribute painted is the same
            // either way.
            ice_ = set;
        } else {
            return false;
        }
        return true;
    }

    bool graphics(const AnsiSequence& s, size_t at) {
        // Each unused number is tallied as a kind of its own, such as ESC[99m, while the other
        // numbers of the sequence still take effect.
        return applyGraphics(pen_, s.parameters, at, s.length, [&](int unused) {
            skip("ESC[" + std::to_string(unused) + "m", at, s.length);
        });
    }

    void blank(int row, int firstColumn, int lastColumn) {
        // Moves add no rows, so the cursor may stand below the picture. There is nothing to erase
        // there, and the index would run past the cells.
        if (row >= picture_.rows) return;
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const size_t cell = static_cast<size_t>(row) * pictureRowBytes + c * cellBytes;
            picture_.cells[cell] = blankCharacter;
            picture_.cells[cell + 1] = defaultAttribute;
        }
    }

    bool eraseInLine(int which) {
        if (which < 0 || which > 2) return false;
        blank(row_, which == 0 ? column_ : 0, which == 1 ? column_ : pictureColumns - 1);
        return true;
    }

    // 0 below the cursor, 1 above it, 2 all (the picture starts again at the top).
    bool eraseInPicture(int which) {
        if (which == 2) {
            // Cells, offsets and row count must be emptied together, since growTo works out which
            // rows are new from picture_.rows. firstBit7 goes too because the cell it names is
            // gone; notes and tallies made so far stay.
            picture_.cells.clear();
            picture_.firstWriteOffset.clear();
            picture_.firstBit7.reset();
            picture_.rows = 0;
            row_ = column_ = 0;
            return true;
        }
        if (which < 0 || which > 1) return false;
        // The cursor's row is erased only on one side of the cursor, and eraseInLine reads 0 and 1
        // in the same sense; the loop then clears the whole rows on that side.
        eraseInLine(which);
        for (int r = which == 0 ? row_ + 1 : 0; r < (which == 0 ? picture_.rows : row_); ++r) {
            blank(r, 0, pictureColumns - 1);
        }
        return true;
    }

    void summarise() {
        using Kind = ArtNote::Kind;
        const auto more = [](const Tally& t) {
            return " (here and at " + std::to_string(t.count - 1) + " more rows in this file)";
        };
        noteTally(moreWrapped_, Kind::warning, "wraps at column 80" + more(moreWrapped_));
        noteTally(moreFullRows_, Kind::blankRowAfter,
                  std::to_string(reading_.width) +
                      " columns then a line end: a blank row follows, as on DOS" +
                      more(moreFullRows_));
        noteTally(approximated_, Kind::warning,
                  std::to_string(approximated_.count) +
                      " cells use colours outside the text mode's 16 (256-colour or 24-bit); "
                      "each shows as the nearest of the VGA's 16");
        noteTally(blinkWithoutIce_, Kind::warning,
                  "blink without iCE colours (no ESC[?33h, no iCE flag in SAUCE): " +
                      std::to_string(blinkWithoutIce_.count) +
                      " cells show a bright background instead, since no host blinks");
        // Garbage can hold thousands of kinds: the first are named, the rest counted.
        Tally others;
        for (size_t k = listedKinds; k < skipOrder_.size(); ++k) {
            const Tally& t = skipped_[skipOrder_[k]];
            // Takes the place and bytes of the first kind past the listed ones, then zeroes the
            // count so that the line below adds that kind once and not twice.
            if (others.count == 0) others = t, others.count = 0;
            others.count += t.count;
        }
        // The message is built before noteTally tests the count. With fewer than listedKinds kinds
        // the subtraction wraps round, but others.count is then 0 and the note is dropped.
        noteTally(others, Kind::skippedSequence,
                  "skipped " + std::to_string(others.count) + " more sequences of " +
                      std::to_string(skipOrder_.size() - listedKinds) + " more kinds, from " +
                      others.sequence);
        skipOrder_.resize(std::min(skipOrder_.size(), listedKinds));
        for (const std::string& kind : skipOrder_) {
            const Tally& t = skipped_[kind];
            noteTally(t, Kind::skippedSequence,
                      "skipped " + t.sequence +
                          (t.count > 1 ? " and " + std::to_string(t.count - 1) +
                                             " more of its kind (" + kind + ")"
                                       : std::string()) +
                          ": this reader has no use for it");
        }
    }

    std::span<const uint8_t> text_;
    const TextReading& reading_;
    ArtPicture& picture_;
    TextPositions positions_;
    Pen pen_;
    int row_ = 0;
    int column_ = 0;
    int savedRow_ = 0;
    int savedColumn_ = 0;
    bool ice_;
    bool autowrap_ = true;
    bool justWrapped_ = false;  // the last character filled a row and wrapped
    bool failed_ = false;
    Tally wrapped_, moreWrapped_, fullRows_, moreFullRows_, approximated_, blinkWithoutIce_;
    std::map<std::string, Tally> skipped_;
    std::vector<std::string> skipOrder_;
};

TextReading readingOf(const std::optional<SauceRecord>& sauce, ArtPicture& picture) {
    TextReading reading;
    if (!sauce || sauce->dataType != sauceCharacterData) return reading;
    reading.hasSauce = true;
    reading.ice = (sauce->tFlags & sauceIceFlag) != 0;
    // Too wide a record brings an error note and the reading goes on at the default width, because
    // a row of cells has no room for more. A width of 0 also leaves the default.
    if (sauce->tInfo1 > pictureColumns) {
        picture.notes.push_back({ArtNote::Kind::error,
                                 1,
                                 pictureColumns + 1,
                                 0,
                                 {},
                                 "the SAUCE record gives a width of " +
                                     std::to_string(sauce->tInfo1) +
                                     " columns; a row has at most 80"});
    } else if (sauce->tInfo1 > 0) {
        reading.width = sauce->tInfo1;
    }
    return reading;
}

ArtPicture readText(std::span<const uint8_t> file, bool sequences) {
    ArtPicture picture;
    SauceSplit split = splitSauce(file);
    picture.sauce = split.sauce;
    TextReading reading = readingOf(split.sauce, picture);
    reading.sequences = sequences;
    ArtText text = decodeArtText(split.picture);
    picture.notes.insert(picture.notes.end(), text.notes.begin(), text.notes.end());
    renderText(text.bytes, reading, picture);
    // Notes arrive by stage: SAUCE, decoding, the walk, then the summary, whose tallies point back
    // to earlier places. Sorting puts them in reading order, and a stable sort keeps the order of
    // the stages for notes at the same place.
    std::stable_sort(picture.notes.begin(), picture.notes.end(),
                     [](const ArtNote& a, const ArtNote& b) {
                         return std::pair(a.line, a.column) < std::pair(b.line, b.column);
                     });
    return picture;
}

}  // namespace

ArtPicture readAnsiArt(std::span<const uint8_t> file) {
    return readText(file, true);
}

ArtPicture readPlainText(std::span<const uint8_t> file) {
    return readText(file, false);
}

// The width must be from 1 to pictureColumns, as readingOf leaves it: paint and the moves work out
// the last column from it without a check.
void renderText(std::span<const uint8_t> text, const TextReading& reading, ArtPicture& picture) {
    Renderer(text, reading, picture).run();
}

}  // namespace arblex::art
