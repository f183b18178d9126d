// arblex-kit's reading of a maker's folder: the template is sound, and each
// fault is reported at its file, row and column, all of them in one run.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "issue_folder.h"
#include "kit_fixture.h"
#include "picture_checks.h"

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
    for (int r = 0; r < rows; ++r) out += "row " + std::to_string(r + 1) + "\r\n";
    return out;
}

std::string screenWith(int row, int column, const std::string& text) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H" + text;
}

struct Fault {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* file;
    int row, column;
    const char* expected;  // in the message
};

const std::vector<Fault>& faults() {
    static const std::vector<Fault> list = {
        {"an unknown sequence",
         [](const fs::path& d) {
             writeFile(d / "articles/02.ans", ans(rowsOfText(30) + "ab\x1b[3z"));
         },
         "articles/02.ans", 31, 3, "unsupported sequence ESC[3z"},
        {"an article of 24 rows",
         [](const fs::path& d) { writeFile(d / "articles/04.ans", ans(rowsOfText(24))); },
         "articles/04.ans", 24, 1, "25 to 194 rows"},
        {"an article of 195 rows",
         [](const fs::path& d) { writeFile(d / "articles/05.ans", ans(rowsOfText(195))); },
         "articles/05.ans", 195, 1, "25 to 194 rows"},
        {"blink",
         [](const fs::path& d) {
             writeFile(d / "articles/06.ans", ans(rowsOfText(26) + "\x1b[2;5Hx\x1b[5mblink"));
         },
         "articles/06.ans", 2, 6, "bit 7"},
        {"a picture wider than 80",
         [](const fs::path& d) {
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

bool reported(const IssueFolder& issue, const Fault& fault) {
    for (const Problem& p : issue.problems) {
        if (p.file == fault.file && p.row == fault.row && p.column == fault.column && !p.warning &&
            p.message.find(fault.expected) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(KitCheck, TheTemplateIsReadyToBuild) {
    const IssueFolder issue = readIssueFolder(templateFolder("kit-template"));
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
        fs::remove_all(dir);
    }
}

TEST(KitCheck, AllFaultsInOneRun) {
    const fs::path dir = templateFolder("kit-faults");
    // Those that touch different files, so that each still stands.
    std::set<std::string> touched;
    std::vector<const Fault*> applied;
    for (const Fault& fault : faults()) {
        if (!touched.insert(fault.file).second) continue;
        fault.make(dir);
        applied.push_back(&fault);
    }
    const IssueFolder issue = readIssueFolder(dir);
    for (const Fault* fault : applied) {
        EXPECT_TRUE(reported(issue, *fault)) << fault->name << "; found:\n" << listed(issue);
    }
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
    EXPECT_EQ(issue.problems[1].column, 19);
    EXPECT_NE(issue.problems[1].message.find("blue on black"), std::string::npos);
}

TEST(KitCheck, ContrastRatioOfKnownPairs) {
    EXPECT_NEAR(contrastRatio(0xFFFFFF, 0x000000), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(0x555555, 0x000000), 2.82, 0.01);
    EXPECT_NEAR(contrastRatio(0x000000, 0x000000), 1.0, 0.001);
}

TEST(KitCheck, NoModuleIsASilentIssue) {
    const fs::path dir = templateFolder("kit-silent");
    fs::remove(dir / "music.mod");
    const IssueFolder issue = readIssueFolder(dir);
    EXPECT_FALSE(issue.errors()) << listed(issue);
    EXPECT_TRUE(issue.pack.module.empty());
}

}  // namespace
}  // namespace arblex::kit
