// The window's title bar and its mouse, from the hands record.
#include "host/window/window_gestures.h"

#include <gtest/gtest.h>

namespace arblex {
namespace {

// Each row checks two steps in a chain: the title built from scene and state, then its ASCII form
// made from that finished title, so a wrong first step usually fails both checks.
TEST(WindowTitle, SaysTheIssueTheHintAndTheMute) {
    struct Case {
        const char* what;
        Scene scene;
        TitleState state;
        const char* utf8;
        const char* ascii;
    };
    // An empty issue name falls back to "ARBLEX 11/93". Control bytes are dropped but the
    // printable ones between them stay, so ESC and BEL vanish while "]0;x" remains. In the ASCII
    // form a character with no substitute becomes one "?", even when it takes two bytes in UTF-8,
    // as the e-acute does.
    const Case cases[] = {
        {"the built-in issue's question",
         Scene::question,
         {},
         "ARBLEX 11/93 \u2014 y music, n silence",
         "ARBLEX 11/93 - y music, n silence"},
        {"the menu",
         Scene::menu,
         {},
         "ARBLEX 11/93 \u2014 \u2191\u2193 pick \u00b7 Enter read \u00b7 Esc leave the issue",
         "ARBLEX 11/93 - Up/Dn pick | Enter read | Esc leave the issue"},
        {"muted in an article",
         Scene::viewer,
         {"", true},
         "ARBLEX 11/93 \u2014 \u2191\u2193 line \u00b7 PgUp PgDn page \u00b7 Esc back to the menu "
         "\u00b7 muted",
         "ARBLEX 11/93 - Up/Dn line | PgUp PgDn page | Esc back to the menu | muted"},
        {"a kit issue",
         Scene::question,
         {"Night Shift 04/27", false},
         "Night Shift 04/27 \u2014 y music, n silence",
         "Night Shift 04/27 - y music, n silence"},
        {"a kit issue's name with control bytes",
         Scene::closing,
         {"Bad\x1b]0;x\x07 Name", false},
         "Bad]0;x Name \u2014 the end: a key or a click closes the window",
         "Bad]0;x Name - the end: a key or a click closes the window"},
        {"a name beyond ASCII",
         Scene::question,
         {"Caf\u00e9", false},
         "Caf\u00e9 \u2014 y music, n silence",
         "Caf? - y music, n silence"},
    };
    for (const Case& c : cases) {
        const std::string title = windowTitle(c.scene, c.state);
        EXPECT_EQ(title, c.utf8) << c.what;
        EXPECT_EQ(asciiWindowTitle(title), c.ascii) << c.what;
    }
}

TEST(WindowGestures, WheelAndBackFollowTheScreen) {
    // An arrow key is two bytes, 0 and then its scan code: 72 is Up, 80 is Down. One notch in the
    // viewer gives three such pairs.
    const std::vector<uint8_t> threeUps = {0, 72, 0, 72, 0, 72};
    EXPECT_EQ(wheelKeys(Scene::viewer, 1), threeUps);
    // The sign picks the direction, and the menu moves one title a notch, so -2 gives two Downs.
    EXPECT_EQ(wheelKeys(Scene::menu, -2), (std::vector<uint8_t>{0, 80, 0, 80}));
    // The question must get no bytes from the wheel, since a stray key there could count as an
    // answer.
    EXPECT_TRUE(wheelKeys(Scene::question, 1).empty());
    EXPECT_TRUE(wheelKeys(Scene::closing, -1).empty());
    // Esc is the single byte 27, with no leading 0.
    EXPECT_EQ(backKeys(Scene::viewer), std::vector<uint8_t>{27});
    EXPECT_TRUE(backKeys(Scene::question).empty());
}

}  // namespace
}  // namespace arblex
