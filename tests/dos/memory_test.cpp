/*
 * Drives the DOS memory calls on a pool of 4096 paragraphs of 16 bytes, segments 0x1000 up to
 * 0x2000. After a reset the program's block starts at the bottom and holds the whole pool, so it
 * has to be cut down before an allocation can succeed. Blocks are named by their segment, and a
 * refused call returns false.
 */
#include <gtest/gtest.h>

#include "dos/dos_state.h"
#include "dos/faults.h"
#include "dos/memory.h"

namespace arblex {
namespace {

class MemoryPoolTest : public ::testing::Test {
  protected:
    void SetUp() override { resetMachine(PoolLayout{0x1000, 0x2000}); }  // 4096 paragraphs
    void TearDown() override { resetMachine(); }
};

TEST_F(MemoryPoolTest, ProgramOwnsEverythingUntilCutDown) {
    uint16_t block = 0;
    EXPECT_FALSE(allocBlock(1, block));
    ASSERT_TRUE(resizeProgramBlock(programSegment(), 0x100));
    EXPECT_EQ(freeParagraphs(), 0x1000u - 0x100u);
    ASSERT_TRUE(allocBlock(65, block));
    EXPECT_EQ(block, 0x1100);
    EXPECT_EQ(blockBytes(block), 65u * 16u);
}

TEST_F(MemoryPoolTest, BlocksComeClearedAndDistinct) {
    ASSERT_TRUE(resizeProgramBlock(programSegment(), 0x10));
    uint16_t a = 0, b = 0;
    ASSERT_TRUE(allocBlock(4, a));
    // Dirties the block, so that the zero read after the next allocation shows the memory was
    // cleared on reuse.
    blockData(a)[0] = 0xAA;
    ASSERT_TRUE(freeBlock(a));
    ASSERT_TRUE(allocBlock(4, b));
    EXPECT_EQ(a, b);  // first fit reuses the hole
    EXPECT_EQ(blockData(b)[0], 0);
    uint16_t c = 0;
    ASSERT_TRUE(allocBlock(2, c));
    // No paragraph is lost between neighbours: four for b, then c.
    EXPECT_EQ(c, b + 4);
}

TEST_F(MemoryPoolTest, RefusesWhenExhausted) {
    ASSERT_TRUE(resizeProgramBlock(programSegment(), 0x10));
    uint16_t block = 0;
    ASSERT_TRUE(allocBlock(0x1000 - 0x10, block));
    uint16_t more = 0;
    EXPECT_FALSE(allocBlock(1, more));
    // The pool is full, 0x10 + 0xFF0 = 0x1000, and the block begins right above the program's,
    // which cannot grow.
    EXPECT_FALSE(resizeProgramBlock(programSegment(), 0x11));
    ASSERT_TRUE(freeBlock(block));
    EXPECT_TRUE(allocBlock(1, more));
}

TEST_F(MemoryPoolTest, FreeRefusesWhatIsNotALiveBlock) {
    ASSERT_TRUE(resizeProgramBlock(programSegment(), 0x10));
    uint16_t block = 0;
    ASSERT_TRUE(allocBlock(8, block));
    EXPECT_FALSE(freeBlock(0));
    EXPECT_FALSE(freeBlock(block + 1));
    EXPECT_FALSE(freeBlock(programSegment()));
    EXPECT_TRUE(freeBlock(block));
    EXPECT_FALSE(freeBlock(block));  // twice
    EXPECT_EQ(blockData(block), nullptr);
}

TEST_F(MemoryPoolTest, FaultPlanRefusesChosenCalls) {
    ASSERT_TRUE(resizeProgramBlock(programSegment(), 0x10));
    // Counted from here: the first alloc passes, the second is refused, the third passes again.
    refuseCall(Service::alloc, 2);
    uint16_t block = 0;
    EXPECT_TRUE(allocBlock(1, block));
    EXPECT_FALSE(allocBlock(1, block));
    EXPECT_TRUE(allocBlock(1, block));
    refuseAllCalls(Service::free);
    EXPECT_FALSE(freeBlock(block));
    clearFaults();
    // The refused free left the block live, so it can still be freed.
    EXPECT_TRUE(freeBlock(block));
}

}  // namespace
}  // namespace arblex
