// Whether the terminal really repeats a glyph (CSI n b) and scrolls inside
// margins, found by asking it at start rather than trusting its name: many
// terminals that call themselves xterm ignore one or both, and a repeat or a
// scroll ignored loses cells of the picture. The terminal is asked where its
// cursor is (CSI 6 n) after moves that only a terminal doing these lands on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace arblex {

struct ProbeResult {
    bool answered = false;          // every cursor report came back
    bool repeats = false;           // a block character and CSI 2 b moved the cursor by three
    bool scrollsInMargins = false;  // a line feed at the bottom margin and a reverse
                                    // index at the top one left the cursor in place
};

// What is written to ask; the cursor ends in an unknown place and a few cells
// of rows 2-6 hold junk, so the screen is cleared after. The console's PC
// character mode, which never repeats, is not asked to.
std::string probeRequest(bool cp437Bytes);
constexpr int probeReplies = 3;

// Takes the cursor reports out of input as they come, passing every other byte on (keys
// typed meanwhile).
class ProbeReader {
  public:
    // Appends the bytes that are not a report to keys.
    void feed(const uint8_t* bytes, size_t size, std::vector<uint8_t>& keys);
    // Bytes held as the start of a report, given up as keys when no more come.
    void flush(std::vector<uint8_t>& keys);
    int reportsRead() const { return static_cast<int>(reports_.size()); }
    ProbeResult result() const;

  private:
    struct Report {
        int row, column;
    };
    std::string held_;
    std::vector<Report> reports_;
};

// Removes whole cursor reports from one read of input, for reports that come
// after the probe gave up waiting; returns the new size.
size_t dropCursorReports(uint8_t* bytes, size_t size, int& outstanding);

}  // namespace arblex
