/*
 * Converts pattern rows between text and cells. A row's first character picks the reader, which
 * cuts the line into four channels and parses each cell field by field; both forms share the
 * sample and command parsers and produce the same cells. Errors are thrown from the field parsers
 * and gain the channel number on the way out. Writing goes to the clipboard form alone.
 */
#include "pattern_text.h"

#include <string>
#include <vector>

#include "periods.h"
#include "source_error.h"

namespace arblex::modc {
namespace {

// Holds for any length of dots and dashes, and for empty text.
bool isBlank(std::string_view text) {
    return text.find_first_not_of(".-") == std::string_view::npos;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 20h lowers capital letters; digits have already been handled.
    c = char(c | 0x20);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int decimal(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    // Empty text gives -1 like a non-digit does, so callers need one test for "not a number".
    return text.empty() ? -1 : value;
}

uint8_t parseSample(std::string_view text) {
    // Sample 0 means none, so dots and a written 00 give the same cell.
    if (isBlank(text)) return 0;
    const int value = decimal(text);
    if (value < 0 || value > sampleSlots)
        throw SourceError("bad sample number '" + std::string(text) + "' (decimal 1..31)");
    return uint8_t(value);
}

void parseCommand(std::string_view text, Cell& cell) {
    if (isBlank(text)) return;
    // Each step runs only if the one before succeeded, so the length test guards the indexing and
    // one check of low covers all failures. "A04" gives command 10, parameter 4.
    const int command = text.size() == 3 ? hexDigit(text[0]) : -1;
    const int high = command < 0 ? -1 : hexDigit(text[1]);
    const int low = high < 0 ? -1 : hexDigit(text[2]);
    if (low < 0) throw SourceError("bad command '" + std::string(text) + "'");
    cell.command = uint8_t(command);
    cell.parameter = uint8_t(high << 4 | low);
}

// A volume column entry becomes a set-volume command, the only way a
// four-channel module can say it.
void parseVolumeColumn(std::string_view text, Cell& cell) {
    if (isBlank(text)) return;
    const int volume = text.size() == 3 && (text[0] | 0x20) == 'v' ? decimal(text.substr(1)) : -1;
    if (volume < 0 || volume > 64) throw SourceError("bad volume '" + std::string(text) + "'");
    // Relies on parseCommand having run first. A command of 000 looks the same as none, so it may
    // stand beside a volume.
    if (cell.command != 0 || cell.parameter != 0)
        throw SourceError("volume '" + std::string(text) + "' and a command in one cell");
    cell.command = 0xC;
    cell.parameter = uint8_t(volume);
}

Cell parseOwnCell(std::string_view note, std::string_view sample, std::string_view command) {
    Cell cell;
    cell.period = parseNote(note, ownFirstOctave);
    cell.sample = parseSample(sample);
    parseCommand(command, cell);
    return cell;
}

// 11 characters (note, sample, volume, command) or 8 without the volume.
Cell parseClipboardCell(std::string_view text) {
    if (text.size() != 11 && text.size() != 8)
        throw SourceError("clipboard cell '" + std::string(text) + "' is not 11 characters");
    Cell cell;
    cell.period = parseNote(text.substr(0, 3), clipboardFirstOctave);
    cell.sample = parseSample(text.substr(3, 2));
    // Taken from the end, so it works for both lengths: offset 8 with a volume column, 5 without.
    parseCommand(text.substr(text.size() - 3), cell);
    if (text.size() == 11) parseVolumeColumn(text.substr(5, 3), cell);
    return cell;
}

std::vector<std::string_view> split(std::string_view line, std::string_view separators) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The <= keeps the empty part after a final separator: "a|" gives "a" and "".
    while (start <= line.size()) {
        size_t end = line.find_first_of(separators, start);
        if (end == std::string_view::npos) end = line.size();
        parts.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string channelPrefix(int channel) {
    return "channel " + std::to_string(channel + 1) + ": ";
}

Row parseClipboardRow(std::string_view line) {
    // Skips the leading bar, which parseRow has already seen; it would otherwise yield an empty
    // first channel.
    std::vector<std::string_view> parts = split(line.substr(1), "|");
    // Drops what follows a closing bar. Empty parts between channels stay and fail later as bad
    // cells.
    while (!parts.empty() && parts.back().find_first_not_of(" \t\r") == std::string_view::npos)
        parts.pop_back();
    if (parts.size() != channelCount)
        throw SourceError("row has " + std::to_string(parts.size()) + " channels, not 4");
    Row row;
    for (int c = 0; c < channelCount; ++c) {
        try {
            row[c] = parseClipboardCell(parts[c]);
        } catch (const SourceError& error) {
            throw SourceError(channelPrefix(c) + error.what());
        }
    }
    return row;
}

Row parseOwnRow(std::string_view line, int expectedRow) {
    std::vector<std::string_view> tokens;
    // Bars separate just as spaces do, and the empty parts between neighbouring separators are
    // dropped.
    for (std::string_view part : split(line, " \t\r|"))
        if (!part.empty()) tokens.push_back(part);
    size_t first = 0;
    // A cell starts with a note, which is never all digits, so a leading number can only be the
    // row number.
    if (!tokens.empty() && decimal(tokens[0]) >= 0) {
        if (decimal(tokens[0]) != expectedRow)
            throw SourceError("row number " + std::string(tokens[0]) + " where row " +
                              std::to_string(expectedRow) + " is due");
        first = 1;
    }
    // first is 1 only when a token exists, so the unsigned subtraction cannot wrap.
    if (tokens.size() - first != channelCount * 3)
        throw SourceError("row needs 4 cells of note, sample and command");
    Row row;
    for (int c = 0; c < channelCount; ++c) {
        // With a row number present, the second channel starts at token 1 + 1 * 3 = 4.
        const size_t t = first + c * 3;
        try {
            row[c] = parseOwnCell(tokens[t], tokens[t + 1], tokens[t + 2]);
        } catch (const SourceError& error) {
            throw SourceError(channelPrefix(c) + error.what());
        }
    }
    return row;
}

std::string clipboardCell(const Cell& cell) {
    static const char* const names[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                          "F#", "G-", "G#", "A-", "A#", "B-"};
    static const char* const hex = "0123456789ABCDEF";
    std::string text = "...";
    // A period of 0, or one not in the table, leaves the dots. Index 12, period 428, becomes C-5.
    for (size_t c = 0; c < notePeriods.size(); ++c)
        if (notePeriods[c] == cell.period)
            text = names[c % 12] + std::to_string(clipboardFirstOctave + int(c / 12));
    text += cell.sample ? std::string{char('0' + cell.sample / 10), char('0' + cell.sample % 10)}
                        : std::string("..");
    // The volume column stays empty: a set-volume command is written as a C command, which reads
    // back as the same cell.
    text += "...";
    // Mirrors the reader, where a blank command leaves both fields 0.
    if (cell.command == 0 && cell.parameter == 0) return text + "...";
    return text + hex[cell.command & 15] + hex[cell.parameter >> 4] + hex[cell.parameter & 15];
}

}  // namespace

std::string clipboardText(const Pattern& pattern) {
    std::string text = "ModPlug Tracker MOD\n";
    for (const Row& row : pattern) {
        for (const Cell& cell : row) text += "|" + clipboardCell(cell);
        text += "\n";
    }
    return text;
}

bool isClipboardHeader(std::string_view line) {
    // Compares the prefix only, so whatever format name follows is accepted.
    return line.starts_with("ModPlug Tracker");
}

Row parseRow(std::string_view line, int expectedRow) {
    return line.starts_with("|") ? parseClipboardRow(line) : parseOwnRow(line, expectedRow);
}

}  // namespace arblex::modc
