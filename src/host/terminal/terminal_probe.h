// Whether the terminal really repeats a glyph (CSI n b) and scrolls inside
// margins, found by asking it at start rather than trusting its name: many
// terminals that call themselves xterm ignore one or both, and a repeat or a
// scroll ignored loses cells of the picture. The terminal is asked where its
// cursor is (CSI 6 n) after moves that only a terminal doing these lands on.
// It is also asked for its 16 colours (OSC 4): one that says them can have
// them set, and gets its own back at the end.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace arblex {

struct ProbeResult {
    bool answered = false;                // every cursor report came back
    bool repeats = false;                 // a block character and CSI 2 b moved the cursor by three
    bool scrollsInMargins = false;        // a line feed at the bottom margin and a reverse
                                          // index at the top one left the cursor in place
    bool palette = false;                 // all 16 colours were said, before the cursor reports
    std::array<std::string, 16> colours;  // each as the terminal said it ("rgb:cdcd/0000/0000")
};

// What gives the terminal the 16 colours it said at start.
std::string paletteRestore(const ProbeResult& probe);

// What is written to ask; the cursor ends in an unknown place and a few cells
// of rows 2-6 hold junk, so the screen is cleared after. The console's PC
// character mode, which never repeats, is not asked to; the console, which
// has a palette setting of its own, is not asked for its colours.
std::string probeRequest(bool cp437Bytes, bool askColours);
constexpr int probeReplies = 3;

// Takes the cursor reports and colour replies out of input as they come,
// passing every other byte on (keys typed meanwhile).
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
    std::array<std::string, 16> colours_;
    int coloursRead_ = 0;
};

// Removes whole cursor reports, and the colour replies that come before them,
// from one read of input, for replies that come after the probe gave up
// waiting; returns the new size.
size_t dropProbeReplies(uint8_t* bytes, size_t size, int& outstanding);

}  // namespace arblex
