/*
 * Decodes a four-byte cell and applies it to a channel and its voice: sample first, then note,
 * then command. The sample must come first because it sets the finetune the note is looked up
 * with, and the block and length that triggerVoice copies into the voice. Some commands also
 * change how the note itself is handled, so the command is decoded before the note is played.
 */
#include "music/replayer/channel.h"

#include "music/module/module.h"
#include "music/replayer/effects.h"
#include "music/replayer/tables.h"
#include "music/state/engine.h"

namespace arblex {
namespace {

// A sample number above the layout's slots takes an empty slot's record.
void selectSample(ChannelState& c, Voice& v, uint8_t sampleNumber) {
    bool present = sampleNumber <= machine::music.moduleLayout.sampleSlots;
    SampleInfo info = present ? sampleInfo(sampleNumber) : SampleInfo{};
    v.sampleNumber = sampleNumber;
    c.sampleBlock = present ? machine::music.sampleBlocks[sampleNumber - 1] : 0;
    c.sampleLength = info.length;
    c.finetune = info.finetune & 0x0F;
    c.volume = limitVolume(info.volume);
    updateMixVolume(c, v, c.volume);
    // A repeat length below 4 words means no loop, marked by both bounds being 0.
    if (info.repeatLength < 4) {
        v.loopStart = 0;
        v.loopEnd = 0;
    } else {
        v.loopStart = static_cast<uint16_t>(info.repeatStart * 2);
        // Repeat values are in words, the bounds in bytes: start 100 and length 50 give 200 and
        // 297.
        v.loopEnd = static_cast<uint16_t>(info.repeatStart * 2 + info.repeatLength * 2 - 3);
    }
}

// The search answers periodColumns, one past the row, when the period is lower than all of the
// row's; the last column stands in.
uint8_t columnOrLast(const uint16_t* row, uint16_t period) {
    uint8_t column = firstColumnAtOrBelow(row, period);
    return column < periodColumns ? column : lastPeriodColumn;
}

// Note periods are read against finetune 0 and played in the channel's row.
void lookUpNote(ChannelState& c, uint16_t notePeriod) {
    c.period = periodRow(c.finetune)[columnOrLast(periodRow(0), notePeriod)];
}

// Only sets the goal for tonePorta and leaves the current period alone. Direction 1 lowers the
// period, 0 raises it, and a target of 0 means there is nothing to slide to.
void setPortaTarget(ChannelState& c, uint16_t notePeriod) {
    const uint16_t* row = periodRow(c.finetune);
    uint8_t column = columnOrLast(row, notePeriod);
    // Negative finetunes aim one column left, unlike the note itself (commands_test
    // "tone portamento target in finetune 8 lies one column left"; tecnoballz-termigator.mod).
    if ((c.finetune & 0x08) != 0 && column > 0) --column;
    c.portaTarget = row[column];
    c.portaDirection = 0;
    if (c.portaTarget == c.period) {
        c.portaTarget = 0;
    } else if (c.portaTarget < c.period) {
        c.portaDirection = 1;
    }
}

}  // namespace

void playRowChannel(ChannelState& c, Voice& v, const uint8_t* cell) {
    c.noteWord = static_cast<uint16_t>(cell[0] << 8 | cell[1]);
    c.commandWord = static_cast<uint16_t>(cell[2] << 8 | cell[3]);
    // The sample number is split over two bytes: the cell 11 AC 2C 20 holds sample 0x12 and period
    // 0x1AC, which is 428.
    auto sampleNumber = static_cast<uint8_t>((cell[0] & 0xF0) | cell[2] >> 4);
    auto notePeriod = static_cast<uint16_t>(c.noteWord & 0x0FFF);
    uint8_t command = commandOf(c);
    uint8_t extended = parameterOf(c) >> 4;
    if (sampleNumber != 0) selectSample(c, v, sampleNumber);
    if (notePeriod != 0) {
        // Has to happen before the lookup, or this note would still use the sample's own finetune.
        if (command == 0xE && extended == 0x5) c.finetune = parameterOf(c) & 0x0F;
        if (command == 0x3 || command == 0x5) {
            setPortaTarget(c, notePeriod);
        } else {
            lookUpNote(c, notePeriod);
            // The period is ready, but the trigger is left to extendedCommand, which fires it when
            // the tick reaches the parameter's low nibble; for 0 that is within this call.
            if (command == 0xE && extended == 0xD) {
                rowCommands(c, v);
                return;
            }
            if ((c.waveControl & 0x04) != 0) c.vibratoPosition = 0;
            if ((c.waveControl & 0x40) != 0) c.tremoloPosition = 0;
            triggerVoice(c, v);
        }
    }
    rowCommands(c, v);
}

// Takes effect on a voice only when updateMixVolume next runs for it.
void setChannelLevels() {
    for (ChannelState& channel : machine::music.channels) {
        channel.level = static_cast<uint8_t>(machine::music.playbackState.masterLevel & 0xFF);
    }
}

}  // namespace arblex
