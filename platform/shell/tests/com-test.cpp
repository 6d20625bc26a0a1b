// CoInitialize and CoUninitialize counted per thread, and the task allocator.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <thread>

#include <platform/root-settings.h>
#include <platform/testing.h>

#include "shell/shell-private.h"

namespace {

using platform::shell::ThreadComInitializations;

// The second CoInitialize answers S_FALSE yet still counts, so each of the two calls owes a
// CoUninitialize of its own.
TEST(ComInitialize, CountedPerThread) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(ThreadComInitializations(), 2);

  // Another thread starts from nothing, and its calls leave this thread's count alone.
  HRESULT first = E_FAIL, second = E_FAIL;
  // No count of calls is negative, so -1 left in either variable would show that the other thread
  // never stored its reading.
  int during = -1, after = -1;
  std::thread other([&] {
    first = CoInitialize(nullptr);
    second = CoInitialize(nullptr);
    during = ThreadComInitializations();
    CoUninitialize();
    CoUninitialize();
    after = ThreadComInitializations();
  });
  // The lambda writes to this frame's variables by reference, so they may be read only after the
  // join.
  other.join();
  EXPECT_EQ(first, S_OK);
  EXPECT_EQ(second, S_FALSE);
  EXPECT_EQ(during, 2);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(ThreadComInitializations(), 2);

  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(ThreadComInitializations(), 0);
  // An uninitialisation too many does nothing, and the next initialisation is the first again.
  CoUninitialize();
  EXPECT_EQ(ThreadComInitializations(), 0);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

TEST(ComInitialize, RefusesAReservedValueAndFailsAsTheRootSays) {
  int reserved = 0;
  EXPECT_EQ(CoInitialize(&reserved), E_INVALIDARG);
  EXPECT_EQ(ThreadComInitializations(), 0);

  // The setting holds a DWORD, so the negative HRESULT is stored as its 32 bits and comes back as
  // the same code.
  ASSERT_TRUE(platform::SetRootSettingNumber("CoInitializeFailure",
                                             static_cast<DWORD>(RPC_E_CHANGED_MODE)));
  EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
  EXPECT_EQ(ThreadComInitializations(), 0);
  ASSERT_TRUE(platform::ResetRootSetting("CoInitializeFailure"));
  // S_OK rather than S_FALSE shows that neither refused call was counted, so neither needs a
  // CoUninitialize.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

TEST(TaskAllocator, BlocksOfTheProcessHeap) {
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(40));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, block), 40u);
  // The last of the 40 bytes is marked, so the check after growing to 400 shows that the whole old
  // content moved along.
  block[39] = 7;
  block = static_cast<BYTE*>(CoTaskMemRealloc(block, 400));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[39], 7);
  CoTaskMemFree(block);
  CoTaskMemFree(nullptr);
  EXPECT_EQ(CoTaskMemRealloc(CoTaskMemAlloc(8), 0), nullptr);  // frees the block

  // The failure is armed last because it would otherwise hit the allocations above.
  platform::testing::ScopedFailNth failing(platform::testing::FaultSite::HeapAllocation, 1);
  EXPECT_EQ(CoTaskMemAlloc(16), nullptr);
}

TEST(TaskAllocator, TheInterfaceOverTheSameCalls) {
  IMalloc* allocator = platform::shell::TaskAllocator();
  void* block = allocator->Alloc(24);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(allocator->GetSize(block), 24u);
  EXPECT_EQ(allocator->GetSize(nullptr), static_cast<SIZE_T>(-1));
  EXPECT_EQ(allocator->DidAlloc(nullptr), 0);
  CoTaskMemFree(block);  // its blocks are the task allocator's
  // The reverse direction: a block from CoTaskMemAlloc is released through the interface.
  allocator->Free(CoTaskMemAlloc(8));

  void* same = nullptr;
  EXPECT_EQ(allocator->QueryInterface(IID_IMalloc, &same), S_OK);
  EXPECT_EQ(same, static_cast<void*>(allocator));
  EXPECT_EQ(allocator->QueryInterface(IID_IUnknown, &same), S_OK);
  // This id is neither of the two accepted above. `same` still holds the allocator from the
  // previous query, so the null check proves that a refusal clears the output.
  const IID other = {0x00000003, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  EXPECT_EQ(allocator->QueryInterface(other, &same), E_NOINTERFACE);
  EXPECT_EQ(same, nullptr);
  EXPECT_EQ(allocator->QueryInterface(IID_IMalloc, nullptr), E_POINTER);
  // The object outlives every release.
  for (int i = 0; i < 5; ++i) allocator->Release();
  // AddRef answering 2 means the count stood at 1, although five releases followed only two
  // successful queries.
  EXPECT_EQ(allocator->AddRef(), 2u);
  allocator->Release();
}

}  // namespace
