/*
 * Runs runProgram against recording fakes and compares the ordered log of their calls with the
 * expected one. Each scenario goes through run, which clears the shared state, queues the key
 * presses and menu selections, and hands back the log. Expected logs are joined by concat from one
 * vector per phase, so a test spells out just what differs, such as the music steps or the menu
 * and viewer turns.
 */
#include <gtest/gtest.h>

#include "program/program.h"
#include "recorded_services.h"

namespace arblex {
namespace {

// The script must hold a key for each readKey and a selection for each runMenu, since the fakes
// take from the queues without checking. A normal run ends in the catch, because the fake
// exitProgram throws.
std::vector<std::string> run(std::deque<uint8_t> keys, std::deque<uint16_t> selections) {
    resetRecordedServices();
    // resetRecordedServices does not touch this flag, so a music test would otherwise leave it set
    // for the next run.
    soundOn = 0;
    driverScript.keys = std::move(keys);
    driverScript.selections = std::move(selections);
    try {
        runProgram();
    } catch (const ProgramExited& exited) {
        EXPECT_EQ(exited.code, 0);
    }
    return driverLog;
}

const std::vector<std::string> opening = {"setCursorShape 65535", "printText", "readKey",
                                          "printText"};
const std::vector<std::string> titleScreen = {"fadeOut 1", "buildArticleTable", "showScreen menu",
                                              "fadeIn 1 working target fromBlack"};
const std::vector<std::string> resetScreen = {"fadeOut 1", "setVideoMode 3", "blackPalette",
                                              "setCursorPosition 0 23 1"};
// The second fromBlack appears only if the working palette was zeroed again after the title fade,
// because the fake fadeIn leaves it filled with ones.
const std::vector<std::string> closing = {"showScreen exit", "fadeIn 1 working target fromBlack",
                                          "exitProgram 0"};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(Driver, NoMusicThenQuit) {
    auto log = run({'n'}, {255});
    EXPECT_EQ(log, concat({opening, titleScreen, {"runMenu"}, resetScreen, closing}));
    // 64 is the 62 characters of the sentence plus the two of the line end.
    EXPECT_EQ(printedText.substr(0, 64),
              "ARBLEX for 11/93 (Vol 1, Issue 1) Released December 1st, 1993.\n\r");
    EXPECT_NE(
        printedText.find("\n\r\n\rThis issue only has Soundblaster and Pro sound,\n\r"
                         "do you think your system can handle it? No, they will all laugh at you!"),
        std::string::npos);
}

TEST(Driver, MusicIsStartedBeforeTheFadeAndReleasedAfterTheScreenReset) {
    auto log = run({'Y'}, {255});
    // 2816 is 0x0B00, the segment the fake programSegment returns.
    std::string resize = "resizeProgramBlock 2816 " + std::to_string(keptProgramParagraphs());
    // The fake loadModule and startPlayback both report failure, yet the remaining steps,
    // releaseModule included, are still expected.
    EXPECT_EQ(log, concat({opening,
                           {"startSoundOutput", resize, "initPlayer 255", "loadModule arblex.mus",
                            "startPlayback"},
                           titleScreen,
                           {"runMenu"},
                           resetScreen,
                           {"releaseModule"},
                           closing}));
    EXPECT_EQ(soundOn, 1);
    EXPECT_NE(printedText.find("handle it? Yeah"), std::string::npos);
}

TEST(Driver, OnlyLowerAndUpperYMeanYes) {
    // The last key works out as 121 - 32 + 1 = 90, 'Z', the direct neighbour of 'Y'.
    for (uint8_t key : {uint8_t{'n'}, uint8_t{13}, uint8_t{27}, uint8_t{0}, uint8_t{'j'},
                        uint8_t{'y' - 32 + 1}}) {
        auto log = run({key}, {255});
        EXPECT_EQ(std::count(log.begin(), log.end(), "initPlayer 255"), 0) << int(key);
        EXPECT_EQ(std::count(log.begin(), log.end(), "releaseModule"), 0) << int(key);
    }
    auto log = run({'y'}, {255});
    EXPECT_EQ(std::count(log.begin(), log.end(), "releaseModule"), 1);
}

TEST(Driver, MenuAndViewerAlternateUntilEsc) {
    // Selection 255 ends the loop without a viewer call, so four selections give four menus and
    // three viewers.
    auto log = run({'n'}, {3, 12, 3, 255});
    EXPECT_EQ(log, concat({opening,
                           titleScreen,
                           {"runMenu", "runViewer 3", "runMenu", "runViewer 12", "runMenu",
                            "runViewer 3", "runMenu"},
                           resetScreen,
                           closing}));
}

TEST(Driver, KeepsTheWholeProgramImagePlusTwoParagraphs) {
    // PSP, code and the 190,400 bytes of stored screens, then the two spare.
    EXPECT_EQ(keptProgramParagraphs(), 0x10 + 0x400 + 11900 + 2);
}

}  // namespace
}  // namespace arblex
