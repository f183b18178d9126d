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

// The length of a whole colour reply "ESC ] 4 ; index ; spec" ended by ST or
// BEL at text, as reportLength; the index and spec go to index and spec.
int colourReplyLength(const char* text, size_t size, int& index, std::string& spec) {
    const char pattern[] = "\x1b]4;";
    size_t k = 0;
    for (; k < 4; ++k) {
        if (k >= size) return -1;
        if (text[k] != pattern[k]) return 0;
    }
    index = 0;
    size_t digits = 0;
    for (; k < size && text[k] >= '0' && text[k] <= '9'; ++k, ++digits) {
        if (digits == 3) return 0;
        index = index * 10 + (text[k] - '0');
    }
    if (k >= size) return -1;
    if (digits == 0 || text[k] != ';' || index > 15) return 0;
    const size_t specStart = ++k;
    for (; k < size; ++k) {
        char c = text[k];
        if (c == '\a' || c == '\x1b') {
            if (c == '\x1b' && k + 1 >= size) return -1;
            if (c == '\x1b' && text[k + 1] != '\\') return 0;
            if (k == specStart) return 0;
            spec.assign(text + specStart, k - specStart);
            return static_cast<int>(k + (c == '\a' ? 1 : 2));
        }
        // A colour is a few dozen plain characters; anything else is not a reply.
        if (c < 0x21 || c > 0x7e || k - specStart > 48) return 0;
    }
    return -1;
}

// One probe reply at text: a cursor report or a colour reply.
struct Reply {
    enum Kind { none, report, colour } kind = none;
    int length = 0;           // the bytes it takes; -1 when text could still become one
    int row = 0, column = 0;  // a report's
    int index = 0;            // a colour reply's, with its spec
    std::string spec;
};

Reply replyAt(const char* text, size_t size) {
    Reply r;
    if (size == 0 || text[0] != '\x1b') return r;
    const int report = reportLength(text, size, r.row, r.column);
    const int colour = colourReplyLength(text, size, r.index, r.spec);
    if (report < 0 || colour < 0) {
        r.length = -1;
    } else if (report > 0) {
        r.kind = Reply::report;
        r.length = report;
    } else if (colour > 0) {
        r.kind = Reply::colour;
        r.length = colour;
    }
    return r;
}

}  // namespace

std::string paletteRestore(const ProbeResult& probe) {
    std::string s;
    if (!probe.palette) return s;
    for (int c = 0; c < 16; ++c)
        s += "\x1b]4;" + std::to_string(c) + ";" + probe.colours[c] + "\x1b\\";
    return s;
}

std::string probeRequest(bool cp437Bytes, bool askColours) {
    auto at = [](int row) { return "\x1b[" + std::to_string(row) + ";1H"; };
    // The colours are asked first, so that their replies come before every report.
    std::string s;
    for (int c = 0; askColours && c < 16; ++c) s += "\x1b]4;" + std::to_string(c) + ";?\x1b\\";
    // The console is never sent a repeat: its report only keeps the count.
    s += at(repeatRow) + (cp437Bytes ? "" : "\xe2\x96\x88\x1b[2b") + "\x1b[6n";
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
        Reply reply = replyAt(held_.data() + k, held_.size() - k);
        if (reply.length < 0) break;  // the rest of a reply may follow
        if (reply.kind == Reply::report) {
            reports_.push_back({reply.row, reply.column});
        } else if (reply.kind == Reply::colour) {
            if (colours_[reply.index].empty()) ++coloursRead_;
            colours_[reply.index] = reply.spec;
        } else {
            keys.push_back(static_cast<uint8_t>(held_[k++]));
            continue;
        }
        k += static_cast<size_t>(reply.length);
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
    r.palette = coloursRead_ == 16;
    if (r.palette) r.colours = colours_;
    return r;
}

size_t dropProbeReplies(uint8_t* bytes, size_t size, int& outstanding) {
    size_t kept = 0;
    for (size_t k = 0; k < size;) {
        Reply reply =
            outstanding > 0 ? replyAt(reinterpret_cast<const char*>(bytes) + k, size - k) : Reply{};
        if (reply.kind == Reply::none) {
            bytes[kept++] = bytes[k++];
            continue;
        }
        if (reply.kind == Reply::report) --outstanding;
        k += static_cast<size_t>(reply.length);
    }
    return kept;
}

}  // namespace arblex
