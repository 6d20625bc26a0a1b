/*
 * Drives the Global and Local allocation calls and checks how their handles, addresses and lock
 * counts relate. A moveable block is known by a handle value and gives an address only while
 * locked; a fixed block is its own address, yet has a handle value as well. The usual path is
 * allocate, lock, use, unlock, perhaps reallocate, then free. Failure cases set the last error to
 * a known value first, so that the code they check must come from the call under test.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include <platform/handle-table.h>

namespace {

TEST(GlobalMemory, MoveableBlockKeepsItsContentsAcrossLocksAndReallocation) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(platform::HandleValue(block), 0u);  // a 32-bit handle value, not an address

  auto* first = static_cast<char*>(GlobalLock(block));
  ASSERT_NE(first, nullptr);
  // The text has 13 characters, so 14 bytes take in its null and fit the 16 allocated.
  memcpy(first, "Qualita' alta", 14);
  GlobalUnlock(block);
  auto* second = static_cast<char*>(GlobalLock(block));
  EXPECT_EQ(second, first);  // the address holds between locks until the block is reallocated
  EXPECT_STREQ(second, "Qualita' alta");
  GlobalUnlock(block);

  HGLOBAL grown = GlobalReAlloc(block, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
  EXPECT_EQ(grown, block);  // a moveable block keeps its handle
  EXPECT_EQ(GlobalSize(block), 4096u);
  auto* after = static_cast<char*>(GlobalLock(block));
  EXPECT_STREQ(after, "Qualita' alta");
  // The check starts at 16, the old size, because GMEM_ZEROINIT clears only what the reallocation
  // adds. Bytes 14 and 15 were never written and the first allocation did not ask for zeros, so
  // their contents are open.
  for (size_t i = 16; i < 4096; ++i) ASSERT_EQ(after[i], 0) << i;
  EXPECT_EQ(GlobalHandle(after), block);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, LockCountsNest) {
  HGLOBAL block = GlobalAlloc(GHND, 8);
  void* pointer = GlobalLock(block);
  EXPECT_EQ(GlobalLock(block), pointer);
  EXPECT_EQ(GlobalLock(block), pointer);
  // Three locks without an unlock give a count of 3, held in the low bits of the flags that
  // GMEM_LOCKCOUNT masks.
  EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 3u);
  EXPECT_TRUE(GlobalUnlock(block));
  EXPECT_TRUE(GlobalUnlock(block));
  // The unlock that brings the count to zero returns FALSE just as a failed one does, and only the
  // last error separates them. The stale ERROR_INVALID_DATA proves that the call itself writes
  // NO_ERROR; one unlock more gives ERROR_NOT_LOCKED.
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
  GlobalFree(block);
}

TEST(GlobalMemory, LockedMoveableBlockMovesOnlyWhenAllowed) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64);
  auto* pointer = static_cast<char*>(GlobalLock(block));
  strcpy(pointer, "locked");
  SetLastError(0);
  // Without GMEM_MOVEABLE a locked block may not move, and growing from 64 bytes to 1 MiB cannot
  // be met in place. The failure must leave the old block and its size as they were.
  EXPECT_EQ(GlobalReAlloc(block, 1 << 20, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(GlobalSize(block), 64u);
  EXPECT_EQ(GlobalReAlloc(block, 32, 0), block);  // shrinking stays in place
  // This lock and the unlock after it bring the count from 1 to 2 and back, so the block is still
  // locked when it grows below.
  EXPECT_EQ(GlobalLock(block), pointer);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalReAlloc(block, 1 << 20, GMEM_MOVEABLE), block);
  // The block may have moved although it was locked, so the address is asked for again instead of
  // using `pointer`. The two unlocks that follow match this lock and the first one.
  EXPECT_STREQ(static_cast<char*>(GlobalLock(block)), "locked");
  GlobalUnlock(block);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST(GlobalMemory, FixedBlockIsItsAddressAndHasAHandleValue) {
  auto* pointer = static_cast<BYTE*>(GlobalAlloc(GPTR, 32));
  ASSERT_NE(pointer, nullptr);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(pointer[i], 0);
  EXPECT_EQ(platform::HandleValue(pointer), 0u);  // an address never reads as a handle value

  // From here the block has two names, the address and the handle value. Locking, sizing and
  // freeing must reach the same block through either.
  HGLOBAL value = GlobalHandle(pointer);
  ASSERT_NE(platform::HandleValue(value), 0u);
  EXPECT_EQ(GlobalLock(value), pointer);
  EXPECT_EQ(GlobalLock(pointer), pointer);
  EXPECT_TRUE(GlobalUnlock(pointer));  // fixed blocks are never locked
  EXPECT_EQ(GlobalFlags(pointer) & GMEM_LOCKCOUNT, 0u);
  EXPECT_EQ(GlobalSize(value), 32u);

  // Growing a fixed block moves it only with GMEM_MOVEABLE; its handle value stays its own.
  EXPECT_EQ(GlobalReAlloc(pointer, 1 << 20, 0), nullptr);
  void* moved = GlobalReAlloc(pointer, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalHandle(moved), value);
  EXPECT_EQ(GlobalLock(value), moved);
  EXPECT_EQ(GlobalFree(value), nullptr);
  // Freeing by handle value also ends the address as a name for the block: its size reads as 0,
  // which only the last error marks as a failure.
  SetLastError(0);
  EXPECT_EQ(GlobalSize(moved), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(GlobalMemory, MoveableBlockOfNoBytesStartsDiscarded) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(GlobalFlags(block) & GMEM_DISCARDED);
  SetLastError(0);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISCARDED));
  // Reallocation gives the discarded block its memory under the same handle; byte 9 is the last of
  // the ten that must be zero.
  EXPECT_EQ(GlobalReAlloc(block, 10, GMEM_MOVEABLE | GMEM_ZEROINIT), block);
  EXPECT_FALSE(GlobalFlags(block) & GMEM_DISCARDED);
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[9], 0);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST(GlobalMemory, InvalidHandlesFail) {
  HGLOBAL bogus = platform::HandleFromValue(0x7ff0);
  SetLastError(0);
  EXPECT_EQ(GlobalLock(bogus), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // GlobalFree returns null on success and the handle itself on failure, so a null argument counts
  // as success.
  EXPECT_EQ(GlobalFree(bogus), bogus);
  EXPECT_EQ(GlobalFlags(bogus), static_cast<UINT>(GMEM_INVALID_HANDLE));
  int onStack = 0;
  EXPECT_EQ(GlobalHandle(&onStack), nullptr);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);

  // Global and local blocks are different kinds of handle.
  HLOCAL local = LocalAlloc(LMEM_MOVEABLE, 4);
  EXPECT_EQ(GlobalLock(local), nullptr);
  EXPECT_NE(LocalLock(local), nullptr);
  LocalUnlock(local);
  EXPECT_EQ(LocalFree(local), nullptr);
}

TEST(LocalMemory, MoveableBlocksAndMessageBuffers) {
  HLOCAL block = LocalAlloc(LHND, 4);
  auto* text = static_cast<char*>(LocalLock(block));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text[3], 0);
  // Three characters and the null fill the 4 bytes exactly.
  strcpy(text, "abc");
  LocalUnlock(block);
  EXPECT_EQ(LocalReAlloc(block, 100, LMEM_MOVEABLE), block);
  EXPECT_EQ(LocalSize(block), 100u);
  EXPECT_STREQ(static_cast<char*>(LocalLock(block)), "abc");
  LocalUnlock(block);
  EXPECT_EQ(LocalFree(block), nullptr);

  LPWSTR message = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives a pointer, hence the cast of
  // the variable's address. The caller owns that buffer and releases it with LocalFree.
  ASSERT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                           ERROR_NOT_LOCKED, 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr),
            0u);
  EXPECT_EQ(std::u16string(message), u"The segment is already unlocked.\r\n");
  EXPECT_NE(platform::HandleValue(LocalHandle(message)), 0u);
  EXPECT_EQ(LocalFree(message), nullptr);
}

}  // namespace
