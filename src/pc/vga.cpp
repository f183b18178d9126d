#include "pc/vga.h"

#include "pc/ports.h"
#include "pc/waiter.h"

namespace arblex {
namespace {

const auto clockOrigin = std::chrono::steady_clock::now();

bool inRetrace(std::chrono::steady_clock::time_point t) {
    return (t - clockOrigin) % framePeriod < retraceLength;
}

std::chrono::steady_clock::time_point nextTransition(std::chrono::steady_clock::time_point t) {
    auto phase = (t - clockOrigin) % framePeriod;
    return phase < retraceLength ? t - phase + retraceLength : t - phase + framePeriod;
}

}  // namespace

uint8_t VgaPorts::in(uint16_t port) {
    VgaState& v = vga();
    if (port == dacDataPort) {
        uint8_t value = v.dac[v.readIndex * 3 + v.readComponent];
        if (++v.readComponent == 3) {
            v.readComponent = 0;
            ++v.readIndex;
        }
        return value;
    }
    if (port == inputStatusPort) return inputStatus();
    return 0xFF;
}

void VgaPorts::out(uint16_t port, uint8_t value) {
    VgaState& v = vga();
    if (port == dacWriteIndexPort) {
        v.writeIndex = value;
        v.writeComponent = 0;
    } else if (port == dacReadIndexPort) {
        v.readIndex = value;
        v.readComponent = 0;
    } else if (port == dacDataPort) {
        v.dac[v.writeIndex * 3 + v.writeComponent] = value & 0x3F;
        if (++v.writeComponent == 3) {
            v.writeComponent = 0;
            ++v.writeIndex;
        }
    }
}

// The signal is a function of time, so a caller that reads the value it read
// last time would keep reading it until the next transition: sleep until then
// instead of spinning, and report the value that begins there.
uint8_t VgaPorts::inputStatus() {
    auto now = std::chrono::steady_clock::now();
    bool retrace = inRetrace(now);
    if (retrace == lastRetrace_) {
        auto transition = nextTransition(now);
        waitUntil(transition);
        retrace = !retrace;
    }
    lastRetrace_ = retrace;
    return retrace ? retraceBit : 0;
}

void resetVga() {
    vga() = mode3State();
}

void attachVga() {
    VgaPorts* ports = &machine::pc.vgaPorts;
    attachPortDevice(dacReadIndexPort, dacDataPort, ports);
    attachPortDevice(inputStatusPort, inputStatusPort, ports);
}

std::chrono::steady_clock::time_point nextRetraceStart(std::chrono::steady_clock::time_point t) {
    auto phase = (t - clockOrigin) % framePeriod;
    return t - phase + framePeriod;
}

void setCursorShape(uint16_t shape) {
    // Bit 5 of the start line (CH) switches the cursor off; FFFFh has it set.
    vga().cursorVisible = (shape & 0x2000) == 0;
}

void setVideoMode(uint8_t mode) {
    if (mode != 3) return;
    resetVga();
}

void setCursorPosition(uint8_t /*page*/, uint8_t row, uint8_t column) {
    VgaState& v = vga();
    v.cursorRow = row;
    v.cursorColumn = column;
}

}  // namespace arblex
