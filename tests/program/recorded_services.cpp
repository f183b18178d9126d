/*
 * Provides fake platform, reader, content and music functions so that the driver can run without a
 * screen, keyboard or sound device. Calls that matter to a test are appended to driverLog in
 * order, with their arguments; input comes from the queues in driverScript, and printed text
 * gathers in printedText. All of this is global, so resetRecordedServices has to run before a
 * scenario is scripted. Control returns to the test through the exception exitProgram throws.
 */
#include "recorded_services.h"

#include <cstring>

#include "content/article_table.h"
#include "content/storage_blocks.h"
#include "content/stored_issue.h"
#include "content/stored_screens.h"
#include "dos/console.h"
#include "dos/keyboard.h"
#include "dos/memory.h"
#include "dos/process.h"
#include "music/player.h"
#include "music/sound/playback.h"
#include "pc/sound_output.h"
#include "pc/vga.h"
#include "reader/menu.h"
#include "reader/palette.h"
#include "reader/screen.h"
#include "reader/viewer.h"

namespace arblex {

DriverScript driverScript;
std::vector<std::string> driverLog;
std::string printedText;

namespace {
// The two screens have the same zeroed content; showScreen tells them apart by address alone.
TextScreen fakeMenu{};
TextScreen fakeExit{};
const uint8_t fakeBlock[16] = {};

void log(const std::string& entry) {
    driverLog.push_back(entry);
}
bool paletteIsZero(const Palette& p) {
    for (uint8_t b : p.bytes) {
        if (b != 0) return false;
    }
    return true;
}
}  // namespace

void resetRecordedServices() {
    driverScript = {};
    driverLog.clear();
    printedText.clear();
    menuState = MenuState{};
    // Starting from zero is what makes the first fadeIn of a run log fromBlack.
    std::memset(workingPalette.bytes, 0, sizeof workingPalette.bytes);
}

// Platform.
void setCursorShape(uint16_t shape) {
    log("setCursorShape " + std::to_string(shape));
}
void printText(const char* text) {
    // The text ends at the first '$', which is not kept. A '$' must be present, or strchr returns
    // null and the range is invalid.
    std::string s(text, std::strchr(text, '$'));
    printedText += s;
    log("printText");
}
uint8_t readKey() {
    // Calling front on an empty queue is undefined, so the script needs one key per call.
    uint8_t key = driverScript.keys.front();
    driverScript.keys.pop_front();
    log("readKey");
    return key;
}
bool pollKey(uint8_t&) {
    return false;
}
uint16_t programSegment() {
    return 0x0B00;
}
bool resizeProgramBlock(uint16_t psp, uint16_t paragraphs) {
    log("resizeProgramBlock " + std::to_string(psp) + " " + std::to_string(paragraphs));
    return true;
}
void setVideoMode(uint8_t mode) {
    log("setVideoMode " + std::to_string(mode));
}
void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
    log("setCursorPosition " + std::to_string(page) + " " + std::to_string(row) + " " +
        std::to_string(column));
}
void exitProgram(uint8_t code) {
    log("exitProgram " + std::to_string(code));
    // Throwing keeps the caller from running on past the exit and unwinds to the test, which reads
    // the code from the exception.
    throw ProgramExited{code};
}

// Reader.
Palette workingPalette{};
const Palette targetPalette{};
MenuState menuState;
void fadeOut(uint16_t n) {
    log("fadeOut " + std::to_string(n));
}
void fadeIn(uint16_t n, Palette& working, const Palette& target) {
    // Palettes are recognised by address, and fromBlack is judged from the working bytes as they
    // stand on entry.
    log(std::string("fadeIn ") + std::to_string(n) +
        (&working == &workingPalette ? " working" : " other") +
        (&target == &targetPalette ? " target" : " other") +
        (paletteIsZero(working) ? " fromBlack" : ""));
    // Marks the palette as lit, so a later fadeIn logs fromBlack only if something zeroed the
    // bytes in between. The fake blackPalette just logs and does not do so.
    std::memset(working.bytes, 1, sizeof working.bytes);
}
void blackPalette() {
    log("blackPalette");
}
void showScreen(const TextScreen& screen) {
    log(&screen == &fakeMenu   ? "showScreen menu"
        : &screen == &fakeExit ? "showScreen exit"
                               : "showScreen ?");
}
void runMenu() {
    // Leaves the choice in menuState, where runViewer picks it up for its log entry.
    menuState.selection = driverScript.selections.front();
    driverScript.selections.pop_front();
    log("runMenu");
}
void runViewer() {
    log("runViewer " + std::to_string(menuState.selection));
}

// Content.
const TextScreen& menuScreen = fakeMenu;
const TextScreen& exitScreen = fakeExit;
// The sizes add up to 190,400 bytes, or 11,900 paragraphs of 16, which the kept-memory test counts
// on. The data pointers share one 16-byte array, so the sizes are usable but the contents must not
// be read to that length.
const StorageBlock storageBlocks[storageBlockCount] = {
    {fakeBlock, 64000}, {fakeBlock, 48000}, {fakeBlock, 47520}, {fakeBlock, 30880}};
const TextScreen& issueMenuScreen() {
    return fakeMenu;
}
const TextScreen& issueExitScreen() {
    return fakeExit;
}
uint32_t storedIssueBytes() {
    uint32_t bytes = 0;
    for (const StorageBlock& block : storageBlocks) bytes += block.size;
    return bytes;
}
void buildArticleTable() {
    log("buildArticleTable");
}

// Music.
void startSoundOutput() {
    log("startSoundOutput");
}
void initPlayer(uint16_t forcedDevice) {
    log("initPlayer " + std::to_string(forcedDevice));
}
bool loadModule(const char* fileName, uint16_t& errorCode) {
    log(std::string("loadModule ") + fileName);
    // Reports a failed load with a nonzero code, so the music scenario follows the path of a song
    // that cannot be played.
    errorCode = 1;
    return false;
}
bool startPlayback() {
    log("startPlayback");
    return false;
}
bool releaseModule() {
    log("releaseModule");
    return true;
}

}  // namespace arblex
