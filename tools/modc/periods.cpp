/*
 * Maps note names to module periods through one table shared by reading and writing. The caller
 * passes the number its notation gives the lowest octave, so both notations reach the same
 * entries.
 */
#include "periods.h"

#include <string>

#include "source_error.h"

namespace arblex::modc {

// Three octaves from C to B, indexed by octave * 12 + semitone; each octave up halves the period:
// 856, 428, 214.
const std::array<uint16_t, 36> notePeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  //
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  //
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

uint16_t parseNote(std::string_view text, int firstOctave) {
    if (text == "..." || text == "---") return 0;
    const std::string shown(text);
    if (text.size() != 3) throw SourceError("bad note '" + shown + "'");
    // Semitones of C D E F G A B within the octave.
    static constexpr int letterSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    // Clears bit 20h, so lower-case letters are accepted.
    const char letter = char(text[0] & ~0x20);
    if (letter < 'A' || letter > 'G') throw SourceError("bad note '" + shown + "'");
    int semitone = letterSemitones[letter - 'A'];
    if (text[1] == '#') {
        // Also keeps the semitone at 11 or below; B# in the top octave would index past the table.
        if (letter == 'E' || letter == 'B') throw SourceError("bad note '" + shown + "'");
        ++semitone;
    } else if (text[1] != '-') {
        throw SourceError("bad note '" + shown + "'");
    }
    if (text[2] < '0' || text[2] > '9') throw SourceError("bad note '" + shown + "'");
    // Own C-2 with first octave 1 and clipboard C-5 with 4 both give octave 1, index 12, period
    // 428.
    const int octave = text[2] - '0' - firstOctave;
    if (octave < 0 || octave > 2)
        throw SourceError("note '" + shown + "' is outside octaves " + std::to_string(firstOctave) +
                          ".." + std::to_string(firstOctave + 2));
    return notePeriods[octave * 12 + semitone];
}

}  // namespace arblex::modc
