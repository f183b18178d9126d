// Whether the terminal really repeats a glyph (CSI n b) and scrolls inside
// margins, found by asking it at start rather than trusting its name: many
// terminals that call themselves xterm ignore one or both, and a repeat or a
// scroll ignored loses cells of the picture. The terminal is asked where its
// cursor is (CSI 6 n) after moves that only a terminal doing these lands on.
// It is also asked for its 16 colours (OSC 4): one that says them can have
// them set, and gets its own back at the end. Where pictures may be drawn it
// is asked whether it draws them: its device attributes (CSI c, 4 for sixel),
// its cell and text area in pixels (CSI 16 t, CSI 14 t), its sixel geometry
// (XTSMGRAPHICS) and a kitty graphics query.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace arblex {

struct ProbeReply;

struct ProbeResult {
    bool answered = false;                // every cursor report came back
    bool repeats = false;                 // a block character and CSI 2 b moved the cursor by three
    bool scrollsInMargins = false;        // a line feed at the bottom margin and a reverse
                                          // index at the top one left the cursor in place
    bool palette = false;                 // all 16 colours were said, before the cursor reports
    std::array<std::string, 16> colours;  // each as the terminal said it ("rgb:cdcd/0000/0000")
    bool attributesSaid = false;          // the device attributes came back
    bool sixel = false;                   // ... with 4 among them
    bool kitty = false;                   // the kitty graphics query was answered OK
    int cellWidth = 0, cellHeight = 0;    // pixels of one cell (CSI 16 t), 0 unsaid
    int areaWidth = 0, areaHeight = 0;    // pixels of the text area (CSI 14 t), 0 unsaid
    int sixelWidth = 0, sixelHeight = 0;  // the largest sixel image (XTSMGRAPHICS), 0 unsaid
};

// What gives the terminal the 16 colours it said at start.
std::string paletteRestore(const ProbeResult& probe);

// What is written to ask; the cursor ends in an unknown place and a few cells
// of rows 2-6 hold junk, so the screen is cleared after. The console's PC
// character mode, which never repeats, is not asked to; the console, which
// has a palette setting of its own, is not asked for its colours. The cursor
// reports come last: a terminal answers in order, so once they are in, every
// answer it will give is in.
std::string probeRequest(bool cp437Bytes, bool askColours, bool askPictures = false);
constexpr int probeReplies = 3;

// Takes the terminal's replies out of input whenever they come, passing
// every other byte on (keys typed meanwhile and later). While the probe runs,
// the first reply to each question is its answer; a second one, a reply
// after the probe has ended, a malformed cursor report and a reply to
// nothing asked are dropped and counted, never read as keys.
class ProbeReader {
  public:
    // Appends the bytes that are not a reply to keys.
    void feed(const uint8_t* bytes, size_t size, std::vector<uint8_t>& keys);
    // Bytes held as the start of a reply, given up as keys when no more come.
    void flush(std::vector<uint8_t>& keys);
    bool holding() const { return !held_.empty() || discarding_; }
    int reportsRead() const { return static_cast<int>(reports_.size()); }
    // The probe is over: its answer stays as it is, every later reply is dropped.
    void finish();
    ProbeResult result() const;
    int repliesDropped() const { return dropped_; }
    // One more cursor report is asked for after the probe: the next one is
    // its answer, not dropped.
    void awaitReport() { reportAwaited_ = true; }
    bool awaitedReportRead() const { return awaitedReport_.row > 0; }
    int awaitedReportRow() const { return awaitedReport_.row; }
    int awaitedReportColumn() const { return awaitedReport_.column; }

  private:
    struct Report {
        int row, column;
    };
    void take(const ProbeReply& reply);
    std::string held_;
    bool discarding_ = false;  // inside a reply too long to hold, until its final byte
    bool finished_ = false;
    std::vector<Report> reports_;
    std::array<std::string, 16> colours_;
    int coloursRead_ = 0;
    ProbeResult pictures_;  // the picture answers, first of each
    bool windowSaid_[2] = {false, false};
    int dropped_ = 0;
    bool reportAwaited_ = false;
    Report awaitedReport_{0, 0};
};

}  // namespace arblex
