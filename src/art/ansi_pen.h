// The colours an ANSI picture paints with, as its SGR sequences leave them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace arblex::art {

struct Pen {
    uint8_t foreground = 7;  // 0-15, text-mode order (blue = 1, red = 4)
    uint8_t background = 0;  // 0-15; 8-15 set attribute bit 7
    bool bold = false;
    bool blink = false;
    bool inverse = false;
    bool foregroundApproximated = false;  // a colour outside the 16 was asked for
    bool backgroundApproximated = false;
    size_t blinkOffset = 0;  // the sequence that set blink, for messages
    size_t blinkLength = 0;

    uint8_t attribute() const;
    bool approximated() const { return foregroundApproximated || backgroundApproximated; }
};

// Applies ESC[...m's parameters (the sequence at `offset`, `length` bytes).
// A number it has no use for goes to `unused`; false for a 38 or 48 whose
// colour is malformed, which ends the sequence.
bool applyGraphics(Pen& pen, const std::vector<int>& parameters, size_t offset, size_t length,
                   const std::function<void(int)>& unused);

// PabloDraw's ESC[0;R;G;Bt (background) and ESC[1;R;G;Bt (foreground); false
// for any other parameters.
bool applyPabloColour(Pen& pen, const std::vector<int>& parameters);

}  // namespace arblex::art
