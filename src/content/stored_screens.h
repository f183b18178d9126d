// The title screen (holding the menu's frame) and the closing screen.
#pragma once
#include "content/text_screen.h"

namespace arblex {

extern const TextScreen& menuScreen;
extern const TextScreen& exitScreen;

}  // namespace arblex
