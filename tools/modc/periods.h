// Note names to the periods of finetune 0, three octaves.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace arblex::modc {

// Column c is c semitones above the lowest note.
extern const std::array<uint16_t, 36> notePeriods;

// Octave numbers as a source writes them: our own rows name the three octaves
// 1..3 (C-1 = 856, B-3 = 113); rows pasted from a tracker's clipboard name
// them 4..6, as that tracker shows them.
constexpr int ownFirstOctave = 1;
constexpr int clipboardFirstOctave = 4;

// "C-2", "C#2" (letter in either case): the period; "...", "---": 0. Throws
// SourceError for anything else or a note outside the three octaves.
uint16_t parseNote(std::string_view text, int firstOctave);

}  // namespace arblex::modc
