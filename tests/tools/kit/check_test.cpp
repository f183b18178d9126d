// arblex-kit's reading of a maker's folder: the template is sound, and each
// fault is reported at its file, row and column, all of them in one run.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "issue_folder.h"
#include "kit_fixture.h"
#include "picture_checks.h"
#include "pieces_folder.h"

namespace arblex::kit {
namespace {

namespace fs = std::filesystem;

using test::templateFolder;
using test::writeFile;

// An .ans picture: the text, then SUB and no SAUCE.
std::string ans(const std::string& body) {
    return body + "\x1a";
}

// rows of "row N" text, CR LF between them.
std::string rowsOfText(int rows) {
    std::string out;
    // The last row ends in CR LF too, so what follows rowsOfText(30) starts at row 31, column 1,
    // as several faults below count on.
    for (int r = 0; r < rows; ++r) out += "row " + std::to_string(r + 1) + "\r\n";
    return out;
}

// Moves the cursor with ESC[row;columnH, counted from 1 as the problems are, then writes the text
// there.
std::string screenWith(int row, int column, const std::string& text) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H" + text;
}

// One way to spoil a sound template folder, and the problem it must bring up. make gets the
// folder; file is relative to it, row and column count from 1, and expected need be just a part of
// the message. warnings() uses the same type.
struct Fault {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* file;
    int row, column;
    const char* expected;  // in the message
};

// Each entry is written for a fresh copy of the template. The list is static, so the pointers to
// its entries that AllFaultsInOneRun keeps stay valid.
const std::vector<Fault>& faults() {
    static const std::vector<Fault> list = {
        {"a character code page 437 has not",
         [](const fs::path& d) {
             writeFile(d / "articles/02.ans", ans(rowsOfText(30) + "ab\xE2\x9C\x93"));
         },
         "articles/02.ans", 31, 3, "U+2713 has no form in code page 437"},
        {"an article of 401 rows",
         [](const fs::path& d) { writeFile(d / "articles/04.ans", ans(rowsOfText(401))); },
         "articles/04.ans", 401, 1, "at most 400"},
        {"two pieces for one article",
         [](const fs::path& d) { writeFile(d / "articles/05.bin", std::string(160, 'x')); },
         "articles/05.bin", 1, 1, "two pieces for one place"},
        {"an XBin that is not one",
         [](const fs::path& d) {
             // The template's own piece goes first, or article 06 would have two pieces, which is
             // another fault.
             fs::remove(d / "articles/06.ans");
             writeFile(d / "articles/06.xb", "XBIM");
         },
         "articles/06.xb", 1, 1, "not an XBin"},
        {"a picture wider than 80",
         [](const fs::path& d) {
             // A SAUCE record is 128 bytes at the end of the file. Width and height are
             // little-endian pairs at 96 and 98, so one byte each does for 100 and 30. Column 81
             // is the first beyond the limit.
             std::string sauce(128, '\0');
             sauce.replace(0, 7, "SAUCE00");
             sauce[94] = 1, sauce[95] = 1, sauce[96] = 100, sauce[98] = 30;  // ANSi, 100 x 30
             writeFile(d / "articles/07.ans", rowsOfText(30) + "\x1a" + sauce);
         },
         "articles/07.ans", 1, 81, "at most 80"},
        {"writing in the menu's box",
         [](const fs::path& d) {
             writeFile(d / "screens/menu.ans", ans(screenWith(17, 30, "hello")));
         },
         "screens/menu.ans", 17, 30, "menu's box"},
        {"writing in the closing screen's last rows",
         [](const fs::path& d) {
             writeFile(d / "screens/exit.ans", ans(screenWith(23, 5, "prompt")));
         },
         "screens/exit.ans", 23, 5, "rows 20-25"},
        {"a screen of 26 rows",
         [](const fs::path& d) {
             // The 18 rows stop above rows 20-25, which must stay free on this screen, so row 26
             // is what the report should name.
             writeFile(d / "screens/exit.ans", ans(rowsOfText(18) + screenWith(26, 1, "x")));
         },
         "screens/exit.ans", 26, 1, "a screen has 25"},
        {"a title of 32 characters",
         [](const fs::path& d) {
             std::ifstream in(d / "titles.txt");
             std::string text((std::istreambuf_iterator<char>(in)), {});
             text.replace(text.find("About this issue"), 16, std::string(32, 'T'));
             writeFile(d / "titles.txt", text);
         },
         "titles.txt", 4, 32, "at most 31"},
        {"12 titles", [](const fs::path& d) { writeFile(d / "titles.txt", rowsOfText(12)); },
         "titles.txt", 12, 1, "exactly 13"},
        {"an unknown key",
         [](const fs::path& d) {
             std::ofstream(d / "issue.txt", std::ios::app) << "colour: blue\n";
         },
         "issue.txt", 14, 1, "unknown key 'colour'"},
        {"a missing key",
         [](const fs::path& d) {
             writeFile(d / "issue.txt", "name: X\nstartup-line-1: a\nstartup-line-2: b\n");
         },
         "issue.txt", 1, 1, "missing key 'credits'"},
        {"'$' in a start-up line",
         [](const fs::path& d) {
             // The key, its colon and a space take 16 characters, and "only" with its space 5
             // more, which puts $ at column 22.
             writeFile(d / "issue.txt",
                       "name: X\nstartup-line-1: only $5\nstartup-line-2: b\ncredits: c\n");
         },
         "issue.txt", 2, 22, "except '$'"},
        {"a module of another tracker",
         [](const fs::path& d) {
             std::string mod(2000, '\0');
             mod.replace(1080, 4, "8CHN");
             writeFile(d / "music.mod", mod);
         },
         "music.mod", 1, 1, "signature is '8CHN'"},
        {"a module the engine refuses",
         [](const fs::path& d) {
             // M.K. with one pattern and a first sample of 0x8000 words, too long to hold.
             std::string mod(1084 + 1024, '\0');
             // The first sample's length is a big-endian count of words at 42, so 0x80 there makes
             // 0x8000 words, or 65,536 bytes. Byte 950 is the song's length in positions. The size
             // is 1084 bytes of header and 1024 for one pattern: 64 rows of 4 channels, 4 bytes
             // each.
             mod[42] = '\x80';
             mod[950] = 1;
             mod.replace(1080, 4, "M.K.");
             writeFile(d / "music.mod", mod);
         },
         "music.mod", 1, 1, "error 9"},
        {"a missing article", [](const fs::path& d) { fs::remove(d / "articles/12.ans"); },
         "articles/12.ans", 1, 1, "cannot read"},
    };
    return list;
}

std::string listed(const IssueFolder& issue) {
    std::string out;
    for (const Problem& p : issue.problems) {
        out += p.file + ":" + std::to_string(p.row) + ":" + std::to_string(p.column) + ": " +
               p.message + "\n";
    }
    return out;
}

// File, row, column and kind must match exactly, the message just in part. Other problems in the
// issue do not matter here, so a fault may bring more than one.
bool reported(const IssueFolder& issue, const Fault& fault, bool warning = false) {
    for (const Problem& p : issue.problems) {
        if (p.file == fault.file && p.row == fault.row && p.column == fault.column &&
            p.warning == warning && p.message.find(fault.expected) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(KitCheck, TheTemplateIsReadyToBuild) {
    const IssueFolder issue = readIssueFolder(templateFolder("kit-template"));
    // No warnings either, so a problem found in the tests below comes from their own change.
    EXPECT_TRUE(issue.problems.empty()) << listed(issue);
    EXPECT_EQ(issue.pack.name, "YOUR MAG");
    EXPECT_FALSE(issue.pack.module.empty());
    ASSERT_EQ(issue.sauceCredits.size(), 15u);  // read from each SAUCE record for the README
    EXPECT_EQ(issue.sauceCredits[0], "Article 00, ARBLEX kit");
}

TEST(KitCheck, EachFaultAtItsFileRowAndColumn) {
    for (const Fault& fault : faults()) {
        const fs::path dir = templateFolder("kit-fault");
        fault.make(dir);
        const IssueFolder issue = readIssueFolder(dir);
        EXPECT_TRUE(issue.errors()) << fault.name;
        EXPECT_TRUE(reported(issue, fault)) << fault.name << " not reported as expected; found:\n"
                                            << listed(issue);
        // The next fault asks for a folder of the same name and must not meet this one's damage.
        fs::remove_all(dir);
    }
}

TEST(KitCheck, AllFaultsInOneRun) {
    const fs::path dir = templateFolder("kit-faults");
    // Those that touch different files, so that each still stands.
    std::set<std::string> touched;
    std::vector<const Fault*> applied;
    for (const Fault& fault : faults()) {
        // The first fault for a file wins: of the 16 listed, 11 are applied. The second for
        // music.mod, for one, is skipped because it would overwrite the first.
        if (!touched.insert(fault.file).second) continue;
        fault.make(dir);
        applied.push_back(&fault);
    }
    const IssueFolder issue = readIssueFolder(dir);
    for (const Fault* fault : applied) {
        EXPECT_TRUE(reported(issue, *fault)) << fault->name << "; found:\n" << listed(issue);
    }
}

// What the kit reads, and says so: the issue still builds.
const std::vector<Fault>& warnings() {
    static const std::vector<Fault> list = {
        {"a sequence of no use",
         [](const fs::path& d) {
             writeFile(d / "articles/02.ans", ans(rowsOfText(30) + "ab\x1b[3z"));
         },
         "articles/02.ans", 31, 3, "skipped ESC[3z"},
        {"an article of 21 rows",
         [](const fs::path& d) { writeFile(d / "articles/04.ans", ans(rowsOfText(21))); },
         "articles/04.ans", 21, 1, "padded with blank rows to 22"},
        {"blink without iCE",
         [](const fs::path& d) {
             writeFile(d / "articles/06.ans", ans(rowsOfText(26) + "\x1b[2;5Hx\x1b[5mblink"));
         },
         "articles/06.ans", 27, 8, "bright background"},
        {"80 columns then CR LF",
         [](const fs::path& d) {
             // The 80 characters fill the row and take the cursor to the next, so the CR LF at
             // column 81 steps over a whole row.
             writeFile(d / "articles/07.ans", ans(rowsOfText(30) + std::string(80, '=') + "\r\n"));
         },
         "articles/07.ans", 31, 81, "80 columns then a line end: a blank row follows, as on DOS"},
        {"UTF-8",
         [](const fs::path& d) {
             // A full block, which code page 437 has, so reading it as UTF-8 is no error. The
             // warning is about the file as a whole and stands at row 1, column 1.
             writeFile(d / "articles/08.ans", ans(rowsOfText(30) + "\xE2\x96\x88"));
         },
         "articles/08.ans", 1, 1, "read as UTF-8"},
    };
    return list;
}

TEST(KitCheck, EachWarningAtItsFileRowAndColumnAndTheIssueBuilds) {
    for (const Fault& fault : warnings()) {
        const fs::path dir = templateFolder("kit-warning");
        fault.make(dir);
        const IssueFolder issue = readIssueFolder(dir);
        EXPECT_FALSE(issue.errors()) << fault.name << ":\n" << listed(issue);
        EXPECT_TRUE(reported(issue, fault, true))
            << fault.name << " not reported as expected; found:\n"
            << listed(issue);
        fs::remove_all(dir);
    }
}

// The same art saved by different editors gives the same issue.
TEST(KitCheck, TwinsGiveIdenticalPacks) {
    // The same box in code page 437 here and in UTF-8 below. Its three rows are fewer than 22,
    // which brings a padding warning, so the loop checks for errors alone.
    const std::string box = "\xDA\xC4\xBF\r\n\xB3\xDB\xB3\r\n\xC0\xC4\xD9";
    const std::string utf8Box =
        "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\r\n\xE2\x94\x82\xE2\x96\x88\xE2\x94\x82\r\n"
        "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x98";
    const std::string crlf = "\x1b[1;33mhello\r\n\x1b[0;44mworld\r\n" + rowsOfText(25);
    std::string lf = crlf;
    for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    // The last pair adds a byte order mark, which must not end up as a character in the article.
    const std::pair<std::string, std::string> twins[] = {
        {crlf, lf}, {box, utf8Box}, {box, "\xEF\xBB\xBF" + utf8Box}};
    for (const auto& [first, second] : twins) {
        std::vector<uint8_t> packs[2];
        int k = 0;
        for (const std::string& art : {first, second}) {
            const fs::path dir = templateFolder("kit-twin");
            writeFile(dir / "articles/03.ans", ans(art));
            const IssueFolder issue = readIssueFolder(dir);
            EXPECT_FALSE(issue.errors()) << listed(issue);
            packs[k++] = encodePack(issue.pack);
            fs::remove_all(dir);
        }
        EXPECT_EQ(packs[0], packs[1]);
    }
}

TEST(KitCheck, IceColoursAreKeptAndThePackSaysSo) {
    const fs::path dir = templateFolder("kit-ice");
    EXPECT_FALSE(readIssueFolder(dir).pack.ice);
    // ESC[?33h turns iCE colours on, so the 5 that follows means a bright background and brings no
    // warning, unlike the blink in warnings().
    writeFile(dir / "articles/03.ans", ans("\x1b[?33h\x1b[1;5;44mbright\r\n" + rowsOfText(25)));
    const IssueFolder issue = readIssueFolder(dir);
    EXPECT_TRUE(issue.problems.empty()) << listed(issue);
    EXPECT_TRUE(issue.pack.ice);
    // Articles lie one after another in cells, so article 3 begins after the sizes, in bytes, of
    // articles 0, 1 and 2.
    const size_t article3 = [&] {
        size_t at = 0;
        for (int i = 0; i < 3; ++i) at += issue.pack.sizes[static_cast<size_t>(i)];
        return at;
    }();
    EXPECT_EQ(issue.pack.cells[article3], 'b');
    // The attribute adds up from light grey made bright by 1 (0x0F), the blue background of 44
    // (0x10) and bit 7 from 5 (0x80).
    EXPECT_EQ(issue.pack.cells[article3 + 1], 0x9F);  // bright white on bright blue
}

TEST(KitCheck, EachFormatOfTheTableServesAnArticle) {
    const fs::path dir = templateFolder("kit-formats");
    // Left in place, these would make the new files second pieces for articles 09 to 11, a fault
    // of its own.
    fs::remove(dir / "articles/09.ans");
    fs::remove(dir / "articles/10.ans");
    fs::remove(dir / "articles/11.ans");
    writeFile(dir / "articles/09.asc", rowsOfText(30));
    std::string bin;
    for (int k = 0; k < 80 * 30; ++k) bin += std::string("\xDB\x9C", 2);
    writeFile(dir / "articles/10.bin", bin);
    // The length 11 is given because the header holds zero bytes, at which a plain literal would
    // be cut.
    std::string xb("XBIN\x1a\x50\0\x1e\0\x10\x04", 11);  // 80 x 30, compressed
    // 0xFF starts a run of one character and attribute, its low six bits holding the count less
    // one: 63 for 64 cells. 37 runs give 2368 cells, and 0xDF, 31 for 32, completes the 2400. The
    // literals are split because A would be read as one more hex digit of the escape.
    for (int k = 0; k < 37; ++k)
        xb +=
            "\xFF"
            "A\x1E";  // 64 cells a run
    xb +=
        "\xDF"
        "A\x1E";  // the last 32
    writeFile(dir / "articles/11.xb", xb);
    fs::rename(dir / "articles/12.ans", dir / "articles/12.ANS");  // as DOS names them
    const IssueFolder issue = readIssueFolder(dir);
    EXPECT_FALSE(issue.errors()) << listed(issue);
    EXPECT_EQ(issue.pack.sizes[9], 30 * 160);
    EXPECT_EQ(issue.pack.sizes[10], 30 * 160);
    EXPECT_EQ(issue.pack.sizes[11], 30 * 160);
    EXPECT_EQ(issue.pack.sizes[12], 25 * 160);
    EXPECT_TRUE(issue.pack.ice);
}

std::string withSauceTitle(const std::string& art, const std::string& title) {
    std::string sauce(128, '\0');
    sauce.replace(0, 7, "SAUCE00");
    sauce.replace(7, 35, (title + std::string(35, ' ')).substr(0, 35));
    sauce[94] = 1, sauce[95] = 1, sauce[96] = 80;
    return art + "\x1a" + sauce;
}

std::vector<std::string> titleLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

TEST(KitNewFrom, PiecesInNameOrderWithTheirSauceTitlesElseTheirNames) {
    const fs::path dir = templateFolder("kit-from");
    const fs::path pieces = makeTestFolder("kit-from-pieces");
    writeFile(pieces / "b-sky.ans", withSauceTitle(rowsOfText(30), "  Blue\tSky \x1b[2J  "));
    writeFile(pieces / "a-text.ASC", rowsOfText(40));
    writeFile(pieces / "c.bin", std::string(160 * 23, '\x1f'));
    // Not a kind of piece, so it is passed over and three are placed.
    writeFile(pieces / "notes.txt", "not art");
    const PiecesResult placed = placePieces(dir, pieces);
    ASSERT_EQ(placed.error, "");
    EXPECT_EQ(placed.placed.size(), 3u);
    EXPECT_TRUE(fs::exists(dir / "articles/00.asc"));
    EXPECT_TRUE(fs::exists(dir / "articles/01.ans"));
    EXPECT_TRUE(fs::exists(dir / "articles/02.bin"));
    // The template's piece must go when one of another format takes its place, or article 00 would
    // have two.
    EXPECT_FALSE(fs::exists(dir / "articles/00.ans"));
    EXPECT_TRUE(fs::exists(dir / "articles/03.ans"));  // the template's, kept
    const std::vector<std::string> titles = titleLines(dir / "titles.txt");
    ASSERT_EQ(titles.size(), 13u);
    EXPECT_EQ(titles[0], "a-text");
    // Blanks at both ends go, the tab becomes one space, and the Esc is dropped while the
    // printable [2J stays.
    EXPECT_EQ(titles[1], "Blue Sky [2J");
    EXPECT_EQ(titles[2], "c");
    EXPECT_EQ(titles[3], "Placeholder Pack #2 - 01/05");
    const IssueFolder issue = readIssueFolder(dir);
    EXPECT_FALSE(issue.errors()) << listed(issue);
    EXPECT_EQ(issue.pack.sizes[0], 40 * 160);
    EXPECT_EQ(issue.pack.sizes[2], 23 * 160);
    EXPECT_FALSE(issue.pack.module.empty());
}

TEST(KitNewFrom, TakesTheFirst13AndSaysWhatWasLeftOut) {
    const fs::path dir = templateFolder("kit-from-many");
    const fs::path pieces = makeTestFolder("kit-from-many-pieces");
    // The names run from pa to po. pm is the 13th, so pn and po are left out, and the note names
    // pn.ans.
    for (int i = 0; i < 15; ++i) {
        writeFile(pieces / ("p" + std::string(1, static_cast<char>('a' + i)) + ".ans"),
                  rowsOfText(25));
    }
    const PiecesResult placed = placePieces(dir, pieces);
    EXPECT_EQ(placed.placed.size(), 13u);
    ASSERT_EQ(placed.notes.size(), 1u);
    EXPECT_NE(placed.notes[0].find("2 pieces after the 13th"), std::string::npos);
    EXPECT_NE(placed.notes[0].find("pn.ans"), std::string::npos);
    EXPECT_EQ(titleLines(dir / "titles.txt")[12], "pm");
    EXPECT_FALSE(readIssueFolder(dir).errors());
    EXPECT_NE(placePieces(dir, makeTestFolder("kit-from-none")).error.find("holds no pieces"),
              std::string::npos);
}

TEST(KitNewFrom, AMenuTitleIsPrintableAndAtMost31) {
    EXPECT_EQ(menuTitle(std::string(40, 'x')), std::string(31, 'x'));
    // Bytes outside printable ASCII are dropped, and so are the blanks at both ends.
    EXPECT_EQ(menuTitle("\xB0\xB1 Caf\x82  "), "Caf");
    EXPECT_EQ(menuTitle(""), "");
}

TEST(KitCheck, LowContrastIsAWarningOnly) {
    const fs::path dir = templateFolder("kit-contrast");
    // Dark grey on black, then blue on black: under 3:1. White on blue is fine.
    writeFile(
        dir / "articles/03.ans",
        ans(rowsOfText(25) + "\x1b[3;10H\x1b[1;30mdim text\x1b[0;34m blue\x1b[1;37;44m fine"));
    const IssueFolder issue = readIssueFolder(dir);
    EXPECT_FALSE(issue.errors()) << listed(issue);
    ASSERT_EQ(issue.problems.size(), 2u) << listed(issue);
    EXPECT_TRUE(issue.problems[0].warning);
    EXPECT_EQ(issue.problems[0].row, 3);
    EXPECT_EQ(issue.problems[0].column, 10);
    EXPECT_NE(issue.problems[0].message.find("dark grey on black"), std::string::npos);
    // "dim text" fills columns 10 to 17 and the space before "blue" is column 18. A blank shows no
    // text colour, so the second warning starts at 19.
    EXPECT_EQ(issue.problems[1].column, 19);
    EXPECT_NE(issue.problems[1].message.find("blue on black"), std::string::npos);
}

TEST(KitCheck, ContrastRatioOfKnownPairs) {
    // The WCAG ratio, (lighter + 0.05) / (darker + 0.05) in relative luminance: white on black is
    // 1.05 / 0.05 = 21. Dark grey's 2.82 is under 3:1, which is why the test above expects a
    // warning for it.
    EXPECT_NEAR(contrastRatio(0xFFFFFF, 0x000000), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(0x555555, 0x000000), 2.82, 0.01);
    EXPECT_NEAR(contrastRatio(0x000000, 0x000000), 1.0, 0.001);
}

TEST(KitCheck, NoModuleIsASilentIssue) {
    const fs::path dir = templateFolder("kit-silent");
    // A missing module is allowed, while a broken one is an error, as faults() has it.
    fs::remove(dir / "music.mod");
    const IssueFolder issue = readIssueFolder(dir);
    EXPECT_FALSE(issue.errors()) << listed(issue);
    EXPECT_TRUE(issue.pack.module.empty());
}

}  // namespace
}  // namespace arblex::kit
