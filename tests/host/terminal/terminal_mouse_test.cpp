// The terminal's mouse: the query's answers taken out of input, SGR reports
// as the keys they stand for, and reports over the picture placed on the
// text cells under them.
#include "host/terminal/terminal_mouse.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "host/terminal/picture_raster.h"
#include "host/terminal/terminal_probe.h"

namespace arblex {
namespace {

// Feeds hand-written terminal replies and mouse reports through the mouse code and compares what
// comes out with tables of expected results. The tests follow the order of use: MouseQueryReader
// reads the answers to a query, the form they allow is switched on, and MouseReports turns later
// reports into key codes, with textCellAt mapping a reported position to a row and column of text.
// Bytes that belong to neither an answer nor a report have to come out again as typed keys.
std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// The cursor report is what ends the query: a terminal that ignores the mode request still answers
// the position request, so the reader has an end to wait for. In a mode answer 0 means unknown,
// while 1 and 2 (set and reset) both mean the mode can be used.
TEST(TerminalMouse, TheQuerysAnswersAreTakenOutOfInput) {
    struct Case {
        const char* what;
        std::string input;
        bool done, sgr;
        std::string keys;
    };
    const Case cases[] = {
        {"set", "\x1b[?1006;1$y\x1b[5;1R", true, true, ""},
        {"reset, known", "\x1b[?1006;2$y\x1b[5;1R", true, true, ""},
        {"not known", "\x1b[?1006;0$y\x1b[5;1R", true, false, ""},
        {"no DECRQM at all: only the cursor report", "\x1b[5;1R", true, false, ""},
        {"a key typed meanwhile is kept", "q\x1b[?1006;2$y\x1b[5;1Rn", true, true, "qn"},
        {"no answer yet", "\x1b[?1006;2$", false, false, "\x1b[?1006;2$"},
    };
    for (const Case& c : cases) {
        MouseQueryReader reader;
        std::vector<uint8_t> keys;
        const auto bytes = bytesOf(c.input);
        reader.feed(bytes.data(), bytes.size(), keys);
        EXPECT_EQ(reader.done(), c.done) << c.what;
        EXPECT_EQ(reader.reportsSgr(), c.sgr) << c.what;
        // An answer cut short is held by the reader, since its rest may still come. The flush
        // gives it up, which is why the last case finds its unfinished answer among the keys.
        reader.flush(keys);
        EXPECT_EQ(std::string(keys.begin(), keys.end()), c.keys) << c.what;
    }
}

// Pixels are asked only over a picture, and taken only where the terminal knows them.
TEST(TerminalMouse, TheFormTurnedOnIsOneTheTerminalKnows) {
    struct Case {
        const char* what;
        std::string input;
        // Expected of form(false) and form(true). Over a picture pixels win where known, then
        // cells, then none; without one, pixels are not taken even if they are the one form known.
        MouseForm overCells, overPicture;
    };
    // The 3 in the third case says the mode is permanently set, which counts as known like 1 and
    // 2. The last case knows both modes but lacks the closing cursor report, so neither form may
    // be used yet.
    const Case cases[] = {
        {"both known", "\x1b[?1006;2$y\x1b[?1016;2$y\x1b[5;1R", MouseForm::cells,
         MouseForm::pixels},
        {"pixels not known", "\x1b[?1006;2$y\x1b[?1016;0$y\x1b[5;1R", MouseForm::cells,
         MouseForm::cells},
        {"pixels answered in a later read", "\x1b[?1006;1$y\x1b[?1016;3$y\x1b[9;1R",
         MouseForm::cells, MouseForm::pixels},
        {"pixels alone", "\x1b[?1006;0$y\x1b[?1016;2$y\x1b[5;1R", MouseForm::none,
         MouseForm::pixels},
        {"neither", "\x1b[?1006;0$y\x1b[?1016;0$y\x1b[5;1R", MouseForm::none, MouseForm::none},
        {"no DECRQM at all", "\x1b[5;1R", MouseForm::none, MouseForm::none},
        {"no answer yet", "\x1b[?1006;2$y\x1b[?1016;2$y", MouseForm::none, MouseForm::none},
    };
    for (const Case& c : cases) {
        MouseQueryReader reader;
        std::vector<uint8_t> keys;
        const auto bytes = bytesOf(c.input);
        // A byte at a time, as a pty may split it.
        for (uint8_t byte : bytes) reader.feed(&byte, 1, keys);
        EXPECT_EQ(reader.form(false), c.overCells) << c.what;
        EXPECT_EQ(reader.form(true), c.overPicture) << c.what;
        if (reader.done()) {
            EXPECT_TRUE(keys.empty()) << c.what;
        }
    }
    // The mode requests go out first because a terminal answers in order, so the cursor report
    // comes after the mode answers. Sending the cursor home makes that report 1;1, a position the
    // start-up probe does not wait for.
    EXPECT_EQ(mouseQuery(false), "\x1b[?1006$p\x1b[H\x1b[6n");
    EXPECT_EQ(mouseQuery(true), "\x1b[?1006$p\x1b[?1016$p\x1b[H\x1b[6n");
    EXPECT_EQ(std::string(mouseOn(MouseForm::pixels)), "\x1b[?1000h\x1b[?1016h");
    EXPECT_EQ(std::string(mouseOff(MouseForm::pixels)), "\x1b[?1016l\x1b[?1000l");
    EXPECT_EQ(std::string(mouseOff(MouseForm::cells)), "\x1b[?1006l\x1b[?1000l");
    EXPECT_EQ(std::string(mouseOn(MouseForm::none)) + mouseOff(MouseForm::none), "");
}

// The answers reach the query's reader through the probe's, which stays in
// the input and drops any later cursor report but the one at home.
TEST(TerminalMouse, TheQuerysAnswersPassTheProbesReader) {
    ProbeReader probe;
    std::vector<uint8_t> passed, keys;
    // These three cursor reports are the ones the probe waits for, and they are enough for it to
    // count as answered without colours.
    const auto probeAnswer = bytesOf("\x1b[2;4R\x1b[6;1R\x1b[3;1R");
    probe.feed(probeAnswer.data(), probeAnswer.size(), passed);
    probe.finish();
    ASSERT_TRUE(probe.result().answered);
    const auto answer = bytesOf("\x1b[?1006;2$y\x1b[?1016;2$y\x1b[1;1R");
    probe.feed(answer.data(), answer.size(), passed);
    MouseQueryReader reader;
    reader.feed(passed.data(), passed.size(), keys);
    EXPECT_TRUE(reader.done());
    EXPECT_EQ(reader.form(true), MouseForm::pixels);
    EXPECT_TRUE(keys.empty());
    // Zero shows that the report 1;1 was not mistaken for a late probe reply, which would have
    // left the query without its end.
    EXPECT_EQ(probe.repliesDropped(), 0);
}

// Terminals as pictureArea lays them out, each written out by hand: kitty's
// whole multiples, letterboxed, and sixel's text rows on the terminal's rows
// (the columns near 4:3), and a picture shrunk into cells smaller than the
// VGA's (355 lines: no whole rows).
const PictureArea both9x16{9, 16, 720, 400, {1, 1, {0, 0, 720, 400}}};
// 80x25 cells of 11x22 pixels make 880x550. The picture is centred in that, leaving (880-720)/2 =
// 80 pixels at the left and (550-400)/2 = 75 above.
const PictureArea kitty11x22{11, 22, 880, 550, {1, 1, {80, 75, 720, 400}}};
const PictureArea kitty20x36{20, 36, 1600, 900, {2, 2, {80, 50, 1440, 800}}};
const PictureArea kitty12x24{12, 24, 960, 600, {1, 1, {120, 100, 720, 400}}};
// The picture fills the height at 550/25 = 22 pixels a text row, so text rows and terminal rows
// coincide; the columns stay 9 wide and begin 80 pixels in.
const PictureArea sixel11x22{11, 22, 880, 550, {1, 1, {80, 0, 720, 550}}};
const PictureArea sixel20x36{20, 36, 1600, 900, {1, 1, {200, 0, 1200, 900}}};
// 355/25 is 14 with 5 lines over, so the foot of the picture lies past 25 rows of 14 lines.
const PictureArea shrunk8x15{8, 15, 640, 375, {1, 1, {0, 10, 640, 355}}};
// A terminal whose images are at most 720x480 at 11x22: the area 65x21
// cells, centred 7 cells in and 2 down, the picture shrunk inside it.
const PictureArea capped11x22{11, 22, 715, 462, {1, 1, {0, 32, 715, 397}}, 7, 2};

// Reported positions count from 1, text rows and columns from 0. A pixel is taken as it is; a
// terminal cell is judged by its middle. Over kitty11x22 the pixel 351,364 becomes 350-80 = 270
// and 363-75 = 288, which with text cells of 9x16 is column 30, row 18.
TEST(TerminalMouse, AReportFallsOnTheTextCellUnderIt) {
    struct Case {
        const char* what;
        // The report form, whether a picture is up, and its area. With the form alone, terminal
        // cells are the text cells themselves, while pixels have nothing to be measured against
        // and hit nothing.
        MousePlace place;
        int x, y;  // as reported, from 1
        bool on;
        int row, column;
    };
    constexpr MouseForm pixels = MouseForm::pixels, cells = MouseForm::cells;
    // Cell 8,4 over kitty11x22 shows why the middle counts: the cell starts at pixel 77, left of
    // the picture's 80, but its middle, 82.5 by 77, lies 2.5 and 2 pixels inside, on the first
    // text cell. In the shrunk case, pixel 365 down is 354 into the picture, and 354/14 = 25 is
    // one row too many, so the leftover pixels count as row 24.
    const Case cases[] = {
        {"cells, no picture", {cells}, 30, 19, true, 18, 29},
        {"cells, no picture, past column 80", {cells}, 81, 1, false, 0, 0},
        {"pixels, no picture", {pixels}, 30, 19, false, 0, 0},
        {"9x16: the first pixel", {pixels, true, both9x16}, 1, 1, true, 0, 0},
        {"9x16: a cell's last pixel", {pixels, true, both9x16}, 9, 16, true, 0, 0},
        {"9x16: the next cell's first", {pixels, true, both9x16}, 10, 17, true, 1, 1},
        {"9x16: the last pixel", {pixels, true, both9x16}, 720, 400, true, 24, 79},
        {"9x16: a cell", {cells, true, both9x16}, 31, 18, true, 17, 30},
        {"kitty 11x22: the letterbox's last pixel",
         {pixels, true, kitty11x22},
         80,
         100,
         false,
         0,
         0},
        {"kitty 11x22: the picture's first", {pixels, true, kitty11x22}, 81, 76, true, 0, 0},
        {"kitty 11x22: its last", {pixels, true, kitty11x22}, 800, 475, true, 24, 79},
        {"kitty 11x22: right of it", {pixels, true, kitty11x22}, 801, 200, false, 0, 0},
        {"kitty 11x22: under it", {pixels, true, kitty11x22}, 400, 476, false, 0, 0},
        {"kitty 11x22: a title", {pixels, true, kitty11x22}, 351, 364, true, 18, 30},
        {"kitty 11x22: the corner cell, in the letterbox",
         {cells, true, kitty11x22},
         1,
         1,
         false,
         0,
         0},
        {"kitty 11x22: a cell over the first text cell",
         {cells, true, kitty11x22},
         8,
         4,
         true,
         0,
         0},
        {"kitty 11x22: a cell mid-screen", {cells, true, kitty11x22}, 40, 13, true, 12, 39},
        {"kitty 20x36: the first pixel", {pixels, true, kitty20x36}, 81, 51, true, 0, 0},
        {"kitty 20x36: a cell's first pixel", {pixels, true, kitty20x36}, 621, 595, true, 17, 30},
        {"kitty 20x36: one pixel before it", {pixels, true, kitty20x36}, 620, 594, true, 16, 29},
        {"kitty 20x36: the last pixel", {pixels, true, kitty20x36}, 1520, 850, true, 24, 79},
        {"kitty 20x36: right of it", {pixels, true, kitty20x36}, 1521, 100, false, 0, 0},
        {"kitty 20x36: the last cell, in the letterbox",
         {cells, true, kitty20x36},
         80,
         25,
         false,
         0,
         0},
        {"kitty 20x36: a cell", {cells, true, kitty20x36}, 5, 3, true, 1, 0},
        {"kitty 12x24: the picture's first pixel",
         {pixels, true, kitty12x24},
         121,
         101,
         true,
         0,
         0},
        {"kitty 12x24: left of it", {pixels, true, kitty12x24}, 120, 101, false, 0, 0},
        {"kitty 12x24: above it", {pixels, true, kitty12x24}, 121, 100, false, 0, 0},
        {"kitty 12x24: a cell", {cells, true, kitty12x24}, 40, 13, true, 12, 39},
        {"sixel 11x22, rows as cells: a cell is its row",
         {cells, true, sixel11x22},
         40,
         18,
         true,
         17,
         39},
        {"sixel 11x22, rows as cells: the last row's last pixel",
         {pixels, true, sixel11x22},
         100,
         550,
         true,
         24,
         2},
        {"shrunk: the last pixels are the last cell",
         {pixels, true, shrunk8x15},
         640,
         365,
         true,
         24,
         79},
        {"shrunk: above the picture", {pixels, true, shrunk8x15}, 1, 10, false, 0, 0},
        {"sixel 20x36: the picture's first pixel", {pixels, true, sixel20x36}, 201, 1, true, 0, 0},
        {"sixel 20x36: left of it", {pixels, true, sixel20x36}, 200, 1, false, 0, 0},
        {"sixel 20x36: its last pixel", {pixels, true, sixel20x36}, 1400, 900, true, 24, 79},
        {"sixel 20x36: right of it", {pixels, true, sixel20x36}, 1401, 1, false, 0, 0},
        {"sixel 20x36: a cell is its row", {cells, true, sixel20x36}, 40, 13, true, 12, 39},
        {"capped: the picture's first pixel", {pixels, true, capped11x22}, 78, 77, true, 0, 0},
        {"capped: left of it", {pixels, true, capped11x22}, 77, 77, false, 0, 0},
        {"capped: above it", {pixels, true, capped11x22}, 78, 76, false, 0, 0},
        {"capped: a cell", {cells, true, capped11x22}, 40, 13, true, 13, 44},
    };
    for (const Case& c : cases) {
        int row = -1, column = -1;
        EXPECT_EQ(textCellAt(c.place, c.x, c.y, row, column), c.on) << c.what;
        // On a miss nothing is asked of row and column. Folding them into one number, 18 and 30
        // giving 1830, shows both in a single failure, and columns below 80 cannot spill into the
        // row.
        if (c.on) {
            EXPECT_EQ(row * 100 + column, c.row * 100 + c.column) << c.what;
        }
    }
}

// Whatever layout pictureArea gives a terminal (its largest image too), each
// text cell's first and last pixel fall on that cell, and the pixel beside
// the picture on none.
TEST(TerminalMouse, EveryTextCellOfThePictureIsReachedByItsPixels) {
    const int terminals[][4] = {{9, 16, 0, 0},       {11, 22, 0, 0}, {20, 36, 0, 0},
                                {10, 20, 0, 0},      {8, 15, 0, 0},  {11, 22, 720, 480},
                                {20, 36, 1000, 1000}};
    for (const auto& t : terminals) {
        for (PictureFit fit : {PictureFit::wholeMultiple, PictureFit::rowsAreCells}) {
            const MousePlace place{MouseForm::pixels, true,
                                   pictureArea(t[0], t[1], t[2], t[3], fit)};
            const PictureArea& a = place.area;
            const PixelRect& p = a.layout.picture;
            // The picture's top left in the terminal's pixels.
            const int x0 = a.column * a.cellWidth + p.x, y0 = a.row * a.cellHeight + p.y;
            // Whole-number division, so a shrunk picture can have pixels left over at its right
            // and foot, which the loop below does not visit.
            const int across = p.width / textColumns, down = p.height / textRows;
            int misplaced = 0;
            for (int r = 0; r < textRows; ++r) {
                for (int c = 0; c < textColumns; ++c) {
                    // The first and last pixel of a text cell, counted from 1. With x0 = 80 and 9
                    // pixels across, column 0 runs from 81 to 89.
                    const int corners[2][2] = {
                        {x0 + c * across + 1, y0 + r * down + 1},
                        {x0 + (c + 1) * across, y0 + (r + 1) * down},
                    };
                    for (const auto& xy : corners) {
                        int row = -1, column = -1;
                        if (!textCellAt(place, xy[0], xy[1], row, column) || row != r ||
                            column != c)
                            ++misplaced;
                    }
                }
            }
            EXPECT_EQ(misplaced, 0) << t[0] << "x" << t[1] << " at most " << t[2] << "x" << t[3]
                                    << ", fit " << static_cast<int>(fit);
            int row = 0, column = 0;
            // Since reports count from 1, x0 itself is the pixel just left of the picture. Where
            // the picture starts at the edge there is no such pixel to report.
            if (x0 > 0) {
                EXPECT_FALSE(textCellAt(place, x0, y0 + 1, row, column));
            }
            if (y0 > 0) {
                EXPECT_FALSE(textCellAt(place, x0 + 1, y0, row, column));
            }
            EXPECT_FALSE(textCellAt(place, x0 + p.width + 1, y0 + 1, row, column));
            EXPECT_FALSE(textCellAt(place, x0 + 1, y0 + p.height + 1, row, column));
        }
    }
}

// The menu as drawn, its second title highlighted.
std::array<uint8_t, 4000> menuCells() {
    // Character and attribute bytes for 80x25 cells, zero but for the attribute at column 25 of
    // rows 15 to 18. The highlighted row 16 has its at (16*80+25)*2+1 = 2611. The number of steps
    // expected from a click is counted from that row.
    std::array<uint8_t, 4000> menu{};
    for (int line = 0; line < 4; ++line)
        menu[((15 + line) * 80 + 25) * 2 + 1] = line == 1 ? 0x0F : 0x08;
    return menu;
}

// Over the letterboxed picture: a click on a title opens it; in the black
// around it a press is on no title, the wheel still scrolls and the right
// button is still Esc, as in the window.
TEST(TerminalMouse, ReportsOverThePictureBecomeKeys) {
    const std::array<uint8_t, 4000> menu = menuCells();
    struct Case {
        const char* what;
        MousePlace place;
        Scene scene;
        std::string input;
        std::vector<uint8_t> codes;
    };
    const MousePlace pixels{MouseForm::pixels, true, kitty11x22};
    const MousePlace cells{MouseForm::cells, true, kitty11x22};
    // Codes come as the keyboard gives them: 0 then 80 is Down, 0 then 72 is Up, 13 Enter, 27 Esc.
    // The fourth title is row 18, two below the highlighted row 16, hence two Downs and Enter; the
    // release, ending in a small m, adds nothing. The overlong number must not wrap round into a
    // column on the screen.
    const Case cases[] = {
        {"a pixel click on the fourth title",
         pixels,
         Scene::menu,
         "\x1b[<0;351;364M\x1b[<0;351;364m",
         {0, 80, 0, 80, 13}},
        {"a cell click on the first title", cells, Scene::menu, "\x1b[<0;32;15M", {0, 72, 13}},
        {"the same pixel as a cell: the letterbox", cells, Scene::menu, "\x1b[<0;351;364M", {}},
        {"a press in the letterbox", pixels, Scene::menu, "\x1b[<0;40;364M", {}},
        {"the wheel in the letterbox",
         pixels,
         Scene::viewer,
         "\x1b[<65;2;2M",
         {0, 80, 0, 80, 0, 80}},
        {"the right button in the letterbox", pixels, Scene::viewer, "\x1b[<2;2;2M", {27}},
        {"a pixel far past any screen",
         pixels,
         Scene::menu,
         "\x1b[<0;99999999999999999999;364M",
         {}},
    };
    for (const Case& c : cases) {
        MouseReports reports(c.place);
        std::vector<uint8_t> rest, codes;
        const auto bytes = bytesOf(c.input);
        reports.feed(bytes.data(), bytes.size(), c.scene, menu.data(), rest, codes);
        EXPECT_EQ(codes, c.codes) << c.what;
        // A report is taken out of the input even when it stands for no key, or its bytes would
        // pass for typing.
        EXPECT_TRUE(rest.empty()) << c.what;
    }
}

// The scene decides what a report is worth: a notch is three lines in the viewer, one title in the
// menu and nothing at the question.
TEST(TerminalMouse, ReportsBecomeTheKeysTheyStandFor) {
    const std::array<uint8_t, 4000> menu = menuCells();
    struct Case {
        const char* what;
        Scene scene;
        std::string input;
        std::vector<uint8_t> codes;
        std::string rest;
    };
    // Button 64 is the wheel up, 65 down and 2 the right button; a held Control adds 16, so 81 is
    // still the wheel down. With no picture, the cell 30;19 is column 29 of row 18.
    const Case cases[] = {
        {"a notch down in an article: three lines",
         Scene::viewer,
         "\x1b[<65;40;10M",
         {0, 80, 0, 80, 0, 80},
         ""},
        {"a notch up in the menu: a title", Scene::menu, "\x1b[<64;40;10M", {0, 72}, ""},
        {"the wheel with control held", Scene::menu, "\x1b[<81;40;10M", {0, 80}, ""},
        {"a click on the fourth title",
         Scene::menu,
         "\x1b[<0;30;19M\x1b[<0;30;19m",
         {0, 80, 0, 80, 13},
         ""},
        {"a click beside the titles", Scene::menu, "\x1b[<0;10;19M\x1b[<0;10;19m", {}, ""},
        {"a click in an article", Scene::viewer, "\x1b[<0;30;19M", {}, ""},
        {"the right button", Scene::viewer, "\x1b[<2;30;19M", {27}, ""},
        {"the wheel at the question", Scene::question, "\x1b[<65;1;1M", {}, ""},
        {"keys around a report pass on", Scene::menu, "a\x1b[B\x1b[<65;1;1Mz", {0, 80}, "a\x1b[Bz"},
        {"a lone Esc passes on", Scene::menu, "\x1b", {}, "\x1b"},
        {"not a report", Scene::menu, "\x1b[<x", {}, "\x1b[<x"},
    };
    for (const Case& c : cases) {
        MouseReports reports;
        std::vector<uint8_t> rest, codes;
        const auto bytes = bytesOf(c.input);
        reports.feed(bytes.data(), bytes.size(), c.scene, menu.data(), rest, codes);
        EXPECT_EQ(codes, c.codes) << c.what;
        EXPECT_EQ(std::string(rest.begin(), rest.end()), c.rest) << c.what;
    }
    // A report cut across two reads is one report.
    MouseReports reports;
    std::vector<uint8_t> rest, codes;
    // The cut falls inside the column number 40. The first half must give neither keys nor
    // leftover bytes, unlike the lone Esc above, which passes on within the same read.
    const auto first = bytesOf("\x1b[<65;4"), second = bytesOf("0;10M");
    reports.feed(first.data(), first.size(), Scene::menu, menu.data(), rest, codes);
    EXPECT_TRUE(codes.empty() && rest.empty());
    reports.feed(second.data(), second.size(), Scene::menu, menu.data(), rest, codes);
    EXPECT_EQ(codes, (std::vector<uint8_t>{0, 80}));
    EXPECT_TRUE(rest.empty());
}

}  // namespace
}  // namespace arblex
