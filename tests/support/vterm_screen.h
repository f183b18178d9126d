// A real terminal emulator (libvterm) that reads our output back into cells.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct VTerm;
struct VTermScreen;

namespace arblex {

struct VtermCell {
    char32_t character;
    uint32_t foreground;  // 0xRRGGBB
    uint32_t background;
    int foregroundIndex = -1;  // palette index when set by index, else -1
    int backgroundIndex = -1;
    bool bold = false;
    bool blink = false;
};

// How the terminal differs from libvterm as it is. Controls it ignores are
// taken out before libvterm sees them, so that it shows (and answers a
// cursor report) as such a terminal would.
struct TerminalTraits {
    bool repeat = false;   // CSI n b ignored
    bool scroll = false;   // CSI n S, CSI n T ignored
    bool margins = false;  // CSI top;bottom r ignored
    bool reports = false;  // CSI 6 n and CSI c never answered
    // OSC 4 (set and ask a colour) and OSC 104 (reset) taken, as most
    // terminals do, starting from userPalette; libvterm itself ignores them.
    bool palette = false;
    // The pixels of one cell, for the mouse put at a pixel (0: not known),
    // and whether the terminal reports it in pixels when asked (SGR-Pixels,
    // mode 1016, as xterm does: from 1, the text area's top left pixel 1;1).
    int cellWidth = 0, cellHeight = 0;
    bool pixelReports = false;
};

// A user's own 16 colours, unlike the VGA's, that a terminal with palette starts with.
extern const std::array<uint32_t, 16> userPalette;

class VtermScreen {
  public:
    VtermScreen(int columns, int rows, TerminalTraits traits = {});
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void feed(const std::string& bytes);
    void resize(int columns, int rows);
    VtermCell cell(int row, int column) const;
    std::string rowText(int row) const;  // trailing blanks dropped, UTF-8
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    // What the terminal said back (cursor reports and the like) since the last call.
    std::string takeReplies();
    // Colour index 0..255 of the terminal's palette, 0xRRGGBB.
    uint32_t paletteColour(int index) const;
    // The mouse over cell (row, column), from 0: a wheel notch (up or down)
    // or a press and release of a button (1 left, 3 right), reported as the
    // program asked (nothing unless it asked); the reports join the replies.
    void mouseWheel(int row, int column, bool up);
    void mouseClick(int row, int column, int button = 1);
    // The same with the mouse over pixel (x, y) of the text area, from 0:
    // in pixels where the program turned them on, else in its cell.
    void mouseWheelAt(int x, int y, bool up);
    void mouseClickAt(int x, int y, int button = 1);
    bool mouseReported() const { return mouse_; }
    bool mouseInPixels() const { return mouse_ && pixelMode_; }
    // The cell's pixels (TerminalTraits), changed as a font zoom does.
    int cellWidth() const { return traits_.cellWidth; }
    int cellHeight() const { return traits_.cellHeight; }
    void setCellPixels(int width, int height) {
        traits_.cellWidth = width;
        traits_.cellHeight = height;
    }

  private:
    static int onTermProp(int prop, void* value, void* user);
    void setPaletteColour(int index, uint32_t rgb);
    bool onOsc(const std::string& command);
    std::string withoutIgnored(const std::string& bytes);
    std::string withWholeOscStrings(const std::string& bytes);
    std::string withoutApcStrings(const std::string& bytes);
    VTerm* vt_;
    TerminalTraits traits_;
    std::string heldControl_;  // a control sequence split across feeds
    std::string heldOsc_;      // an OSC string still to be ended
    bool apcStart_ = false;    // an Esc that may begin an APC string
    bool inApc_ = false;       // inside one, until its ST
    bool apcEscape_ = false;   // ... whose Esc may be the ST's
    std::string replies_;
    VTermScreen* screen_;
    bool cursorVisible_ = true;
    bool mouse_ = false;      // the program asked for mouse reports
    bool pixelMode_ = false;  // ... in pixels (1016 set, not since followed by 1006)
};

}  // namespace arblex
