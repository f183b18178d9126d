// Prints the window's F1 panel as it is drawn, back in UTF-8, one entry a
// line: the keys, a tab, what they do. The page's test holds the page's
// legend against it.
#include <cstdio>

#include "host/window/help_panel.h"
#include "pc/cp437.h"

int main() {
    for (const arblex::HelpEntry& entry : arblex::helpPanelEntries()) {
        std::string line;
        for (const char c : entry.keys) line += arblex::cp437Utf8(static_cast<uint8_t>(c));
        line += '\t';
        for (const char c : entry.what) line += arblex::cp437Utf8(static_cast<uint8_t>(c));
        std::printf("%s\n", line.c_str());
    }
    return 0;
}
