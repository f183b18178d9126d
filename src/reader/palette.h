// The display's palette and the fades between scenes, paced by the retrace.
#pragma once
#include <cstdint>

#include "content/text_screen.h"

namespace arblex {

extern Palette workingPalette;       // all zero at start; fadeIn raises it in place
extern const Palette targetPalette;  // the 64 EGA colours in entries 0-63, black above

void blackPalette();
void setPalette(const Palette& palette);
// Returns at the start of the n-th vertical retrace from now.
void waitRetrace(uint16_t n);
// 63 steps: each byte of working below its target rises by one, then the display takes it.
void fadeIn(uint16_t n, Palette& working, const Palette& target);
// 63 steps: every non-zero component of entries 255..1 on the display falls by one.
void fadeOut(uint16_t n);

}  // namespace arblex
