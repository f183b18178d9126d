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

class VtermScreen {
  public:
    VtermScreen(int columns, int rows);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void feed(const std::string& bytes);
    VtermCell cell(int row, int column) const;
    std::string rowText(int row) const;  // trailing blanks dropped, UTF-8
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }

  private:
    static int onTermProp(int prop, void* value, void* user);
    VTerm* vt_;
    VTermScreen* screen_;
    bool cursorVisible_ = true;
};

}  // namespace arblex
