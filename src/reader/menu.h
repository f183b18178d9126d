// The article menu: four titles at a time inside the title screen's frame.
#pragma once
#include <cstdint>

namespace arblex {

// Kept from one visit of the menu to the next.
struct MenuState {
    uint16_t selection = 0;     // the highlighted article; 255 after Esc
    uint16_t firstVisible = 0;  // the article on the first menu line
    uint16_t lastItem = 12;
};
extern MenuState menuState;

constexpr int menuFirstRow = 15;
constexpr int menuFirstColumn = 25;
constexpr int menuLines = 4;

void drawMenu();
// Runs until Enter (selection holds the article) or Esc (selection 255).
void runMenu();

}  // namespace arblex
