/*
 * Exercises private heaps and the process heap: which heap a block belongs to, what reallocation
 * keeps, how a maximum size limits a heap, and what is left after destruction. A block must be
 * sized and freed through the heap that gave it, and destroying a heap releases the blocks still
 * in it. The process heap can be neither destroyed nor closed.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

namespace {

TEST(Heaps, BlocksBelongToTheirHeap) {
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  auto* block = static_cast<BYTE*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 40));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(block[i], 0);
  EXPECT_EQ(HeapSize(heap, 0, block), 40u);

  SetLastError(0);
  EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, block));  // not a block of the process heap
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // HeapSize reports failure as the largest SIZE_T, since 0 is a valid block size.
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, block), static_cast<SIZE_T>(-1));
  EXPECT_TRUE(HeapFree(heap, 0, block));
  EXPECT_FALSE(HeapFree(heap, 0, block));  // freed twice
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
  EXPECT_TRUE(HeapDestroy(heap));
}

TEST(Heaps, ReallocationKeepsContentsAndZeroesWhatIsNew) {
  HANDLE heap = GetProcessHeap();
  EXPECT_EQ(GetProcessHeap(), heap);
  auto* block = static_cast<char*>(HeapAlloc(heap, 0, 8));
  strcpy(block, "stampa");
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, block, 4), block);  // shrinking
  SetLastError(0);
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, block, 1 << 20), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(HeapSize(heap, 0, block), 4u);

  auto* grown = static_cast<char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, block, 1 << 20));
  ASSERT_NE(grown, nullptr);
  // Shrinking to 4 bytes cut "stampa" to "stam" and took its null, so the bytes are compared by
  // count and not as a string.
  EXPECT_EQ(memcmp(grown, "stam", 4), 0);
  // The stride of 4093 samples the megabyte instead of reading it whole; being 3 short of a
  // 4096-byte page, it shifts the offset within the page at each step.
  for (size_t i = 4; i < (1 << 20); i += 4093) ASSERT_EQ(grown[i], 0) << i;
  EXPECT_EQ(HeapSize(heap, 0, grown), static_cast<SIZE_T>(1 << 20));
  EXPECT_TRUE(HeapFree(heap, 0, grown));
}

TEST(Heaps, HeapWithAMaximumDoesNotGrowPastIt) {
  HANDLE heap = HeapCreate(0, 0, 1000);
  void* first = HeapAlloc(heap, 0, 600);
  ASSERT_NE(first, nullptr);
  // 600 and 600 make 1200, over the maximum of 1000. The reallocation to 1001 is over it by
  // itself, while 1000 fits once the first block is freed.
  EXPECT_EQ(HeapAlloc(heap, 0, 600), nullptr);
  EXPECT_EQ(HeapReAlloc(heap, 0, first, 1001), nullptr);
  EXPECT_TRUE(HeapFree(heap, 0, first));
  EXPECT_NE(HeapAlloc(heap, 0, 1000), nullptr);
  EXPECT_TRUE(HeapDestroy(heap));  // frees the block with the heap
}

TEST(Heaps, DestroyedHeapIsGone) {
  HANDLE heap = HeapCreate(0, 4096, 0);
  HeapAlloc(heap, 0, 10);
  ASSERT_TRUE(HeapDestroy(heap));
  SetLastError(0);
  EXPECT_EQ(HeapAlloc(heap, 0, 10), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(HeapDestroy(heap));
  EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
  EXPECT_FALSE(CloseHandle(GetProcessHeap()));  // a heap is no kernel object
  // The initial size may not exceed a nonzero maximum.
  EXPECT_EQ(HeapCreate(0, 2000, 1000), nullptr);
}

}  // namespace
