// The handle cache: duplicates, removal with and without freeing, and the freeing of everything
// at detach, global memory and libraries alike.
#include <gtest/gtest.h>
#include <windows.h>

#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/core/process-state-internal.h"

namespace {

constexpr char16_t kVelmarL[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL";

// Every test runs between an attach and a detach of the process state. A test that detaches by
// itself has to attach again before it ends, so that TearDown has something to detach.
class HandleCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(AttachUICoreProcess(nullptr)); }
  void TearDown() override { DetachUICoreProcess(); }
};

TEST_F(HandleCacheTest, AHandleIsRegisteredOnce) {
  HGLOBAL memory = GlobalAlloc(GHND, 64);
  EXPECT_EQ(RegisterHandle(kHandleTypeGlobalMemory, memory), 1);
  EXPECT_EQ(RegisterHandle(kHandleTypeGlobalMemory, memory), 0);
  EXPECT_EQ(RegisterHandle(kHandleTypeLibrary, memory), 0);  // the handle, whatever its type
  EXPECT_EQ(RegisteredHandleCount(), 1);
  EXPECT_EQ(UnregisterHandle(kHandleTypeGlobalMemory, memory, FALSE), 1);
  EXPECT_EQ(UnregisterHandle(kHandleTypeGlobalMemory, memory, FALSE), 0);
  EXPECT_EQ(RegisteredHandleCount(), 0);
  EXPECT_EQ(GlobalFree(memory), nullptr);  // removed without freeing: still ours to free
}

TEST_F(HandleCacheTest, RemovalFreesByTheKindGivenAtRegistration) {
  HGLOBAL memory = GlobalAlloc(GHND, 64);
  // The lock is not released before the removal, so the freeing has to work on a block whose lock
  // count is still one.
  ASSERT_NE(GlobalLock(memory), nullptr);
  ASSERT_EQ(RegisterHandle(kHandleTypeGlobalMemory, memory), 1);
  // Removed with another type number, it is still freed as global memory.
  EXPECT_EQ(UnregisterHandle(kHandleTypeLibrary, memory, TRUE), 1);
  EXPECT_EQ(GlobalSize(memory), 0u);  // gone
}

TEST_F(HandleCacheTest, ManyHandlesShareBucketsAndNodesAreRecycled) {
  HGLOBAL blocks[60];
  for (HGLOBAL& block : blocks) {
    block = GlobalAlloc(GHND, 16);
    ASSERT_EQ(RegisterHandle(kHandleTypeGlobalMemory, block), 1);
  }
  EXPECT_EQ(RegisteredHandleCount(), 60);
  // The 30 blocks with even indices are freed here, leaving 30 registered; the next loop registers
  // 30 new ones, which brings the count back to 60.
  for (int i = 0; i < 60; i += 2) EXPECT_EQ(UnregisterHandle(1, blocks[i], TRUE), 1);
  for (int i = 0; i < 60; i += 2) {
    // The system may hand out a handle value that was just freed. Registration must still answer
    // 1, so a removed entry may not linger as a duplicate.
    blocks[i] = GlobalAlloc(GHND, 16);
    EXPECT_EQ(RegisterHandle(kHandleTypeGlobalMemory, blocks[i]), 1);
  }
  for (HGLOBAL block : blocks) EXPECT_EQ(RegisterHandle(kHandleTypeGlobalMemory, block), 0);
  EXPECT_EQ(RegisteredHandleCount(), 60);
  FreeAllHandles();
  EXPECT_EQ(RegisteredHandleCount(), 0);
  for (HGLOBAL block : blocks) EXPECT_EQ(GlobalSize(block), 0u);
}

TEST_F(HandleCacheTest, DetachReleasesARegisteredLibrary) {
  // This load takes the reference that the cache gives back at detach, so the test never calls
  // FreeLibrary. The check for a null module handle holds only while nothing else in the process
  // keeps this library loaded.
  HMODULE library = LoadLibraryW(kVelmarL);
  ASSERT_NE(library, nullptr);
  HGLOBAL memory = GlobalAlloc(GHND, 16);
  ASSERT_EQ(RegisterHandle(kHandleTypeLibrary, library), 1);
  ASSERT_EQ(RegisterHandle(kHandleTypeGlobalMemory, memory), 1);
  DetachUICoreProcess();
  EXPECT_EQ(GetModuleHandleW(u"VelmarL.DLL"), nullptr);  // its one reference released
  EXPECT_EQ(GlobalSize(memory), 0u);
  // Attached again, the cache starts empty, and TearDown's detach has its counterpart.
  ASSERT_TRUE(AttachUICoreProcess(nullptr));
  EXPECT_EQ(RegisteredHandleCount(), 0);
}

}  // namespace
