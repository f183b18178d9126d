// A real terminal emulator (libvterm) that reads our output back into cells.
#pragma once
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
};

// Controls a terminal may ignore, taken out before libvterm sees them, so that
// it shows (and answers a cursor report) as such a terminal would.
struct IgnoredControls {
    bool repeat = false;   // CSI n b
    bool scroll = false;   // CSI n S, CSI n T
    bool margins = false;  // CSI top;bottom r
    bool reports = false;  // CSI 6 n: never answered
};

class VtermScreen {
  public:
    VtermScreen(int columns, int rows, IgnoredControls ignored = {});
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

  private:
    static int onTermProp(int prop, void* value, void* user);
    std::string withoutIgnored(const std::string& bytes);
    VTerm* vt_;
    IgnoredControls ignored_;
    std::string heldControl_;  // a control sequence split across feeds
    std::string replies_;
    VTermScreen* screen_;
    bool cursorVisible_ = true;
};

}  // namespace arblex
