// The mouse in the reader's hand, and the title bar's hint: every gesture
// becomes the keystrokes the program already understands, and the hint
// follows the screen that is up. Nothing here changes the program's state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "program/scene.h"

namespace arblex {

// The title bar for the screen that is up: "ARBLEX 11/93", then its keys.
std::string windowTitle(Scene scene);

// Wheel notches (positive: away from the reader, up) as Up or Down keys:
// three lines a notch in the viewer, one title in the menu, nothing elsewhere.
std::vector<uint8_t> wheelKeys(Scene scene, int notches);

// A left click on a cell of the 80x25 picture, given the text memory shown:
// on one of the menu's four visible titles, the Ups or Downs from the
// highlighted one to it, then Enter; anywhere else nothing.
std::vector<uint8_t> clickKeys(Scene scene, const uint8_t* textMemory, int row, int column);

// The right button and the mouse's back button: Esc, in the menu and the viewer.
std::vector<uint8_t> backKeys(Scene scene);

}  // namespace arblex
