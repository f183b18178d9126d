// What the door tests wait for: the screens as a caller sees them.
#pragma once
#include <chrono>

#include "vterm_screen.h"

namespace arblex {

using namespace std::chrono_literals;

// Long enough for a machine with every core busy.
constexpr auto guard = 60s;

inline bool menuShown(const VtermScreen& s) {
    return s.rowText(15).find("How we actually score ansis") != std::string::npos;
}

inline bool closingShown(const VtermScreen& s) {
    return s.rowText(10).find("thanks for reading") != std::string::npos;
}

}  // namespace arblex
