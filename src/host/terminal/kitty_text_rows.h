// The picture over the kitty graphics protocol as one image per text row,
// kept in the terminal and placed by pixel wherever the row is shown: a row
// the terminal already holds (scrolled up or down, a screen seen before) is
// only placed again, and only rows never seen travel as pixels. Rows the
// terminal holds are bounded; the longest unused go first.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/terminal/picture_raster.h"

namespace arblex {

class KittyTextRows {
  public:
    KittyTextRows(const PictureArea& area, const VgaFont& font);
    // Appends what brings the terminal up to date; nothing when nothing changed.
    void paint(const DisplaySnapshot& display, std::string& out);
    // The terminal's contents are unknown (its images deleted): everything goes again.
    void forget();
    // What deletes every image the terminal holds for the picture.
    std::string removeAll() const;
    size_t held() const { return images_.size(); }

  private:
    struct Held {
        uint32_t id;
        uint64_t used;
    };
    std::string transmit(uint32_t id, const DisplaySnapshot& display, int row,
                         const TextColours& colours);
    void evict(std::string& out);

    PictureArea area_;
    const VgaFont& font_;
    std::unordered_map<std::string, Held> images_;  // by the row's cells, cursor and colours
    std::array<uint32_t, 25> placed_{};             // the image shown at each text row, 0 none
    bool cleared_ = false;                          // the black under the picture is painted
    uint32_t nextId_ = 1;
    uint64_t clock_ = 0;
};

constexpr size_t kittyRowsHeld = 400;  // a few screens' worth, well within kitty's quota

}  // namespace arblex
