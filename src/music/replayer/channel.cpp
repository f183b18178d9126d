#include "music/replayer/channel.h"

#include "music/module/module.h"
#include "music/replayer/song.h"
#include "music/replayer/tables.h"

namespace arblex {

ChannelState channels[4]{};

namespace {

constexpr uint16_t periodLimitLow = 113;
constexpr uint16_t periodLimitHigh = 856;
constexpr uint8_t maxVolume = 64;

uint8_t limitVolume(uint8_t volume) {
    return volume > maxVolume ? maxVolume : volume;
}

// A sample number above the layout's slots takes an empty slot's record.
void selectSample(ChannelState& c, Voice& v, uint8_t sampleNumber) {
    bool present = sampleNumber <= moduleLayout.sampleSlots;
    SampleInfo info = present ? sampleInfo(sampleNumber) : SampleInfo{};
    v.sampleNumber = sampleNumber;
    c.sampleBlock = present ? sampleBlocks[sampleNumber - 1] : 0;
    c.sampleLength = info.length;
    c.finetune = info.finetune & 0x0F;
    c.volume = limitVolume(info.volume);
    updateMixVolume(c, v, c.volume);
    if (info.repeatLength < 4) {
        v.loopStart = 0;
        v.loopEnd = 0;
    } else {
        v.loopStart = static_cast<uint16_t>(info.repeatStart * 2);
        v.loopEnd = static_cast<uint16_t>(info.repeatStart * 2 + info.repeatLength * 2 - 3);
    }
}

uint8_t columnOrLast(const uint16_t* row, uint16_t period) {
    uint8_t column = firstColumnAtOrBelow(row, period);
    return column < periodColumns ? column : lastPeriodColumn;
}

// Note periods are read against finetune 0 and played in the channel's row.
void lookUpNote(ChannelState& c, uint16_t notePeriod) {
    c.period = periodRow(c.finetune)[columnOrLast(periodRow(0), notePeriod)];
}

void setPortaTarget(ChannelState& c, uint16_t notePeriod) {
    const uint16_t* row = periodRow(c.finetune);
    uint8_t column = columnOrLast(row, notePeriod);
    if ((c.finetune & 0x08) != 0 && column > 0) --column;
    c.portaTarget = row[column];
    c.portaDirection = 0;
    if (c.portaTarget == c.period) {
        c.portaTarget = 0;
    } else if (c.portaTarget < c.period) {
        c.portaDirection = 1;
    }
}

void sampleOffset(ChannelState& c, Voice& v) {
    if (parameterOf(c) != 0) c.offsetMemory = parameterOf(c);
    auto offset = static_cast<uint16_t>(c.offsetMemory * 256);
    if (offset < v.end) {
        v.position = offset;
    } else {
        v.end = v.position;
    }
}

void positionJump(const ChannelState& c) {
    songState.songPosition = static_cast<uint8_t>(parameterOf(c) - 1);
    songState.targetRow = 0;
    songState.jumpRequest = 1;
}

void patternBreak(const ChannelState& c) {
    uint8_t parameter = parameterOf(c);
    auto row = static_cast<uint8_t>((parameter >> 4) * 10 + (parameter & 0x0F));
    songState.targetRow = row > 63 ? 0 : row;
    songState.jumpRequest = 1;
}

void setSpeed(const ChannelState& c) {
    uint8_t parameter = parameterOf(c);
    if (parameter >= 1 && parameter <= 31) {
        songState.speed = parameter;
        songState.tick = 0;
    }
}

void setVolume(ChannelState& c, Voice& v) {
    c.volume = limitVolume(parameterOf(c));
    updateMixVolume(c, v, c.volume);
}

void tickZeroCommands(ChannelState& c, Voice& v) {
    switch (commandOf(c)) {
        case 0x9:
            sampleOffset(c, v);
            break;
        case 0xB:
            positionJump(c);
            break;
        case 0xC:
            setVolume(c, v);
            break;
        case 0xD:
            patternBreak(c);
            break;
        case 0xE:
            extendedCommand(c, v);
            break;
        case 0xF:
            setSpeed(c);
            break;
        default:
            stepFromPeriod(c, v);
            break;
    }
}

void patternLoop(ChannelState& c, uint8_t argument) {
    if (argument == 0) {
        c.loopRow = static_cast<uint8_t>(songState.rowOffset / 16);
        return;
    }
    if (c.loopCount == 0) {
        c.loopCount = argument;
    } else if (--c.loopCount == 0) {
        return;
    }
    songState.targetRow = c.loopRow;
    songState.loopJump = 1;
}

}  // namespace

uint16_t periodToStep(uint16_t period) {
    return period == 0 ? 0 : static_cast<uint16_t>(mixTiming.stepConstant / period);
}

void playRowChannel(ChannelState& c, Voice& v, const uint8_t* cell) {
    c.noteWord = static_cast<uint16_t>(cell[0] << 8 | cell[1]);
    c.commandWord = static_cast<uint16_t>(cell[2] << 8 | cell[3]);
    auto sampleNumber = static_cast<uint8_t>((cell[0] & 0xF0) | cell[2] >> 4);
    auto notePeriod = static_cast<uint16_t>(c.noteWord & 0x0FFF);
    uint8_t command = commandOf(c);
    uint8_t extended = parameterOf(c) >> 4;
    if (sampleNumber != 0) selectSample(c, v, sampleNumber);
    if (notePeriod != 0) {
        if (command == 0xE && extended == 0x5) c.finetune = parameterOf(c) & 0x0F;
        if (command == 0x3 || command == 0x5) {
            setPortaTarget(c, notePeriod);
        } else {
            lookUpNote(c, notePeriod);
            if (command == 0xE && extended == 0xD) {
                tickZeroCommands(c, v);
                return;
            }
            if ((c.waveControl & 0x04) != 0) c.vibratoPosition = 0;
            if ((c.waveControl & 0x40) != 0) c.tremoloPosition = 0;
            triggerVoice(c, v);
        }
    }
    tickZeroCommands(c, v);
}

void extendedCommand(ChannelState& c, Voice& v) {
    uint8_t argument = parameterOf(c) & 0x0F;
    uint8_t tick = songState.tick;
    switch (parameterOf(c) >> 4) {
        case 0x1:
            if (tick == 0) portaUp(c, v, argument);
            break;
        case 0x2:
            if (tick == 0) portaDown(c, v, argument);
            break;
        case 0x3:
            c.glissInvert = static_cast<uint8_t>((c.glissInvert & 0xF0) | argument);
            break;
        case 0x4:
            c.waveControl = static_cast<uint8_t>((c.waveControl & 0xF0) | argument);
            break;
        case 0x5:
            c.finetune = argument;
            break;
        case 0x6:
            if (tick == 0) patternLoop(c, argument);
            break;
        case 0x7:
            c.waveControl = static_cast<uint8_t>((c.waveControl & 0x0F) | argument << 4);
            break;
        case 0x9:
            if (argument != 0 && tick % argument == 0) restartVoice(c, v);
            break;
        case 0xA:
            if (tick == 0) volumeUp(c, v, argument);
            break;
        case 0xB:
            if (tick == 0) volumeDown(c, v, argument);
            break;
        case 0xC:
            if (tick == argument) {
                c.volume = 0;
                updateMixVolume(c, v, 0);
            }
            break;
        case 0xD:
            if (tick == argument && c.noteWord != 0) triggerVoice(c, v);
            break;
        case 0xE:
            if (tick == 0 && songState.delayCount == 0) {
                songState.delayRequest = static_cast<uint8_t>(argument + 1);
            }
            break;
        default:
            break;  // E0x, E8x, EFx
    }
}

// The limits act on the low 12 bits; the top 4 bits ride along unchanged.
void portaUp(ChannelState& c, Voice& v, uint8_t amount) {
    c.period = static_cast<uint16_t>(c.period - amount);
    if ((c.period & 0x0FFF) < periodLimitLow) {
        c.period = static_cast<uint16_t>((c.period & 0xF000) | periodLimitLow);
    }
    v.step = periodToStep(c.period & 0x0FFF);
}

void portaDown(ChannelState& c, Voice& v, uint8_t amount) {
    c.period = static_cast<uint16_t>(c.period + amount);
    if ((c.period & 0x0FFF) >= periodLimitHigh) {
        c.period = static_cast<uint16_t>((c.period & 0xF000) | periodLimitHigh);
    }
    v.step = periodToStep(c.period & 0x0FFF);
}

void updateMixVolume(const ChannelState& c, Voice& v, uint8_t volume) {
    v.mixVolume = static_cast<uint8_t>((volume * c.level) >> 8);
}

void volumeUp(ChannelState& c, Voice& v, uint8_t amount) {
    auto volume = static_cast<uint8_t>(c.volume + amount);
    c.volume = volume >= maxVolume ? maxVolume : volume;
    updateMixVolume(c, v, c.volume);
}

void volumeDown(ChannelState& c, Voice& v, uint8_t amount) {
    c.volume = amount > c.volume ? 0 : static_cast<uint8_t>(c.volume - amount);
    updateMixVolume(c, v, c.volume);
}

void volumeSlide(ChannelState& c, Voice& v) {
    uint8_t parameter = parameterOf(c);
    if ((parameter >> 4) != 0) {
        volumeUp(c, v, parameter >> 4);
    } else {
        volumeDown(c, v, parameter & 0x0F);
    }
}

void triggerVoice(const ChannelState& c, Voice& v) {
    v.sampleBlock = c.sampleBlock;
    v.position = 0;
    v.end = static_cast<uint16_t>(c.sampleLength * 2);
    v.step = periodToStep(c.period);
}

void restartVoice(const ChannelState& c, Voice& v) {
    v.position = 0;
    v.end = static_cast<uint16_t>(c.sampleLength * 2);
}

}  // namespace arblex
