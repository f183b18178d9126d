/*
 * Turns colour indices into escape sequences for two kinds of terminal behind one interface. The
 * sixel way sends the changed rows as one band of indexed pixels and may recolour by registers
 * alone; the kitty way sends each changed row as a packed RGB image of its own. Neither emitter
 * remembers what is on the screen: the caller marks the rows to send and passes indices for the
 * whole area, row after row. Output is only appended to strings, for the caller to write.
 */
#include "host/terminal/picture_emitters.h"

#include <sixel.h>
#include <zlib.h>

namespace arblex {
namespace {

constexpr int registers = 16;

// libsixel hands over its encoded bytes in pieces through this callback. priv is the string given
// to sixel_output_new, which must outlive the output object; data goes by its size, not by a
// terminating zero.
int appendOutput(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
    return 0;
}

// The cursor on a cell row of the area, at its left.
std::string at(const PictureArea& area, int row) {
    return "\x1b[" + std::to_string(area.row + row + 1) + ";" + std::to_string(area.column + 1) +
           "H";
}

// A register in sixel's own terms: percentages of red, green and blue.
std::string registerSetting(int index, uint32_t rgb) {
    // Adding 127 rounds to the nearest percent: 170 gives 17127 / 255 = 67, where plain division
    // would give 66.
    auto percent = [&](int shift) {
        return std::to_string((((rgb >> shift) & 255) * 100 + 127) / 255);
    };
    return "#" + std::to_string(index) + ";2;" + percent(16) + ";" + percent(8) + ";" + percent(0);
}

class SixelEmitter final : public PictureEmitter {
  public:
    explicit SixelEmitter(bool sharedRegisters) : shared_(sharedRegisters) {}
    void rows(const PictureArea& area, const std::vector<uint8_t>& indices,
              const TextColours& colours, const std::vector<bool>& dirty,
              std::string& out) override {
        // One band from the first changed row to the last.
        int first = -1, last = -1;
        // Unchanged rows in between go too: with 3 and 7 marked, rows 3 to 7 are sent. A caller
        // that wants separate bands calls once for each run.
        for (int r = 0; r < static_cast<int>(dirty.size()); ++r) {
            if (!dirty[r]) continue;
            if (first < 0) first = r;
            last = r;
        }
        const int top = first * area.cellHeight;
        // The last cell row may be cut short: with 16-pixel cells and an area 390 high, row 24
        // covers only pixels 384 to 389.
        const int bottom = std::min(area.height, (last + 1) * area.cellHeight);
        // With nothing marked, top is negative and bottom 0, so the size test alone would not stop
        // it.
        if (first < 0 || top >= bottom) return;
        out += at(area, first);
        out += sixelImage(&indices[static_cast<size_t>(top) * area.width], area.width, bottom - top,
                          colours);
    }
    bool recolour(const TextColours& colours, std::string& out) override {
        // Where each image keeps its own registers, setting them again would leave the shown
        // pixels as they were.
        if (!shared_) return false;
        // Registers alone, no pixels: a DCS with only colour introducers.
        out += "\x1bP0;1;0q";
        for (int c = 0; c < registers; ++c) out += registerSetting(c, colours[c]);
        out += "\x1b\\";
        return true;
    }
    // The screen's erase takes sixel pixels with the cells.
    std::string removeAll() const override { return "\x1b[2J"; }

  private:
    bool shared_;
};

const char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four digits. Bytes missing at the end count as zero and their digits become
// '=': the single byte 0x4D gives "TQ==".
std::string base64(const uint8_t* data, size_t size) {
    std::string s;
    s.reserve((size + 2) / 3 * 4);
    for (size_t k = 0; k < size; k += 3) {
        uint32_t v = static_cast<uint32_t>(data[k]) << 16;
        if (k + 1 < size) v |= static_cast<uint32_t>(data[k + 1]) << 8;
        if (k + 2 < size) v |= data[k + 2];
        s += base64Digits[v >> 18 & 63];
        s += base64Digits[v >> 12 & 63];
        s += k + 1 < size ? base64Digits[v >> 6 & 63] : '=';
        s += k + 2 < size ? base64Digits[v & 63] : '=';
    }
    return s;
}

// One image per cell row, image number 1 + row, each replaced with its row.
class KittyEmitter final : public PictureEmitter {
  public:
    void rows(const PictureArea& area, const std::vector<uint8_t>& indices,
              const TextColours& colours, const std::vector<bool>& dirty,
              std::string& out) override {
        std::vector<uint8_t> rgb;
        for (int r = 0; r < static_cast<int>(dirty.size()); ++r) {
            const int top = r * area.cellHeight;
            const int bottom = std::min(area.height, top + area.cellHeight);
            if (!dirty[r] || top >= bottom) continue;
            // The buffer is reused from row to row, so it must be sized to this row exactly: its
            // length is the pixel count below and what is transmitted.
            rgb.resize(static_cast<size_t>(area.width) * (bottom - top) * 3);
            const uint8_t* from = &indices[static_cast<size_t>(top) * area.width];
            for (size_t p = 0; p < rgb.size() / 3; ++p) {
                // The index is used unchecked, so it must be below 16; the colour holds red in its
                // high byte, then green, then blue.
                const uint32_t c = colours[from[p]];
                rgb[p * 3] = static_cast<uint8_t>(c >> 16);
                rgb[p * 3 + 1] = static_cast<uint8_t>(c >> 8);
                rgb[p * 3 + 2] = static_cast<uint8_t>(c);
            }
            out += at(area, r);
            // q=2: no answers; C=1: the cursor stays; the same i and p replace the row's image.
            const std::string keys = "a=T,f=24,o=z,q=2,C=1,i=" + std::to_string(r + 1) +
                                     ",p=1,s=" + std::to_string(area.width) +
                                     ",v=" + std::to_string(bottom - top);
            out += kittyTransmission(keys, rgb);
        }
    }
    // The images hold RGB values rather than indices, so no register lies under them to change.
    bool recolour(const TextColours&, std::string&) override { return false; }
    std::string removeAll() const override {
        std::string s;
        for (int r = 0; r < textRows; ++r)
            s += "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(r + 1) + "\x1b\\";
        return s;
    }
};

}  // namespace

std::string kittyTransmission(const std::string& keys, const std::vector<uint8_t>& rgb) {
    constexpr size_t chunk = 4096;  // the protocol's largest
    // compressBound is the worst case for this input; compress2 then lowers size to the bytes
    // really written, and only those are encoded.
    uLongf size = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, rgb.data(), static_cast<uLong>(rgb.size()), 6);
    const std::string data = base64(packed.data(), size);
    std::string out;
    // Only the first chunk carries the keys, and k == 0 makes one go out whatever the data's
    // length. 10000 digits go as 4096, 4096 and 1808, with m=1, 1 and 0. The chunk is a multiple
    // of 4, so no base64 group is split.
    for (size_t k = 0; k == 0 || k < data.size(); k += chunk) {
        const bool more = k + chunk < data.size();
        out += "\x1b_G";
        if (k == 0) out += keys + ",";
        out += std::string("m=") + (more ? "1" : "0") + ";";
        out.append(data, k, chunk);
        out += "\x1b\\";
    }
    return out;
}

// Returns an empty string when libsixel cannot create its output or its dither object.
std::string sixelImage(const uint8_t* indices, int width, int height, const TextColours& colours) {
    std::string out;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&output, appendOutput, &out, nullptr))) return out;
    if (SIXEL_FAILED(sixel_dither_new(&dither, registers, nullptr))) {
        sixel_output_unref(output);
        return out;
    }
    unsigned char palette[registers * 3];
    for (int c = 0; c < registers; ++c) {
        palette[c * 3] = static_cast<unsigned char>(colours[c] >> 16);
        palette[c * 3 + 1] = static_cast<unsigned char>(colours[c] >> 8);
        palette[c * 3 + 2] = static_cast<unsigned char>(colours[c]);
    }
    sixel_dither_set_palette(dither, palette);
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    // Diffusion would spread colour errors into neighbouring pixels; the indices already name
    // exact palette entries.
    sixel_dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
    sixel_dither_set_optimize_palette(dither, 1);  // register n is colour n, always
    sixel_output_set_encode_policy(output, SIXEL_ENCODEPOLICY_SIZE);
    // The cast is there because libsixel's parameter is not const.
    sixel_encode(const_cast<unsigned char*>(indices), width, height, 8, dither, output);
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    return out;
}

std::unique_ptr<PictureEmitter> makeSixelEmitter(bool sharedRegisters) {
    return std::make_unique<SixelEmitter>(sharedRegisters);
}

std::unique_ptr<PictureEmitter> makeKittyEmitter() {
    return std::make_unique<KittyEmitter>();
}

}  // namespace arblex
