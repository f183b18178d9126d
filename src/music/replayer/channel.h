// A row's cell on one channel: the sample it selects, the note it looks up and
// triggers; the command it carries runs through effects.h.
#pragma once
#include <cstdint>

#include "music/replayer/effects.h"

namespace arblex {

void playRowChannel(ChannelState& c, Voice& v, const uint8_t* cell);
// Every channel's level to the player's master level.
void setChannelLevels();

}  // namespace arblex
