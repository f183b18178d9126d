// Paints the virtual text display into a terminal as the window's picture:
// the cell rows whose pixels changed go again (a scroll, a new screen), a
// fade recolours what is shown where the terminal lets it, and sends the
// rows that use a changed colour where not. Kitty at a whole multiple keeps
// each text row as an image of its own (kitty_text_rows.h), so that a
// scroll places rows the terminal already holds. Sixel lays the text rows on
// the terminal's rows, lets the terminal scroll them (its scroll margins move
// the pixels shown) and sends only the rows still differing.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/terminal/kitty_text_rows.h"
#include "host/terminal/picture_emitters.h"
#include "host/terminal/scroll_detection.h"

namespace arblex {

class PictureFrame {
  public:
    PictureFrame(const PictureChoice& choice, const VgaFont& font, bool sharedRegisters = false);
    // Appends what brings the terminal up to date; nothing when nothing changed.
    void paint(const DisplaySnapshot& display, std::string& out);
    // The terminal's contents are unknown (cleared, resized): repaint everything.
    void invalidate();
    // What takes the picture off the screen, for every way out.
    std::string removeImages() const;
    const PictureArea& area() const { return area_; }
    // Scrolls the terminal was asked to make of the picture's rows.
    int scrollsSent() const { return scrollsSent_; }
    // The terminal scrolls a line when an image ends on its last row, where
    // the picture's last row is the screen's: each such image is followed by
    // the scroll back and the top row, which went off the screen, again.
    void imagesOnTheLastRowScroll(bool scroll) { lastRowScrolls_ = scroll; }

  private:
    const VgaFont& font_;
    PictureArea area_;
    std::unique_ptr<PictureEmitter> emitter_;
    std::unique_ptr<KittyTextRows> textRows_;  // kitty, where the picture is a whole multiple
    // The terminal scrolls the shown rows; those that came into view are dirty.
    void scrollShown(const ScrollMove& move, std::vector<bool>& dirty, std::string& out);
    // The rows marked, as images, and what undoes the terminal's scroll after them.
    void sendRows(const std::vector<bool>& marked, const TextColours& colours, std::string& out);

    std::vector<uint8_t> shown_, next_;
    std::array<uint64_t, textRows> shownRows_{};  // the text rows shown, as fingerprints
    bool terminalScrolls_ = false;  // sixel, where the text rows are the terminal's rows
    int scrollsSent_ = 0;
    bool lastRowScrolls_ = false;
    TextColours shownColours_{};
    bool valid_ = false;
};

}  // namespace arblex
