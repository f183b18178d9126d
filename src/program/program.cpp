/*
 * Runs the issue from the start-up question to exit: the answer decides whether music starts, then
 * the menu and the viewer alternate until the menu reports Esc. The menu and the viewer share
 * menuState, and the hosts follow progress through currentScene and fadeRunning. A pack's name and
 * start-up lines must be set before runProgram, which prints the start-up text once at its
 * beginning.
 */
#include "program/program.h"

#include "content/article_table.h"
#include "content/stored_issue.h"
#include "dos/console.h"
#include "dos/keyboard.h"
#include "dos/memory.h"
#include "dos/process.h"
#include "music/player.h"
#include "music/sound/playback.h"
#include "pc/sound_output.h"
#include "pc/vga.h"
#include "program/program_memory.h"
#include "program/scene.h"
#include "reader/menu.h"
#include "reader/palette.h"
#include "reader/screen.h"
#include "reader/viewer.h"

namespace arblex {
namespace {

constexpr uint16_t hiddenCursor = 0xFFFF;
constexpr uint16_t quitSelection = 255;

void startMusic() {
    printText("Yeah$");
    soundOn = 1;
    startSoundOutput();  // the host's sound hardware appears before the player looks for it
    // Before loadModule, since the module goes into the memory that this frees.
    resizeProgramBlock(programSegment(), keptProgramParagraphs());
    initPlayer(255);
    uint16_t errorCode = 0;
    loadModule(musicFileName, errorCode);  // a missing song only means silence
    startPlayback();
}

}  // namespace

uint8_t soundOn = 0;

const char startupText[] =
    "ARBLEX for 11/93 (Vol 1, Issue 1) Released December 1st, 1993.\n\r"
    "Coded by Nullstep of ARBLEX, in 100% assembly-free C++\n\r"
    "\n\r"
    "This issue only has Soundblaster and Pro sound,\n\r"
    "do you think your system can handle it? $";

const char musicFileName[] = "arblex.mus";

namespace {
std::string packedStartupText;  // empty: the built-in text
std::string packedIssueName;
}  // namespace

void useIssueName(const std::string& name) {
    packedIssueName = name;
}

const std::string& carriedIssueName() {
    return packedIssueName;
}

void useStartupLines(const std::string& first, const std::string& second) {
    // The question and its line ends stay: only the lines before the blank one change.
    const std::string builtIn = startupText;
    // Finds the end of the second built-in line, where a blank line follows. The kept tail starts
    // with that line end, so `second` needs none of its own. startupText must keep its blank line:
    // without it find gives npos and substr throws.
    const size_t question = builtIn.find("\n\r\n\r");
    packedStartupText = first + "\n\r" + second + builtIn.substr(question);
}

const char* issueStartupText() {
    // Once useStartupLines has run, the text is never empty, even for two empty lines, because it
    // holds the question. The pointer holds until the lines are set again.
    return packedStartupText.empty() ? startupText : packedStartupText.c_str();
}

uint16_t keptProgramParagraphs() {
    return keptParagraphsFor(storedIssueBytes());
}

void runProgram() {
    currentScene = Scene::question;
    setCursorShape(hiddenCursor);
    printText(issueStartupText());
    uint8_t answer = readKey();
    if (answer == 'y' || answer == 'Y') {
        startMusic();
    } else {
        printText("No, they will all laugh at you!$");
    }
    currentScene = Scene::menu;  // answered: the host's own keys may act from here
    // The flag goes up before each fade and down straight after it, so hosts see it true for the
    // fade alone.
    fadeRunning = true;
    fadeOut(1);
    fadeRunning = false;
    buildArticleTable();
    // Copied in while the palette is faded out, so the menu appears only as fadeIn raises the
    // colours.
    showScreen(issueMenuScreen());
    fadeRunning = true;
    fadeIn(1, workingPalette, targetPalette);
    fadeRunning = false;

    for (;;) {
        currentScene = Scene::menu;
        runMenu();
        // Esc in the menu leaves 255 here. It must be caught before runViewer, which uses the
        // selection as an index into the article table.
        if (menuState.selection == quitSelection) break;
        currentScene = Scene::viewer;
        runViewer();
    }

    fadeRunning = true;
    fadeOut(1);
    fadeRunning = false;
    setVideoMode(3);
    // Black before the closing screen is copied in, so that it too appears only through its fade.
    blackPalette();
    setCursorPosition(0, 23, 1);
    if (soundOn == 1) releaseModule();
    showScreen(issueExitScreen());
    currentScene = Scene::closing;
    // The first fadeIn raised this palette to its target, and fadeOut lowers only the display's
    // colours. Without the reset, the last fade would have nothing left to raise.
    for (uint8_t& byte : workingPalette.bytes) byte = 0;
    fadeRunning = true;
    fadeIn(1, workingPalette, targetPalette);
    fadeRunning = false;
    exitProgram(0);
}

}  // namespace arblex
