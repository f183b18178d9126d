// The mouse in the reader's hand, and the title bar's hint: every gesture
// becomes the keystrokes the program already understands, and the hint
// follows the screen that is up. What each screen offers comes from the
// program's hands record; nothing here changes the program's state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "program/scene.h"

namespace arblex {

// What the title bar says beside the hint.
struct TitleState {
    std::string issueName;  // a kit issue's name; empty: the built-in issue
    bool muted = false;
};

// The title bar for the screen that is up: "ARBLEX 11/93" (or the issue's
// name), then its keys, and "muted" while the sound is off.
std::string windowTitle(Scene scene, const TitleState& state = {});
// The same in ASCII, for the legacy WM_NAME a window manager reads as Latin-1.
std::string asciiWindowTitle(const std::string& utf8);

// Wheel notches (positive: away from the reader, up) as Up or Down keys:
// as many lines or titles a notch as the hands record says, nothing elsewhere.
std::vector<uint8_t> wheelKeys(Scene scene, int notches);

// A left click on a cell of the 80x25 picture, given the text memory shown:
// on one of the menu's four visible titles, the Ups or Downs from the
// highlighted one to it, then Enter; anywhere else nothing.
std::vector<uint8_t> clickKeys(Scene scene, const uint8_t* textMemory, int row, int column);

// The right button and the mouse's back button: Esc, in the menu and the viewer.
std::vector<uint8_t> backKeys(Scene scene);

}  // namespace arblex
