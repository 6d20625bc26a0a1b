/*
 * Checks the conversions between dates and file times, the shift to local time, the comparison of
 * file times and the tick counter. Two helpers pack and unpack the halves of a FILETIME, so that
 * expected values can be written as single 64-bit numbers. The table of valid dates is run in both
 * directions, while the invalid dates must fail and set the last error. The local time test
 * changes the time zone of the whole process and leaves it set, so later code in the same run sees
 * it too.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <windows.h>

namespace {

ULONGLONG Ticks(const FILETIME& time) {
  return static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// The low half comes first in the braces because FILETIME declares dwLowDateTime before
// dwHighDateTime.
FILETIME FileTime(ULONGLONG ticks) {
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

TEST(Time, SystemTimesAndFileTimesConvertBothWays) {
  struct Case {
    SYSTEMTIME time;  // year, month, day of week, day, hour, minute, second, milliseconds
    ULONGLONG ticks;
  };
  const Case cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{2000, 1, 6, 1, 0, 0, 0, 0}, 125911584000000000ull},
      {{2000, 2, 2, 29, 12, 30, 15, 250}, 125963010152500000ull},
      {{1970, 1, 4, 1, 0, 0, 0, 1}, 116444736000010000ull},
      {{30827, 12, 5, 31, 23, 59, 59, 999}, 0x7FFF35F4F06C58F0ull},
  };
  for (const Case& c : cases) {
    FILETIME converted;
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &converted)) << c.time.wYear;
    EXPECT_EQ(Ticks(converted), c.ticks) << c.time.wYear;
    SYSTEMTIME back;
    FILETIME fileTime = FileTime(c.ticks);
    ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
    // Comparing all the bytes also checks the day of week, which the conversion back has to work
    // out from the day count alone.
    EXPECT_EQ(memcmp(&back, &c.time, sizeof back), 0) << c.time.wYear << " day " << back.wDayOfWeek;
  }
}

TEST(Time, InvalidDatesFail) {
  const SYSTEMTIME invalid[] = {
      {1900, 2, 0, 29, 0, 0, 0, 0},  // 1900 is no leap year
      {2001, 4, 0, 31, 0, 0, 0, 0}, {2000, 13, 0, 1, 0, 0, 0, 0},   {2000, 0, 0, 1, 0, 0, 0, 0},
      {2000, 1, 0, 0, 0, 0, 0, 0},  {2000, 1, 0, 1, 24, 0, 0, 0},   {2000, 1, 0, 1, 0, 60, 0, 0},
      {2000, 1, 0, 1, 0, 0, 60, 0}, {2000, 1, 0, 1, 0, 0, 0, 1000}, {1600, 12, 0, 31, 0, 0, 0, 0},
      {30828, 1, 0, 1, 0, 0, 0, 0},
  };
  for (const SYSTEMTIME& time : invalid) {
    FILETIME out;
    // Clears the error the previous round left, which would otherwise satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&time, &out)) << time.wYear << "-" << time.wMonth;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // One tick above the largest file time that is accepted, 0x7FFFFFFFFFFFFFFF.
  FILETIME tooLate = FileTime(0x8000000000000000ull);
  SYSTEMTIME out;
  SetLastError(0);
  EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &out));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // 2000 is a leap year since it divides by 400. The day was a Tuesday, so the 0 given as day of
  // week also shows that this field is not checked.
  const SYSTEMTIME leapDay = {2000, 2, 0, 29, 0, 0, 0, 0};
  FILETIME fine;
  EXPECT_TRUE(SystemTimeToFileTime(&leapDay, &fine));
}

TEST(Time, LocalFileTimesMoveByTheCurrentBias) {
  // A POSIX TZ string counts hours west of UTC as positive, hence the minus sign for a zone to the
  // east.
  setenv("TZ", "XYZ-2", 1);  // two hours east of UTC, no daylight saving
  tzset();
  FILETIME utc = FileTime(125911584000000000ull);
  FILETIME local;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(Ticks(local) - Ticks(utc), 2ull * 3600 * 10000000);
  FILETIME back;
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(Ticks(back), Ticks(utc));
  FILETIME start = FileTime(0);
  EXPECT_FALSE(LocalFileTimeToFileTime(&start, &back));  // before 1601

  SYSTEMTIME system, localTime;
  GetSystemTime(&system);
  GetLocalTime(&localTime);
  // Adding 24 keeps the difference positive past midnight: local 1 and UTC 23 give (1 - 23 + 24) %
  // 24 = 2.
  int hours = (localTime.wHour - system.wHour + 24) % 24;
  // Both were read at nearly the same moment; an hour may turn between the two reads.
  EXPECT_TRUE(hours == 2 || hours == 3) << hours;
}

TEST(Time, CurrentTimeAgreesInEveryForm) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  SYSTEMTIME fromFile, system;
  FileTimeToSystemTime(&now, &fromFile);
  GetSystemTime(&system);
  EXPECT_GE(fromFile.wYear, 2024);
  EXPECT_EQ(fromFile.wYear, system.wYear);
  FILETIME later;
  GetSystemTimeAsFileTime(&later);
  EXPECT_LE(CompareFileTime(&now, &later), 0);
  EXPECT_EQ(CompareFileTime(&later, &now) >= 0, true);
  EXPECT_EQ(CompareFileTime(&now, &now), 0);
  // The low half of the larger value is 0, so a comparison that looked at the low halves first
  // would get this wrong.
  FILETIME small = FileTime(1), big = FileTime(0x100000000ull);
  EXPECT_EQ(CompareFileTime(&small, &big), -1);
  EXPECT_EQ(CompareFileTime(&big, &small), 1);

  DWORD before = GetTickCount();
  Sleep(5);
  EXPECT_GE(GetTickCount() - before, 4u);  // a sleep is never shorter than asked
}

}  // namespace
