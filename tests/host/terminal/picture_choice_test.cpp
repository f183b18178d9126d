// Which terminals get the picture: the probe's answers, how soon they came,
// the multiplexer, and what the reader asked for.
#include <gtest/gtest.h>

#include "host/terminal/picture_choice.h"

namespace arblex {
namespace {

// Checks two pure decisions, whose inputs are handed in as arguments so that no terminal or
// environment is read. A table of cases runs through choosePictures, comparing the protocol
// exactly and the reason by a fragment, and multiplexerOf is then given TERM and two variables
// directly. This helper builds a probe that did reply, leaving a case to vary the graphics and the
// cell size; a default ProbeResult stands for silence.
ProbeResult answered(bool sixel, bool kitty, int cellWidth = 10, int cellHeight = 20) {
    ProbeResult r;
    r.answered = true;
    r.attributesSaid = true;
    r.sixel = sixel;
    r.kitty = kitty;
    r.cellWidth = cellWidth;
    r.cellHeight = cellHeight;
    return r;
}

struct ChoiceCase {
    const char* name;
    PictureRequest request;
    ProbeResult probe;
    // Microseconds: 150'000 must read back as "took 150 ms". The automatic cases accept 20'000 and
    // refuse 150'000, while a forced request ignores the wait.
    long micros;
    std::string multiplexer;
    PictureProtocol protocol;
    std::string reasonHas;
};

TEST(PictureChoice, TheProbesTable) {
    // With no cell size reported, the size has to come from the text area: 880 / 80 columns = 11
    // and 550 / 25 rows = 22, the "cells of 11x22" its case expects.
    ProbeResult areaOnly = answered(true, false, 0, 0);
    areaOnly.areaWidth = 880;
    areaOnly.areaHeight = 550;
    const ChoiceCase cases[] = {
        {"sixel", PictureRequest::automatic, answered(true, false), 500, "", PictureProtocol::sixel,
         "device attributes with 4"},
        {"kitty", PictureRequest::automatic, answered(false, true), 500, "", PictureProtocol::kitty,
         "kitty graphics answered OK"},
        {"both: kitty", PictureRequest::automatic, answered(true, true), 500, "",
         PictureProtocol::kitty, "kitty graphics answered OK, device attributes with 4"},
        {"neither", PictureRequest::automatic, answered(false, false), 500, "",
         PictureProtocol::none, "neither sixel"},
        {"late", PictureRequest::automatic, answered(true, true), 150'000, "",
         PictureProtocol::none, "took 150 ms"},
        {"just in time", PictureRequest::automatic, answered(true, false), 20'000, "",
         PictureProtocol::sixel, "cells of 10x20"},
        {"no answer", PictureRequest::automatic, ProbeResult{}, 500'000, "", PictureProtocol::none,
         "did not answer"},
        {"tmux", PictureRequest::automatic, answered(true, true), 500, "tmux ($TMUX)",
         PictureProtocol::none, "inside tmux"},
        {"tmux, forced", PictureRequest::pictures, answered(true, false), 500, "tmux ($TMUX)",
         PictureProtocol::sixel, "--pictures"},
        {"late, forced", PictureRequest::pictures, answered(false, true), 150'000, "",
         PictureProtocol::kitty, "--pictures"},
        {"cells", PictureRequest::cells, answered(true, true), 500, "", PictureProtocol::none,
         "--cells"},
        {"no cell size", PictureRequest::automatic, answered(true, false, 0, 0), 500, "",
         PictureProtocol::none, "not the size of a cell"},
        {"the text area's size", PictureRequest::automatic, areaOnly, 500, "",
         PictureProtocol::sixel, "cells of 11x22"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so one case's multiplexer cannot leak into the next.
        PictureFacts facts;
        facts.multiplexer = c.multiplexer;
        PictureChoice choice = choosePictures(c.request, c.probe, c.micros, facts);
        EXPECT_EQ(choice.protocol, c.protocol);
        EXPECT_NE(choice.reason.find(c.reasonHas), std::string::npos) << choice.reason;
    }
}

TEST(PictureChoice, MultiplexersAreKnownByTheirEnvironment) {
    EXPECT_EQ(multiplexerOf("xterm", "/tmp/tmux-0/default,1,0", nullptr), "tmux ($TMUX)");
    // The variable is named as the evidence even though TERM would match too.
    EXPECT_EQ(multiplexerOf("screen.xterm-256color", nullptr, "1.pts"), "screen ($STY)");
    // Empty variables count as unset, which leaves TERM to decide.
    EXPECT_EQ(multiplexerOf("tmux-256color", "", ""), "TERM=tmux-256color");
    // The empty string means no multiplexer, as in the table above.
    EXPECT_EQ(multiplexerOf("xterm-kitty", nullptr, nullptr), "");
}

}  // namespace
}  // namespace arblex
