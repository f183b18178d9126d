/*
 * Answers the hosts' questions about input and help text: hints and legends come from constant
 * tables, while a menu click is turned into the keys that would make the same choice.
 * titleClickKeys takes the highlighted title from the screen's cells, not from menuState, so its
 * answer fits what the reader sees. Art descriptions are one text with a line for each screen, and
 * useArtDescriptions swaps the whole text at once.
 */
#include "program/hands.h"

#include "content/art_descriptions.h"
#include "content/article_table.h"
#include "reader/keys.h"
#include "reader/menu.h"

namespace arblex {
namespace {

constexpr int columns = 80;
constexpr int viewerLinesPerNotch = 3;
constexpr uint8_t highlightAttribute = 0x0F;  // the menu's highlighted title, as drawMenu writes it

// Arrows and the dot are in code page 437 too, so that the window draws them in the VGA font.
constexpr LegendLine reader[] = {
    {"y / n", "at the start: music or silence"},
    {"\u2191 \u2193", "pick a title; in an article, a line"},
    {"PgUp PgDn", "a page of the article"},
    {"Enter", "read the picked article"},
    {"Esc", "back to the menu; in the menu, leave the issue"},
    {"wheel", "three lines in an article, one title in the menu"},
    {"click, tap", "a title opens it"},
    {"swipe, flick", "a line of the article or a title of the menu"},
    {"right button, back", "Esc"},
    {"M, speaker button", "sound on or off"},
    {"F1, ?, tap the hint", "this list"},
};
constexpr LegendLine window[] = {
    {"F11", "full screen"},
    {"F12", "a screenshot, arblex-000.png"},
};
constexpr LegendLine page[] = {
    {"text button", "the screen as text beside the picture"},
};

std::string& replacedDescriptions() {
    static std::string lines;
    return lines;
}
// A flag of its own, so that an empty replacement still counts: every screen is then described as
// "art", not in the built-in issue's words.
bool descriptionsReplaced = false;

}  // namespace

const char* sceneHint(Scene scene, HandsHost host) {
    switch (scene) {
        case Scene::question:
            return "y music, n silence";
        case Scene::menu:
            return "\u2191\u2193 pick \u00b7 Enter read \u00b7 Esc leave the issue";
        case Scene::viewer:
            return "\u2191\u2193 line \u00b7 PgUp PgDn page \u00b7 Esc back to the menu";
        case Scene::closing:
            // A window is not reloaded: the last screen stays until a key, a click or the close
            // button.
            return host == HandsHost::window ? "the end: a key or a click closes the window"
                                             : "the end: reload to read again";
    }
    return "";
}

std::span<const LegendLine> readerLegend() {
    return reader;
}

std::span<const LegendLine> hostLegend(HandsHost host) {
    if (host == HandsHost::window) return window;
    return page;
}

int wheelLines(Scene scene) {
    if (scene == Scene::viewer) return viewerLinesPerNotch;
    // One title in the menu; the question and the closing screen ignore the wheel.
    return scene == Scene::menu ? 1 : 0;
}

MenuTitles menuTitles() {
    return {menuFirstRow, menuFirstColumn, menuLines, titleLength};
}

std::vector<uint8_t> titleClickKeys(const uint8_t* textMemory, int row, int column) {
    std::vector<uint8_t> keys;
    const int line = row - menuFirstRow;
    if (line < 0 || line >= menuLines || column < menuFirstColumn ||
        column >= menuFirstColumn + titleLength)
        return keys;
    // The highlight is recognised by the attribute of each title's first cell. -1 remains when no
    // line has it, as when another screen is up, and no keys are sent.
    int highlighted = -1;
    for (int l = 0; l < menuLines; ++l) {
        // Two bytes a cell, the character and then its attribute, hence the `* 2 + 1` below.
        const int cell = (menuFirstRow + l) * columns + menuFirstColumn;
        if (textMemory[cell * 2 + 1] == highlightAttribute) highlighted = l;
    }
    if (highlighted < 0) return keys;
    const uint8_t scan = line > highlighted ? key::down : key::up;
    for (int i = 0; i < (line > highlighted ? line - highlighted : highlighted - line); ++i) {
        keys.push_back(0);
        keys.push_back(scan);
    }
    keys.push_back(key::enter);
    return keys;
}

std::string artDescription(int screen) {
    const std::string all = descriptionsReplaced ? replacedDescriptions() : issueArtDescriptions();
    size_t begin = 0;
    // Steps past one line end for each screen before the wanted one: screen 2 starts after the
    // second '\n'. Running out of lines leaves npos, which stops the loop and gives "art" below.
    for (int line = 0; line < screen && begin != std::string::npos; ++line) {
        begin = all.find('\n', begin);
        if (begin != std::string::npos) ++begin;
    }
    if (screen < 0 || begin == std::string::npos || begin >= all.size()) return "art";
    // On a last line with no '\n', find gives npos; the count is then huge and substr stops at the
    // end of the text.
    std::string line = all.substr(begin, all.find('\n', begin) - begin);
    // Lines may end in "\r\n"; the '\r' goes before the test for a blank line, which also yields
    // "art".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line.find_first_not_of(" \t") == std::string::npos ? "art" : line;
}

void useArtDescriptions(std::string lines) {
    replacedDescriptions() = std::move(lines);
    descriptionsReplaced = true;
}

int shownArticle() {
    return menuState.selection;
}

}  // namespace arblex
