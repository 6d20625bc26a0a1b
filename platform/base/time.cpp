// The system time, local time and file times, and the tick count. A FILETIME counts 100 ns
// intervals since 1601-01-01 00:00 UTC; local time is UTC moved by the host's current offset, as
// the platform applies its current bias to every time it converts.
#include <time.h>

#include <windows.h>

#include <cstdint>

namespace {

constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kTicksPerMillisecond = 10000;
constexpr uint64_t kTicksPerDay = 86400 * kTicksPerSecond;
// 369 years of 365 days plus 89 leap days: 134685 + 89.
constexpr int64_t kDaysFrom1601To1970 = 134774;
// The top bit stays clear, so a tick count within this limit can be cast to int64_t without
// turning negative.
constexpr uint64_t kLargestFileTime = 0x7FFFFFFFFFFFFFFFull;

uint64_t ToTicks(const FILETIME& time) {
  return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

FILETIME FromTicks(uint64_t ticks) {
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month indexes the table, so it must be 1 to 12; SystemTimeToFileTime tests the month before
// it calls this.
int DaysInMonth(int64_t year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day at the end of a year; January and
  // February belong to the year before.
  year -= month <= 2;
  // Taking off 399 first makes the division round down for negative years: -1 falls in era -1, not
  // 0.
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April,
  // 61 for May.
  unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  // For 2000-03-01 the era is 5 and the day of the era 0, which gives 730485 - 719468 = 11017.
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// Undoes DaysFromCivil with the same March-based years and the same constants, so the two must be
// changed together.
void CivilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days before dividing by 365. Day 1460 is the leap day that ends year 3:
  // 1460 - 1 = 1459 gives 3, where a plain division would give 4.
  unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // The inverse of the month formula: day 30 gives 152 / 153 = 0, still March, and day 31 gives
  // 157 / 153 = 1, April.
  unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  *day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  *month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  *year = static_cast<int64_t>(yearOfEra) + era * 400 + (*month <= 2);
}

uint64_t NowTicks() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<uint64_t>(now.tv_sec + kDaysFrom1601To1970 * 86400) * kTicksPerSecond +
         static_cast<uint64_t>(now.tv_nsec) / 100;
}

// The host's current offset of local time from UTC, in ticks.
int64_t LocalBiasTicks() {
  // The offset is that of the present moment, not of the time being converted: in a zone with
  // daylight saving, a January time converted in July moves by July's offset. It is positive east
  // of UTC.
  time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  return static_cast<int64_t>(local.tm_gmtoff) * static_cast<int64_t>(kTicksPerSecond);
}

// Splits the count into whole days, which give the date, and the rest of the day, which gives the
// clock time; anything below a millisecond is dropped.
void TicksToSystemTime(uint64_t ticks, SYSTEMTIME* out) {
  int64_t days = static_cast<int64_t>(ticks / kTicksPerDay);
  uint64_t rest = ticks % kTicksPerDay;
  int64_t year;
  unsigned month, day;
  CivilFromDays(days - kDaysFrom1601To1970, &year, &month, &day);
  out->wYear = static_cast<WORD>(year);
  out->wMonth = static_cast<WORD>(month);
  out->wDay = static_cast<WORD>(day);
  // Day 0 gives 1 for Monday, and day 6 gives 0 for Sunday.
  out->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  out->wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
  out->wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond) % 60);
  out->wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
  out->wMilliseconds = static_cast<WORD>(rest / kTicksPerMillisecond % 1000);
}

// Moves a file time by a bias; false when the result leaves the range of file times.
bool ShiftTicks(const FILETIME* in, int64_t bias, FILETIME* out) {
  if (!in || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The input is read in full before the output is written, so both pointers may name the same
  // record.
  uint64_t ticks = ToTicks(*in);
  // The sum is unsigned, so a shift below 0 would wrap to a huge value and has to be caught
  // beforehand. The last test refuses an input that is itself too large, even when a negative bias
  // would bring it back into range.
  if ((bias < 0 && ticks < static_cast<uint64_t>(-bias)) ||
      (bias > 0 && ticks + static_cast<uint64_t>(bias) > kLargestFileTime) ||
      ticks > kLargestFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *out = FromTicks(ticks + static_cast<uint64_t>(bias));
  return true;
}

}  // namespace

extern "C" void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  *lpSystemTimeAsFileTime = FromTicks(NowTicks());
}

extern "C" void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  TicksToSystemTime(NowTicks(), lpSystemTime);
}

extern "C" void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  // Added as signed numbers, since the bias is negative west of UTC.
  TicksToSystemTime(static_cast<uint64_t>(static_cast<int64_t>(NowTicks()) + LocalBiasTicks()),
                    lpSystemTime);
}

extern "C" BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  if (!lpSystemTime || !lpFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SYSTEMTIME& t = *lpSystemTime;
  // wDayOfWeek is ignored, as on the platform.
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
      t.wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // For 2000-01-01 this is 10957 + 134774 = 145731 days, or 125911584000000000 ticks. Years start
  // at 1601, so the sum is never negative.
  int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kDaysFrom1601To1970;
  uint64_t ticks = static_cast<uint64_t>(days) * kTicksPerDay +
                   (static_cast<uint64_t>(t.wHour) * 3600 + t.wMinute * 60 + t.wSecond) *
                       kTicksPerSecond +
                   static_cast<uint64_t>(t.wMilliseconds) * kTicksPerMillisecond;
  *lpFileTime = FromTicks(ticks);
  return TRUE;
}

extern "C" BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  // The null tests come first because ToTicks reads through the pointer.
  if (!lpFileTime || !lpSystemTime || ToTicks(*lpFileTime) > kLargestFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TicksToSystemTime(ToTicks(*lpFileTime), lpSystemTime);
  return TRUE;
}

extern "C" BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime,
                                               LPFILETIME lpLocalFileTime) {
  return ShiftTicks(lpFileTime, LocalBiasTicks(), lpLocalFileTime);
}

extern "C" BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime,
                                               LPFILETIME lpFileTime) {
  // The same shift with the sign turned; it restores the original time as long as the host's
  // offset is the same at both calls.
  return ShiftTicks(lpLocalFileTime, -LocalBiasTicks(), lpFileTime);
}

extern "C" LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
  uint64_t a = ToTicks(*lpFileTime1);
  uint64_t b = ToTicks(*lpFileTime2);
  return a < b ? -1 : a > b ? 1 : 0;
}

// The boot clock is not moved when the wall clock is set. The cast keeps the low 32 bits, so the
// count returns to 0 after about 49.7 days, and intervals should be taken by unsigned subtraction.
extern "C" DWORD WINAPI GetTickCount(void) {
  timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000 +
                            static_cast<uint64_t>(now.tv_nsec) / 1000000);
}
