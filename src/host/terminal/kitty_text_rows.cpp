/*
 * paint turns each text row into a key and looks it up in images_; on a miss the row is
 * rasterised, compressed and transmitted under a new id. placed_ records which id stands at each
 * row, so a row whose id is unchanged sends nothing. Eviction runs last, once placed_ describes
 * the new screen. Both records are trusted without asking the terminal, so forget must follow
 * whatever wipes its images.
 */
#include "host/terminal/kitty_text_rows.h"

#include "host/terminal/picture_emitters.h"

#include <algorithm>
#include <cstring>

namespace arblex {
namespace {

std::string numbers(std::initializer_list<std::pair<const char*, long>> keys) {
    std::string s;
    for (const auto& [key, value] : keys)
        s += std::string(s.empty() ? "" : ",") + key + "=" + std::to_string(value);
    return s;
}

}  // namespace

// The area is copied, but the font is held by reference and must outlive this object.
KittyTextRows::KittyTextRows(const PictureArea& area, const VgaFont& font)
    : area_(area), font_(font) {}

std::string KittyTextRows::transmit(uint32_t id, const DisplaySnapshot& display, int row,
                                    const TextColours& colours) {
    // The row as the window shows it, cursor included, at the picture's scale.
    const int scale = area_.layout.scaleX;
    std::vector<uint32_t> line(static_cast<size_t>(screenWidth) * cellHeight);
    rasterTextRows(font_, display.textMemory + row * textColumns * 2, 1, colours, line.data(),
                   screenWidth);
    if (display.cursorVisible && display.cursorRow == row && display.cursorColumn < textColumns) {
        const uint8_t attribute =
            display.textMemory[row * textColumns * 2 + display.cursorColumn * 2 + 1];
        // The cursor takes the foreground colour of the cell it covers, the low four bits of the
        // attribute.
        for (int y = cursorFirstLine; y <= cursorLastLine; ++y)
            for (int x = 0; x < cellWidth; ++x)
                line[static_cast<size_t>(y) * screenWidth + display.cursorColumn * cellWidth + x] =
                    colours[attribute & 15];
    }
    const int width = screenWidth * scale, height = cellHeight * scale;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer division repeats each source pixel: at scale 2, output columns 4 and 5 both
            // read source column 2.
            const uint32_t c = line[static_cast<size_t>(y / scale) * screenWidth + x / scale];
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(c >> 16);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c);
        }
    // a=t: held by the terminal, shown only where placed.
    std::string out = kittyTransmission(
        "a=t,f=24,o=z,q=2," + numbers({{"i", id}, {"s", width}, {"v", height}}), rgb);
    return out;
}

void KittyTextRows::evict(std::string& out) {
    while (images_.size() > kittyRowsHeld) {
        auto oldest = images_.end();
        for (auto it = images_.begin(); it != images_.end(); ++it) {
            // An image on screen is passed over however old its stamp, since deleting it would
            // blank its row.
            if (std::find(placed_.begin(), placed_.end(), it->second.id) != placed_.end()) continue;
            if (oldest == images_.end() || it->second.used < oldest->second.used) oldest = it;
        }
        if (oldest == images_.end()) return;
        out += "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(oldest->second.id) + "\x1b\\";
        images_.erase(oldest);
    }
}

void KittyTextRows::paint(const DisplaySnapshot& display, std::string& out) {
    if (!cleared_) {
        // Black under and around the picture, as the window letterboxes it.
        out += eraseInBlack;
        cleared_ = true;
    }
    const TextColours colours = textColours(display.dac);
    const int scale = area_.layout.scaleX;
    const PixelRect& p = area_.layout.picture;
    for (int row = 0; row < textRows; ++row) {
        std::string key(reinterpret_cast<const char*>(display.textMemory + row * textColumns * 2),
                        textColumns * 2);
        // The cursor's column is part of the key, so moving it within a row makes another image;
        // 0xff means no cursor here.
        key += static_cast<char>(
            display.cursorVisible && display.cursorRow == row ? display.cursorColumn : 0xff);
        // Only the colours the row uses tell one picture of it from another.
        for (int c = 0; c < 16; ++c) key.append(reinterpret_cast<const char*>(&colours[c]), 3);
        auto found = images_.find(key);
        if (found == images_.end()) {
            // Ids start at 1, which leaves 0 free to mean an empty row in placed_.
            const uint32_t id = nextId_++;
            out += transmit(id, display, row, colours);
            found = images_.emplace(key, Held{id, 0}).first;
        }
        // Stamped even when the row is not sent again, so rows on display count as recently used.
        found->second.used = ++clock_;
        const uint32_t id = found->second.id;
        if (placed_[row] == id) continue;
        // Identical rows share one image, so the placement id, row + 1, picks out this row's copy;
        // lowercase d=i keeps the image data for later use.
        if (placed_[row] != 0)
            out += "\x1b_Ga=d,d=i,q=2," + numbers({{"i", placed_[row]}, {"p", row + 1}}) + "\x1b\\";
        const int x = p.x, y = p.y + row * cellHeight * scale;
        // The cursor picks the cell and X and Y give the rest in pixels: y = 96 with terminal
        // cells 20 high is 4 cells down, Y=16.
        out += "\x1b[" + std::to_string(area_.row + y / area_.cellHeight + 1) + ";" +
               std::to_string(area_.column + x / area_.cellWidth + 1) + "H";
        out += "\x1b_Ga=p,q=2,C=1," +
               numbers({{"i", id},
                        {"p", row + 1},
                        {"X", x % area_.cellWidth},
                        {"Y", y % area_.cellHeight}}) +
               "\x1b\\";
        placed_[row] = id;
    }
    evict(out);
}

void KittyTextRows::forget() {
    // nextId_ runs on, so an id from before is not reused.
    images_.clear();
    placed_.fill(0);
    cleared_ = false;
}

std::string KittyTextRows::removeAll() const {
    std::string s;
    for (const auto& [key, held] : images_)
        s += "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(held.id) + "\x1b\\";
    return s;
}

}  // namespace arblex
