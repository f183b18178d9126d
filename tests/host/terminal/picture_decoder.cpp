/*
 * Turns a terminal's byte stream into pixels. feed walks the escape sequences: control sequences
 * set the cursor, margins and background that later sequences use, sixel strings go to libsixel,
 * and kitty chunks are gathered until the last one and handed to kittyCommand. Both kinds of image
 * end in paint, which writes two planes of equal size, colours and sixel registers. Kitty images
 * and placements are also kept, so they can be drawn again after an erase; sixel pixels live only
 * in the planes. Failures are left in error_ instead of being thrown.
 */
#include "picture_decoder.h"

#include <sixel.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace arblex::test {
namespace {

// Splits "a=T,f=24" into a to T and f to 24. A piece without '=' is skipped, and a repeated key
// keeps its last value, which matters once the keys of several chunks are joined.
std::map<std::string, std::string> keysOf(const std::string& text) {
    std::map<std::string, std::string> keys;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(at, end - at);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos) keys[pair.substr(0, eq)] = pair.substr(eq + 1);
        at = end + 1;
    }
    return keys;
}

// Each digit adds six bits and a byte leaves as soon as eight are waiting. "TW" is 19 and 22: 19
// << 6 | 22 = 1238 in 12 bits, and 1238 >> 4 = 77 goes out with 4 bits left over.
std::vector<uint8_t> fromBase64(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t value = 0;
    int bits = 0;
    for (char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // strchr would find the string's own terminator for a NUL and give it the value 64, so NUL
        // is kept out.
        const char* p = c != '\0' ? std::strchr(digits, c) : nullptr;
        if (p == nullptr) continue;  // padding
        // Bits already written out drop off the top of the unsigned value, and the cast to a byte
        // below ignores any still there.
        value = value << 6 | static_cast<uint32_t>(p - digits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(value >> bits));
        }
    }
    return out;
}

}  // namespace

// indices_ takes its size from pixels_, so pixels_ must stay declared before it in the class.
PictureCanvas::PictureCanvas(int width, int height, int cellWidth, int cellHeight)
    : width_(width),
      height_(height),
      cellWidth_(cellWidth),
      cellHeight_(cellHeight),
      pixels_(static_cast<size_t>(width) * height, terminalBackground),
      indices_(pixels_.size(), -1) {}

// The origin is a cell plus a pixel offset: row 3 in cells 22 high with dy 5 starts at y 71. Only
// the right and bottom edges are clipped, so the origin must not be negative. An image without
// registers writes -1, hiding the register of any sixel pixel beneath it.
void PictureCanvas::paint(const DecodedImage& image, int row, int column, int dx, int dy) {
    for (int y = 0; y < image.height; ++y) {
        const int cy = row * cellHeight_ + dy + y;
        if (cy >= height_) break;
        for (int x = 0; x < image.width; ++x) {
            const int cx = column * cellWidth_ + dx + x;
            if (cx >= width_) break;
            const size_t from = static_cast<size_t>(y) * image.width + x;
            pixels_[static_cast<size_t>(cy) * width_ + cx] = image.pixels[from];
            indices_[static_cast<size_t>(cy) * width_ + cx] =
                image.indices.empty() ? -1 : image.indices[from];
        }
    }
}

// The pixel rows inside the margins move with the text, as xterm moves them;
// the rows that come into view are blank.
void PictureCanvas::scrollMargins(int lines) {
    const int top = top_ < 0 ? 0 : top_;
    const int bottom = bottom_ < 0 ? height_ / cellHeight_ - 1 : bottom_;
    // Both margins are inclusive cell rows while end is exclusive: rows 3 to 24 in cells 16 high
    // cover pixel rows 48 to 399.
    const int first = top * cellHeight_, end = std::min(height_, (bottom + 1) * cellHeight_);
    // Positive lines move the text up, negative ones down. A shift as large as the region finds no
    // source row and blanks all of it.
    const int shift = lines * cellHeight_;
    auto move = [&](auto& plane, auto blank) {
        // Rows are read from a copy, since a downward scroll would otherwise read rows it had
        // already overwritten.
        std::vector<std::decay_t<decltype(plane[0])>> copy(plane);
        for (int y = first; y < end; ++y) {
            const int from = y + shift;
            for (int x = 0; x < width_; ++x)
                plane[static_cast<size_t>(y) * width_ + x] =
                    from >= first && from < end ? copy[static_cast<size_t>(from) * width_ + x]
                                                : blank;
        }
    };
    move(pixels_, background_);
    move(indices_, -1);
    ++scrolls_;
}

// Kitty's placements over the cells, the latest on top.
void PictureCanvas::recomposeKitty() {
    // Sorted by the order of placing, because the map itself runs by image and placement number.
    // Nothing is cleared here; callers fill the canvas first.
    std::vector<std::pair<long, std::pair<int, int>>> order;
    for (const auto& [key, placement] : placements_) order.push_back({placement.order, key});
    std::sort(order.begin(), order.end());
    for (const auto& [when, key] : order) {
        const Placement& p = placements_[key];
        paint(kitty_[key.first], p.row, p.column, p.dx, p.dy);
    }
}

void PictureCanvas::kittyCommand(const std::string& keyText, const std::string& payload) {
    auto keys = keysOf(keyText);
    const std::string action = keys.count("a") ? keys["a"] : "t";
    // A missing key reads as 0, so a placement given without p is number 0 of its image.
    auto number = [&](const char* key) {
        return keys.count(key) ? std::atoi(keys[key].c_str()) : 0;
    };
    const int id = number("i");
    if (action == "d") {
        const std::string what = keys.count("d") ? keys["d"] : "a";
        for (auto it = placements_.begin(); it != placements_.end();) {
            const bool all = what == "a" || what == "A";
            // Without p every placement of the image goes; with p only that one does.
            const bool match = all || (it->first.first == id &&
                                       (!keys.count("p") || it->first.second == number("p")));
            it = match ? placements_.erase(it) : std::next(it);
        }
        // The capital letters free the image data too. After the small ones the image is still
        // held and a later a=p can place it.
        if (what == "I") kitty_.erase(id);
        if (what == "A") {
            for (auto it = kitty_.begin(); it != kitty_.end();) it = kitty_.erase(it);
        }
        // What lay under a removed placement is not kept, so the colours all go to black and the
        // remaining placements are drawn again.
        std::fill(pixels_.begin(), pixels_.end(), 0);
        recomposeKitty();
        return;
    }
    auto place = [&](int image) {
        // Placing the same pair again replaces its entry with a higher order, which puts it on top
        // when the placements are redrawn.
        placements_[{image, number("p")}] = {row_, column_, number("X"), number("Y"), ++placed_};
        const Placement& p = placements_[{image, number("p")}];
        paint(kitty_[image], p.row, p.column, p.dx, p.dy);
    };
    if (action == "p") {
        if (!kitty_.count(id)) {
            error_ = "kitty placement of image " + std::to_string(id) + ", which is not held";
            return;
        }
        place(id);
        return;
    }
    if (action != "T" && action != "t") {
        error_ = "kitty action " + action + " not taken";
        return;
    }
    DecodedImage image;
    image.width = number("s");
    image.height = number("v");
    const int format = keys.count("f") ? number("f") : 32;
    std::vector<uint8_t> data = fromBase64(payload);
    // The size that the keys promise: 720 by 16 at format 24 is 34560 bytes.
    const size_t bytes = static_cast<size_t>(image.width) * image.height * (format == 24 ? 3 : 4);
    if (keys["o"] == "z") {
        // Room for exactly the promised bytes, so a stream that inflates to more fails.
        std::vector<uint8_t> raw(bytes);
        uLongf size = static_cast<uLongf>(raw.size());
        if (uncompress(raw.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK) {
            error_ = "kitty image does not inflate";
            return;
        }
        data.swap(raw);
    }
    if ((format != 24 && format != 32) || data.size() != bytes) {
        error_ = "kitty image of format " + std::to_string(format) + " has the wrong size";
        return;
    }
    // Format 32 has a fourth byte, its alpha, which is stepped over and plays no part in the
    // colour.
    const int step = format == 24 ? 3 : 4;
    for (size_t p = 0; p < bytes; p += step)
        image.pixels.push_back(static_cast<uint32_t>(data[p]) << 16 | data[p + 1] << 8 |
                               data[p + 2]);
    // A new image of the same number replaces the old one and its placements.
    for (auto it = placements_.begin(); it != placements_.end();)
        it = it->first.first == id ? placements_.erase(it) : std::next(it);
    kitty_[id] = image;
    // With t the image is only held, and a later a=p shows it.
    if (action == "T") place(id);
}

// Cursor, margins, background and gathered kitty chunks carry over between calls, but an escape
// sequence must arrive whole within one call.
void PictureCanvas::feed(const std::string& s) {
    for (size_t k = 0; k < s.size();) {
        if (s[k] != '\x1b' || k + 1 >= s.size()) {
            ++k;
            continue;
        }
        if (s[k + 1] == '[') {
            size_t end = k + 2;
            while (end < s.size() && s[end] >= 0x30 && s[end] <= 0x3f) ++end;
            if (end < s.size() && s[end] == 'H') {
                // Parameters count from 1 and the fields from 0: "5;12H" gives row 4, column 11. A
                // missing number reads as 0 and is clamped to the first row.
                row_ = std::max(0, std::atoi(&s[k + 2]) - 1);
                const size_t semicolon = s.find(';', k + 2);
                // The search may run on into a later sequence or find nothing; either way the
                // result is not below end, and the column defaults to the first.
                column_ = semicolon < end ? std::max(0, std::atoi(&s[semicolon + 1]) - 1) : 0;
            }
            if (end < s.size() && s[end] == 'r') {
                // Scroll margins, whole lines; the cursor goes home.
                const size_t semicolon = s.find(';', k + 2);
                // "4;25r" gives rows 3 to 24; without parameters the margins are the whole screen.
                top_ = end > k + 2 ? std::max(0, std::atoi(&s[k + 2]) - 1) : 0;
                bottom_ =
                    semicolon < end ? std::atoi(&s[semicolon + 1]) - 1 : height_ / cellHeight_ - 1;
                row_ = column_ = 0;
            }
            if (end < s.size() && (s[end] == 'S' || s[end] == 'T')) {
                const int n = end > k + 2 ? std::atoi(&s[k + 2]) : 1;
                scrollMargins(s[end] == 'S' ? n : -n);
            }
            if (end < s.size() && s[end] == 'm') {
                // The background: 48;2;r;g;b, or the terminal's own after a reset.
                const std::string params = s.substr(k + 2, end - k - 2);
                const size_t rgb = params.find("48;2;");
                if (rgb != std::string::npos) {
                    int r = 0, g = 0, b = 0;
                    // The 5 steps over "48;2;" itself, to the red value.
                    std::sscanf(params.c_str() + rgb + 5, "%d;%d;%d", &r, &g, &b);
                    background_ = static_cast<uint32_t>(r << 16 | g << 8 | b);
                } else if (params.empty() || params == "0") {
                    background_ = terminalBackground;
                }
            }
            if (end < s.size() && s[end] == 'J') {
                std::fill(pixels_.begin(), pixels_.end(), background_);
                std::fill(indices_.begin(), indices_.end(), -1);
                recomposeKitty();  // an erase leaves kitty's images
            }
            k = end + 1;
        } else if (s[k + 1] == 'P' || s[k + 1] == '_') {
            const size_t end = s.find("\x1b\\", k);
            if (end == std::string::npos) {
                error_ = "a string without its end";
                return;
            }
            if (s[k + 1] == '_' && s[k + 2] == 'G') {
                const std::string body = s.substr(k + 3, end - k - 3);
                const size_t split = body.find(';');
                const std::string keys = body.substr(0, split);
                // Chunks "a=T,s=720,m=1" and "m=0" join into one key list, the first one's keys
                // still in force.
                kittyKeys_ += (kittyKeys_.empty() ? "" : ",") + keys;
                if (split != std::string::npos) kittyPayload_ += body.substr(split + 1);
                // Read from this chunk alone; a chunk without m also ends the command.
                if (keysOf(keys)["m"] != "1") {
                    kittyCommand(kittyKeys_, kittyPayload_);
                    kittyKeys_.clear();
                    kittyPayload_.clear();
                }
            } else if (s[k + 1] == 'P') {
                std::string sixel = s.substr(k, end + 2 - k);
                unsigned char* pixels = nullptr;
                unsigned char* palette = nullptr;
                int w = 0, h = 0, colours = 0;
                // libsixel allocates both buffers on success, and they are freed below once
                // copied.
                if (SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                                  static_cast<int>(sixel.size()), &pixels, &w, &h,
                                                  &palette, &colours, nullptr))) {
                    error_ = "libsixel cannot decode a sixel image";
                    return;
                }
                DecodedImage image{w, h, {}, {}};
                for (int p = 0; p < w * h; ++p) {
                    // Each pixel is a register number, and the palette holds three bytes for each
                    // register.
                    const unsigned char* c = palette + pixels[p] * 3;
                    image.pixels.push_back(static_cast<uint32_t>(c[0]) << 16 | c[1] << 8 | c[2]);
                    image.indices.push_back(pixels[p]);
                }
                std::free(pixels);
                std::free(palette);
                ++sixelImages_;
                paint(image, row_, column_);
                // True once the image reaches into the last cell row: in a canvas 400 high with
                // cells of 16, an image 16 high scrolls from row 24 (400 > 384) but not from row
                // 23 (384).
                if (lastRowScrolls_ && row_ * cellHeight_ + h > height_ - cellHeight_) {
                    // A line begun below the image, the whole screen scrolled for it.
                    const int top = top_, bottom = bottom_;
                    // The margins are lifted so that the whole screen moves, then put back for the
                    // scrolls that follow.
                    top_ = bottom_ = -1;
                    scrollMargins(1);
                    // Takes back the count scrollMargins made, since scrolls() reports only those
                    // asked for by CSI S or T.
                    --scrolls_;
                    top_ = top;
                    bottom_ = bottom;
                    ++lastRowScrollsTaken_;
                }
            }
            k = end + 2;
        } else {
            k += 2;
        }
    }
}

}  // namespace arblex::test
