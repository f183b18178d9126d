#include "host/terminal/terminal_probe.h"

namespace arblex {
namespace {

// Rows 2-6 keep the reports clear of row 1, where a key with modifiers (F3
// with Shift is CSI 1;2 R) reads just like one.
constexpr int repeatRow = 2, marginTop = 3, marginBottom = 6;

// The length of a whole report "ESC [ row ; column R" at text, 0 when it is not
// one, -1 when text could still become one.
int reportLength(const char* text, size_t size, int& row, int& column) {
    const char pattern[] = "\x1b[";
    size_t k = 0;
    for (; k < 2; ++k) {
        if (k >= size) return -1;
        if (text[k] != pattern[k]) return 0;
    }
    int* field = &row;
    row = column = 0;
    bool digits = false;
    for (; k < size; ++k) {
        char c = text[k];
        if (c >= '0' && c <= '9' && k < 12) {
            *field = *field * 10 + (c - '0');
            digits = true;
        } else if (c == ';' && field == &row && digits) {
            field = &column;
            digits = false;
        } else if (c == 'R' && field == &column && digits) {
            return static_cast<int>(k + 1);
        } else {
            return 0;
        }
    }
    return -1;
}

}  // namespace

std::string probeRequest(bool cp437Bytes) {
    auto at = [](int row) { return "\x1b[" + std::to_string(row) + ";1H"; };
    // The console is never sent a repeat: its report only keeps the count.
    std::string s = at(repeatRow) + (cp437Bytes ? "" : "\xe2\x96\x88\x1b[2b") + "\x1b[6n";
    s += "\x1b[" + std::to_string(marginTop) + ";" + std::to_string(marginBottom) + "r";
    s += at(marginBottom) + "\n\x1b[6n";
    s += at(marginTop) + "\x1bM\x1b[6n";
    s += "\x1b[r";
    return s;
}

void ProbeReader::feed(const uint8_t* bytes, size_t size, std::vector<uint8_t>& keys) {
    held_.append(reinterpret_cast<const char*>(bytes), size);
    size_t k = 0;
    while (k < held_.size()) {
        int row = 0, column = 0;
        int length =
            held_[k] == '\x1b' ? reportLength(held_.data() + k, held_.size() - k, row, column) : 0;
        if (length < 0) break;  // the rest of a report may follow
        if (length > 0) {
            reports_.push_back({row, column});
            k += static_cast<size_t>(length);
        } else {
            keys.push_back(static_cast<uint8_t>(held_[k++]));
        }
    }
    held_.erase(0, k);
}

void ProbeReader::flush(std::vector<uint8_t>& keys) {
    keys.insert(keys.end(), held_.begin(), held_.end());
    held_.clear();
}

ProbeResult ProbeReader::result() const {
    ProbeResult r;
    if (reports_.size() < static_cast<size_t>(probeReplies)) return r;
    r.answered = true;
    r.repeats = reports_[0].row == repeatRow && reports_[0].column == 1 + 3;
    r.scrollsInMargins = reports_[1].row == marginBottom && reports_[2].row == marginTop;
    return r;
}

size_t dropCursorReports(uint8_t* bytes, size_t size, int& outstanding) {
    size_t kept = 0;
    for (size_t k = 0; k < size;) {
        int row = 0, column = 0;
        int length =
            outstanding > 0 && bytes[k] == 0x1b
                ? reportLength(reinterpret_cast<const char*>(bytes) + k, size - k, row, column)
                : 0;
        if (length > 0) {
            --outstanding;
            k += static_cast<size_t>(length);
        } else {
            bytes[kept++] = bytes[k++];
        }
    }
    return kept;
}

}  // namespace arblex
