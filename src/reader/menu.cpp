/*
 * Shows a window of article titles and moves the highlight with the arrow keys. runMenu redraws
 * before each key wait and leaves its result in menuState.selection, which the viewer reads next.
 */
#include "reader/menu.h"

#include "content/article_table.h"
#include "reader/keys.h"
#include "reader/palette.h"
#include "reader/screen.h"

namespace arblex {
namespace {

constexpr uint8_t dimAttribute = 0x08;
constexpr uint8_t highlightAttribute = 0x0F;

}  // namespace

MenuState menuState;

void drawMenu() {
    for (int line = 0; line < menuLines; ++line) {
        uint16_t article = static_cast<uint16_t>(menuState.firstVisible + line);
        uint8_t attribute = article == menuState.selection ? highlightAttribute : dimAttribute;
        const uint8_t* title = articleTable.title[article];
        for (int k = 0; k < titleLength; ++k) {
            putCell(menuFirstRow + line, menuFirstColumn + k, title[k], attribute);
        }
    }
}

void runMenu() {
    MenuState& m = menuState;
    for (;;) {
        drawMenu();
        waitRetrace(1);
        uint8_t code = pollUntilKey();
        if (code == key::up) {
            // At either end of the list the key changes nothing, and the loop starts again with a
            // redraw.
            if (m.selection == 0) continue;
            --m.selection;
        } else if (code == key::down) {
            if (m.selection == m.lastItem) continue;
            ++m.selection;
        }
        if (code == key::enter) return;
        if (code == key::escape) {
            m.selection = 255;
            return;
        }
        // Keeps the highlight inside the four visible lines. With firstVisible 0, moving from 3 to
        // 4 makes firstVisible 1; one step is enough because the selection moves by one.
        if (static_cast<int16_t>(m.selection) > static_cast<int16_t>(m.firstVisible + 3)) {
            ++m.firstVisible;
        } else if (static_cast<int16_t>(m.selection) < static_cast<int16_t>(m.firstVisible)) {
            --m.firstVisible;
        }
    }
}

}  // namespace arblex
