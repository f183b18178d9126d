// How the picture's changed rows are said to a terminal that draws pictures:
// sixel through libsixel (its own palette of the 16 colours, no dithering,
// its run lengths), or the kitty graphics protocol (RGB through zlib, in
// base64 chunks), each knowing how to take its images away again.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/terminal/picture_choice.h"
#include "host/terminal/picture_raster.h"

namespace arblex {

class PictureEmitter {
  public:
    virtual ~PictureEmitter() = default;
    // Appends what shows the cell rows marked in dirty (25 of them) of the area's indices.
    virtual void rows(const PictureArea& area, const std::vector<uint8_t>& indices,
                      const TextColours& colours, const std::vector<bool>& dirty,
                      std::string& out) = 0;
    // Appends what recolours what is shown, where the terminal lets colours
    // change under its images; false where the pixels must go again.
    virtual bool recolour(const TextColours& colours, std::string& out) = 0;
    // What takes every image this emitter showed off the screen.
    virtual std::string removeAll() const = 0;
};

// Black, the letterbox's colour, whatever the terminal's own background, for
// what the terminal erases and scrolls in.
inline constexpr char blackBackground[] = "\x1b[0;48;2;0;0;0m";
inline constexpr char eraseInBlack[] = "\x1b[0;48;2;0;0;0m\x1b[2J\x1b[0m";

// sharedRegisters: the terminal keeps one set of sixel colour registers for
// every image, so that setting a register recolours what is shown.
std::unique_ptr<PictureEmitter> makeSixelEmitter(bool sharedRegisters);
std::unique_ptr<PictureEmitter> makeKittyEmitter();

// A kitty graphics command carrying RGB pixels: keys (a, f=24, o=z and the
// size among them) with the pixels through zlib and base64, in chunks.
std::string kittyTransmission(const std::string& keys, const std::vector<uint8_t>& rgb);

// The sixel image of width x height colour indices (the registers), as libsixel encodes it.
std::string sixelImage(const uint8_t* indices, int width, int height, const TextColours& colours);

}  // namespace arblex
