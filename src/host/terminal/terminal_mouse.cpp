#include "host/terminal/terminal_mouse.h"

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

}  // namespace

std::string mouseQuery() {
    return "\x1b[?1006$p\x1b[6n";
}

void MouseQueryReader::feed(const uint8_t* bytes, size_t size, std::vector<uint8_t>& keys) {
    held_.append(reinterpret_cast<const char*>(bytes), size);
    // The DECRQM answer: ESC [ ? 1006 ; Ps $ y, Ps 1 set, 2 reset, 3 always set.
    for (size_t at; (at = held_.find("\x1b[?1006;")) != std::string::npos;) {
        const size_t end = held_.find("$y", at);
        if (end == std::string::npos) break;
        const std::string state = held_.substr(at + 8, end - at - 8);
        sgr_ = state == "1" || state == "2" || state == "3";
        held_.erase(at, end + 2 - at);
    }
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
        int field[3] = {0, 0, 0};
        for (size_t i = 0, f = 0; i < report.size(); ++i) {
            if (report[i] == ';')
                ++f;
            else
                field[f] = field[f] * 10 + (report[i] - '0');
        }
        const int button = field[0] & ~modifierBits;
        if (!press) continue;
        if (button == wheelUp || button == wheelDown) {
            addKeys(codes, button == wheelUp ? upScan : downScan, wheelLines(scene));
        } else if (button == leftButton && scene == Scene::menu) {
            const std::vector<uint8_t> keys =
                titleClickKeys(textMemory, field[2] - 1, field[1] - 1);
            codes.insert(codes.end(), keys.begin(), keys.end());
        } else if ((button == rightButton || button == backButton) && reading(scene)) {
            codes.push_back(escapeKey);
        }
    }
    held_.erase(0, at);
}

}  // namespace arblex
