/*
 * Maps mouse gestures to key codes and scenes to title text, from the arguments alone. The scene
 * decides first whether a gesture means anything; an empty result means no key is sent. A click
 * also reads the text memory, since the highlighted title is known here only by its colour on the
 * screen.
 */
#include "host/window/window_gestures.h"

#include "content/article_table.h"
#include "host/common/scan_codes.h"
#include "reader/menu.h"

namespace arblex {
namespace {

constexpr int viewerLinesPerNotch = 3;
constexpr uint8_t highlightAttribute = 0x0F;  // the menu's highlighted title
constexpr uint8_t enterKey = 13, escapeKey = 27;

// An extended key is two bytes, 0 and then the scan code, so the pair must stay together and in
// this order.
void addExtended(std::vector<uint8_t>& keys, uint8_t scan, int times) {
    for (int i = 0; i < times; ++i) {
        keys.push_back(0);
        keys.push_back(scan);
    }
}

bool reading(Scene scene) {
    return scene == Scene::menu || scene == Scene::viewer;
}

}  // namespace

std::string windowTitle(Scene scene) {
    const char* hint = "";
    switch (scene) {
        case Scene::question:
            hint = "y music, n silence";
            break;
        case Scene::menu:
            hint = "\u2191\u2193 pick \u00b7 Enter read \u00b7 Esc leave the issue";
            break;
        case Scene::viewer:
            hint = "\u2191\u2193 line \u00b7 PgUp PgDn page \u00b7 Esc back to the menu";
            break;
        case Scene::closing:
            // A window is not reloaded: the last screen stays until a key or the close button.
            hint = "the end: any key closes the window";
            break;
    }
    // A scene without a case above leaves the hint empty, and the title ends after the dash.
    return std::string("ARBLEX 11/93 \u2014 ") + hint;
}

std::vector<uint8_t> wheelKeys(Scene scene, int notches) {
    std::vector<uint8_t> keys;
    if (!reading(scene) || notches == 0) return keys;
    const int lines = scene == Scene::viewer ? viewerLinesPerNotch : 1;
    // Two notches towards the reader in the viewer, -2, make 2 * 3 = 6 Downs, which is 12 bytes.
    const int count = (notches < 0 ? -notches : notches) * lines;
    addExtended(keys, notches > 0 ? scanCode::up : scanCode::down, count);
    return keys;
}

std::vector<uint8_t> clickKeys(Scene scene, const uint8_t* textMemory, int row, int column) {
    std::vector<uint8_t> keys;
    if (scene != Scene::menu) return keys;
    const int line = row - menuFirstRow;
    if (line < 0 || line >= menuLines || column < menuFirstColumn ||
        column >= menuFirstColumn + titleLength)
        return keys;
    int highlighted = -1;
    for (int l = 0; l < menuLines; ++l) {
        const int cell = (menuFirstRow + l) * 80 + menuFirstColumn;
        // Each cell is a character byte and then its attribute. Only a title's first cell is
        // looked at, and if several match the lowest line wins.
        if (textMemory[cell * 2 + 1] == highlightAttribute) highlighted = l;
    }
    if (highlighted < 0) return keys;  // not the menu as drawn: better nothing than a guess
    if (line > highlighted) addExtended(keys, scanCode::down, line - highlighted);
    if (line < highlighted) addExtended(keys, scanCode::up, highlighted - line);
    keys.push_back(enterKey);
    return keys;
}

std::vector<uint8_t> backKeys(Scene scene) {
    if (!reading(scene)) return {};
    return {escapeKey};
}

}  // namespace arblex
