/*
 * Turns the argument list of arblex-render into a RenderOptions and words each refusal as a
 * string, empty when accepted. parseRenderOptions walks the arguments once, then judges their
 * combination. It leaves the length untested: lengthRefusal checks that on the filled options,
 * against limits derived from what one WAV file holds.
 */
#include "render_options.h"

#include <cstdlib>
#include <cstring>

#include "command/command_line.h"
#include "pc/virtual_pc.h"
#include "wav_file.h"

namespace arblex {

// The figures here are typed by hand and repeat the sample rate, the fade, the defaults in
// RenderOptions and the two limits below, so a change to those must be made here too.
const char* const renderUsage =
    "usage: arblex-render MODULE -o OUT.wav [--max-seconds S] [--channels LIST]\n"
    "       arblex-render MODULE --trace-rows [--max-ticks N]\n"
    "       arblex-render MODULE --trace-ticks [--max-ticks N]\n"
    "       arblex-render MODULE --stats [--max-ticks N]\n"
    "Plays MODULE through the music engine offline and writes the unsigned 8-bit\n"
    "mono stream at 15909 Hz as a WAV file ('-' for standard output): without\n"
    "--max-seconds until the song ends or first returns to a row it has played,\n"
    "then a 4-second fade (at most 600 s); with it, S seconds or to the end, at\n"
    "most 269970 (75 hours); LIST, as 1,3, the channels heard. Or it prints\n"
    "one line per row time or per sequencer tick, or the song's length, how it ends\n"
    "and how often each command is played (one pass, as above, or N ticks,\n"
    "default 30000, at most 13498500: the same 75 hours).\n";

// The longest render either way: what one WAV file holds, about 75 hours.
const uint64_t maxRenderSeconds = maxWavSamples / SampleClock::sampleRate;
// The sequencer ticks 50 times a second.
const uint64_t maxRenderTicks = maxRenderSeconds * 50;

namespace {

// The digit test comes first because strtoull would skip spaces and take a sign, turning -1 into a
// huge count. A number too big for 64 bits comes back as the largest one, which lengthRefusal
// turns down.
bool parseCount(const char* text, uint64_t& value) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* rest = nullptr;
    value = std::strtoull(text, &rest, 10);
    return *rest == '\0';
}

// Seconds as a decimal number, turned into whole samples without rounding up.
bool parseSeconds(const char* text, uint64_t& samples) {
    // The first character must be a digit, so -1, .5, inf and nan are refused, while 0.5 (7954
    // samples at 15909 Hz) and 1e3 pass. The cap below keeps the cast defined, since a double
    // beyond 64 bits has no valid conversion.
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* rest = nullptr;
    double seconds = std::strtod(text, &rest);
    if (*rest != '\0') return false;
    // Far beyond any file; the WAV limit is checked against it afterwards.
    samples =
        seconds >= 1e12 ? UINT64_MAX : static_cast<uint64_t>(seconds * SampleClock::sampleRate);
    return true;
}

// "1,3": the channels 1 to 4 heard, each once.
bool parseChannels(const char* text, uint8_t& mask) {
    if (text == nullptr) return false;
    mask = 0;
    // For 1,3 the first turn sets bit 0 and steps onto the comma, the loop's own step lands on 3,
    // and bit 2 makes the mask 0x05. An empty list or a trailing comma fails on the terminating
    // zero.
    for (const char* c = text;; ++c) {
        if (*c < '1' || *c > '4' || (mask >> (*c - '1') & 1) != 0) return false;
        mask = static_cast<uint8_t>(mask | 1 << (*c - '1'));
        if (c[1] == '\0') return true;
        if (c[1] != ',') return false;
        ++c;
    }
}

}  // namespace

std::string parseRenderOptions(int argc, char** argv, RenderOptions& options) {
    bool modeGiven = false;
    bool secondsGiven = false;
    bool ticksGiven = false;
    bool channelsGiven = false;
    // The default mode is already wav, so a flag has to record that one was chosen. Giving the
    // same option twice is refused too.
    auto setMode = [&](RenderMode mode) {
        if (modeGiven) return false;
        options.mode = mode;
        modeGiven = true;
        return true;
    };
    const char* const oneMode = "-o, --trace-rows, --trace-ticks and --stats exclude each other";
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        // Help ends the walk at once with no error and perhaps no module path, so the caller must
        // look at the mode first.
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.mode = RenderMode::help;
            return {};
        } else if (std::strcmp(arg, "-o") == 0) {
            if (next == nullptr) return "-o needs an output file";
            if (!setMode(RenderMode::wav)) return oneMode;
            options.outputPath = next;
            ++i;
        } else if (std::strcmp(arg, "--trace-rows") == 0) {
            if (!setMode(RenderMode::traceRows)) return oneMode;
        } else if (std::strcmp(arg, "--trace-ticks") == 0) {
            if (!setMode(RenderMode::traceTicks)) return oneMode;
        } else if (std::strcmp(arg, "--stats") == 0) {
            if (!setMode(RenderMode::stats)) return oneMode;
        } else if (std::strcmp(arg, "--max-seconds") == 0) {
            if (!parseSeconds(next, options.maxSamples))
                return "--max-seconds needs a number of seconds";
            secondsGiven = true;
            options.fixedLength = true;
            ++i;
        } else if (std::strcmp(arg, "--channels") == 0) {
            if (!parseChannels(next, options.heardChannels))
                return "--channels needs the channels heard, 1 to 4, as in 1,3";
            channelsGiven = true;
            ++i;
        } else if (std::strcmp(arg, "--max-ticks") == 0) {
            if (!parseCount(next, options.maxTicks)) return "--max-ticks needs a whole number";
            ticksGiven = true;
            ++i;
        } else if (arg[0] == '-' || !options.modulePath.empty()) {
            return unknownArgument(arg);
        } else {
            options.modulePath = arg;
        }
    }
    // These tests wait for the end of the walk because options may come in any order, such as
    // --max-ticks before --stats.
    if (options.modulePath.empty()) return "no MODULE";
    if (!modeGiven) return "no output: -o, --trace-rows, --trace-ticks or --stats";
    const bool wav = options.mode == RenderMode::wav;
    if (wav && ticksGiven)
        return "--max-ticks is for a trace or --stats; a WAV takes --max-seconds";
    if (!wav && secondsGiven)
        return "--max-seconds is for a WAV; a trace or --stats takes --max-ticks";
    if (!wav && channelsGiven) return "--channels is for a WAV";
    return {};
}

// For a WAV the exact samples are compared but the message gives whole seconds, so 269970.5 still
// passes and 269971 does not.
std::string lengthRefusal(const RenderOptions& options) {
    const bool wav = options.mode == RenderMode::wav;
    const bool tooLong =
        wav ? options.maxSamples > maxWavSamples : options.maxTicks > maxRenderTicks;
    if (!tooLong) return {};
    const char* option = wav ? "--max-seconds" : "--max-ticks";
    const uint64_t limit = wav ? maxRenderSeconds : maxRenderTicks;
    return std::string(option) + " is at most " + std::to_string(limit) +
           " (about 75 hours, what one WAV file holds)";
}

}  // namespace arblex
