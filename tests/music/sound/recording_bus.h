// A port bus and interrupt gate that record every access in one log, so that
// tests can check port sequences and where interrupts were held off.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pc/interrupts.h"
#include "pc/ports.h"

namespace arblex::test {

class RecordingBus : public PortDevice, public InterruptGate {
  public:
    std::vector<std::string> log;
    std::map<uint16_t, uint8_t> latches{{0x21, 0xB8}, {0x61, 0x30}};
    std::set<uint16_t> readyDspBases;  // DSPs that answer at base + 0xC
    bool logReads = true;

    uint8_t in(uint16_t port) override {
        uint8_t value = 0xFF;
        if (readyDspBases.count(static_cast<uint16_t>(port - 0xC)) != 0) {
            value = 0x00;
        } else if (auto it = latches.find(port); it != latches.end()) {
            value = it->second;
        }
        if (logReads) log.push_back(entry("in", port, value));
        return value;
    }
    void out(uint16_t port, uint8_t value) override {
        if (latches.count(port) != 0) latches[port] = value;
        log.push_back(entry("out", port, value));
    }
    void disable() override { log.push_back("cli"); }
    void enable() override { log.push_back("sti"); }

    static std::string entry(const char* kind, uint16_t port, uint8_t value) {
        char text[32];
        std::snprintf(text, sizeof text, "%s %03X %02X", kind, port, value);
        return text;
    }
    // Accesses of one port only.
    std::vector<std::string> accessesOf(uint16_t port) const {
        std::vector<std::string> picked;
        char key[8];
        std::snprintf(key, sizeof key, " %03X ", port);
        for (const std::string& e : log) {
            if (e.find(key) != std::string::npos) picked.push_back(e);
        }
        return picked;
    }
};

}  // namespace arblex::test
