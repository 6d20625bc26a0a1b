// The engine's memory, semaphore, error, arithmetic, time and code-page services.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include <platform/engine.h>
#include <platform/root-settings.h>

namespace {

using platform::engine::LivePoolAllocations;
using platform::engine::LivePoolBlocks;
using platform::engine::PoolTagText;

// The memory tests share this tag and count its live blocks, so each has to free all it allocates
// or the counts of the next one in the same process are off.
constexpr ULONG kTag = platform::engine::PoolTag("Test");

TEST(EngineMemory, TagsShowWhatWasNotFreed) {
  // The two sizes differ, so the 40 bytes reported further down identify which block was left.
  void* kept = EngAllocMem(0, 40, kTag);
  void* freed = EngAllocMem(FL_ZERO_MEMORY, 16, kTag);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(freed, nullptr);
  EXPECT_EQ(LivePoolBlocks(kTag), 2u);
  EngFreeMem(freed);
  // The forgotten block is what the accounting shows for the tag.
  ASSERT_EQ(LivePoolBlocks(kTag), 1u);
  // Without this flag the loop would pass unnoticed when the tag is absent from the list.
  bool found = false;
  for (const auto& usage : LivePoolAllocations())
    if (usage.tag == kTag) {
      found = true;
      EXPECT_EQ(usage.bytes, 40u);
      EXPECT_EQ(PoolTagText(usage.tag), "Test");
    }
  EXPECT_TRUE(found);
  EngFreeMem(kept);
  EXPECT_EQ(LivePoolBlocks(kTag), 0u);
}

TEST(EngineMemory, ZeroedOnRequestAndForeignFreesIgnored) {
  auto* block = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, 64, kTag));
  ASSERT_NE(block, nullptr);
  for (int at = 0; at < 64; ++at) EXPECT_EQ(block[at], 0) << at;
  int local = 0;
  EngFreeMem(&local);  // not the engine's: ignored
  EngFreeMem(nullptr);
  EngFreeMem(block);
  // Nothing is allocated between the two frees, so the address cannot have been handed out again
  // and the second free really meets a dead block.
  EngFreeMem(block);  // a second free of the same block is ignored too
  EXPECT_EQ(LivePoolBlocks(kTag), 0u);
  // A request for no bytes still yields a pointer, distinct from the null of a failure, and it has
  // to be freed like the others.
  void* empty = EngAllocMem(0, 0, kTag);
  EXPECT_NE(empty, nullptr);
  EngFreeMem(empty);
}

TEST(EngineSemaphore, OwnerTakesItTwiceOthersWait) {
  HSEMAPHORE semaphore = EngCreateSemaphore();
  ASSERT_NE(semaphore, nullptr);
  EngAcquireSemaphore(semaphore);
  // The semaphore is now held twice and needs two releases before another thread gets in.
  EngAcquireSemaphore(semaphore);  // re-entered by its owner
  EXPECT_TRUE(EngIsSemaphoreOwnedByCurrentThread(semaphore));

  std::atomic<bool> entered{false};
  std::thread other([&] {
    // If this release counted, the hold would drop from 2 to 1 here and to 0 at the owner's first
    // release, and this thread could enter too early.
    EngReleaseSemaphore(semaphore);  // not the owner: changes nothing
    EngAcquireSemaphore(semaphore);
    entered = true;
    EXPECT_TRUE(EngIsSemaphoreOwnedByCurrentThread(semaphore));
    EngReleaseSemaphore(semaphore);
  });
  EngReleaseSemaphore(semaphore);
  // Still held once: the other thread cannot be in.
  EXPECT_TRUE(EngIsSemaphoreOwnedByCurrentThread(semaphore));
  // This holds however the threads are scheduled, because the owner still has one hold until the
  // next line.
  EXPECT_FALSE(entered);
  EngReleaseSemaphore(semaphore);
  // Joining first makes sure the other thread has both entered and released before the checks that
  // follow.
  other.join();
  EXPECT_TRUE(entered);
  EXPECT_FALSE(EngIsSemaphoreOwned(semaphore));
  EngDeleteSemaphore(semaphore);
  EXPECT_FALSE(EngIsSemaphoreOwned(semaphore));
  // The call has to return. Were it to block, the test would hang here instead of failing.
  EngAcquireSemaphore(semaphore);  // a deleted semaphore is no longer there to wait on
}

TEST(EngineErrors, LastErrorIsTheThreads) {
  EngSetLastError(ERROR_INVALID_PARAMETER);
  EXPECT_EQ(EngGetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // The value set through the engine is read back through both functions, which shows they share
  // the thread's one error value.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(EngineArithmetic, MulDivRoundsAndRefusesWhatDoesNotFit) {
  struct Case {
    INT a, b, c, result;
  } cases[] = {
      {7, 1, 4, 2},  // 1.75
      {5, 1, 2, 3},  // half away from zero
      {-5, 1, 2, -3},
      {5, -1, 2, -3},
      {-7, -1, 4, 2},
      {0x40000000, 4, 8, 0x20000000},  // the product needs 64 bits
      {INT32_MAX, INT32_MAX, 1, -1},   // too large
      {1, 2, 0, -1},                   // no divisor
      {INT32_MIN, 1, 1, INT32_MIN},
  };
  // A result of -1 stands for failure in the table. 0x40000000 * 4 is 2^32, which overflows 32
  // bits, but divided by 8 it is 2^29 and fits. INT32_MIN is a valid result because a magnitude of
  // 2^31 fits when negative.
  for (const Case& test : cases)
    EXPECT_EQ(EngMulDiv(test.a, test.b, test.c), test.result)
        << test.a << "*" << test.b << "/" << test.c;
}

TEST(EngineTime, LocalTimeFieldsMatchTheSystemsLocalTime) {
  SYSTEMTIME before{};
  GetLocalTime(&before);
  ENG_TIME_FIELDS now{};
  EngQueryLocalTime(&now);
  EXPECT_EQ(now.usYear, before.wYear);
  // Time passes between the two queries, so the finer fields are checked for range and not for
  // equality. Months count from 1, weekdays from 0 for Sunday.
  EXPECT_GE(now.usMonth, 1);
  EXPECT_LE(now.usMonth, 12);
  EXPECT_LE(now.usWeekday, 6);
}

TEST(EngineCodePages, ConversionsUseTheAnsiCodePageAndStopAtTheBuffer) {
  USHORT oem = 0, ansi = 0;
  EngGetCurrentCodePage(&oem, &ansi);
  EXPECT_EQ(oem, 437);
  EXPECT_EQ(ansi, 1252);

  WCHAR wide[] = u"Caf\u00e9\u20ac";
  char narrow[8] = {};
  ULONG bytes = 99;
  // Lengths are in bytes on both sides: five characters are 10 bytes in and, in code page 1252, 5
  // bytes out, with the euro sign as 0x80. The terminating null is not passed.
  EngUnicodeToMultiByteN(narrow, sizeof narrow, &bytes, wide, 5 * sizeof(WCHAR));
  EXPECT_EQ(bytes, 5u);
  EXPECT_EQ(std::string(narrow, bytes), "Caf\xe9\x80");
  EngUnicodeToMultiByteN(narrow, 3, &bytes, wide, 5 * sizeof(WCHAR));
  EXPECT_EQ(bytes, 3u);  // what fits

  WCHAR back[8] = {};
  char source[] = "Caf\xe9\x80";
  EngMultiByteToUnicodeN(back, sizeof back, &bytes, source, 5);
  EXPECT_EQ(bytes, 5 * sizeof(WCHAR));
  EXPECT_EQ(std::u16string(back, 5), u"Caf\u00e9\u20ac");
  // Room for 4 bytes takes two characters of the five, and the count reports the bytes written.
  EngMultiByteToUnicodeN(back, 2 * sizeof(WCHAR), &bytes, source, 5);
  EXPECT_EQ(bytes, 2 * sizeof(WCHAR));
  EngMultiByteToUnicodeN(back, sizeof back, &bytes, source, 0);
  EXPECT_EQ(bytes, 0u);
}

TEST(EngineCodePages, WideCharToMultiByteUsesTheGivenCodePage) {
  WCHAR greek[] = u"\u03b1\u03a9A";  // alpha, omega, A
  WCHAR cyrillic[] = u"\u0416";      // zhe
  char narrow[8] = {};
  struct Case {
    UINT codePage;
    WCHAR* wide;
    INT wideBytes;
    INT capacity;
    INT result;
    // In the first case the A is a literal of its own, because the hex escape before it would
    // otherwise take A as a further digit. The bytes are compared only when the result is
    // positive.
    const char* bytes;
  } cases[] = {
      {1253, greek, 3 * 2, 8, 3,
       "\xe1\xd9"
       "A"},
      {1251, cyrillic, 2, 8, 1, "\xc6"},
      {1253, greek, 3 * 2, 2, 2, "\xe1\xd9"},  // what fits, without an error
      {1253, greek, 0, 8, 0, ""},
      {65001, cyrillic, 2, 1, 0, ""},    // a character is never split
      {12345, greek, 3 * 2, 8, -1, ""},  // no such code page
      {1253, nullptr, 2, 8, -1, ""},
      {1253, greek, -2, 8, -1, ""},
  };
  for (const Case& c : cases) {
    // Clears what the previous case wrote, so a match cannot come from old bytes.
    memset(narrow, 0, sizeof narrow);
    INT result = EngWideCharToMultiByte(c.codePage, c.wide, c.wideBytes, narrow, c.capacity);
    EXPECT_EQ(result, c.result) << c.codePage << " " << c.capacity;
    // A result of -1 converted to size_t would be an enormous length. An empty result has nothing
    // to compare: the Cyrillic letter needs two bytes in UTF-8, so a capacity of 1 gives 0.
    if (result > 0) {
      EXPECT_EQ(std::string(narrow, size_t(result)), c.bytes) << c.codePage;
    }
  }
  EXPECT_EQ(EngWideCharToMultiByte(1253, greek, 2, nullptr, 8), -1);
}

}  // namespace
