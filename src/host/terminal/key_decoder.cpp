#include "host/terminal/key_decoder.h"

#include <string_view>

#include "host/common/utf8.h"
#include "pc/cp437.h"

namespace arblex {
namespace {

constexpr char esc = 0x1B;

// The scan code of a VT220-style "CSI n ~" key.
uint8_t tildeKey(int n) {
    switch (n) {
        case 1:
        case 7:
            return scanCode::home;
        case 2:
            return scanCode::insert;
        case 3:
            return scanCode::del;
        case 4:
        case 8:
            return scanCode::end;
        case 5:
            return scanCode::pageUp;
        case 6:
            return scanCode::pageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return static_cast<uint8_t>(scanCode::f1 + n - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return static_cast<uint8_t>(scanCode::f1 + 5 + n - 17);
        default:
            return 0;
    }
}

// The scan code of "CSI x" or "SS3 x" with a letter final byte.
uint8_t letterKey(char final) {
    switch (final) {
        case 'A':
            return scanCode::up;
        case 'B':
            return scanCode::down;
        case 'C':
            return scanCode::right;
        case 'D':
            return scanCode::left;
        case 'H':
            return scanCode::home;
        case 'F':
            return scanCode::end;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return static_cast<uint8_t>(scanCode::f1 + final - 'P');
        default:
            return 0;
    }
}

// A terminal's meta key sends Esc before the key. The BIOS reports Alt with a
// letter or a key of the digit row as 0 and its own scan code, Alt-Space as a
// space, and drops every other Alt combination (0 here).
uint8_t altKey(char key) {
    static constexpr std::string_view letterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr uint8_t letterRowScans[] = {16, 30, 44};
    static constexpr std::string_view digitRow = "1234567890-=";
    static constexpr std::string_view shiftedDigitRow = "!@#$%^&*()_+";
    constexpr uint8_t altOne = 120;  // Alt-1; the digit row's codes run on to Alt-= at 131
    const char lower = key >= 'A' && key <= 'Z' ? static_cast<char>(key - 'A' + 'a') : key;
    for (size_t row = 0; row < 3; ++row) {
        const size_t at = letterRows[row].find(lower);
        if (at != std::string_view::npos) return static_cast<uint8_t>(letterRowScans[row] + at);
    }
    size_t at = digitRow.find(key);
    if (at == std::string_view::npos) at = shiftedDigitRow.find(key);
    return at == std::string_view::npos ? 0 : static_cast<uint8_t>(altOne + at);
}

}  // namespace

std::vector<KeySequence> commonKeySequences() {
    std::vector<KeySequence> list;
    // Linux console F1-F5.
    for (char c = 'A'; c <= 'E'; ++c) {
        list.push_back(
            {std::string{esc, '[', '[', c}, static_cast<uint8_t>(scanCode::f1 + c - 'A')});
    }
    return list;
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> extra) : sequences_(commonKeySequences()) {
    for (auto& entry : extra) {
        if (entry.first.size() > 1 && entry.first[0] == esc) sequences_.push_back(std::move(entry));
    }
}

void KeyDecoder::feed(const uint8_t* bytes, size_t count, std::vector<uint8_t>& codes) {
    buffer_.append(reinterpret_cast<const char*>(bytes), count);
    decode(codes, false);
}

void KeyDecoder::flush(std::vector<uint8_t>& codes) {
    decode(codes, true);
}

void KeyDecoder::decode(std::vector<uint8_t>& codes, bool final) {
    while (!buffer_.empty()) {
        auto first = static_cast<uint8_t>(buffer_[0]);
        size_t length = 1;
        if (first == esc) {
            uint8_t scan = 0;
            Match m = matchEscape(length, scan);
            if (m == Match::partial && !final) return;
            if (m == Match::complete) {
                if (scan != 0) {
                    codes.push_back(0);
                    codes.push_back(scan);
                }
                buffer_.erase(0, length);
                continue;
            }
            if (buffer_.size() >= 2 && buffer_[1] >= ' ' && buffer_[1] <= '~') {
                // Alt with a key; held back above only while it could still grow
                // into a sequence ("ESC [" and "ESC O" are Alt-[ and Alt-O at the timeout).
                if (buffer_[1] == ' ') {
                    codes.push_back(' ');
                } else if (uint8_t alt = altKey(buffer_[1]); alt != 0) {
                    codes.push_back(0);
                    codes.push_back(alt);
                }
                buffer_.erase(0, 2);
                continue;
            }
            codes.push_back(27);  // a lone Esc, or Esc before a control or non-ASCII byte
            buffer_.erase(0, 1);
            final = false;  // what follows gets its own chance to complete
            continue;
        }
        if (first >= 0x80) {
            int code = -1;
            Match m = matchUtf8(length, code);
            if (m == Match::partial && !final) return;
            if (m == Match::complete && code >= 0) codes.push_back(static_cast<uint8_t>(code));
            buffer_.erase(0, m == Match::complete ? length : 1);
            continue;
        }
        if (first == 0) {  // Ctrl-@, which the BIOS reports as 0 and scan code 3
            codes.push_back(0);
            codes.push_back(3);
            buffer_.erase(0, 1);
            continue;
        }
        if (first == 0x7F) first = 8;  // the Backspace key
        codes.push_back(first);
        buffer_.erase(0, 1);
    }
}

KeyDecoder::Match KeyDecoder::matchEscape(size_t& length, uint8_t& scan) const {
    bool prefixOfKnown = false;
    size_t best = 0;
    for (const auto& [bytes, code] : sequences_) {
        if (buffer_.compare(0, bytes.size(), bytes) == 0 && bytes.size() > best) {
            best = bytes.size();
            scan = code;
        } else if (bytes.size() > buffer_.size() &&
                   bytes.compare(0, buffer_.size(), buffer_) == 0) {
            prefixOfKnown = true;
        }
    }
    if (prefixOfKnown) return Match::partial;
    if (best > 0) {
        length = best;
        return Match::complete;
    }
    return matchControlSequence(length, scan);
}

// CSI and SS3 forms, with or without modifier parameters (ESC [1;5A is Up).
// A complete sequence that names no key is swallowed, not typed.
KeyDecoder::Match KeyDecoder::matchControlSequence(size_t& length, uint8_t& scan) const {
    if (buffer_.size() < 2) return Match::partial;
    char introducer = buffer_[1];
    if (introducer == 'O') {
        if (buffer_.size() < 3) return Match::partial;
        length = 3;
        scan = letterKey(buffer_[2]);
        return Match::complete;
    }
    if (introducer != '[') return Match::none;
    // An X10 mouse report: ESC [ M, then button, column and row as one byte each.
    if (buffer_.size() >= 3 && buffer_[2] == 'M') {
        if (buffer_.size() < 6) return Match::partial;
        length = 6;
        scan = 0;
        return Match::complete;
    }
    size_t i = 2;
    int firstParameter = -1;
    int value = 0;
    while (i < buffer_.size()) {
        char c = buffer_[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (value > 9999) value = 9999;
        } else if (c == ';') {
            if (firstParameter < 0) firstParameter = value;
            value = 0;
        } else if (c >= 0x40 && c <= 0x7E) {
            if (firstParameter < 0) firstParameter = value;
            length = i + 1;
            scan = c == '~' ? tildeKey(firstParameter) : letterKey(c);
            return Match::complete;
        } else if (c < 0x20 || c > 0x3F) {
            return Match::none;  // not a control sequence after all
        }
        ++i;
    }
    return Match::partial;
}

KeyDecoder::Match KeyDecoder::matchUtf8(size_t& length, int& code) const {
    const Utf8Read read = readUtf8(buffer_);
    if (read.result == Utf8Read::Result::partial) return Match::partial;
    if (read.result == Utf8Read::Result::malformed) return Match::none;
    length = read.length;
    code = unicodeToCp437(read.codePoint);
    return Match::complete;
}

}  // namespace arblex
