/*
 * Keeps the pen that text pictures are painted with. applyGraphics and applyPabloColour change it
 * from a sequence's numbers, and attribute() packs the result into one text-mode byte. Colours
 * given as 256-colour or RGB values are mapped to the 16, and the pen remembers, for foreground
 * and background apart, whether the match was exact.
 */
#include "art/ansi_pen.h"

#include <algorithm>

#include "art/colour_mapping.h"

namespace arblex::art {
namespace {

void setColour(Pen& pen, MappedColour colour, bool foreground) {
    (foreground ? pen.foreground : pen.background) = colour.colour;
    (foreground ? pen.foregroundApproximated : pen.backgroundApproximated) = !colour.exact;
}

uint32_t rgbOf(const std::vector<int>& p, size_t first) {
    auto channel = [&](size_t k) { return static_cast<uint32_t>(std::clamp(p[k], 0, 255)); };
    return channel(first) << 16 | channel(first + 1) << 8 | channel(first + 2);
}

// 38;5;N and 38;2;R;G;B (48 for the background); `i` is left on the last.
bool extendedColour(Pen& pen, const std::vector<int>& p, size_t& i, bool foreground) {
    // Moving `i` lets the caller's loop go on after the colour: in 38;5;196;1 it goes from 0 to 2,
    // and the next number read is the 1 for bold.
    if (i + 2 < p.size() && p[i + 1] == 5 && p[i + 2] >= 0 && p[i + 2] <= 255) {
        setColour(pen, textColourOf256(p[i + 2]), foreground);
        i += 2;
        return true;
    }
    if (i + 4 < p.size() && p[i + 1] == 2) {
        setColour(pen, nearestTextColour(rgbOf(p, i + 2)), foreground);
        i += 4;
        return true;
    }
    return false;
}

}  // namespace

uint8_t Pen::attribute() const {
    // The swap for inverse comes first, so bold and blink act on the colours as shown: foreground
    // 4 on 0 with bold and blink gives 0x8C, and with inverse as well 0xC8.
    const uint8_t front = inverse ? background : foreground;
    const uint8_t back = inverse ? foreground : background;
    return static_cast<uint8_t>((back | (blink ? 8 : 0)) << 4 | ((front | (bold ? 8 : 0)) & 15));
}

bool applyGraphics(Pen& pen, const std::vector<int>& parameters, size_t offset, size_t length,
                   const std::function<void(int)>& unused) {
    if (parameters.empty()) pen = Pen{};
    for (size_t i = 0; i < parameters.size(); ++i) {
        // An absent number counts as 0, a reset, so ESC[;1m drops the colours before it turns bold
        // on.
        const int p = std::max(0, parameters[i]);
        if (p == 0) {
            pen = Pen{};
        } else if (p == 1 || p == 22) {
            pen.bold = p == 1;
        } else if (p == 5 || p == 6) {
            pen.blink = true;
            pen.blinkOffset = offset;
            pen.blinkLength = length;
        } else if (p == 25) {
            pen.blink = false;
        } else if (p == 7 || p == 27) {
            pen.inverse = p == 7;
        } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
            setColour(pen, {textColourOfAnsi(p >= 90 ? p - 90 + 8 : p - 30), true}, true);
        } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
            setColour(pen, {textColourOfAnsi(p >= 100 ? p - 100 + 8 : p - 40), true}, false);
        } else if (p == 39 || p == 49) {
            setColour(pen, {static_cast<uint8_t>(p == 39 ? 7 : 0), true}, p == 39);
        } else if (p == 38 || p == 48) {
            if (!extendedColour(pen, parameters, i, p == 38)) return false;
        } else {
            unused(p);
        }
    }
    return true;
}

bool applyPabloColour(Pen& pen, const std::vector<int>& parameters) {
    if (parameters.size() != 4 || parameters[0] < 0 || parameters[0] > 1) return false;
    setColour(pen, nearestTextColour(rgbOf(parameters, 1)), parameters[0] == 1);
    return true;
}

}  // namespace arblex::art
