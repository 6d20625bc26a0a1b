// The core heap: block sizes, splitting, merging, growth and shutdown.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <platform/engine.h>

#include "pcl/pcl-private.h"

namespace {

constexpr ULONG kHeapTag = platform::engine::PoolTag("Dqvh");

ULONG HeaderOf(const void* payload) {
  ULONG word;
  memcpy(&word, static_cast<const BYTE*>(payload) - 4, sizeof word);
  return word;
}

ULONG TrailerOf(const void* payload) {
  ULONG size = HeaderOf(payload) & ~1u;
  ULONG word;
  memcpy(&word, static_cast<const BYTE*>(payload) - 4 + size - 4, sizeof word);
  return word;
}

bool IsAllocated(const void* payload) { return HeaderOf(payload) & 1u; }
BYTE* Bytes(void* payload) { return static_cast<BYTE*>(payload); }

class CoreHeap : public ::testing::Test {
 protected:
  void SetUp() override { pdlGetFuncTable(nullptr); }
  void TearDown() override { pdlDisableDriver(); }
};

TEST_F(CoreHeap, RequestsTakeBlocksOfSixteenByteGranules) {
  struct Case {
    ULONG request;
    ULONG block;
  };
  const Case cases[] = {{1, 16}, {7, 16}, {8, 16}, {9, 32}, {24, 32}, {25, 48}, {4096, 4112}};
  for (const Case& c : cases) {
    void* payload = pdlAlloc(c.request);
    ASSERT_NE(payload, nullptr) << c.request;
    EXPECT_EQ(HeaderOf(payload), c.block | 1) << c.request;
    EXPECT_EQ(TrailerOf(payload), c.block | 1) << c.request;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(payload) % 16, 0u) << c.request;
  }
  EXPECT_EQ(pdlAlloc(0), nullptr);
}

TEST_F(CoreHeap, RequestsBeyondTheSizeWordsGiveNullWithoutEngineMemory) {
  for (ULONG request : {0xFFFFFFFFu, 0xFFFFFFF9u, 0xFFFFFFF0u, 0x80000000u, 0x04000000u})
    EXPECT_EQ(pdlAlloc(request), nullptr) << std::hex << request;
  EXPECT_EQ(platform::engine::LivePoolBlocks(kHeapTag), 0u);
}

// A free block of 48 bytes between two allocated ones.
void* FreeFortyEightBetweenNeighbours() {
  void* block = pdlAlloc(40);
  void* guard = pdlAlloc(8);
  EXPECT_EQ(Bytes(guard), Bytes(block) + 48);
  pdlFree(block);
  EXPECT_EQ(HeaderOf(block), 48u);
  return block;
}

TEST_F(CoreHeap, ALargeEnoughRemainderIsSplitOff) {
  void* free48 = FreeFortyEightBetweenNeighbours();
  void* small = pdlAlloc(8);  // 16 of the 48 bytes; 32 remain
  ASSERT_EQ(small, free48);
  EXPECT_EQ(HeaderOf(small), 16u | 1);
  void* rest = Bytes(free48) + 16;
  EXPECT_EQ(HeaderOf(rest), 32u);
  EXPECT_EQ(TrailerOf(rest), 32u);
  // The remainder is where the next search begins, and fits 32 bytes exactly.
  EXPECT_EQ(pdlAlloc(24), rest);
}

TEST_F(CoreHeap, ASmallRemainderGoesWithTheBlock) {
  void* free48 = FreeFortyEightBetweenNeighbours();
  void* block = pdlAlloc(24);  // 32 of 48 would leave 16: the whole block is handed out
  ASSERT_EQ(block, free48);
  EXPECT_EQ(HeaderOf(block), 48u | 1);
  EXPECT_EQ(TrailerOf(block), 48u | 1);
}

TEST_F(CoreHeap, AdjacentFreesMergeInEitherOrder) {
  for (bool firstFirst : {true, false}) {
    void* first = pdlAlloc(24);
    void* second = pdlAlloc(56);
    if (firstFirst) pdlAlloc(8);  // stays behind both rounds' pairs
    ASSERT_EQ(Bytes(second), Bytes(first) + 32);
    ASSERT_TRUE(IsAllocated(Bytes(second) + 64));
    pdlFree(firstFirst ? first : second);
    pdlFree(firstFirst ? second : first);
    EXPECT_EQ(HeaderOf(first), 96u) << firstFirst;
    EXPECT_EQ(TrailerOf(first), 96u) << firstFirst;
  }
}

TEST_F(CoreHeap, ASecondFreeOfTheSameBlockDoesNothing) {
  void* first = pdlAlloc(24);
  void* second = pdlAlloc(24);
  void* guard = pdlAlloc(8);
  LONG inUse = pdlHeapBlocksInUse();
  pdlFree(second);
  pdlFree(second);
  EXPECT_EQ(pdlHeapBlocksInUse(), inUse - 1);
  // Merged into its neighbour, the block's old header no longer reads as allocated either.
  pdlFree(first);
  pdlFree(second);
  pdlFree(first);
  EXPECT_EQ(pdlHeapBlocksInUse(), inUse - 2);
  EXPECT_EQ(HeaderOf(first), 64u);
  EXPECT_TRUE(IsAllocated(guard));
  EXPECT_EQ(pdlAlloc(56), first);
}

TEST_F(CoreHeap, PointersThatAreNoBlocksAreIgnored) {
  void* block = pdlAlloc(64);
  LONG inUse = pdlHeapBlocksInUse();
  int local = 0;
  pdlFree(nullptr);
  pdlFree(&local);
  pdlFree(Bytes(block) + 16);  // inside the block
  EXPECT_EQ(pdlHeapBlocksInUse(), inUse);
  EXPECT_TRUE(IsAllocated(block));
}

TEST_F(CoreHeap, ArenasGrowAndAreFreedAtShutdown) {
  std::vector<void*> blocks;
  for (int count = 0; count < 3; ++count) blocks.push_back(pdlAlloc(100 * 1024));
  for (void* block : blocks) ASSERT_NE(block, nullptr);
  EXPECT_EQ(platform::engine::LivePoolBlocks(kHeapTag), 3u);
  // A request of a whole granule still fits an arena of its own, and so does a large one.
  void* granule = pdlAlloc(0x20000);
  void* large = pdlAlloc(3 * 1024 * 1024);
  ASSERT_NE(granule, nullptr);
  ASSERT_NE(large, nullptr);
  memset(large, 0xA5, 3 * 1024 * 1024);
  EXPECT_EQ(platform::engine::LivePoolBlocks(kHeapTag), 5u);
  // Small requests come from the arenas' remainders, not from the engine.
  for (int count = 0; count < 100; ++count) ASSERT_NE(pdlAlloc(100), nullptr);
  EXPECT_EQ(platform::engine::LivePoolBlocks(kHeapTag), 5u);

  pdlDisableDriver();
  EXPECT_EQ(platform::engine::LivePoolBlocks(kHeapTag), 0u);
  EXPECT_EQ(pdlHeapBlocksInUse(), 0);
  pdlFree(blocks[0]);  // the heap is gone: ignored
  pdlGetFuncTable(nullptr);
}

TEST_F(CoreHeap, FreedArenaSpaceIsReused) {
  void* block = pdlAlloc(100 * 1024);
  pdlFree(block);
  EXPECT_EQ(pdlHeapBlocksInUse(), 0);
  EXPECT_EQ(pdlAlloc(100 * 1024), block);
  EXPECT_EQ(platform::engine::LivePoolBlocks(kHeapTag), 1u);
}

struct alignas(16) Chunk {
  BYTE bytes[64];
};

TEST_F(CoreHeap, AddedMemoryOpensArenasOrExtendsTheOneItFollows) {
  std::vector<Chunk> chunks(2);
  BYTE* memory = chunks[0].bytes;
  EXPECT_EQ(pdlAddHeapBlock(15, memory, FALSE), -1);
  EXPECT_EQ(pdlAddHeapBlock(16, memory, FALSE), -1);      // no room for an arena's edges
  ASSERT_EQ(pdlAddHeapBlock(32, memory, FALSE), 0);       // one 16-byte block
  ASSERT_EQ(pdlAddHeapBlock(40, memory + 32, FALSE), 0);  // extends it by 32 bytes (40 rounded)
  void* block = pdlAlloc(40);                             // the merged 48 bytes, exactly
  EXPECT_EQ(Bytes(block), memory + 16);
  EXPECT_EQ(HeaderOf(block), 48u | 1);
  EXPECT_EQ(platform::engine::LivePoolBlocks(kHeapTag), 0u);
  pdlDestroyHeap();  // before the chunks go
}

TEST_F(CoreHeap, TheArenaTableHoldsOneThousandTwentyFourArenas) {
  std::vector<Chunk> chunks(1025);
  for (int arena = 0; arena < 1024; ++arena)
    ASSERT_EQ(pdlAddHeapBlock(32, chunks[arena].bytes, FALSE), 0) << arena;
  EXPECT_EQ(pdlAddHeapBlock(32, chunks[1024].bytes, FALSE), -1);
  // Every arena's block is found, in no arena's neighbour.
  for (int arena = 0; arena < 1024; ++arena) ASSERT_NE(pdlAlloc(8), nullptr) << arena;
  EXPECT_EQ(platform::engine::LivePoolBlocks(kHeapTag), 0u);
  pdlDestroyHeap();
}

TEST_F(CoreHeap, ABlockResizesInPlaceIntoTheFreeBlockBehindIt) {
  void* block = pdlAlloc(24);                        // 32 bytes
  void* free48 = FreeFortyEightBetweenNeighbours();  // behind it, with a guard behind that
  ASSERT_EQ(Bytes(free48), Bytes(block) + 32);
  EXPECT_EQ(pdlBlockPayloadSize(block), 24u);
  // 48 of the 80 would leave 32: split off and free again.
  ASSERT_TRUE(pdlResizeInPlace(block, 40));
  EXPECT_EQ(HeaderOf(block), 48u | 1);
  EXPECT_EQ(HeaderOf(Bytes(block) + 48), 32u);
  // 64 of the 80 would leave 16: the whole free block goes with it.
  ASSERT_TRUE(pdlResizeInPlace(block, 56));
  EXPECT_EQ(HeaderOf(block), 80u | 1);
  EXPECT_EQ(TrailerOf(block), 80u | 1);
  // No room behind it: the block stays as it is.
  EXPECT_FALSE(pdlResizeInPlace(block, 200));
  EXPECT_EQ(HeaderOf(block), 80u | 1);
  // Shrinking frees the rest.
  ASSERT_TRUE(pdlResizeInPlace(block, 8));
  EXPECT_EQ(HeaderOf(block), 16u | 1);
  EXPECT_EQ(HeaderOf(Bytes(block) + 16), 64u);
  EXPECT_EQ(pdlBlockPayloadSize(block), 8u);
  // Nothing that is no allocated block resizes.
  EXPECT_FALSE(pdlResizeInPlace(Bytes(block) + 16, 8));
  EXPECT_EQ(pdlBlockPayloadSize(Bytes(block) + 16), 0u);
  EXPECT_FALSE(pdlResizeInPlace(nullptr, 8));
  EXPECT_FALSE(pdlResizeInPlace(block, 0));
}

}  // namespace
