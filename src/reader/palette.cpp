/*
 * Loads and fades the display's colours through the DAC ports. fadeIn raises a palette in memory
 * and sends it whole, while fadeOut lowers what the display itself holds and leaves workingPalette
 * alone, so the caller must clear that before fading in again.
 */
#include "reader/palette.h"

#include "pc/interrupts.h"
#include "pc/ports.h"
#include "pc/vga.h"

namespace arblex {
namespace {

// Components have 6 bits, so 63 single steps cover the full range from 0 to 63.
constexpr int fadeSteps = 63;

Palette egaPalette() {
    Palette p{};
    loadEgaColours(p.bytes);
    return p;
}

}  // namespace

Palette workingPalette{};
const Palette targetPalette = egaPalette();

void blackPalette() {
    disableInterrupts();
    outPort(dacWriteIndexPort, 0);
    for (int k = 0; k < 768; ++k) outPort(dacDataPort, 0);
    enableInterrupts();
}

void setPalette(const Palette& palette) {
    // The DAC moves its index on after every third data byte; an interrupt that touched it midway
    // would shift the remaining colours.
    disableInterrupts();
    outPort(dacWriteIndexPort, 0);
    for (uint8_t byte : palette.bytes) outPort(dacDataPort, byte);
    enableInterrupts();
}

void waitRetrace(uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) {
        // A retrace already under way is left to finish first, so that the wait ends at the start
        // of a new one.
        while ((inPort(inputStatusPort) & retraceBit) != 0) {
        }
        while ((inPort(inputStatusPort) & retraceBit) == 0) {
        }
    }
}

void fadeIn(uint16_t n, Palette& working, const Palette& target) {
    for (int step = 0; step < fadeSteps; ++step) {
        waitRetrace(n);
        for (int k = 0; k < 768; ++k) {
            if (static_cast<int8_t>(working.bytes[k]) < static_cast<int8_t>(target.bytes[k])) {
                ++working.bytes[k];
            }
        }
        setPalette(working);
    }
}

void fadeOut(uint16_t n) {
    for (int step = 0; step < fadeSteps; ++step) {
        waitRetrace(n);
        for (int entry = 255; entry >= 1; --entry) {
            outPort(dacReadIndexPort, static_cast<uint8_t>(entry));
            uint8_t rgb[3];
            for (uint8_t& c : rgb) c = inPort(dacDataPort);
            for (uint8_t& c : rgb) {
                if (c != 0) --c;
            }
            outPort(dacWriteIndexPort, static_cast<uint8_t>(entry));
            for (uint8_t c : rgb) outPort(dacDataPort, c);
        }
    }
}

}  // namespace arblex
