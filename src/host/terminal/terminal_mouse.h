// The mouse in a terminal that reports it in SGR form: asked after the
// start-up probe (DECRQM, then a cursor report that every terminal answers,
// so that one that knows no DECRQM is not waited for), switched on only
// where the terminal said it knows the mode, and given back with the rest of
// the terminal's modes. Reports become the keys the program reads, as the
// window's gestures do. Over cells a report names its text cell; over the
// window's picture its position goes through the picture's layout, in pixels
// where the terminal reports them (SGR-Pixels, mode 1016), else from the
// middle of the terminal cell it names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/picture_raster.h"
#include "program/scene.h"

namespace arblex {

// How the terminal reports the mouse: not at all, by cell (1006), by pixel (1016).
enum class MouseForm { none, cells, pixels };
const char* mouseFormName(MouseForm form);

// What asks; the answers end with a cursor report. Pixels are asked of a
// terminal that shows the picture, where they tell more than cells.
std::string mouseQuery(bool askPixels);
// What turns the form's reports on, and what gives the mouse back.
const char* mouseOn(MouseForm form);
const char* mouseOff(MouseForm form);

// Takes the answers to mouseQuery out of input, passing every other byte on.
class MouseQueryReader {
  public:
    void feed(const uint8_t* bytes, size_t size, std::vector<uint8_t>& keys);
    // Whatever is held, given up as keys.
    void flush(std::vector<uint8_t>& keys);
    bool done() const { return done_; }
    bool reportsSgr() const { return sgr_; }
    bool reportsPixels() const { return pixels_; }
    // The form to turn on: pixels where known and wanted, else cells where known.
    MouseForm form(bool wantPixels) const;

  private:
    std::string held_;
    bool done_ = false;
    bool sgr_ = false;
    bool pixels_ = false;
};

// Where a report's position falls on the 80x25 text screen.
struct MousePlace {
    MouseForm form = MouseForm::cells;
    bool picture = false;  // the window's picture is shown, laid out as area says
    PictureArea area{};
};

// The text cell under a report at (x, y), as the report gives them (from 1);
// false off the text screen (the picture's letterbox, or past its cells).
bool textCellAt(const MousePlace& place, int x, int y, int& row, int& column);

// SGR mouse reports (ESC [ < button ; x ; y M or m) out of input, as keys:
// the wheel as Ups and Downs (as many a notch as the hands record says),
// wherever it is; a left click on a menu title as the keys that open it; the
// right and back buttons as Esc, anywhere, as in the window. Other bytes
// are passed on as they came.
class MouseReports {
  public:
    explicit MouseReports(const MousePlace& place = {}) : place_(place) {}
    void place(const MousePlace& place) { place_ = place; }
    void feed(const uint8_t* bytes, size_t size, Scene scene, const uint8_t* textMemory,
              std::vector<uint8_t>& rest, std::vector<uint8_t>& codes);

  private:
    MousePlace place_;
    std::string held_;  // a report cut off at the end of a read
};

}  // namespace arblex
