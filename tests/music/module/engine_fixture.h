// Every test of the music engine starts from program-start state: engine
// globals and the whole machine (memory pool, faults, ports, vectors, hooks).
#pragma once
#include <gtest/gtest.h>

#include "dos/dos_state.h"
#include "dos/faults.h"
#include "dos/memory.h"
#include "music/state/engine.h"
#include "pc/bios.h"
#include "pc/interrupts.h"
#include "pc/ports.h"

namespace arblex::test {

class EngineTest : public testing::Test {
  protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        resetMachine(PoolLayout{0x0100, 0x10000});
        resetMusic();
        resizeProgramBlock(programSegment(), 0x100);
    }
};

}  // namespace arblex::test
