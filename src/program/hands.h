// What each screen offers the reader's hands, in one place for every host:
// the hint line, the key and gesture legend, which cells open which menu
// title and how far a wheel notch goes. The window, its F1 panel and the page
// (through its exports) read it; none of them reads the reader itself.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "program/scene.h"

namespace arblex {

// The hosts that show the record; they differ only where the host itself does.
enum class HandsHost : uint8_t { window, page };

// The hint line for the screen that is up (UTF-8).
const char* sceneHint(Scene scene, HandsHost host);

// One line of the legend: the keys or the gesture, then what it does (UTF-8).
struct LegendLine {
    const char* keys;
    const char* what;
};
// The reader's keys and gestures, the same in every host; then the host's own.
std::span<const LegendLine> readerLegend();
std::span<const LegendLine> hostLegend(HandsHost host);

// Lines (the viewer) or titles (the menu) one wheel notch moves; 0 where the
// wheel does nothing.
int wheelLines(Scene scene);

// The menu's four visible titles on the 80x25 screen, as the reader lays them out.
struct MenuTitles {
    int firstRow;
    int firstColumn;
    int lines;
    int length;
};
MenuTitles menuTitles();

// A left click or a tap on cell (row, column) of the menu whose cells are
// `textMemory` (4000 bytes): the Ups or Downs from the highlighted title to
// the one under it, then Enter, as DOS key codes (0 then the scan code for an
// extended key). Empty off the titles, or when the cells are not the menu as
// drawn: better nothing than a guess.
std::vector<uint8_t> titleClickKeys(const uint8_t* textMemory, int row, int column);

// What the art of a screen shows, in words: screens 0 to 12 are the articles,
// 13 the menu and 14 the closing screen. "art" where no description is given.
constexpr int menuScreenIndex = 13;
constexpr int closingScreenIndex = 14;
std::string artDescription(int screen);
// A kit issue's descriptions in place of the built-in issue's (the same lines).
void useArtDescriptions(std::string lines);

// The article the viewer shows (or last showed), for hosts that run on the
// foreground's own thread (the page); a threaded host would race the reader.
int shownArticle();

}  // namespace arblex
