// The module the build makes goes through the program's own loader.
#include <gtest/gtest.h>

#include "dos/dos_state.h"
#include "dos/memory.h"
#include "music/player.h"

namespace arblex {
namespace {

TEST(SongLoads, BuiltArblexMusLoadsAndIsReleased) {
    resetMachine();
    // As the program does: give back most of the pool before loading.
    ASSERT_TRUE(resizeProgramBlock(programSegment(), 0x1000));
    uint16_t errorCode = 0;
    EXPECT_TRUE(loadModule(ARBLEX_BINARY_DIR "/arblex.mus", errorCode)) << "code " << errorCode;
    EXPECT_TRUE(releaseModule());
}

}  // namespace
}  // namespace arblex
