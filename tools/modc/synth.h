// Samples made from readable parameters: a sum of layers, each an oscillator
// (or noise) with a gliding pitch, a one-pole filter and an envelope. Integer
// arithmetic only, so a source always gives the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace arblex::modc {

enum class Wave { sine, triangle, saw, square, noise };

struct Layer {
    Wave wave = Wave::sine;
    int level = 100;  // peak, 0..127
    // Phase step per byte in 1/2^32 of a cycle: a cycle of n bytes is 2^32 / n.
    // The step moves linearly from stepFrom to stepTo over the first glide bytes.
    uint32_t stepFrom = 0;
    uint32_t stepTo = 0;
    int glide = 0;     // bytes; 0 = no glide
    int duty = 128;    // square: part of the cycle that is high, of 256
    int attack = 0;    // bytes from 0 to full
    int hold = 0;      // bytes at full
    int decay = 0;     // bytes from full down to sustain; 0 = stays full
    int sustain = 0;   // 0..255 of full, after the decay
    int curve = 1;     // 1 linear decay, 2 quadratic (faster at first)
    int lowpass = 0;   // one-pole smoothing shift, 0 = off
    int highpass = 0;  // subtracts such a smoothing, 0 = off
    int seed = 1;      // noise
};

struct SampleDefinition {
    int slot = 0;  // 1..31
    std::string name;
    int volume = 64;
    int finetune = 0;
    int length = 0;      // bytes, even
    int loopStart = 0;   // bytes, even
    int loopLength = 0;  // bytes, even; 0 = one-shot
    std::vector<Layer> layers;
};

// Phase step of a cycle of numerator / denominator bytes.
uint32_t cycleStep(uint32_t numerator, uint32_t denominator);
std::vector<int8_t> synthesize(const SampleDefinition& definition);

}  // namespace arblex::modc
