// Every test of the music engine starts from program-start state: engine
// globals, memory pool, faults, port bus and interrupt gate.
#pragma once
#include <gtest/gtest.h>

#include "dos/faults.h"
#include "dos/memory.h"
#include "music/reset.h"
#include "pc/bios.h"
#include "pc/interrupts.h"
#include "pc/ports.h"

namespace arblex::test {

class EngineTest : public testing::Test {
  protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        clearFaults();
        resetEngineState();
        resetMemoryPool(PoolLayout{0x0100, 0x10000});
        resizeProgramBlock(programSegment(), 0x100);
        overridePorts(nullptr);
        installInterruptGate(nullptr);
        setInterruptVector(8, nullptr);
        for (uint8_t n = 0; n < 4; ++n) setBiosPrinterPort(n, 0);
    }
};

}  // namespace arblex::test
