// Fault injection at each site of the platform: the armed call fails as its resource running out
// does, with the error that failure documents, and the calls before and after it succeed.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <functional>

#include <platform/testing.h>

namespace {

using platform::testing::FaultSite;
using platform::testing::ScopedFailNth;

// One allocation at a site: true when it succeeded; what it allocated is freed again.
struct AllocationSite {
  const char* name;
  FaultSite site;
  std::function<bool()> allocate;
};

// Releases the memory at once, so the table's entries leave nothing allocated; a null result
// counts as the failure and is not released.
bool FreedAfter(void* memory, const std::function<void(void*)>& release) {
  if (!memory) return false;
  release(memory);
  return true;
}

// HeapAlloc has to stay first: ASiteNotArmedNeitherCountsNorFails uses entry 0 as the heap's site.
const AllocationSite kAllocationSites[] = {
    {"HeapAlloc", FaultSite::HeapAllocation,
     [] {
       return FreedAfter(HeapAlloc(GetProcessHeap(), 0, 24),
                         [](void* block) { HeapFree(GetProcessHeap(), 0, block); });
     }},
    {"GlobalAlloc", FaultSite::GlobalAllocation,
     [] {
       return FreedAfter(GlobalAlloc(GMEM_FIXED, 24), [](void* block) { GlobalFree(block); });
     }},
    {"LocalAlloc", FaultSite::LocalAllocation,
     [] { return FreedAfter(LocalAlloc(LMEM_FIXED, 24), [](void* block) { LocalFree(block); }); }},
    {"EngAllocMem", FaultSite::EngineAllocation,
     [] { return FreedAfter(EngAllocMem(0, 24, 0), [](void* block) { EngFreeMem(block); }); }},
    {"VirtualAlloc commit", FaultSite::VirtualCommit,
     [] {
       // Reserves and commits in one call, so the commit site is reached; MEM_RELEASE requires the
       // size 0.
       return FreedAfter(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE),
                         [](void* block) { VirtualFree(block, 0, MEM_RELEASE); });
     }},
};

TEST(FaultInjection, TheArmedAllocationFailsOnceWithOutOfMemory) {
  for (const AllocationSite& site : kAllocationSites) {
    SCOPED_TRACE(site.name);
    // Armed for call 2 of this site: call 1 succeeds, call 2 fails and call 3 succeeds again. The
    // failed call is counted too, which gives 3.
    ScopedFailNth fault(site.site, 2);
    EXPECT_TRUE(site.allocate());
    // Clears the thread's last error, so that an old code cannot satisfy the check after the
    // failure.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(site.allocate());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(site.allocate());
    EXPECT_EQ(fault.Calls(), 3);
  }
}

TEST(FaultInjection, ASiteNotArmedNeitherCountsNorFails) {
  // Armed for the very first call, so a heap allocation counted by mistake would show in Calls()
  // at once.
  ScopedFailNth heap(FaultSite::HeapAllocation, 1);
  for (const AllocationSite& site : kAllocationSites) {
    if (site.site != FaultSite::HeapAllocation) {
      EXPECT_TRUE(site.allocate()) << site.name;
    }
  }
  EXPECT_EQ(heap.Calls(), 0);
  // Still armed, the next HeapAlloc would be call 1 and fail. After disarming it succeeds and the
  // count stays 0.
  platform::testing::DisarmFaultSite(FaultSite::HeapAllocation);
  EXPECT_TRUE(kAllocationSites[0].allocate());
  EXPECT_EQ(heap.Calls(), 0);
}

TEST(FaultInjection, AReallocationFailsOnlyWhenItNeedsMoreMemory) {
  HANDLE heap = GetProcessHeap();
  // Both blocks are allocated before the faults are armed, so these calls are not counted.
  void* block = HeapAlloc(heap, 0, 64);
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, 64);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(global, nullptr);
  {
    ScopedFailNth heapFault(FaultSite::HeapAllocation, 1);
    ScopedFailNth globalFault(FaultSite::GlobalAllocation, 1);
    // Shrinking from 64 to 32 bytes needs no new memory: the block stays where it is, and the
    // armed first call is still to come.
    EXPECT_EQ(HeapReAlloc(heap, 0, block, 32), block);
    EXPECT_EQ(GlobalReAlloc(global, 32, 0), global);
    EXPECT_EQ(heapFault.Calls(), 0);
    EXPECT_EQ(globalFault.Calls(), 0);
    // Growing needs memory: the failure leaves the block as it was.
    EXPECT_EQ(HeapReAlloc(heap, 0, block, 4096), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    // The size is 32, from the shrink that succeeded, not 64 or 4096.
    EXPECT_EQ(HeapSize(heap, 0, block), 32u);
    EXPECT_EQ(GlobalReAlloc(global, 4096, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GlobalSize(global), 32u);
  }
  // A failed reallocation does not free the old block, so both are still the test's to free.
  EXPECT_TRUE(HeapFree(heap, 0, block));
  EXPECT_EQ(GlobalFree(global), nullptr);
}

TEST(FaultInjection, AFailedRegistryChangeLeavesTheStoreAsItWas) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Faults", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD old = 1, fresh = 2;
  // Stored before the fault is armed; this value of 1 is what has to survive the failed write.
  ASSERT_EQ(RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<BYTE*>(&old), 4),
            ERROR_SUCCESS);
  HKEY created = nullptr;
  {
    // Setting Other is write 1, overwriting Value is write 2 and fails, and deleting Other is
    // write 3: a deletion counts as a write as well.
    ScopedFailNth fault(FaultSite::RegistryWrite, 2);
    EXPECT_EQ(RegSetValueExW(key, u"Other", 0, REG_DWORD, reinterpret_cast<BYTE*>(&fresh), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<BYTE*>(&fresh), 4),
              ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(RegDeleteValueW(key, u"Other"), ERROR_SUCCESS);
    EXPECT_EQ(fault.Calls(), 3);
  }
  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key, u"Value", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                             &size),
            ERROR_SUCCESS);
  // The failed overwrite tried to store 2, so reading 1 shows that nothing of it was kept.
  EXPECT_EQ(value, old);
  {
    // Creating a key is a registry write too, so here the first one fails.
    ScopedFailNth fault(FaultSite::RegistryWrite, 1);
    EXPECT_EQ(RegCreateKeyExW(key, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created,
                              nullptr),
              ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(created, nullptr);
  }
  // Opens the key without creating it: not found means the failed creation left no key behind.
  // With no handle handed out, only the parent key has to be closed.
  EXPECT_EQ(RegOpenKeyExW(key, u"Sub", 0, KEY_READ, &created), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

}  // namespace
