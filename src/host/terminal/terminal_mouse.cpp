#include "host/terminal/terminal_mouse.h"

#include <algorithm>
#include <cctype>

#include "program/hands.h"

namespace arblex {
namespace {

constexpr uint8_t escapeKey = 27, upScan = 72, downScan = 80;
constexpr int wheelUp = 64, wheelDown = 65, leftButton = 0, rightButton = 2, backButton = 128;
constexpr int modifierBits = 4 | 8 | 16;  // shift, meta and control with the button

// The length of the report at `at` (ESC [ < digits ; digits ; digits M|m),
// 0 when there is none, -1 when the bytes end before it does.
long reportLength(const std::string& s, size_t at) {
    static const char lead[] = "\x1b[<";
    for (size_t i = 0; i < 3; ++i) {
        if (at + i >= s.size()) return -1;
        if (s[at + i] != lead[i]) return 0;
    }
    int fields = 1;
    for (size_t i = at + 3; i < s.size(); ++i) {
        const char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) continue;
        if (c == ';' && fields < 3) {
            ++fields;
            continue;
        }
        return (c == 'M' || c == 'm') && fields == 3 ? static_cast<long>(i - at + 1) : 0;
    }
    return s.size() - at > 32 ? 0 : -1;
}

void addKeys(std::vector<uint8_t>& codes, uint8_t scan, int times) {
    for (int i = 0; i < times; ++i) {
        codes.push_back(0);
        codes.push_back(scan);
    }
}

bool reading(Scene scene) {
    return scene == Scene::menu || scene == Scene::viewer;
}

// Takes the DECRQM answers for mode out of held (ESC [ ? mode ; Ps $ y, Ps
// 1 set, 2 reset, 3 always set: known), setting known from the last.
void takeModeAnswers(std::string& held, const std::string& mode, bool& known) {
    const std::string lead = "\x1b[?" + mode + ";";
    for (size_t at; (at = held.find(lead)) != std::string::npos;) {
        const size_t end = held.find("$y", at);
        if (end == std::string::npos) break;
        const std::string state = held.substr(at + lead.size(), end - at - lead.size());
        known = state == "1" || state == "2" || state == "3";
        held.erase(at, end + 2 - at);
    }
}

// Each form's name for the log, and what turns it on and gives it back.
struct FormModes {
    const char *name, *on, *off;
};
const FormModes& modesOf(MouseForm form) {
    static const FormModes modes[] = {
        {"no", "", ""},
        {"cells (SGR 1006)", "\x1b[?1000h\x1b[?1006h", "\x1b[?1006l\x1b[?1000l"},
        {"pixels (SGR-Pixels 1016)", "\x1b[?1000h\x1b[?1016h", "\x1b[?1016l\x1b[?1000l"},
    };
    return modes[static_cast<int>(form)];
}

}  // namespace

const char* mouseFormName(MouseForm form) {
    return modesOf(form).name;
}

const char* mouseOn(MouseForm form) {
    return modesOf(form).on;
}

const char* mouseOff(MouseForm form) {
    return modesOf(form).off;
}

std::string mouseQuery(bool askPixels) {
    // The cursor report is asked at home: the probe's reader, which takes
    // every later report out of the keys, leaves row 1's to them (F3 with
    // modifiers looks the same), and so to the query's reader.
    return std::string(askPixels ? "\x1b[?1006$p\x1b[?1016$p" : "\x1b[?1006$p") + "\x1b[H\x1b[6n";
}

MouseForm MouseQueryReader::form(bool wantPixels) const {
    if (!done_) return MouseForm::none;
    if (wantPixels && pixels_) return MouseForm::pixels;
    return sgr_ ? MouseForm::cells : MouseForm::none;
}

void MouseQueryReader::feed(const uint8_t* bytes, size_t size, std::vector<uint8_t>& keys) {
    held_.append(reinterpret_cast<const char*>(bytes), size);
    takeModeAnswers(held_, "1006", sgr_);
    takeModeAnswers(held_, "1016", pixels_);
    // The cursor report that ends the answers: ESC [ digits ; digits R.
    for (size_t at = held_.find("\x1b["); at != std::string::npos;
         at = held_.find("\x1b[", at + 1)) {
        size_t i = at + 2;
        while (i < held_.size() &&
               (std::isdigit(static_cast<unsigned char>(held_[i])) || held_[i] == ';'))
            ++i;
        if (i < held_.size() && held_[i] == 'R' && i > at + 2) {
            held_.erase(at, i + 1 - at);
            done_ = true;
            break;
        }
    }
    if (done_) flush(keys);
}

void MouseQueryReader::flush(std::vector<uint8_t>& keys) {
    keys.insert(keys.end(), held_.begin(), held_.end());
    held_.clear();
}

bool textCellAt(const MousePlace& place, int x, int y, int& row, int& column) {
    if (!place.picture) {  // the cells are the text screen's own
        if (place.form != MouseForm::cells) return false;
        row = y - 1;
        column = x - 1;
        return row >= 0 && row < textRows && column >= 0 && column < textColumns;
    }
    // The pixel in the terminal's text area, from its top left: as reported,
    // or the middle of the reported cell; then from the picture's top left,
    // the area being whole cells in where the terminal's images are smaller.
    const PictureArea& a = place.area;
    long px = x - 1L, py = y - 1L;
    if (place.form == MouseForm::cells) {
        px = px * a.cellWidth + a.cellWidth / 2;
        py = py * a.cellHeight + a.cellHeight / 2;
    }
    const PixelRect& p = a.layout.picture;
    const int across = p.width / textColumns, down = p.height / textRows;
    px -= static_cast<long>(a.column) * a.cellWidth + p.x;
    py -= static_cast<long>(a.row) * a.cellHeight + p.y;
    if (across <= 0 || down <= 0 || px < 0 || py < 0 || px >= p.width || py >= p.height)
        return false;
    // Where the picture is no whole number of text cells, its last pixels
    // belong to the last column or row.
    column = static_cast<int>(std::min<long>(textColumns - 1, px / across));
    row = static_cast<int>(std::min<long>(textRows - 1, py / down));
    return true;
}

void MouseReports::feed(const uint8_t* bytes, size_t size, Scene scene, const uint8_t* textMemory,
                        std::vector<uint8_t>& rest, std::vector<uint8_t>& codes) {
    held_.append(reinterpret_cast<const char*>(bytes), size);
    size_t at = 0;
    while (at < held_.size()) {
        const long length = held_[at] == '\x1b' ? reportLength(held_, at) : 0;
        if (length < 0 && held_.size() - at >= 3) break;  // a report cut off: the rest comes next
        if (length <= 0) {
            rest.push_back(static_cast<uint8_t>(held_[at++]));
            continue;
        }
        const std::string report = held_.substr(at + 3, static_cast<size_t>(length) - 4);
        const bool press = held_[at + static_cast<size_t>(length) - 1] == 'M';
        at += static_cast<size_t>(length);
        constexpr int fieldLimit = 1'000'000;  // beyond any screen; longer digits stay there
        int field[3] = {0, 0, 0};
        for (size_t i = 0, f = 0; i < report.size(); ++i) {
            if (report[i] == ';')
                ++f;
            else
                field[f] = std::min(fieldLimit, field[f] * 10 + (report[i] - '0'));
        }
        const int button = field[0] & ~modifierBits;
        if (!press) continue;
        if (button == wheelUp || button == wheelDown) {
            addKeys(codes, button == wheelUp ? upScan : downScan, wheelLines(scene));
        } else if (button == leftButton && scene == Scene::menu) {
            int row = 0, column = 0;
            if (!textCellAt(place_, field[1], field[2], row, column)) continue;
            const std::vector<uint8_t> keys = titleClickKeys(textMemory, row, column);
            codes.insert(codes.end(), keys.begin(), keys.end());
        } else if ((button == rightButton || button == backButton) && reading(scene)) {
            codes.push_back(escapeKey);
        }
    }
    held_.erase(0, at);
}

}  // namespace arblex
