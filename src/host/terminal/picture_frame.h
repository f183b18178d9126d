// Paints the virtual text display into a terminal as the window's picture:
// the cell rows whose pixels changed go again (a scroll, a new screen), a
// fade recolours what is shown where the terminal lets it, and sends the
// rows that use a changed colour where not. Kitty at a whole multiple keeps
// each text row as an image of its own (kitty_text_rows.h), so that a
// scroll places rows the terminal already holds.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/terminal/kitty_text_rows.h"
#include "host/terminal/picture_emitters.h"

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

  private:
    const VgaFont& font_;
    PictureArea area_;
    std::unique_ptr<PictureEmitter> emitter_;
    std::unique_ptr<KittyTextRows> textRows_;  // kitty, where the picture is a whole multiple
    std::vector<uint8_t> shown_, next_;
    TextColours shownColours_{};
    bool valid_ = false;
};

}  // namespace arblex
