/*
 * Builds the decoder's key table by asking terminfo for the sequence of each cursor, editing and
 * function key and pairing it with a PC scan code. Without a usable entry the table is empty.
 */
#include "host/terminal/terminal_keys.h"

#include <curses.h>
#include <term.h>

namespace arblex {

std::vector<KeySequence> terminfoKeySequences() {
    std::vector<KeySequence> list;
    int status = 0;
    // A null name means $TERM. Passing &status makes a failure return here; with a null pointer
    // setupterm would print a message and exit.
    if (setupterm(nullptr, -1, &status) != OK) return list;
    struct Capability {
        const char* name;
        uint8_t scan;
    };
    static const Capability capabilities[] = {
        {"kcuu1", scanCode::up},    {"kcud1", scanCode::down},  {"kcub1", scanCode::left},
        {"kcuf1", scanCode::right}, {"kpp", scanCode::pageUp},  {"knp", scanCode::pageDown},
        {"khome", scanCode::home},  {"kend", scanCode::end},    {"kich1", scanCode::insert},
        {"kdch1", scanCode::del},   {"kf1", scanCode::f1},      {"kf2", scanCode::f1 + 1},
        {"kf3", scanCode::f1 + 2},  {"kf4", scanCode::f1 + 3},  {"kf5", scanCode::f1 + 4},
        {"kf6", scanCode::f1 + 5},  {"kf7", scanCode::f1 + 6},  {"kf8", scanCode::f1 + 7},
        {"kf9", scanCode::f1 + 8},  {"kf10", scanCode::f1 + 9},
    };
    for (const Capability& cap : capabilities) {
        char* value = tigetstr(const_cast<char*>(cap.name));
        // tigetstr returns null for an absent capability and -1 for a name that is not a string
        // capability.
        if (value != nullptr && value != reinterpret_cast<char*>(-1) && value[0] != '\0') {
            list.push_back({value, cap.scan});
        }
    }
    return list;
}

}  // namespace arblex
