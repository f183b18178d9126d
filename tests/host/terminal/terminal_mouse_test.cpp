// The terminal's mouse: the query's answers taken out of input, and SGR
// reports as the keys they stand for.
#include "host/terminal/terminal_mouse.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace arblex {
namespace {

std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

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
        reader.flush(keys);
        EXPECT_EQ(std::string(keys.begin(), keys.end()), c.keys) << c.what;
    }
}

TEST(TerminalMouse, ReportsBecomeTheKeysTheyStandFor) {
    // The menu as drawn, its second title highlighted.
    std::array<uint8_t, 4000> menu{};
    for (int line = 0; line < 4; ++line)
        menu[((15 + line) * 80 + 25) * 2 + 1] = line == 1 ? 0x0F : 0x08;
    struct Case {
        const char* what;
        Scene scene;
        std::string input;
        std::vector<uint8_t> codes;
        std::string rest;
    };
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
    const auto first = bytesOf("\x1b[<65;4"), second = bytesOf("0;10M");
    reports.feed(first.data(), first.size(), Scene::menu, menu.data(), rest, codes);
    EXPECT_TRUE(codes.empty() && rest.empty());
    reports.feed(second.data(), second.size(), Scene::menu, menu.data(), rest, codes);
    EXPECT_EQ(codes, (std::vector<uint8_t>{0, 80}));
    EXPECT_TRUE(rest.empty());
}

}  // namespace
}  // namespace arblex
