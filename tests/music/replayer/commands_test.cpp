/*
 * Plays single pattern cells on the first channel and compares what they leave behind with
 * hand-worked numbers. The large tables go through CommandsTest::run, which sends tick 0 to
 * playRowChannel and later ticks to tickEffects, and reads one value after each tick with the
 * case's probe. The sample tests play cells one after another and then look at channel and voice
 * fields. Everything works on the global machine::music, so the table loops reset it before each
 * case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "music/replayer/effects.h"
#include "music/replayer/replayer_fixture.h"

namespace arblex {
namespace {

using test::Cell;
using test::stepOf;

using Setup = std::function<void(ChannelState&, Voice&)>;
using Probe = std::function<int(const ChannelState&, const Voice&)>;

// The probes share one signature and widen their field to int, so that bytes, words and flags can
// all be compared in the same vector.
const Probe step = [](const ChannelState&, const Voice& v) { return v.step; };
const Probe period = [](const ChannelState& c, const Voice&) { return c.period; };
const Probe volume = [](const ChannelState& c, const Voice&) { return c.volume; };
const Probe mixVolume = [](const ChannelState&, const Voice& v) { return v.mixVolume; };
const Probe position = [](const ChannelState&, const Voice& v) { return v.position; };
const Probe portaTarget = [](const ChannelState& c, const Voice&) { return c.portaTarget; };
const Probe vibratoCommand = [](const ChannelState& c, const Voice&) { return c.vibratoCommand; };
const Probe vibratoPosition = [](const ChannelState& c, const Voice&) { return c.vibratoPosition; };
const Probe tremoloCommand = [](const ChannelState& c, const Voice&) { return c.tremoloCommand; };
const Probe waveControl = [](const ChannelState& c, const Voice&) { return c.waveControl; };
const Probe glissInvert = [](const ChannelState& c, const Voice&) { return c.glissInvert; };
// A reset voice has block 0 and starting a note fills it in, so this tells whether a delayed note
// has sounded yet.
const Probe started = [](const ChannelState&, const Voice& v) { return v.sampleBlock != 0; };
const Probe delayRequest = [](const ChannelState&, const Voice&) {
    return machine::music.songState.delayRequest;
};
const Probe songPosition = [](const ChannelState&, const Voice&) {
    return machine::music.songState.songPosition;
};
const Probe targetRow = [](const ChannelState&, const Voice&) {
    return machine::music.songState.targetRow;
};
const Probe speed = [](const ChannelState&, const Voice&) {
    return machine::music.songState.speed;
};

// Position the harness writes before every later tick, to see restarts.
constexpr uint16_t marked = 0x1234;

struct TickCase {
    const char* name;
    Cell cell;
    Setup before;
    Probe probe;
    // The size also sets how long the case runs and at what speed: four values from the row start
    // mean ticks 0 to 3 at speed 4, without it ticks 1 to 4 at speed 5.
    std::vector<int> expected;  // one value per tick, from the first probed tick
    bool fromRowStart = true;   // false: the cell is already current, ticks from 1
    // When true, run overwrites the play position before each later tick, so a 0 read afterwards
    // means that this tick restarted the sample.
    bool markPosition = false;
};

class CommandsTest : public test::ReplayerTest {
  protected:
    // Stands in for the sequencer during one row, writing tick and speed by hand. The caller
    // resets the state first, since the case's setup is added to what is there.
    std::vector<int> run(const TickCase& t) {
        ChannelState& c = machine::music.channels[0];
        Voice& v = machine::music.voices[0];
        if (t.before) t.before(c, v);
        std::vector<int> seen;
        uint8_t firstTick = t.fromRowStart ? 0 : 1;
        auto ticks = static_cast<uint8_t>(t.expected.size() + firstTick);
        // Must precede the row, which may change the speed itself. Three expected values give ED5
        // speed 3, too short to reach tick 5; one value gives the F20 case the speed 1 it must
        // find unchanged.
        machine::music.songState.speed = ticks;
        for (uint8_t tick = firstTick; tick < ticks; ++tick) {
            machine::music.songState.tick = tick;
            if (tick == 0) {
                auto bytes = encodeCell(t.cell);
                playRowChannel(c, v, bytes.data());
            } else {
                // Without a row start nothing has stored the cell, so its two words are placed in
                // the channel here, high byte first. Once is enough, as they stay current for the
                // following ticks.
                if (!t.fromRowStart && tick == 1) {
                    auto bytes = encodeCell(t.cell);
                    c.noteWord = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
                    c.commandWord = static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
                }
                if (t.markPosition) v.position = marked;
                tickEffects(c, v);
            }
            seen.push_back(t.probe(c, v));
        }
        return seen;
    }
};

// Brings the values of playing(): position 100, volume 40 and mix volume 39, which turn up in the
// tables as unchanged results. The period is captured by value because the returned function
// outlives this call.
Setup at(uint16_t p) {
    return [p](ChannelState& c, Voice& v) { test::ReplayerTest::playing(c, v, p); };
}
// The extra setup runs last, so that it can replace what playing() wrote, such as the step with
// 777 or the volume with 60.
Setup atWith(uint16_t p, Setup more) {
    return [p, more](ChannelState& c, Voice& v) {
        test::ReplayerTest::playing(c, v, p);
        more(c, v);
    };
}

// Some of the expected numbers need working out. Offset 1 is 256 bytes; offset 2 is 512, the full
// 256 words of sample 1, so nothing is left to play. EE3 asks for 3 + 1 row times. D1F is 1 x 10 +
// 15 = 25, while D64 gives 64, one past the last row, and falls back to 0.
TEST_F(CommandsTest, NoteTriggerAndFirstTickCommands) {
    const TickCase cases[] = {
        {"note is read in row 0 and played in the sample's finetune row",
         {3, 428},
         {},
         period,
         {425}},
        {"note above 856 plays column 0", {1, 900}, {}, period, {856}},
        {"note below 113 plays column 35 of row 8", {2, 100}, {}, period, {120}},
        {"E5x with a note looks the note up with the new finetune",
         {1, 428, 0xE, 0x58},
         {},
         period,
         {453}},
        {"tone portamento with a note sets a target and keeps the period",
         {1, 428, 3, 0},
         at(500),
         period,
         {500}},
        {"tone portamento target in finetune 8 lies one column left",
         {0, 428, 3, 0},
         atWith(300, [](ChannelState& c, Voice&) { c.finetune = 8; }),
         portaTarget,
         {453}},
        {"tone portamento target equal to the period means no slide",
         {0, 428, 3, 0},
         at(428),
         portaTarget,
         {0}},
        {"tone portamento does not restart the voice", {1, 428, 3, 0}, at(500), position, {100}},
        {"9xx with a note starts the new sample at the offset",
         {1, 428, 9, 0x01},
         {},
         position,
         {256}},
        {"900 reuses the last offset",
         {1, 428, 9, 0},
         [](ChannelState& c, Voice&) { c.offsetMemory = 1; },
         position,
         {256}},
        {"9xx at the sample's end ends it at once",
         {1, 428, 9, 0x02},
         {},
         [](const ChannelState&, const Voice& v) { return v.end; },
         {0}},
        {"9xx without a note moves the playing sample", {0, 0, 9, 0x01}, at(428), position, {256}},
        {"Cxx above 64 gives 64", {0, 0, 0xC, 0x50}, at(428), volume, {64}},
        {"EC0 silences at once", {0, 0, 0xE, 0xC0}, at(428), mixVolume, {0}},
        {"EC2 cuts at tick 2", {0, 0, 0xE, 0xC2}, at(428), mixVolume, {39, 39, 0, 0}},
        {"E93 restarts at ticks 0 and 3",
         {1, 428, 0xE, 0x93},
         {},
         position,
         {0, marked, marked, 0, marked, marked},
         true,
         true},
        {"E90 does nothing",
         {0, 0, 0xE, 0x90},
         at(428),
         position,
         {100, marked, marked},
         true,
         true},
        {"ED2 starts the note at tick 2", {1, 428, 0xE, 0xD2}, {}, started, {0, 0, 1, 1}},
        {"ED5 at speed 3 never starts it", {1, 428, 0xE, 0xD5}, {}, started, {0, 0, 0}},
        {"a note resets the vibrato position when bit 2 is set",
         {1, 428},
         [](ChannelState& c, Voice&) {
             c.waveControl = 0x04;
             c.vibratoPosition = 40;
         },
         vibratoPosition,
         {0}},
        {"E40 lets the vibrato position run on",
         {1, 428},
         [](ChannelState& c, Voice&) { c.vibratoPosition = 40; },
         vibratoPosition,
         {40}},
        {"ED0 starts the note without the wave resets",
         {1, 428, 0xE, 0xD0},
         [](ChannelState& c, Voice&) {
             // Same start as the plain note with this bit set, which ends at 0. The 40 that
             // remains here shows that ED0 reaches the note by a path without that reset.
             c.waveControl = 0x04;
             c.vibratoPosition = 40;
         },
         vibratoPosition,
         {40}},
        {"E1x slides at tick 0 only", {0, 0, 0xE, 0x12}, at(428), period, {426, 426, 426}},
        {"E2x slides down at tick 0 only", {0, 0, 0xE, 0x23}, at(428), period, {431, 431, 431}},
        {"E31 turns glissando on", {0, 0, 0xE, 0x31}, at(428), glissInvert, {1}},
        {"E42 sets the vibrato waveform, keeping the tremolo's",
         {0, 0, 0xE, 0x42},
         atWith(428, [](ChannelState& c, Voice&) { c.waveControl = 0x10; }),
         waveControl,
         {0x12}},
        {"E72 sets the tremolo waveform, keeping the vibrato's",
         {0, 0, 0xE, 0x72},
         atWith(428, [](ChannelState& c, Voice&) { c.waveControl = 0x01; }),
         waveControl,
         {0x21}},
        {"E8F changes nothing", {0, 0, 0xE, 0x8F}, at(428), step, {stepOf(428)}},
        {"EAx raises at tick 0 only", {0, 0, 0xE, 0xA5}, at(428), volume, {45, 45}},
        {"EBx lowers, not below 0", {0, 0, 0xE, 0xBF}, at(428), volume, {25, 25}},
        {"EEx while a delay runs is ignored",
         {0, 0, 0xE, 0xE3},
         [](ChannelState&, Voice&) { machine::music.songState.delayCount = 2; },
         delayRequest,
         {0}},
        {"EE3 asks for 4 row times", {0, 0, 0xE, 0xE3}, {}, delayRequest, {4}},
        {"B00 leaves position 255 for the sequencer", {0, 0, 0xB, 0}, {}, songPosition, {255}},
        {"D1F reads the nibbles as digits", {0, 0, 0xD, 0x1F}, {}, targetRow, {25}},
        {"D64 goes to row 0", {0, 0, 0xD, 0x64}, {}, targetRow, {0}},
        {"F20 leaves the speed", {0, 0, 0xF, 0x20}, {}, speed, {1}},
    };
    for (const TickCase& t : cases) {
        // The cases share one channel, voice and song state. Without this, leftovers such as an
        // offset memory or a delay count would leak into the next case.
        resetVoicesAndChannel();
        EXPECT_EQ(run(t), t.expected) << t.name;
    }
}

// A step of 777 cannot come from period 428, which gives 57600 / 428 = 134. If it survives tick 0,
// the command did not recompute the step.
TEST_F(CommandsTest, FirstTickOfCommands9ToFLeavesTheStep) {
    for (uint8_t command : {0x9, 0xB, 0xC, 0xD, 0xE, 0xF}) {
        resetVoicesAndChannel();
        TickCase t{"",
                   {0, 0, command, 0x01},
                   atWith(428, [](ChannelState&, Voice& v) { v.step = 777; }),
                   step,
                   {777}};
        EXPECT_EQ(run(t), t.expected) << "command " << int(command);
    }
    // Command 8 is the contrast: from the same start its first tick does set the step from the
    // period, so 777 becomes 134.
    resetVoicesAndChannel();
    TickCase eight{"",
                   {0, 0, 8, 0x01},
                   atWith(428, [](ChannelState&, Voice& v) { v.step = 777; }),
                   step,
                   {stepOf(428)}};
    EXPECT_EQ(run(eight), eight.expected);
}

// 037 sounds the plain note, then 3 and 7 semitones up, and begins again at tick 3. Period 300
// lies between two semitones, so counting starts at 285, and 7 further is 190. 1FF takes 200 to
// -55, whose low 12 bits are 4041, well above the limit of 113. 0x1080 less 16 leaves 112 in the
// low 12 bits, which is raised to 113 and gives 0x1071.
TEST_F(CommandsTest, RunningEffects) {
    const TickCase cases[] = {
        {"037 on 428",
         {0, 0, 0, 0x37},
         at(428),
         step,
         {stepOf(428), stepOf(360), stepOf(285), stepOf(428), stepOf(360), stepOf(285)}},
        {"070 on 300 counts from the column at or above it",
         {0, 0, 0, 0x70},
         at(300),
         step,
         {stepOf(300), stepOf(190), stepOf(285), stepOf(300)}},
        {"arpeggio on 113 in finetune 8 finds no column",
         {0, 0, 0, 0x37},
         atWith(113, [](ChannelState& c, Voice&) { c.finetune = 8; }),
         step,
         {stepOf(113), stepOf(113), stepOf(113)}},
        {"arpeggio past column 35 plays column 35",
         {0, 0, 0, 0xF0},
         at(120),
         step,
         {stepOf(120), stepOf(113), stepOf(120)}},
        {"1xx stops at 113", {0, 0, 1, 16}, at(120), period, {120, 113}},
        {"1FF from 200 leaves 4041 in the low 12 bits",
         {0, 0, 1, 0xFF},
         at(200),
         step,
         {stepOf(200), stepOf(4041)}},
        {"1xx limits the low 12 bits and keeps the top 4",
         {0, 0, 1, 0x10},
         at(0x1080),
         period,
         {0x1080, 0x1071}},
        {"2xx stops at 856", {0, 0, 2, 16}, at(850), period, {850, 856}},
        {"2xx pulls 907 down to 856", {0, 0, 2, 1}, at(907), period, {907, 856}},
        {"310 reaches its target exactly",
         {0, 0, 3, 0x10},
         atWith(428,
                [](ChannelState& c, Voice&) {
                    c.portaTarget = 404;
                    // Direction 1 slides the period down: 428, 412, and then 396 would pass the
                    // target, so it is held at 404.
                    c.portaDirection = 1;
                }),
         period,
         {428, 412, 404, 404}},
        {"the target is cleared when reached",
         {0, 0, 3, 0x10},
         atWith(428,
                [](ChannelState& c, Voice&) {
                    // The same slide seen from the target: it stands while the period is 412 and
                    // becomes 0 in the tick that reaches 404, which ends the slide.
                    c.portaTarget = 404;
                    c.portaDirection = 1;
                }),
         portaTarget,
         {404, 404, 0}},
        {"tone portamento compares signed: a period above 0x7FFF is below any target",
         {0, 0, 3, 0x10},
         atWith(0xFFC9,
                [](ChannelState& c, Voice&) {
                    // 0xFFC9 is -55 as a signed word, and direction 0 adds 16 a tick: -39 is
                    // 0xFFD9 and -23 is 0xFFE9. Compared unsigned, it would already be past 404
                    // and be set to the target at once.
                    c.portaTarget = 404;
                    c.portaDirection = 0;
                }),
         period,
         {0xFFD9, 0xFFE9},
         false},
        {"300 without a target leaves the step",
         {0, 0, 3, 0},
         atWith(428, [](ChannelState&, Voice& v) { v.step = 777; }),
         step,
         {777, 777},
         false},
        {"glissando sounds the semitone at or above",
         {0, 0, 3, 0x0A},
         atWith(428,
                [](ChannelState& c, Voice&) {
                    // The period runs 418, 408, 398, which sound as 404, 404 and 381. The stored
                    // period is not rounded: a slide going on from 404 would reach 394 in the
                    // second tick and sound as 381 too early.
                    c.portaTarget = 381;
                    c.portaDirection = 1;
                    c.glissInvert = 1;
                }),
         step,
         {stepOf(404), stepOf(404), stepOf(381)},
         false},
        {"sine vibrato of depth 15 at position 64 adds 29",
         {0, 0, 4, 0x4F},
         atWith(400, [](ChannelState& c, Voice&) { c.vibratoPosition = 64; }),
         step,
         {stepOf(429)},
         false},
        {"sine vibrato at position 192 subtracts 29",
         {0, 0, 4, 0x4F},
         atWith(400, [](ChannelState& c, Voice&) { c.vibratoPosition = 192; }),
         step,
         {stepOf(371)},
         false},
        {"square vibrato adds 29 in the first half",
         {0, 0, 4, 0x4F},
         atWith(400,
                [](ChannelState& c, Voice&) {
                    // The low digit picks the vibrato shape. Position 8 is near the start, where a
                    // sine has hardly risen, so the full 29 shows the square.
                    c.waveControl = 2;
                    c.vibratoPosition = 8;
                }),
         step,
         {stepOf(429)},
         false},
        {"ramp vibrato at position 128 subtracts the full depth",
         {0, 0, 4, 0x4F},
         atWith(400,
                [](ChannelState& c, Voice&) {
                    // A sine crosses zero at position 128 and would leave 400, so 371 shows that
                    // the ramp is in use.
                    c.waveControl = 1;
                    c.vibratoPosition = 128;
                }),
         step,
         {stepOf(371)},
         false},
        {"vibrato speed 4 moves the position by 16 per later tick",
         {0, 0, 4, 0x41},
         at(400),
         vibratoPosition,
         {0, 16, 32, 48}},
        {"4x0 changes only the speed",
         {0, 0, 4, 0x50},
         [](ChannelState& c, Voice&) { c.vibratoCommand = 0x37; },
         vibratoCommand,
         {0x37, 0x57}},
        {"40y changes only the depth",
         {0, 0, 4, 0x03},
         [](ChannelState& c, Voice&) { c.vibratoCommand = 0x37; },
         vibratoCommand,
         {0x37, 0x33}},
        {"400 keeps both",
         {0, 0, 4, 0},
         [](ChannelState& c, Voice&) { c.vibratoCommand = 0x37; },
         vibratoCommand,
         {0x37, 0x37}},
        {"sine tremolo 48 on 40 rises tick by tick in the first half",
         {0, 0, 7, 0x48},
         at(428),
         mixVolume,
         {39, 51, 61, 63},
         false},
        {"sine tremolo 48 on 40 falls in the second half",
         {0, 0, 7, 0x48},
         atWith(428, [](ChannelState& c, Voice&) { c.tremoloPosition = 128; }),
         mixVolume,
         {39, 27, 17},
         false},
        {"tremolo leaves the stored volume alone",
         {0, 0, 7, 0x48},
         at(428),
         volume,
         {40, 40, 40},
         false},
        {"7x0 changes only the speed",
         {0, 0, 7, 0x40},
         [](ChannelState& c, Voice&) { c.tremoloCommand = 0x28; },
         tremoloCommand,
         {0x48},
         false},
        {"square tremolo of depth 15 on 40: 64 in the first half",
         {0, 0, 7, 0x0F},
         atWith(400, [](ChannelState& c, Voice&) { c.waveControl = 0x20; }),
         mixVolume,
         {63},
         false},
        {"square tremolo of depth 15 on 40: 0 in the second half",
         {0, 0, 7, 0x0F},
         atWith(400,
                [](ChannelState& c, Voice&) {
                    // The high digit picks the tremolo shape. From position 128 the wave is
                    // negative, and depth 15 takes away more than the 40 there is, so the volume
                    // is held at 0. In the first half the same depth passes 64 and is mixed as 64
                    // x 255 >> 8 = 63.
                    c.waveControl = 0x20;
                    c.tremoloPosition = 128;
                }),
         mixVolume,
         {0},
         false},
        {"5xy after the target only slides the volume",
         {0, 0, 5, 0x20},
         at(428),
         volume,
         {40, 42, 44}},
        {"6xy with no vibrato memory slides the volume only",
         {0, 0, 6, 0x03},
         at(428),
         volume,
         {40, 37, 34}},
        {"6xy with no vibrato memory keeps the pitch",
         {0, 0, 6, 0x03},
         at(428),
         step,
         {stepOf(428), stepOf(428)}},
        {"Axy up stops at 64",
         {0, 0, 0xA, 0x80},
         atWith(428, [](ChannelState& c, Voice&) { c.volume = 60; }),
         volume,
         {60, 64}},
        {"A23 with both nibbles slides up", {0, 0, 0xA, 0x23}, at(428), volume, {40, 42, 44}},
        {"Axy down stops at 0",
         {0, 0, 0xA, 0x05},
         atWith(428, [](ChannelState& c, Voice&) { c.volume = 2; }),
         volume,
         {2, 0}},
        {"later ticks of 8xx set the step from the period",
         {0, 0, 8, 0},
         atWith(428, [](ChannelState&, Voice& v) { v.step = 777; }),
         step,
         {stepOf(428)},
         false},
    };
    for (const TickCase& t : cases) {
        // The 6xy cases also need the vibrato memory cleared: a command left by an earlier case
        // would bend the pitch as well.
        resetVoicesAndChannel();
        EXPECT_EQ(run(t), t.expected) << t.name;
    }
}

// Shows what a cell's sample number and its note each change. These tests play cells in sequence
// without a reset, so that the second cell meets what the first one left; the fixture reloads the
// module for each test.
class SampleSelectionTest : public test::ReplayerTest {
  protected:
    void play(Cell cell) {
        auto bytes = encodeCell(cell);
        playRowChannel(machine::music.channels[0], machine::music.voices[0], bytes.data());
    }
};

TEST_F(SampleSelectionTest, NoteWithSampleTakesItsLoopVolumeAndFinetune) {
    play({1, 428});
    EXPECT_EQ(machine::music.voices[0].sampleBlock, machine::music.sampleBlocks[0]);
    EXPECT_EQ(machine::music.voices[0].sampleNumber, 1);
    // Voice offsets are in bytes: the repeat starts at word 2, so byte 4, and runs 8 words to byte
    // 20, which is stored as 20 - 3 = 17.
    EXPECT_EQ(machine::music.voices[0].loopStart, 4);
    EXPECT_EQ(machine::music.voices[0].loopEnd, 17) << "3 below the loop's end";
    EXPECT_EQ(machine::music.voices[0].end, 512);
    EXPECT_EQ(machine::music.voices[0].step, 134);
    EXPECT_EQ(machine::music.voices[0].mixVolume, 39);  // 40 x 255 >> 8
    play({2, 428});
    EXPECT_EQ(machine::music.channels[0].volume, 64) << "volume byte 80 is limited";
    EXPECT_EQ(machine::music.channels[0].finetune, 8);
    EXPECT_EQ(machine::music.voices[0].loopEnd, 0) << "a repeat of 3 words is no loop";
}

TEST_F(SampleSelectionTest, SampleWithoutNoteChangesVolumeAndLoopButNotTheData) {
    play({1, 428});
    machine::music.voices[0].position = 300;
    play({3, 0});
    EXPECT_EQ(machine::music.voices[0].sampleBlock, machine::music.sampleBlocks[0]);
    EXPECT_EQ(machine::music.voices[0].position, 300);
    // Still the 512 bytes of sample 1; sample 3 would give 64 x 2 = 128.
    EXPECT_EQ(machine::music.voices[0].end, 512);
    EXPECT_EQ(machine::music.voices[0].loopEnd, 0);
    EXPECT_EQ(machine::music.voices[0].mixVolume, 63);
    EXPECT_EQ(machine::music.voices[0].sampleNumber, 3);
    // The channel already has the length of sample 3, in words, while the voice goes on with the
    // old data.
    EXPECT_EQ(machine::music.channels[0].sampleLength, 64);
}

TEST_F(SampleSelectionTest, NoteWithoutSampleRestartsWithTheLoopAndVolumeItHad) {
    play({1, 428});
    machine::music.voices[0].position = 300;
    // A marker value: if the note applied the channel's volume again, 39 would come back.
    machine::music.voices[0].mixVolume = 10;
    play({0, 214});
    EXPECT_EQ(machine::music.voices[0].position, 0);
    EXPECT_EQ(machine::music.voices[0].step, 269);
    EXPECT_EQ(machine::music.voices[0].mixVolume, 10);
    EXPECT_EQ(machine::music.voices[0].loopEnd, 17);
}

TEST_F(SampleSelectionTest, SampleNumberAboveTheSlotsTakesAnEmptyRecord) {
    play({1, 428});
    // Sample 1 has finetune 0, so without this the 0 expected below would not show that the empty
    // record was taken.
    machine::music.channels[0].finetune = 5;
    play({40, 428});
    // The cell carries a note, so the voice takes the empty block at once. With the number alone
    // it would keep the old data, as sample 3 does in the test above.
    EXPECT_EQ(machine::music.voices[0].sampleBlock, 0) << "the voice falls silent";
    EXPECT_EQ(machine::music.voices[0].sampleNumber, 40);
    EXPECT_EQ(machine::music.channels[0].sampleLength, 0);
    EXPECT_EQ(machine::music.channels[0].finetune, 0);
    EXPECT_EQ(machine::music.channels[0].volume, 0);
    EXPECT_EQ(machine::music.voices[0].loopEnd, 0);
}

}  // namespace
}  // namespace arblex
