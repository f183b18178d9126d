#include "music/replayer/effects.h"

#include "music/replayer/song.h"
#include "music/replayer/tables.h"

namespace arblex {
namespace {

bool firstHalf(uint8_t position) {
    return position < 128;
}

// A column past the row's end plays the row's last column.
void arpeggio(const ChannelState& c, Voice& v) {
    uint8_t phase = songState.tick % 3;
    if (phase == 0) {
        stepFromPeriod(c, v);
        return;
    }
    uint8_t parameter = parameterOf(c);
    uint8_t semitones = phase == 1 ? parameter >> 4 : parameter & 0x0F;
    const uint16_t* row = periodRow(c.finetune);
    uint8_t column = firstColumnAtOrBelow(row, c.period);
    if (column >= periodColumns) return;
    column = static_cast<uint8_t>(column + semitones);
    v.step = periodToStep(row[column > lastPeriodColumn ? lastPeriodColumn : column]);
}

void tonePorta(ChannelState& c, Voice& v, bool updateSpeed) {
    if (updateSpeed && parameterOf(c) != 0) c.portaSpeed = parameterOf(c);
    if (c.portaTarget == 0) return;
    if (c.portaDirection == 0) {
        c.period = static_cast<uint16_t>(c.period + c.portaSpeed);
        if (!(static_cast<int16_t>(c.portaTarget) > static_cast<int16_t>(c.period))) {
            c.period = c.portaTarget;
            c.portaTarget = 0;
        }
    } else {
        c.period = static_cast<uint16_t>(c.period - c.portaSpeed);
        if (!(static_cast<int16_t>(c.portaTarget) < static_cast<int16_t>(c.period))) {
            c.period = c.portaTarget;
            c.portaTarget = 0;
        }
    }
    uint16_t heard = c.period;
    if ((c.glissInvert & 0x0F) != 0) {
        const uint16_t* row = periodRow(c.finetune);
        uint8_t column = firstColumnAtOrBelow(row, c.period);
        heard = row[column < periodColumns ? column : lastPeriodColumn];
    }
    v.step = periodToStep(heard);
}

// A non-zero nibble of the parameter replaces the stored speed or depth.
uint8_t updatedMemory(uint8_t memory, uint8_t parameter) {
    if ((parameter & 0x0F) != 0)
        memory = static_cast<uint8_t>((memory & 0xF0) | (parameter & 0x0F));
    if ((parameter & 0xF0) != 0)
        memory = static_cast<uint8_t>((memory & 0x0F) | (parameter & 0xF0));
    return memory;
}

void vibrato(ChannelState& c, Voice& v, bool updateCommand) {
    if (updateCommand) c.vibratoCommand = updatedMemory(c.vibratoCommand, parameterOf(c));
    uint8_t magnitude = waveValue(c.vibratoPosition, c.waveControl & 0x03);
    auto delta = static_cast<uint16_t>(((c.vibratoCommand & 0x0F) * magnitude) >> 7);
    auto heard =
        static_cast<uint16_t>(firstHalf(c.vibratoPosition) ? c.period + delta : c.period - delta);
    v.step = periodToStep(heard);
    c.vibratoPosition = static_cast<uint8_t>(c.vibratoPosition + (c.vibratoCommand >> 4) * 4);
}

void tremolo(ChannelState& c, Voice& v) {
    c.tremoloCommand = updatedMemory(c.tremoloCommand, parameterOf(c));
    uint8_t magnitude = waveValue(c.tremoloPosition, (c.waveControl >> 4) & 0x03);
    int delta = ((c.tremoloCommand & 0x0F) * magnitude) >> 6;
    int volume = firstHalf(c.tremoloPosition) ? c.volume + delta : c.volume - delta;
    if (volume < 0) volume = 0;
    if (volume > 64) volume = 64;
    updateMixVolume(c, v, static_cast<uint8_t>(volume));
    c.tremoloPosition = static_cast<uint8_t>(c.tremoloPosition + (c.tremoloCommand >> 4) * 4);
}

}  // namespace

uint8_t waveValue(uint8_t position, uint8_t waveform) {
    uint8_t index = (position >> 2) & 31;
    switch (waveform & 0x03) {
        case 0:
            return vibratoTable[index];
        case 1:
            return static_cast<uint8_t>(firstHalf(position) ? index * 8 : 255 - index * 8);
        default:
            return 255;
    }
}

void tickEffects(ChannelState& c, Voice& v) {
    uint8_t command = commandOf(c);
    if (command == 0 && parameterOf(c) == 0) {
        stepFromPeriod(c, v);
        return;
    }
    switch (command) {
        case 0x0:
            arpeggio(c, v);
            break;
        case 0x1:
            portaUp(c, v, parameterOf(c));
            break;
        case 0x2:
            portaDown(c, v, parameterOf(c));
            break;
        case 0x3:
            tonePorta(c, v, true);
            break;
        case 0x4:
            vibrato(c, v, true);
            break;
        case 0x5:
            tonePorta(c, v, false);
            volumeSlide(c, v);
            break;
        case 0x6:
            vibrato(c, v, false);
            volumeSlide(c, v);
            break;
        case 0xE:
            extendedCommand(c, v);
            break;
        default:
            stepFromPeriod(c, v);
            if (command == 0x7) tremolo(c, v);
            if (command == 0xA) volumeSlide(c, v);
            break;
    }
}

}  // namespace arblex
