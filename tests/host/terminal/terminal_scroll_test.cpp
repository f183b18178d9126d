// The viewer scrolling a tall article with the terminal's own scrolling:
// after every key the emulator's screen equals the virtual display's cells.
#include <gtest/gtest.h>

#include <vector>

#include "content/article_table.h"
#include "dos/keyboard.h"
#include "host/terminal/scroll_detection.h"
#include "host/terminal/terminal_frame.h"
#include "pc/cp437.h"
#include "pc/vga.h"
#include "pc/waiter.h"
#include "reader/keys.h"
#include "reader/menu.h"
#include "reader/viewer.h"
#include "vterm_screen.h"

namespace arblex {
namespace {

// At each key wait: paints the frame, compares the emulator's screen with the
// display, then hands the viewer the next key of the script (Esc at its end).
class PaintingKeys final : public Waiter {
  public:
    // Construction is what connects the script to the viewer, so the object has to exist before
    // runViewer is called and outlive that call. Keys left in the queue earlier are cleared first.
    PaintingKeys(ScrollForm form, std::vector<uint8_t> keys)
        : frame_(profileWith(form)), keys_(std::move(keys)), terminal_(80, 25) {
        clearKeyQueue();
        installWaiter(this);
    }
    // Takes itself out so that no pointer to a dead object stays installed and no unread key
    // reaches the next run.
    ~PaintingKeys() override {
        installWaiter(nullptr);
        clearKeyQueue();
    }
    // Ignores the deadline and returns at once with a key in the queue, so a script runs without
    // waiting. One call is one frame and adds one entry to bytes.
    void waitUntil(HostClock::time_point, bool) override {
        std::string out;
        const VgaState& v = vga();
        frame_.paint({v.textMemory, v.dac, false, 0, 0}, out);
        bytes.push_back(out.size());
        // The emulator keeps its screen from frame to frame and sees only these bytes, so a wrong
        // scroll shows as cells that differ.
        terminal_.feed(out);
        for (int i = 0; i < 2000; ++i) {
            uint8_t glyph = v.textMemory[i * 2], attribute = v.textMemory[i * 2 + 1];
            VtermCell cell = terminal_.cell(i / 80, i % 80);
            // Codes 0, 32 and 255 draw nothing, so they match a space and their foreground is not
            // compared.
            bool blank = glyph == 0 || glyph == 32 || glyph == 255;
            bool same =
                cell.character == (blank ? U' ' : cp437ToUnicode[glyph]) &&
                cell.background == dacColour(v.dac, dacEntryOfColour(attribute >> 4)) &&
                (blank || cell.foreground == dacColour(v.dac, dacEntryOfColour(attribute & 15)));
            if (!same) {
                ++mismatches;
                // Details are written for the first three differences; the count goes on.
                if (mismatches < 4)
                    ADD_FAILURE() << "after key " << next_ << ", row " << i / 80 << " column "
                                  << i % 80;
            }
        }
        if (next_ < keys_.size()) {
            // A zero before the code marks an extended key, the form that arrows and page keys
            // take. Esc below is a plain code and goes alone.
            queueKeyCode(0);
            queueKeyCode(keys_[next_++]);
        } else {
            queueKeyCode(key::escape);
        }
    }
    std::vector<size_t> bytes;
    int mismatches = 0;
    unsigned long scrolls() const { return frame_.scrollsSent(); }

  private:
    static TerminalProfile profileWith(ScrollForm form) {
        TerminalProfile p;
        p.scroll = form;
        return p;
    }
    TerminalFrame frame_;
    std::vector<uint8_t> keys_;
    size_t next_ = 0;
    VtermScreen terminal_;
};

std::vector<uint8_t> times(int n, uint8_t k) {
    return std::vector<uint8_t>(static_cast<size_t>(n), k);
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ScrollCase {
    const char* name;
    int article;
    std::vector<uint8_t> keys;
};

TEST(TerminalScroll, TheEmulatorsScreenEqualsTheDisplayAfterEveryScroll) {
    using namespace key;
    // Scripts press past the ends on purpose: three downs and four ups leave one up with nowhere
    // to go, and the screen must stay equal there too.
    const ScrollCase cases[] = {
        {"line down and back up at the top", 9, times(3, down) + times(4, up)},
        {"pages down to the end and past it", 9, times(14, pageDown)},
        {"line down at the end stays", 9, times(14, pageDown) + times(3, down)},
        {"page up from the end back to the top and past it", 9,
         times(14, pageDown) + times(15, pageUp)},
        {"lines and pages mixed", 9,
         times(2, pageDown) + times(5, down) + times(1, pageUp) + times(3, up) +
             times(1, pageDown)},
        {"the shortest article: page down goes straight to its end", 12,
         times(2, pageDown) + times(2, up) + times(1, pageUp)},
    };
    for (ScrollForm form : {ScrollForm::parameter, ScrollForm::index}) {
        for (const ScrollCase& c : cases) {
            SCOPED_TRACE(c.name);
            buildArticleTable();
            menuState.selection = static_cast<uint16_t>(c.article);
            PaintingKeys keys(form, c.keys);
            runViewer();
            EXPECT_EQ(keys.mismatches, 0);
            // Equal screens could also come from plain repainting, so this shows that the
            // terminal's scrolling was used.
            EXPECT_GT(keys.scrolls(), 0u);
        }
    }
}

// A line scroll leaves the terminal a row to paint, not a window.
TEST(TerminalScroll, ALineScrollPaintsLessThanAQuarterOfTheDiff) {
    buildArticleTable();
    menuState.selection = 9;
    PaintingKeys byTerminal(ScrollForm::parameter, {key::down, key::down});
    runViewer();
    // Installs itself in place of byTerminal, which is still alive but gets no more calls, so its
    // byte counts stay as they are.
    PaintingKeys byDiff(ScrollForm::none, {key::down, key::down});
    runViewer();
    // Two keys and the closing Esc make three waits. The first is the opening paint of the whole
    // screen, so the comparison starts at 1.
    ASSERT_EQ(byTerminal.bytes.size(), 3u);
    ASSERT_EQ(byDiff.bytes.size(), 3u);
    for (size_t k = 1; k < 3; ++k) EXPECT_LT(byTerminal.bytes[k] * 4, byDiff.bytes[k]) << k;
}

struct Move {
    const char* name;
    // One number stands for a row's content; equal numbers are equal rows.
    std::vector<uint64_t> shown, next;
    std::optional<ScrollMove> expected;
};

TEST(ScrollDetection, FindsTheBlockThatMoved) {
    // Positive lines move up, negative down. In the first case 2, 3 and 4 go up one inside rows 1
    // to 4, which saves three rows, and 7 is left to paint. A move that saves a single row is
    // refused.
    const Move cases[] = {
        {"one line up inside rows 1-4",
         {0, 1, 2, 3, 4, 9},
         {0, 2, 3, 4, 7, 9},
         ScrollMove{1, 4, 1}},
        {"two lines down", {0, 1, 2, 3, 4, 5}, {0, 7, 8, 1, 2, 3}, ScrollMove{1, 5, -2}},
        {"nothing moved", {0, 1, 2, 3}, {0, 1, 2, 3}, std::nullopt},
        {"one row saved is not worth a scroll", {0, 1, 2, 3}, {1, 8, 9, 7}, std::nullopt},
        {"a new screen", {0, 1, 2, 3}, {5, 6, 7, 8}, std::nullopt},
        {"identical rows: the shortest move",
         {1, 1, 1, 2, 3},
         {1, 1, 2, 3, 4},
         ScrollMove{0, 4, 1}},
    };
    for (const Move& c : cases) {
        auto move = findScroll(c.shown.data(), c.next.data(), static_cast<int>(c.shown.size()));
        ASSERT_EQ(move.has_value(), c.expected.has_value()) << c.name;
        if (!move) continue;
        EXPECT_EQ(move->top, c.expected->top) << c.name;
        EXPECT_EQ(move->bottom, c.expected->bottom) << c.name;
        EXPECT_EQ(move->lines, c.expected->lines) << c.name;
    }
}

}  // namespace
}  // namespace arblex
