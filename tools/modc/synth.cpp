/*
 * Computes 8-bit sample data from layer definitions in integer arithmetic. synthesize runs the
 * layers one after another over the full length, each with a fresh LayerState, and adds their
 * bytes into a wide buffer that is clamped at the end. Within a layer a byte passes from
 * oscillator or noise through lowpass and highpass, then is scaled by level and envelope. The
 * state depends on the bytes before it, so bytes must be made in order from 0.
 */
#include "synth.h"

#include <algorithm>
#include <array>

namespace arblex::modc {
namespace {

// A quarter sine wave, 0..32767 in 64 steps; the rest follows by symmetry.
constexpr std::array<int32_t, 65> quarterSine = {
    0,     804,   1608,  2410,  3212,  4011,  4808,  5602,  6393,  7179,  7962,  8739,  9512,
    10278, 11039, 11793, 12539, 13279, 14010, 14732, 15446, 16151, 16846, 17530, 18204, 18868,
    19519, 20159, 20787, 21403, 22005, 22594, 23170, 23731, 24279, 24811, 25329, 25832, 26319,
    26790, 27245, 27683, 28105, 28510, 28898, 29268, 29621, 29956, 30273, 30571, 30852, 31113,
    31356, 31580, 31785, 31971, 32137, 32285, 32412, 32521, 32609, 32678, 32728, 32757, 32767};

int32_t sine(uint32_t phase) {
    const uint32_t index = phase >> 24;  // 0..255 around the circle
    const int32_t between = int32_t((phase >> 16) & 0xFF);
    const uint32_t quarterIndex = index & 63;
    int32_t a;
    int32_t b;
    // The table is read backwards here; its 65th entry lets quarterIndex 0 start at the peak.
    if (index & 64) {  // falling quarter
        a = quarterSine[64 - quarterIndex];
        b = quarterSine[63 - quarterIndex];
    } else {
        a = quarterSine[quarterIndex];
        b = quarterSine[quarterIndex + 1];
    }
    const int32_t value = a + ((b - a) * between >> 8);
    return (index & 128) ? -value : value;
}

// The oscillator's value, -32768..32767.
int32_t waveValue(const Layer& layer, uint32_t phase) {
    const int32_t top = int32_t(phase >> 16);  // 0..65535
    switch (layer.wave) {
        case Wave::sine:
            return sine(phase);
        case Wave::saw:
            return top - 32768;
        case Wave::triangle:
            return top < 32768 ? top * 2 - 32768 : (65535 - top) * 2 - 32768;
        // With duty 64 a quarter of the cycle is at 49151 and the rest at -16384, which averages
        // to about zero.
        case Wave::square:  // the two levels keep a narrow pulse free of offset
            return int32_t(phase >> 24) < layer.duty ? (256 - layer.duty) * 256 - 1
                                                     : -layer.duty * 256;
        case Wave::noise:
            break;
    }
    return 0;
}

// 0..65535 at byte i.
int32_t envelope(const Layer& layer, int i) {
    if (i < layer.attack) return int32_t(int64_t(i) * 65535 / layer.attack);
    // From here i counts from the start of the decay, and a negative i is still in the hold.
    i -= layer.attack + layer.hold;
    if (i < 0 || layer.decay == 0) return 65535;
    // 257 maps 255 to exactly 65535. With sustain 128 the floor is 32896; halfway through the
    // decay the linear curve gives 49215 and the quadratic one 41055.
    const int32_t floor = layer.sustain * 257;
    if (i >= layer.decay) return floor;
    int64_t rest = int64_t(layer.decay - i) * 65535 / layer.decay;
    if (layer.curve == 2) rest = rest * rest / 65535;
    return floor + int32_t((65535 - floor) * rest / 65535);
}

struct LayerState {
    uint32_t phase = 0;
    uint32_t random;
    int32_t noise = 0;
    int32_t smooth = 0;  // lowpass state
    int32_t base = 0;    // highpass's own smoothing
};

int32_t nextRandom(LayerState& state) {
    state.random = state.random * 1103515245u + 12345u;
    return int32_t((state.random >> 16) & 0xFFFF) - 32768;
}

// Signed 64-bit values let a glide run downwards without wrapping. Without a glide stepTo is never
// reached.
uint32_t stepAt(const Layer& layer, int i) {
    if (layer.glide <= 0 || i >= layer.glide)
        return layer.glide > 0 ? layer.stepTo : layer.stepFrom;
    const int64_t from = layer.stepFrom;
    const int64_t to = layer.stepTo;
    return uint32_t(from + (to - from) * i / layer.glide);
}

// One byte of a layer, scaled so that level 127 at full envelope spans -128..127.
int32_t layerByte(const Layer& layer, LayerState& state, int i) {
    int32_t value;
    if (layer.wave == Wave::noise) {
        // Pitched noise holds each value for one cycle; without a cycle, one byte.
        const uint32_t step = stepAt(layer, i);
        const uint32_t before = state.phase;
        state.phase += step;
        // A phase smaller than before has wrapped, which ends the cycle; byte 0 needs a first
        // value of its own.
        if (step == 0 || state.phase < before || i == 0) state.noise = nextRandom(state);
        value = state.noise;
    } else {
        value = waveValue(layer, state.phase);
        state.phase += stepAt(layer, i);
    }
    if (layer.lowpass > 0) {
        // Moves 1/2^lowpass of the way to the input: from 0 towards 4000 with a shift of 2 it
        // gives 1000, then 1750.
        state.smooth += (value - state.smooth) >> layer.lowpass;
        value = state.smooth;
    }
    if (layer.highpass > 0) {
        state.base += (value - state.base) >> layer.highpass;
        value -= state.base;
    }
    const int64_t scaled = int64_t(value) * layer.level * envelope(layer, i);
    // Of the 31 bits, 15 remove the wave's scale and 16 the envelope's, leaving level as the peak.
    return int32_t(scaled >> 31);
}

}  // namespace

uint32_t cycleStep(uint32_t numerator, uint32_t denominator) {
    const uint64_t step = (uint64_t(1) << 32) * denominator / numerator;
    // A cycle of one byte or less would need 2^32 or more, so the step is capped. The numerator
    // must not be 0.
    return step > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(step);
}

std::vector<int8_t> synthesize(const SampleDefinition& definition) {
    std::vector<int32_t> mix(size_t(definition.length), 0);
    for (const Layer& layer : definition.layers) {
        LayerState state;
        state.random = uint32_t(layer.seed);
        for (int i = 0; i < definition.length; ++i) mix[size_t(i)] += layerByte(layer, state, i);
    }
    std::vector<int8_t> data(mix.size());
    std::transform(mix.begin(), mix.end(), data.begin(),
                   [](int32_t v) { return int8_t(std::clamp(v, -128, 127)); });
    return data;
}

}  // namespace arblex::modc
