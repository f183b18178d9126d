/*
 * Turns a channel's command into changes to its period, volume and finetune and to the voice that
 * sounds. rowCommands serves the tick on which a row is fetched and tickEffects the other ticks,
 * including the first tick of a delayed repeat; both pass command E to extendedCommand, which
 * tells ticks apart by songState.tick. Commands that steer the song only leave requests in
 * songState, which the sequencer settles after the row. Arpeggio, vibrato and tremolo write just
 * the voice's step or mix volume, so the channel's stored period and volume survive them.
 */
#include "music/replayer/effects.h"

#include "music/replayer/tables.h"
#include "music/state/engine.h"

namespace arblex {
namespace {

// portaUp tests against the first limit and portaDown against the second; tonePorta uses neither
// and ends at its target.
constexpr uint16_t periodLimitLow = 113;
constexpr uint16_t periodLimitHigh = 856;
constexpr uint8_t maxVolume = 64;

// An offset at or past the end ends the sample, where some players clamp it
// (commands_test "9xx at the sample's end ends it at once").
void sampleOffset(ChannelState& c, Voice& v) {
    // A zero parameter repeats the last offset: after 910, a 900 also means 0x10 * 256 = 4096
    // bytes.
    if (parameterOf(c) != 0) c.offsetMemory = parameterOf(c);
    auto offset = static_cast<uint16_t>(c.offsetMemory * 256);
    if (offset < v.end) {
        v.position = offset;
    } else {
        v.end = v.position;
    }
}

// Stores one less because nextPosition adds one: B05 stores 4 and lands on 5, B00 stores 255,
// which the mask there turns into 0. The target row is cleared, so a pattern break counts together
// with a jump only if its channel comes later in the row.
void positionJump(const ChannelState& c) {
    machine::music.songState.songPosition = static_cast<uint8_t>(parameterOf(c) - 1);
    machine::music.songState.targetRow = 0;
    machine::music.songState.jumpRequest = 1;
}

// The parameter's nibbles are decimal digits: D32 means row 3 * 10 + 2 = 32, not 0x32. The song
// position is left alone, so nextPosition moves on to the one that follows.
void patternBreak(const ChannelState& c) {
    uint8_t parameter = parameterOf(c);
    auto row = static_cast<uint8_t>((parameter >> 4) * 10 + (parameter & 0x0F));
    // Past row 63 means row 0 (commands_test "D64 goes to row 0").
    machine::music.songState.targetRow = row > 63 ? 0 : row;
    machine::music.songState.jumpRequest = 1;
}

// Values of 0 and above 31 change nothing.
void setSpeed(const ChannelState& c) {
    uint8_t parameter = parameterOf(c);
    if (parameter >= 1 && parameter <= 31) {
        machine::music.songState.speed = parameter;
        machine::music.songState.tick = 0;
    }
}

void setVolume(ChannelState& c, Voice& v) {
    c.volume = limitVolume(parameterOf(c));
    updateMixVolume(c, v, c.volume);
}

// Argument 0 marks the current row as the loop's start; another value jumps back to it that many
// times. A loopCount of 0 means no loop is running: with E63 the passes leave it at 3, 2 and 1,
// each with a jump, and the fourth reaches 0 and goes on. Mark and count belong to the channel, so
// channels loop independently.
void patternLoop(ChannelState& c, uint8_t argument) {
    if (argument == 0) {
        c.loopRow = static_cast<uint8_t>(machine::music.songState.rowOffset / 16);
        return;
    }
    if (c.loopCount == 0) {
        c.loopCount = argument;
    } else if (--c.loopCount == 0) {
        return;
    }
    machine::music.songState.targetRow = c.loopRow;
    machine::music.songState.loopJump = 1;
}

// A wave spans positions 0 to 255: its first half is added, its second subtracted.
bool firstHalf(uint8_t position) {
    return position < 128;
}

// A column past the row's end plays the row's last column, where some players wrap
// (tecnoballz-fridge-in-space.mod, tick 577).
void arpeggio(const ChannelState& c, Voice& v) {
    // The ticks cycle through the note and its two offsets: with 047, tick 1 plays 4 semitones up,
    // tick 2 plays 7 up and tick 3 the plain note.
    uint8_t phase = machine::music.songState.tick % 3;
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

// Moves the period by portaSpeed per call and stops exactly on the target: from 400 to 428 at
// speed 16 it goes to 416, then 432 is cut to 428 and the target cleared. Command 5 passes false
// for updateSpeed because its parameter is a volume slide, not a speed.
void tonePorta(ChannelState& c, Voice& v, bool updateSpeed) {
    if (updateSpeed && parameterOf(c) != 0) c.portaSpeed = parameterOf(c);
    if (c.portaTarget == 0) return;
    if (c.portaDirection == 0) {
        c.period = static_cast<uint16_t>(c.period + c.portaSpeed);
        // Signed: a period above 0x7FFF counts as below any target (commands_test
        // "tone portamento compares signed").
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
    // With glissando on, only the heard pitch snaps to a table note; c.period keeps sliding in
    // fine steps, so the slide still arrives on time.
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

// Swings the step around c.period without changing it, so the pitch does not drift. Depth 4 at the
// full magnitude of 255 gives 1020 >> 7 = 7 period units. Speed 8 moves the position by 32 a tick,
// so a wave takes 8 ticks before the 8-bit position wraps.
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
    // The shift is one less than in vibrato, so the same depth swings twice as wide: depth 4 at
    // magnitude 255 gives 15. The sum can leave 0..64 and is clamped; c.volume stays the centre of
    // the swing.
    int delta = ((c.tremoloCommand & 0x0F) * magnitude) >> 6;
    int volume = firstHalf(c.tremoloPosition) ? c.volume + delta : c.volume - delta;
    if (volume < 0) volume = 0;
    if (volume > 64) volume = 64;
    updateMixVolume(c, v, static_cast<uint8_t>(volume));
    c.tremoloPosition = static_cast<uint8_t>(c.tremoloPosition + (c.tremoloCommand >> 4) * 4);
}

}  // namespace

uint8_t limitVolume(uint8_t volume) {
    return volume > maxVolume ? maxVolume : volume;
}

void rowCommands(ChannelState& c, Voice& v) {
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
        // Puts the step back to the stored period, which an arpeggio or vibrato on the row before
        // may have left bent.
        default:
            stepFromPeriod(c, v);
            break;
    }
}

// Cases guarded by tick 0 act once per pass of the row. A delayed row comes through here with tick
// 0 again on each repeat, so its fine slides are applied again each time.
void extendedCommand(ChannelState& c, Voice& v) {
    uint8_t argument = parameterOf(c) & 0x0F;
    uint8_t tick = machine::music.songState.tick;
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
            // The test for 0 also guards the division. E93 at speed 6 restarts the sample on ticks
            // 0 and 3.
            if (argument != 0 && tick % argument == 0) restartVoice(c, v);
            break;
        case 0xA:
            if (tick == 0) volumeUp(c, v, argument);
            break;
        case 0xB:
            if (tick == 0) volumeDown(c, v, argument);
            break;
        case 0xC:
            // Ticks run from 0 to speed - 1, so an argument at or above the speed never matches
            // and the note is not cut.
            if (tick == argument) {
                c.volume = 0;
                updateMixVolume(c, v, 0);
            }
            break;
        case 0xD:
            if (tick == argument && c.noteWord != 0) triggerVoice(c, v);
            break;
        case 0xE:
            // One is added because advanceRow takes one off at the end of this same row: EE2
            // stores 3 and holds the row for two more. Requiring delayCount to be 0 stops the
            // repeats from asking for the delay afresh.
            if (tick == 0 && machine::music.songState.delayCount == 0) {
                machine::music.songState.delayRequest = static_cast<uint8_t>(argument + 1);
            }
            break;
        default:
            break;  // E0x, E8x, EFx
    }
}

// Both halves of the wave share 32 steps of 4 positions, and the caller applies the sign. In the
// ramp, position 64 gives 16 * 8 = 128 and position 192 gives 255 - 128 = 127, which is then
// subtracted, so the signed wave climbs throughout.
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
    // Without this test an empty command would reach arpeggio, which on two ticks of three would
    // snap a slid period to a table note.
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
    // A period of 850 moved by 10 becomes 860 and is set back to 856.
    if ((c.period & 0x0FFF) >= periodLimitHigh) {
        c.period = static_cast<uint16_t>((c.period & 0xF000) | periodLimitHigh);
    }
    v.step = periodToStep(c.period & 0x0FFF);
}

// Scales by the channel's level: volume 64 gives 32 at level 128 and 63 at level 255. The volume
// is a parameter of its own so that tremolo can pass a passing value without storing it.
void updateMixVolume(const ChannelState& c, Voice& v, uint8_t volume) {
    v.mixVolume = static_cast<uint8_t>((volume * c.level) >> 8);
}

void volumeUp(ChannelState& c, Voice& v, uint8_t amount) {
    // The callers pass a nibble, so the sum is at most 64 + 15 = 79 and cannot overflow.
    auto volume = static_cast<uint8_t>(c.volume + amount);
    c.volume = volume >= maxVolume ? maxVolume : volume;
    updateMixVolume(c, v, c.volume);
}

void volumeDown(ChannelState& c, Voice& v, uint8_t amount) {
    // Compared before subtracting, since 3 - 5 would wrap to 254 in the unsigned byte.
    c.volume = amount > c.volume ? 0 : static_cast<uint8_t>(c.volume - amount);
    updateMixVolume(c, v, c.volume);
}

void volumeSlide(ChannelState& c, Voice& v) {
    uint8_t parameter = parameterOf(c);
    // With both nibbles set the slide goes up, where some players ignore it
    // (condom_corruption.mod, tick 460).
    if ((parameter >> 4) != 0) {
        volumeUp(c, v, parameter >> 4);
    } else {
        volumeDown(c, v, parameter & 0x0F);
    }
}

// Only here does the voice take over the channel's sample block, so a sample selected without a
// note does not replace the block already sounding. The length is in words and the end in bytes.
void triggerVoice(const ChannelState& c, Voice& v) {
    v.sampleBlock = c.sampleBlock;
    v.position = 0;
    v.end = static_cast<uint16_t>(c.sampleLength * 2);
    v.step = periodToStep(c.period);
}

// Unlike triggerVoice, this keeps the voice's block and step.
void restartVoice(const ChannelState& c, Voice& v) {
    v.position = 0;
    v.end = static_cast<uint16_t>(c.sampleLength * 2);
}

}  // namespace arblex
