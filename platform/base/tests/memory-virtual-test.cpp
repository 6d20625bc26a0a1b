/*
 * Follows address space through reserve, commit, decommit and release. Commits work on whole pages
 * inside a reserved region, while a release takes the whole region at once, named by its base and
 * a size of 0. A commit without an address does both steps in one call.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

namespace {

TEST(VirtualMemory, ReservedRegionsAreCommittedPageByPage) {
  auto* base = static_cast<BYTE*>(VirtualAlloc(nullptr, 0x400000, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 65536, 0u);

  BYTE* page = base + 3 * 4096 + 100;  // commit rounds to the page
  // Offset 3 * 4096 + 100 is 12388, and the ten bytes lie within one page, so the start rounds
  // down to 12288 and that address is returned.
  EXPECT_EQ(VirtualAlloc(page, 10, MEM_COMMIT, PAGE_READWRITE), base + 3 * 4096);
  EXPECT_EQ(page[0], 0);
  page[0] = 0xAB;
  // Committing again keeps the contents; decommitting and committing again gives zeros.
  EXPECT_NE(VirtualAlloc(base + 3 * 4096, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(page[0], 0xAB);
  EXPECT_TRUE(VirtualFree(base + 3 * 4096, 4096, MEM_DECOMMIT));
  EXPECT_NE(VirtualAlloc(base + 3 * 4096, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(page[0], 0);

  SetLastError(0);
  EXPECT_EQ(VirtualAlloc(base + 0x400000, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  // This range begins in the region's last page and ends at 0x401000, one page past the
  // reservation, so the call fails as a whole.
  EXPECT_EQ(VirtualAlloc(base + 0x3FF000, 8192, MEM_COMMIT, PAGE_READWRITE), nullptr);

  SetLastError(0);
  // MEM_RELEASE refuses a nonzero size, and an address inside the region that is not its base.
  EXPECT_FALSE(VirtualFree(base, 4096, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(VirtualFree(base + 65536, 0, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
  EXPECT_FALSE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST(VirtualMemory, CommitWithoutAnAddressReservesToo) {
  auto* block = static_cast<BYTE*>(VirtualAlloc(nullptr, 10000, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(block, nullptr);
  // Index 9999 is the last byte asked for and lies in the third page, so this write shows the
  // commit reached it.
  block[9999] = 1;
  EXPECT_EQ(block[0], 0);
  EXPECT_TRUE(VirtualFree(block, 0, MEM_RELEASE));

  SetLastError(0);
  EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_COMMIT, 0x1234), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
}

}  // namespace
