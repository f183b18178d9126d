#include "host/sdl_audio/audio_output.h"

#include <SDL.h>

#include <chrono>
#include <mutex>

#include "host/common/buffer_times.h"
#include "host/common/quiet_terminal.h"
#include "host/common/timer_clock_thread.h"
#include "pc/interrupts.h"
#include "pc/virtual_pc.h"

namespace arblex {
namespace {

// About 32 ms per buffer: small enough for a fair start, large enough that a
// busy foreground cannot starve the device.
constexpr uint16_t bufferSamples = 512;

enum class Mode { stopped, audio, clockThread };

// What leaves for the device is the virtual PC's output scaled toward the
// centre: a mute, and the close, ramp to silence over a few milliseconds
// instead of jumping from a held level (which clicks on a real device).
class OutputLevel {
  public:
    static constexpr int full = 64;  // one step a sample: 4 ms from full to silence
    void setTarget(int target) { target_ = target; }
    int target() const { return target_; }
    bool silent() const { return gain_ == 0; }
    void apply(uint8_t* samples, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (gain_ != target_) gain_ += gain_ < target_ ? 1 : -1;
            samples[i] = static_cast<uint8_t>(128 + (samples[i] - 128) * gain_ / full);
        }
    }

  private:
    int gain_ = full;
    int target_ = full;
};

// "Interrupts disabled": the audio callback does not run while the lock is held.
class AudioDeviceGate final : public InterruptGate {
  public:
    SDL_AudioDeviceID device = 0;
    void disable() override { SDL_LockAudioDevice(device); }
    void enable() override { SDL_UnlockAudioDevice(device); }
};

struct AudioOutput {
    // The foreground starts and stops the output; the window's thread may mute
    // it, silence it or read its figures meanwhile. The callback never takes it.
    std::mutex control;
    Mode mode = Mode::stopped;
    AudioDeviceGate audioGate;
    SampleClock audioClock;
    OutputLevel level;
    BufferTimes audioTimes;
    TimerClockThread clockThread;
    BufferTimes* times = &audioTimes;  // of the context last started
    uint32_t samplesPerBuffer = 0;
    std::string description = "sound host stopped";
};

AudioOutput& output() {
    static AudioOutput instance;
    return instance;
}

void discardSdlLog(void*, int, SDL_LogPriority, const char*) {}

// Runs with SDL's device lock held, so masking the timer line under the gate
// and switching the vector can never interleave with a handler call.
void audioCallback(void*, Uint8* stream, int length) {
    AudioOutput& h = output();
    const auto begun = std::chrono::steady_clock::now();
    h.audioClock.render(stream, static_cast<size_t>(length));
    h.level.apply(stream, static_cast<size_t>(length));
    h.audioTimes.record(std::chrono::steady_clock::now() - begun);
}

bool openAudio(AudioOutput& h) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_LogSetOutputFunction(discardSdlLog, nullptr);
    QuietTerminal quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        h.description = std::string("no audio output (") + SDL_GetError() + "): clock thread";
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = SampleClock::sampleRate;
    wanted.format = AUDIO_U8;
    wanted.channels = 1;
    wanted.samples = bufferSamples;
    wanted.callback = audioCallback;
    SDL_AudioSpec obtained{};
    // No allowed changes: SDL converts to whatever the device really plays.
    h.audioGate.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (h.audioGate.device == 0) {
        h.description = std::string("no audio output (") + SDL_GetError() + "): clock thread";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    h.description = std::string("SDL audio driver ") + SDL_GetCurrentAudioDriver() +
                    ": 15909 Hz, unsigned 8-bit, mono, " + std::to_string(obtained.samples) +
                    " samples per buffer";
    h.samplesPerBuffer = obtained.samples;
    return true;
}

// Waits (a second at most, for a stalled device) until the output has ramped
// to the centre, so the device's last sample is silence.
void rampToSilence(AudioOutput& h) {
    SDL_LockAudioDevice(h.audioGate.device);
    h.level.setTarget(0);
    bool silent = h.level.silent();
    SDL_UnlockAudioDevice(h.audioGate.device);
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!silent && SDL_GetAudioDeviceStatus(h.audioGate.device) == SDL_AUDIO_PLAYING &&
           std::chrono::steady_clock::now() < guard) {
        SDL_Delay(2);
        SDL_LockAudioDevice(h.audioGate.device);
        silent = h.level.silent();
        SDL_UnlockAudioDevice(h.audioGate.device);
    }
}

void closeAudio(AudioOutput& h) {
    rampToSilence(h);
    QuietTerminal quiet;
    SDL_CloseAudioDevice(h.audioGate.device);  // waits for the callback thread to end
    h.audioGate.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace

void startAudioOutput() {
    AudioOutput& h = output();
    std::lock_guard<std::mutex> hold(h.control);
    if (h.mode != Mode::stopped) return;
    attachVirtualPc();
    virtualPc().output.reset();
    if (openAudio(h)) {
        h.audioClock = SampleClock{};
        h.level = OutputLevel{};
        h.audioTimes.clear();
        h.times = &h.audioTimes;
        attachSoundBlaster(true);
        installInterruptGate(&h.audioGate);
        h.mode = Mode::audio;
        SDL_PauseAudioDevice(h.audioGate.device, 0);
    } else {
        attachSoundBlaster(false);
        installInterruptGate(&h.clockThread.gate());
        h.times = &h.clockThread.times();
        h.samplesPerBuffer = 0;
        h.mode = Mode::clockThread;
        h.clockThread.start();
    }
}

void stopAudioOutput() {
    AudioOutput& h = output();
    std::lock_guard<std::mutex> hold(h.control);
    if (h.mode == Mode::audio) {
        closeAudio(h);
    } else if (h.mode == Mode::clockThread) {
        h.clockThread.stop();
    }
    installInterruptGate(nullptr);
    attachSoundBlaster(false);
    h.mode = Mode::stopped;
}

bool audioOutputHasDevice() {
    AudioOutput& h = output();
    std::lock_guard<std::mutex> hold(h.control);
    return h.mode == Mode::audio;
}

void silenceAudioOutput() {
    AudioOutput& h = output();
    std::lock_guard<std::mutex> hold(h.control);
    if (h.mode != Mode::audio) return;
    rampToSilence(h);
    SDL_PauseAudioDevice(h.audioGate.device, 1);
}

bool toggleAudioMute() {
    AudioOutput& h = output();
    std::lock_guard<std::mutex> hold(h.control);
    if (h.mode != Mode::audio) return false;
    SDL_LockAudioDevice(h.audioGate.device);
    h.level.setTarget(h.level.target() == 0 ? OutputLevel::full : 0);
    const bool muted = h.level.target() == 0;
    SDL_UnlockAudioDevice(h.audioGate.device);
    return muted;
}

bool audioMuted() {
    AudioOutput& h = output();
    std::lock_guard<std::mutex> hold(h.control);
    if (h.mode != Mode::audio) return false;
    SDL_LockAudioDevice(h.audioGate.device);
    const bool muted = h.level.target() == 0;
    SDL_UnlockAudioDevice(h.audioGate.device);
    return muted;
}

std::string audioOutputDescription() {
    AudioOutput& h = output();
    std::lock_guard<std::mutex> hold(h.control);
    return h.description;
}

AudioOutputStats audioOutputStats() {
    AudioOutput& h = output();
    std::lock_guard<std::mutex> hold(h.control);
    disableInterrupts();
    const BufferTimes times = *h.times;  // a copy, so the sort holds nothing up
    enableInterrupts();
    AudioOutputStats stats;
    stats.buffers = times.buffers();
    stats.samplesPerBuffer = h.samplesPerBuffer;
    stats.medianNanoseconds = times.median();
    stats.worstNanoseconds = times.worst();
    return stats;
}

SoundOutput& sdlSoundOutput() {
    class SdlSoundOutput final : public SoundOutput {
        void start() override { startAudioOutput(); }
        void stop() override { stopAudioOutput(); }
    };
    static SdlSoundOutput instance;
    return instance;
}

}  // namespace arblex
