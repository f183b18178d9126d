#include "picture_decoder.h"

#include <sixel.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace arblex::test {
namespace {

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

std::vector<uint8_t> fromBase64(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t value = 0;
    int bits = 0;
    for (char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = c != '\0' ? std::strchr(digits, c) : nullptr;
        if (p == nullptr) continue;  // padding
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

PictureCanvas::PictureCanvas(int width, int height, int cellWidth, int cellHeight)
    : width_(width),
      height_(height),
      cellWidth_(cellWidth),
      cellHeight_(cellHeight),
      pixels_(static_cast<size_t>(width) * height, 0),
      indices_(pixels_.size(), -1) {}

void PictureCanvas::paint(const DecodedImage& image, int row) {
    for (int y = 0; y < image.height; ++y) {
        const int cy = row * cellHeight_ + y;
        if (cy >= height_) break;
        for (int x = 0; x < image.width && x < width_; ++x) {
            const size_t from = static_cast<size_t>(y) * image.width + x;
            pixels_[static_cast<size_t>(cy) * width_ + x] = image.pixels[from];
            indices_[static_cast<size_t>(cy) * width_ + x] =
                image.indices.empty() ? -1 : image.indices[from];
        }
    }
}

void PictureCanvas::recomposeKitty() {
    for (const auto& [id, placed] : kitty_) paint(placed.image, placed.row);
}

void PictureCanvas::kittyCommand(const std::string& keyText, const std::string& payload) {
    auto keys = keysOf(keyText);
    const std::string action = keys.count("a") ? keys["a"] : "t";
    const int id = keys.count("i") ? std::atoi(keys["i"].c_str()) : 0;
    if (action == "d") {
        kitty_.erase(id);
        std::fill(pixels_.begin(), pixels_.end(), 0);
        recomposeKitty();
        return;
    }
    if (action != "T") {
        error_ = "kitty action " + action + " not taken";
        return;
    }
    DecodedImage image;
    image.width = std::atoi(keys["s"].c_str());
    image.height = std::atoi(keys["v"].c_str());
    const int format = keys.count("f") ? std::atoi(keys["f"].c_str()) : 32;
    std::vector<uint8_t> data = fromBase64(payload);
    const size_t bytes = static_cast<size_t>(image.width) * image.height * (format == 24 ? 3 : 4);
    if (keys["o"] == "z") {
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
    const int step = format == 24 ? 3 : 4;
    for (size_t p = 0; p < bytes; p += step)
        image.pixels.push_back(static_cast<uint32_t>(data[p]) << 16 | data[p + 1] << 8 |
                               data[p + 2]);
    kitty_[id] = {row_, image};
    paint(image, row_);
}

void PictureCanvas::feed(const std::string& s) {
    for (size_t k = 0; k < s.size();) {
        if (s[k] != '\x1b' || k + 1 >= s.size()) {
            ++k;
            continue;
        }
        if (s[k + 1] == '[') {
            size_t end = k + 2;
            while (end < s.size() && s[end] >= 0x30 && s[end] <= 0x3f) ++end;
            if (end < s.size() && s[end] == 'H') row_ = std::max(0, std::atoi(&s[k + 2]) - 1);
            if (end < s.size() && s[end] == 'J') {
                std::fill(pixels_.begin(), pixels_.end(), 0);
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
                kittyKeys_ += (kittyKeys_.empty() ? "" : ",") + keys;
                if (split != std::string::npos) kittyPayload_ += body.substr(split + 1);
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
                if (SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                                  static_cast<int>(sixel.size()), &pixels, &w, &h,
                                                  &palette, &colours, nullptr))) {
                    error_ = "libsixel cannot decode a sixel image";
                    return;
                }
                DecodedImage image{w, h, {}, {}};
                for (int p = 0; p < w * h; ++p) {
                    const unsigned char* c = palette + pixels[p] * 3;
                    image.pixels.push_back(static_cast<uint32_t>(c[0]) << 16 | c[1] << 8 | c[2]);
                    image.indices.push_back(pixels[p]);
                }
                std::free(pixels);
                std::free(palette);
                ++sixelImages_;
                paint(image, row_);
            }
            k = end + 2;
        } else {
            k += 2;
        }
    }
}

}  // namespace arblex::test
