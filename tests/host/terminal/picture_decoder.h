// A terminal's picture area for the tests: the streams the picture emitters
// write, decoded into pixels as a terminal shows them. Sixel images go
// through libsixel's decoder; kitty images (a=T, f=24/32, o=z, chunked,
// placed at the cursor, replaced by number, a=d deleting them) through the
// small decoder here; images transmitted alone (a=t) and placed later (a=p,
// by pixel offsets X and Y within the cursor's cell) too. Scrolls inside the
// margins (CSI r, CSI S / CSI T) move the pixels shown, as xterm does, rows
// erased or scrolled in taking the background SGR set (48;2, or the
// terminal's own after a reset); and
// where asked, a sixel image ending on the last row scrolls the screen a
// line, as xterm does too.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace arblex::test {

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    std::vector<uint8_t> indices;  // sixel's registers, where it was sixel
};

// What a terminal's own background shows as: no colour the picture has.
constexpr uint32_t terminalBackground = 0xFEFEFE;

class PictureCanvas {
  public:
    PictureCanvas(int width, int height, int cellWidth, int cellHeight);
    // Takes a stream: cursor moves, sixel images, kitty commands; other bytes are ignored.
    void feed(const std::string& stream);
    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    // The register each sixel pixel was drawn with, -1 where none was.
    int indexAt(int x, int y) const { return indices_[static_cast<size_t>(y) * width_ + x]; }
    int kittyImages() const { return static_cast<int>(kitty_.size()); }
    int kittyPlacements() const { return static_cast<int>(placements_.size()); }
    int sixelImages() const { return sixelImages_; }
    // Scrolls inside the margins (CSI r, then CSI S or CSI T) taken.
    int scrolls() const { return scrolls_; }
    void scrollAfterImagesOnTheLastRow() { lastRowScrolls_ = true; }
    // The screen's scrolls after images ending on the last row.
    int lastRowScrolls() const { return lastRowScrollsTaken_; }
    std::string error() const { return error_; }

  private:
    void paint(const DecodedImage& image, int row, int column = 0, int dx = 0, int dy = 0);
    void recomposeKitty();
    void scrollMargins(int lines);
    void kittyCommand(const std::string& keys, const std::string& payload);

    int width_, height_, cellWidth_, cellHeight_;
    int row_ = 0, column_ = 0;
    std::vector<uint32_t> pixels_;
    std::vector<int> indices_;
    struct Placement {
        int row, column, dx, dy;
        long order;
    };
    std::map<int, DecodedImage> kitty_;                    // by image number
    std::map<std::pair<int, int>, Placement> placements_;  // by image and placement number
    long placed_ = 0;
    std::string kittyKeys_, kittyPayload_;
    int sixelImages_ = 0;
    int top_ = -1, bottom_ = -1;  // scroll margins, cell rows; -1: the whole screen
    uint32_t background_ =
        terminalBackground;  // as SGR last set it, for erased and scrolled-in rows
    int scrolls_ = 0;
    bool lastRowScrolls_ = false;
    int lastRowScrollsTaken_ = 0;
    std::string error_;
};

}  // namespace arblex::test
