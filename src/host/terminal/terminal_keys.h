// The key sequences the terminal's terminfo entry names, as the decoder wants them.
#pragma once
#include <vector>

#include "host/terminal/key_decoder.h"

namespace arblex {

std::vector<KeySequence> terminfoKeySequences();

}  // namespace arblex
