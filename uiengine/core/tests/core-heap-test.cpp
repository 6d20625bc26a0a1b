// The private heap: block sizes, freeing, a randomised run checked by the heap's walker after
// every step, growth inside a region, into an adjacent and into a separate region, the region
// limit and failed commits.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <platform/testing.h>

#include "uiengine/core/core-heap-internal.h"

namespace {

using platform::testing::FaultSite;
using platform::testing::FaultSweep;
using platform::testing::ScopedFailNth;
using platform::testing::SweepFaultSite;

constexpr size_t k256K = 0x40000;

class CoreHeapTest : public ::testing::Test {
 protected:
  void Start(const CoreHeapLimits& limits = {}) {
    InitCoreHeap(&heap_, limits);
    started_ = true;
  }
  void TearDown() override {
    if (started_) EndCoreHeap(&heap_);
  }
  void ExpectSound() {
    std::string problem;
    EXPECT_TRUE(CheckCoreHeap(&heap_, &problem)) << problem;
  }
  // The block header's size word of a block handed out.
  static size_t SizeWordOf(void* data) { return reinterpret_cast<size_t*>(data)[-1]; }

  CoreHeap heap_{};
  bool started_ = false;
};

TEST_F(CoreHeapTest, RequestsTakeBlocksOfTheirSizeRoundedTo16WithTwoTags) {
  Start();
  const struct {
    size_t request, block;
  } cases[] = {{1, 32}, {9, 32}, {16, 32}, {17, 48}, {32, 48}, {33, 64}, {100, 128}, {4096, 4112}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(CoreHeapBlockSize(c.request), c.block);
    void* block = CoreHeapAlloc(&heap_, c.request);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(block) % 16, 0u);
    EXPECT_EQ(SizeWordOf(block), c.block | 1);  // in use
    memset(block, 0xA5, c.request);
    ExpectSound();
  }
  EXPECT_EQ(CoreHeapAlloc(&heap_, 0), nullptr);
}

TEST_F(CoreHeapTest, FreeingTwiceOrFreeingNullDoesNothing) {
  Start();
  void* a = CoreHeapAlloc(&heap_, 40);
  void* b = CoreHeapAlloc(&heap_, 40);
  void* c = CoreHeapAlloc(&heap_, 40);
  CoreHeapFree(&heap_, b);
  CoreHeapCounts once = CountCoreHeap(&heap_);
  CoreHeapFree(&heap_, b);
  CoreHeapFree(&heap_, nullptr);
  CoreHeapCounts twice = CountCoreHeap(&heap_);
  EXPECT_EQ(twice.freeBlocks, once.freeBlocks);
  EXPECT_EQ(twice.usedBlocks, once.usedBlocks);
  ExpectSound();
  // Freed next to a free block, a block merges, and freeing it again is ignored as well.
  CoreHeapFree(&heap_, a);
  CoreHeapFree(&heap_, a);
  CoreHeapFree(&heap_, c);
  CoreHeapFree(&heap_, c);
  ExpectSound();
  EXPECT_EQ(CountCoreHeap(&heap_).usedBlocks, 0);
  EXPECT_EQ(CountCoreHeap(&heap_).freeBlocks, 1);
}

TEST_F(CoreHeapTest, ANearFitIsTakenWholeAndALargerBlockIsSplit) {
  Start();
  void* fence1 = CoreHeapAlloc(&heap_, 16);
  void* hole = CoreHeapAlloc(&heap_, 100);  // a 128-byte block
  void* fence2 = CoreHeapAlloc(&heap_, 16);
  CoreHeapFree(&heap_, hole);
  // 112 bytes need 128: within the margin, the hole is taken whole (and the same address).
  EXPECT_EQ(CoreHeapAlloc(&heap_, 112), hole);
  CoreHeapFree(&heap_, hole);
  // 16 bytes need 32: 96 over, the hole is split and its front handed out.
  void* front = CoreHeapAlloc(&heap_, 16);
  EXPECT_EQ(front, hole);
  EXPECT_EQ(SizeWordOf(front), 32u | 1);
  ExpectSound();
  for (void* block : {fence1, fence2, front}) CoreHeapFree(&heap_, block);
  ExpectSound();
}

TEST_F(CoreHeapTest, ARandomisedRunKeepsTagsAndFreeListInAgreement) {
  Start({k256K, kCoreHeapMaxRegions});
  std::mt19937 random(1234);
  struct Live {
    BYTE* data;
    size_t size;
    BYTE fill;
  };
  std::vector<Live> live;
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    bool allocate = live.empty() || random() % 100 < 55;
    if (allocate) {
      size_t size = random() % 8 == 0 ? 1 + random() % 70000 : 1 + random() % 300;
      auto* data = static_cast<BYTE*>(CoreHeapAlloc(&heap_, size));
      ASSERT_NE(data, nullptr);
      BYTE fill = static_cast<BYTE>(step);
      memset(data, fill, size);
      live.push_back({data, size, fill});
    } else {
      size_t index = random() % live.size();
      Live block = live[index];
      for (size_t i = 0; i < block.size; ++i) ASSERT_EQ(block.data[i], block.fill);
      CoreHeapFree(&heap_, block.data);
      live.erase(live.begin() + static_cast<long>(index));
    }
    std::string problem;
    ASSERT_TRUE(CheckCoreHeap(&heap_, &problem)) << problem;
  }
  for (const Live& block : live) CoreHeapFree(&heap_, block.data);
  ExpectSound();
  EXPECT_EQ(CountCoreHeap(&heap_).usedBlocks, 0);
}

// A span of address space that is free now: reserved and released again.
BYTE* FreeAddressSpan(size_t size) {
  void* span = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
  VirtualFree(span, 0, MEM_RELEASE);
  return static_cast<BYTE*>(span);
}

TEST_F(CoreHeapTest, ItGrowsInsideItsRegionThenIntoTheAdjacentRegion) {
  BYTE* span = FreeAddressSpan(4 * k256K);
  Start({k256K, kCoreHeapMaxRegions, span});
  void* first = CoreHeapAlloc(&heap_, 100);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(heap_.regionCount, 1);
  EXPECT_EQ(heap_.regions[0].base, span);
  EXPECT_EQ(heap_.regions[0].committed, 0x11000u);  // 64 KB and the markers, in pages
  // More than is committed: the region commits more of itself.
  void* second = CoreHeapAlloc(&heap_, 0x12000);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(heap_.regionCount, 1);
  EXPECT_EQ(heap_.regions[0].committed, 0x31000u);
  ExpectSound();
  // More than the region holds: the rest of it, then the region right after it.
  void* third = CoreHeapAlloc(&heap_, 0x30000);
  ASSERT_NE(third, nullptr);
  ASSERT_EQ(heap_.regionCount, 2);
  EXPECT_EQ(heap_.regions[0].committed, k256K);
  EXPECT_EQ(heap_.regions[1].base, span + k256K);
  EXPECT_TRUE(heap_.regions[1].continuesPrevious);
  ExpectSound();
  // A block may run across the boundary of the two regions and frees back into one stretch.
  for (void* block : {first, second, third}) CoreHeapFree(&heap_, block);
  ExpectSound();
  EXPECT_EQ(CountCoreHeap(&heap_).freeBlocks, 1);
}

TEST_F(CoreHeapTest, ItGrowsIntoASeparateRegionWhenTheNextAddressIsTaken) {
  BYTE* span = FreeAddressSpan(4 * k256K);
  Start({k256K, kCoreHeapMaxRegions, span});
  ASSERT_NE(CoreHeapAlloc(&heap_, 100), nullptr);
  void* blocker = VirtualAlloc(span + k256K, k256K, MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_EQ(blocker, span + k256K);
  void* big = CoreHeapAlloc(&heap_, k256K);
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(heap_.regionCount, 2);
  EXPECT_FALSE(heap_.regions[1].continuesPrevious);
  EXPECT_NE(heap_.regions[1].base, span + k256K);
  memset(big, 1, k256K);
  ExpectSound();
  CoreHeapFree(&heap_, big);
  ExpectSound();
  VirtualFree(blocker, 0, MEM_RELEASE);
}

TEST_F(CoreHeapTest, TheSixtyFifthRegionFailsAndLeavesTheHeapSound) {
  Start({0x10000, kCoreHeapMaxRegions});
  std::vector<void*> blocks;
  for (int i = 0; i < 1000 && heap_.regionCount < kCoreHeapMaxRegions; ++i) {
    void* block = CoreHeapAlloc(&heap_, 0x10000);
    ASSERT_NE(block, nullptr) << i;
    blocks.push_back(block);
  }
  ASSERT_EQ(heap_.regionCount, kCoreHeapMaxRegions);
  // Fill what the 64 regions still hold, then ask for one region more.
  while (void* block = CoreHeapAlloc(&heap_, 0x10000)) blocks.push_back(block);
  EXPECT_EQ(heap_.regionCount, kCoreHeapMaxRegions);
  ExpectSound();
  EXPECT_NE(CoreHeapAlloc(&heap_, 16), nullptr);  // small blocks still fit in what is left
  for (void* block : blocks) CoreHeapFree(&heap_, block);
  ExpectSound();
}

TEST_F(CoreHeapTest, AFailedCommitLeavesTheHeapAsItWas) {
  // Each commit of a growth in turn: a first region, then more pages of the same region.
  for (size_t existing : {size_t{0}, size_t{100}}) {
    SCOPED_TRACE(existing);
    void* before = nullptr;
    void* grown = nullptr;
    CoreHeapCounts counts{};
    int regions = 0;
    auto end = [&] {
      EndCoreHeap(&heap_);
      started_ = false;
    };
    FaultSweep sweep;
    sweep.setup = [&] {
      Start({k256K, kCoreHeapMaxRegions});
      before = existing ? CoreHeapAlloc(&heap_, existing) : nullptr;
      counts = CountCoreHeap(&heap_);
      regions = heap_.regionCount;
    };
    sweep.job = [&] { grown = CoreHeapAlloc(&heap_, 0x18000); };
    sweep.counted = [&](int commits) {
      ASSERT_NE(grown, nullptr);
      ASSERT_GT(commits, 1);
      end();
    };
    sweep.check = [&](int) {
      EXPECT_EQ(grown, nullptr);
      CoreHeapCounts after = CountCoreHeap(&heap_);
      EXPECT_EQ(heap_.regionCount, regions);
      EXPECT_EQ(after.committedBytes, counts.committedBytes);
      EXPECT_EQ(after.freeBytes, counts.freeBytes);
      ExpectSound();
      EXPECT_NE(CoreHeapAlloc(&heap_, 0x18000),
                nullptr);  // and the next try succeeds
      CoreHeapFree(&heap_, before);
      end();
    };
    SweepFaultSite(FaultSite::VirtualCommit, sweep);
  }
}

TEST_F(CoreHeapTest, AFailedGrowthGivesNoBlockAndTheNextGrowthWorks) {
  Start({k256K, kCoreHeapMaxRegions});
  void* small = CoreHeapAlloc(&heap_, 100);
  ASSERT_NE(small, nullptr);
  const CoreHeapCounts counts = CountCoreHeap(&heap_);
  {
    ScopedFailNth fault(FaultSite::UICoreHeapGrowth, 1);
    // A request the committed pages hold takes no growth; one they cannot hold fails.
    void* fits = CoreHeapAlloc(&heap_, 100);
    EXPECT_NE(fits, nullptr);
    EXPECT_EQ(fault.Calls(), 0);
    EXPECT_EQ(CoreHeapAlloc(&heap_, 0x18000), nullptr);
    EXPECT_EQ(fault.Calls(), 1);
    CoreHeapFree(&heap_, fits);
  }
  const CoreHeapCounts after = CountCoreHeap(&heap_);
  EXPECT_EQ(after.committedBytes, counts.committedBytes);
  EXPECT_EQ(after.freeBytes, counts.freeBytes);
  ExpectSound();
  void* grown = CoreHeapAlloc(&heap_, 0x18000);
  EXPECT_NE(grown, nullptr);
  CoreHeapFree(&heap_, grown);
  CoreHeapFree(&heap_, small);
}

}  // namespace
