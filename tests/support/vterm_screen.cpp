/*
 * Plays the terminal's side of a session: bytes given to feed pass three filters, then libvterm
 * paints them, and cell and rowText read the result back. The filters cut out application program
 * commands, then the CSI controls this terminal ignores, and hold an unfinished OSC string for the
 * next call; each keeps its state in members, so a sequence may be split between feeds. libvterm's
 * answers and those made here for the palette and the pixel mouse collect in replies_ until
 * takeReplies empties it. libvterm holds this object's address for its callbacks, so the object
 * must stay where it was constructed.
 */
#include "vterm_screen.h"

#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "pc/cp437.h"

namespace arblex {
namespace {

// The colour is a copy because libvterm converts it in place. An indexed one is looked up in the
// palette as it stands now, so a palette change also recolours cells already painted.
uint32_t rgbOf(VTermScreen* screen, VTermColor color) {
    vterm_screen_convert_color_to_rgb(screen, &color);
    return (static_cast<uint32_t>(color.rgb.red) << 16) |
           (static_cast<uint32_t>(color.rgb.green) << 8) | color.rgb.blue;
}

// A colour spec as X11 writes them: rgb:r/g/b with 1-4 hex digits each, or #rrggbb.
bool parseColourSpec(const std::string& spec, uint32_t& rgb) {
    if (spec.size() == 7 && spec[0] == '#') {
        rgb = static_cast<uint32_t>(std::stoul(spec.substr(1), nullptr, 16));
        return true;
    }
    if (spec.rfind("rgb:", 0) != 0) return false;
    rgb = 0;
    size_t at = 4;
    for (int component = 0; component < 3; ++component) {
        size_t end = spec.find('/', at);
        if (end == std::string::npos) end = spec.size();
        std::string digits = spec.substr(at, end - at);
        if (digits.empty() || digits.size() > 4 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        unsigned value = static_cast<unsigned>(std::stoul(digits, nullptr, 16));
        // The largest value this many digits can hold, to scale each width to 0-255 with rounding:
        // "8" gives (8 * 255 + 7) / 15 = 136, or 0x88, and "ffff" gives 255.
        unsigned most = (1u << (4 * digits.size())) - 1;
        rgb = (rgb << 8) | ((value * 255 + most / 2) / most);
        at = end + 1;
    }
    return at == spec.size() + 1;
}

}  // namespace

const std::array<uint32_t, 16> userPalette = {
    0x073642, 0xdc322f, 0x859900, 0xb58900, 0x268bd2, 0xd33682, 0x2aa198, 0xeee8d5,
    0x002b36, 0xcb4b16, 0x586e75, 0x657b83, 0x839496, 0x6c71c4, 0x93a1a1, 0xfdf6e3};

VtermScreen::VtermScreen(int columns, int rows, TerminalTraits traits)
    : vt_(vterm_new(rows, columns)), traits_(traits) {
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(
        vt_,
        [](const char* bytes, size_t size, void* user) {
            static_cast<VtermScreen*>(user)->replies_.append(bytes, size);
        },
        this);
    screen_ = vterm_obtain_screen(vt_);
    // Static because libvterm keeps the pointer and not a copy; screens can share it since the
    // object comes in as user.
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
        return onTermProp(static_cast<int>(prop), value, user);
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // A hard reset, which libvterm wants before a new screen is used. The callbacks are set first
    // so that the properties it sets reach onTermProp.
    vterm_screen_reset(screen_, 1);
    if (traits_.palette) {
        static VTermParserCallbacks fallbacks{};
        fallbacks.osc = [](const char* command, size_t size, void* user) {
            return static_cast<VtermScreen*>(user)->onOsc(std::string(command, size)) ? 1 : 0;
        };
        vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks, this);
        for (int c = 0; c < 16; ++c) setPaletteColour(c, userPalette[c]);
    }
}

void VtermScreen::setPaletteColour(int index, uint32_t rgb) {
    VTermColor colour;
    vterm_color_rgb(&colour, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                    static_cast<uint8_t>(rgb));
    vterm_state_set_palette_color(vterm_obtain_state(vt_), index, &colour);
}

uint32_t VtermScreen::paletteColour(int index) const {
    VTermColor colour;
    vterm_state_get_palette_color(vterm_obtain_state(vt_), index, &colour);
    return rgbOf(screen_, colour);
}

// OSC 4 ; index ; spec-or-? [; index ; spec-or-? ...] and OSC 104 [; index ...].
bool VtermScreen::onOsc(const std::string& command) {
    std::vector<std::string> fields;
    for (size_t at = 0;;) {
        size_t end = command.find(';', at);
        fields.push_back(command.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    auto indexOf = [](const std::string& field) {
        if (field.empty() || field.size() > 3 ||
            field.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        int index = std::stoi(field);
        return index < 256 ? index : -1;
    };
    if (fields[0] == "104") {  // without an index: every colour
        for (int c = 0; c < 16; ++c) {
            // An index that is not valid comes out as -1 and matches no c, so 104;1;x resets
            // colour 1 alone.
            bool named = fields.size() == 1 ||
                         std::any_of(fields.begin() + 1, fields.end(),
                                     [&](const std::string& f) { return indexOf(f) == c; });
            if (named) setPaletteColour(c, userPalette[c]);
        }
        return true;
    }
    if (fields[0] != "4") return false;
    // Index and spec go in pairs: a last index without its spec is left, and a bad index skips its
    // pair but not those after it.
    for (size_t k = 1; k + 1 < fields.size(); k += 2) {
        int index = indexOf(fields[k]);
        if (index < 0) continue;
        uint32_t rgb = 0;
        if (fields[k + 1] == "?") {
            rgb = paletteColour(index);
            char reply[64];
            // Each byte is written twice to make 16-bit components: colour 1 of userPalette,
            // 0xdc322f, is answered as rgb:dcdc/3232/2f2f.
            std::snprintf(reply, sizeof reply, "\x1b]4;%d;rgb:%02x%02x/%02x%02x/%02x%02x\x1b\\",
                          index, rgb >> 16, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb >> 8 & 0xFF,
                          rgb & 0xFF, rgb & 0xFF);
            replies_ += reply;
        } else if (parseColourSpec(fields[k + 1], rgb)) {
            setPaletteColour(index, rgb);
        }
    }
    return true;
}

VtermScreen::~VtermScreen() {
    // Frees the state and screen layers too, so screen_ needs no call of its own.
    vterm_free(vt_);
}

int VtermScreen::onTermProp(int prop, void* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE)
        self->cursorVisible_ = static_cast<VTermValue*>(value)->boolean != 0;
    if (prop == VTERM_PROP_MOUSE)
        self->mouse_ = static_cast<VTermValue*>(value)->number != VTERM_PROP_MOUSE_NONE;
    return 1;
}

void VtermScreen::mouseWheel(int row, int column, bool up) {
    // The move comes first because a button report carries the last position given. A wheel notch
    // is a press of button 4 or 5 without a release.
    vterm_mouse_move(vt_, row, column, VTERM_MOD_NONE);
    vterm_mouse_button(vt_, up ? 4 : 5, true, VTERM_MOD_NONE);
}

void VtermScreen::mouseClick(int row, int column, int button) {
    vterm_mouse_move(vt_, row, column, VTERM_MOD_NONE);
    vterm_mouse_button(vt_, button, true, VTERM_MOD_NONE);
    vterm_mouse_button(vt_, button, false, VTERM_MOD_NONE);
}

void VtermScreen::mouseWheelAt(int x, int y, bool up) {
    // Outside pixel mode the cell size must be above 0, since the position is divided by it: with
    // cells of 8 by 16, pixel (20, 40) is row 2, column 2.
    if (!mouseInPixels()) {
        mouseWheel(y / traits_.cellHeight, x / traits_.cellWidth, up);
        return;
    }
    replies_ += "\x1b[<" + std::to_string(up ? 64 : 65) + ";" + std::to_string(x + 1) + ";" +
                std::to_string(y + 1) + "M";
}

void VtermScreen::mouseClickAt(int x, int y, int button) {
    if (!mouseInPixels()) {
        mouseClick(y / traits_.cellHeight, x / traits_.cellWidth, button);
        return;
    }
    // SGR numbers buttons from 0 and ends a press in M, a release in m: button 1 at pixel (9, 4)
    // gives ESC[<0;10;5M and then ESC[<0;10;5m.
    const std::string report = "\x1b[<" + std::to_string(button - 1) + ";" + std::to_string(x + 1) +
                               ";" + std::to_string(y + 1);
    replies_ += report + "M" + report + "m";
}

void VtermScreen::resize(int columns, int rows) {
    vterm_set_size(vt_, rows, columns);
}

std::string VtermScreen::takeReplies() {
    std::string r;
    r.swap(replies_);
    return r;
}

// CSI sequences are held until their final byte, then passed on or dropped;
// SGR-Pixels (which libvterm does not know) is taken here.
std::string VtermScreen::withoutIgnored(const std::string& bytes) {
    // The switches tested here are fixed at construction, so this return cannot leave bytes
    // stranded in heldControl_.
    if (!traits_.repeat && !traits_.scroll && !traits_.margins && !traits_.reports &&
        !traits_.pixelReports)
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
            // The sequence is whole here. The size test above is needed because [ itself lies in
            // the range of final bytes, 0x40 to 0x7e.
            if (traits_.pixelReports && heldControl_.rfind("\x1b[?1016", 0) == 0) {
                if (heldControl_ == "\x1b[?1016$p") replies_ += "\x1b[?1016;2$y";
                if (heldControl_ == "\x1b[?1016h" || heldControl_ == "\x1b[?1016l")
                    pixelMode_ = c == 'h';
                heldControl_.clear();
                continue;
            }
            if (heldControl_ == "\x1b[?1006h") pixelMode_ = false;  // one report form at a time
            // With repeat on, x followed by ESC[3b leaves just x. The ? test lets the private form
            // ESC[?...r through, which restores modes and sets no margins.
            bool dropped = (traits_.repeat && c == 'b') ||
                           (traits_.scroll && (c == 'S' || c == 'T')) ||
                           (traits_.margins && c == 'r' && heldControl_[2] != '?') ||
                           (traits_.reports && (c == 'n' || c == 'c'));
            if (!dropped) out += heldControl_;
            heldControl_.clear();
        }
    }
    return out;
}

// libvterm 0.1.4 loses the start of an OSC string that is split across two
// writes, as a pty read may split it; an unfinished one (or an Esc that may
// begin one) is held for the rest.
std::string VtermScreen::withWholeOscStrings(const std::string& bytes) {
    std::string all = heldOsc_ + bytes;
    heldOsc_.clear();
    // Looks from the last OSC start: of ab ESC]4;1 the caller gets ab, while ESC]4;1 waits to be
    // joined with the next bytes.
    size_t start = all.rfind("\x1b]");
    const bool unfinished = start != std::string::npos &&
                            all.find('\a', start) == std::string::npos &&
                            all.find("\x1b\\", start) == std::string::npos;
    // With no string open, a closing Esc is still held, since its ] may come in the next feed.
    if (!unfinished) start = !all.empty() && all.back() == '\x1b' ? all.size() - 1 : all.size();
    heldOsc_ = all.substr(start);
    all.resize(start);
    return all;
}

// libvterm 0.1.4 shows an application program command (ESC _ ... ST, as the
// kitty graphics protocol sends) as text, where terminals that do not take
// one swallow it whole.
std::string VtermScreen::withoutApcStrings(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (inApc_) {
            if (apcEscape_ && c == '\\') inApc_ = false;
            // An Esc counts for the very next byte alone, so a backslash later in the payload does
            // not end the string.
            apcEscape_ = c == '\x1b';
            continue;
        }
        if (apcStart_) {
            apcStart_ = false;
            if (c == '_') {
                inApc_ = true;
                apcEscape_ = false;
                continue;
            }
            // The held Esc began something else and goes out before c; c may be an Esc itself,
            // which is then held in turn.
            out += '\x1b';
        }
        if (c == '\x1b') {
            apcStart_ = true;
            continue;
        }
        out += c;
    }
    return out;
}

void VtermScreen::feed(const std::string& raw) {
    // APC strings go first, so that nothing in their payload is taken for a CSI or OSC sequence.
    // The OSC filter goes last, so that what it releases is written to libvterm in one piece.
    std::string bytes = withWholeOscStrings(withoutIgnored(withoutApcStrings(raw)));
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

VtermCell VtermScreen::cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    char32_t ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    uint32_t fg = rgbOf(screen_, c.fg);
    uint32_t bg = rgbOf(screen_, c.bg);
    // Gives -1 for a direct RGB colour and for the default colours, which the program did not pick
    // by index.
    auto index = [](const VTermColor& colour) {
        return VTERM_COLOR_IS_INDEXED(&colour) && !VTERM_COLOR_IS_DEFAULT_FG(&colour) &&
                       !VTERM_COLOR_IS_DEFAULT_BG(&colour)
                   ? colour.indexed.idx
                   : -1;
    };
    int fgIndex = index(c.fg), bgIndex = index(c.bg);
    // libvterm reports reverse as a flag and leaves the colours as they were set, so they are
    // swapped to give what is seen.
    if (c.attrs.reverse) {
        std::swap(fg, bg);
        std::swap(fgIndex, bgIndex);
    }
    return {ch, fg, bg, fgIndex, bgIndex, c.attrs.bold != 0, c.attrs.blink != 0};
}

std::string VtermScreen::rowText(int row) const {
    int rows = 0, columns = 0;
    // The width is asked of libvterm so that it follows resize. Painted and unpainted blanks at
    // the end are dropped alike, and a blank row gives an empty string.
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
