#include "vterm_screen.h"

#include <vterm.h>

#include "pc/cp437.h"

namespace arblex {
namespace {

uint32_t rgbOf(VTermScreen* screen, VTermColor color) {
    vterm_screen_convert_color_to_rgb(screen, &color);
    return (static_cast<uint32_t>(color.rgb.red) << 16) |
           (static_cast<uint32_t>(color.rgb.green) << 8) | color.rgb.blue;
}

}  // namespace

VtermScreen::VtermScreen(int columns, int rows, IgnoredControls ignored)
    : vt_(vterm_new(rows, columns)), ignored_(ignored) {
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(
        vt_,
        [](const char* bytes, size_t size, void* user) {
            static_cast<VtermScreen*>(user)->replies_.append(bytes, size);
        },
        this);
    screen_ = vterm_obtain_screen(vt_);
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
        return onTermProp(static_cast<int>(prop), value, user);
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
    vterm_free(vt_);
}

int VtermScreen::onTermProp(int prop, void* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE)
        self->cursorVisible_ = static_cast<VTermValue*>(value)->boolean != 0;
    return 1;
}

void VtermScreen::resize(int columns, int rows) {
    vterm_set_size(vt_, rows, columns);
}

std::string VtermScreen::takeReplies() {
    std::string r;
    r.swap(replies_);
    return r;
}

// CSI sequences are held until their final byte, then passed on or dropped.
std::string VtermScreen::withoutIgnored(const std::string& bytes) {
    if (!ignored_.repeat && !ignored_.scroll && !ignored_.margins && !ignored_.reports)
        return bytes;
    std::string out;
    for (char c : bytes) {
        if (heldControl_.empty()) {
            if (c == '\x1b')
                heldControl_ = c;
            else
                out += c;
            continue;
        }
        heldControl_ += c;
        if (heldControl_.size() == 2 && c != '[') {
            out += heldControl_;
            heldControl_.clear();
        } else if (heldControl_.size() > 2 && c >= 0x40 && c <= 0x7e) {
            bool dropped = (ignored_.repeat && c == 'b') ||
                           (ignored_.scroll && (c == 'S' || c == 'T')) ||
                           (ignored_.margins && c == 'r' && heldControl_[2] != '?') ||
                           (ignored_.reports && c == 'n');
            if (!dropped) out += heldControl_;
            heldControl_.clear();
        }
    }
    return out;
}

void VtermScreen::feed(const std::string& raw) {
    std::string bytes = withoutIgnored(raw);
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

VtermCell VtermScreen::cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    char32_t ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    uint32_t fg = rgbOf(screen_, c.fg);
    uint32_t bg = rgbOf(screen_, c.bg);
    auto index = [](const VTermColor& colour) {
        return VTERM_COLOR_IS_INDEXED(&colour) && !VTERM_COLOR_IS_DEFAULT_FG(&colour) &&
                       !VTERM_COLOR_IS_DEFAULT_BG(&colour)
                   ? colour.indexed.idx
                   : -1;
    };
    int fgIndex = index(c.fg), bgIndex = index(c.bg);
    if (c.attrs.reverse) {
        std::swap(fg, bg);
        std::swap(fgIndex, bgIndex);
    }
    return {ch, fg, bg, fgIndex, bgIndex, c.attrs.bold != 0};
}

std::string VtermScreen::rowText(int row) const {
    int rows = 0, columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    std::u32string text;
    for (int c = 0; c < columns; ++c) text += cell(row, c).character;
    size_t end = text.find_last_not_of(U' ');
    text = end == std::u32string::npos ? U"" : text.substr(0, end + 1);
    std::string out;
    for (char32_t u : text) appendUtf8(out, u);
    return out;
}

int VtermScreen::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row;
}

int VtermScreen::cursorColumn() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col;
}

}  // namespace arblex
