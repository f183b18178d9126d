// The start-up probe read back from libvterm, whole and with the controls a
// terminal may ignore taken out: what it finds, and the keys it must not eat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/terminal_probe.h"
#include "host/terminal/terminal_profile.h"
#include "vterm_screen.h"

namespace arblex {
namespace {

struct ProbeCase {
    const char* name;
    IgnoredControls ignored;
    bool answered, repeats, scrollsInMargins;
};

ProbeResult probe(VtermScreen& terminal, std::vector<uint8_t>& keys, const std::string& typed) {
    terminal.feed(probeRequest(false));
    std::string replies = typed + terminal.takeReplies();
    ProbeReader reader;
    // One byte at a time: reports split across reads are still reports.
    for (char c : replies) {
        auto byte = static_cast<uint8_t>(c);
        reader.feed(&byte, 1, keys);
    }
    reader.flush(keys);
    return reader.result();
}

TEST(TerminalProbe, FindsWhatTheTerminalDoes) {
    const ProbeCase cases[] = {
        {"everything", {}, true, true, true},
        {"no repeat", {.repeat = true}, true, false, true},
        {"no CSI S and T", {.scroll = true}, true, true, true},
        {"no margins", {.margins = true}, true, true, false},
        {"neither", {true, true, true, false}, true, false, false},
        {"no reports", {.reports = true}, false, false, false},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        VtermScreen terminal(80, 25, c.ignored);
        std::vector<uint8_t> keys;
        ProbeResult r = probe(terminal, keys, "n\x1b[B");
        EXPECT_EQ(r.answered, c.answered);
        EXPECT_EQ(r.repeats, c.repeats);
        EXPECT_EQ(r.scrollsInMargins, c.scrollsInMargins);
        EXPECT_EQ(std::string(keys.begin(), keys.end()), "n\x1b[B");
    }
}

TEST(TerminalProbe, WhatTerminfoClaimsIsKeptOnlyWhereTheProbeShowedIt) {
    struct Case {
        bool claimedRepeat;
        ScrollForm claimedScroll;
        ProbeResult probe;
        bool repeat;
        ScrollForm scroll;
    } cases[] = {
        {true, ScrollForm::parameter, {true, true, true}, true, ScrollForm::index},
        {true, ScrollForm::parameter, {true, false, true}, false, ScrollForm::index},
        {true, ScrollForm::index, {true, true, false}, true, ScrollForm::none},
        {false, ScrollForm::none, {true, true, true}, false, ScrollForm::none},
        {true, ScrollForm::parameter, {}, false, ScrollForm::none},
    };
    for (const Case& c : cases) {
        TerminalProfile p;
        p.repeatGlyph = c.claimedRepeat;
        p.scroll = c.claimedScroll;
        confirmByProbe(p, c.probe);
        EXPECT_EQ(p.repeatGlyph, c.repeat);
        EXPECT_EQ(p.scroll, c.scroll);
    }
}

TEST(TerminalProbe, ReportsThatComeLateAreNotTakenForKeys) {
    std::string input = "a\x1b[2;4Rb\x1b[1;2R\x1b[6;1R";
    int outstanding = 2;
    std::vector<uint8_t> bytes(input.begin(), input.end());
    bytes.resize(dropCursorReports(bytes.data(), bytes.size(), outstanding));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ab\x1b[6;1R");  // two were due
    EXPECT_EQ(outstanding, 0);
}

}  // namespace
}  // namespace arblex
