// The engine's small services: the last error, arithmetic, local time and the code-page
// conversions, all on the platform's kernel32 services.
#include <winddi.h>

#include <algorithm>
#include <cstring>
#include <string>

// Thin exports over kernel32 calls, holding no state of their own and needing no call order. Both
// conversions out of UTF-16 run through ToMultiByte, which works character by character so that
// output can stop at a character boundary. The conversion into UTF-16 instead converts everything
// into a temporary string and then cuts it to the caller's size.
extern "C" VOID APIENTRY EngSetLastError(ULONG iError) { SetLastError(iError); }

extern "C" ULONG APIENTRY EngGetLastError(VOID) { return GetLastError(); }

// MulDiv keeps a 64-bit product and rounds to nearest, so 7 * 1 / 2 gives 4; a zero divisor or an
// overflowing result gives -1.
extern "C" INT APIENTRY EngMulDiv(INT a, INT b, INT c) { return MulDiv(a, b, c); }

extern "C" VOID APIENTRY EngQueryLocalTime(PENG_TIME_FIELDS ptf) {
  if (!ptf) return;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  ptf->usYear = now.wYear;
  ptf->usMonth = now.wMonth;
  ptf->usDay = now.wDay;
  ptf->usHour = now.wHour;
  ptf->usMinute = now.wMinute;
  ptf->usSecond = now.wSecond;
  ptf->usMilliseconds = now.wMilliseconds;
  ptf->usWeekday = now.wDayOfWeek;
}

// Either pointer may be null when the caller wants only the other code page.
extern "C" VOID APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage) {
  if (OemCodePage) *OemCodePage = static_cast<USHORT>(GetOEMCP());
  if (AnsiCodePage) *AnsiCodePage = static_cast<USHORT>(GetACP());
}

namespace {

// Converts what fits of `units` UTF-16 units into `capacity` bytes through `codePage`, never
// splitting a character; false when the code page cannot convert at all.
bool ToMultiByte(UINT codePage, const WCHAR* wide, size_t units, char* out, ULONG capacity,
                 ULONG* written) {
  *written = 0;
  for (size_t at = 0; at < units;) {
    // A surrogate pair is one character.
    int length = (wide[at] >= 0xD800 && wide[at] <= 0xDBFF && at + 1 < units) ? 2 : 1;
    // Each character is converted here first, so its size is known before any of the caller's
    // buffer is touched.
    char bytes[8];
    int size =
        WideCharToMultiByte(codePage, 0, wide + at, length, bytes, sizeof bytes, nullptr, nullptr);
    // Only a failure on the very first character counts as failure; a later one ends the
    // conversion and keeps what was already written.
    if (size <= 0) return at > 0;
    // With 3 bytes of room, a 2-byte character followed by a 3-byte one leaves 2 written and the
    // last byte untouched.
    if (*written + static_cast<ULONG>(size) > capacity) break;
    memcpy(out + *written, bytes, static_cast<size_t>(size));
    *written += static_cast<ULONG>(size);
    at += static_cast<size_t>(length);
  }
  return true;
}

}  // namespace

// The conversions fill what fits of the output and never split a character; no terminator is
// added beyond what the input holds.
extern "C" VOID APIENTRY EngUnicodeToMultiByteN(LPSTR MultiByteString,
                                                ULONG MaxBytesInMultiByteString,
                                                PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                                ULONG BytesInUnicodeString) {
  ULONG written = 0;
  // The result is ignored because a failed conversion leaves the count at 0, which is what gets
  // reported.
  if (UnicodeString && MultiByteString)
    ToMultiByte(CP_ACP, UnicodeString, BytesInUnicodeString / sizeof(WCHAR), MultiByteString,
                MaxBytesInMultiByteString, &written);
  if (BytesInMultiByteString) *BytesInMultiByteString = written;
}

extern "C" INT APIENTRY EngWideCharToMultiByte(UINT CodePage, LPWSTR WideCharString,
                                               INT BytesInWideCharString, LPSTR MultiByteString,
                                               INT BytesInMultiByteString) {
  if (!WideCharString || !MultiByteString || BytesInWideCharString < 0 ||
      BytesInMultiByteString < 0)
    return -1;
  ULONG written = 0;
  // The byte count is halved into units, so an odd trailing byte is dropped: 5 bytes are 2 units.
  if (!ToMultiByte(CodePage, WideCharString, size_t(BytesInWideCharString) / sizeof(WCHAR),
                   MultiByteString, ULONG(BytesInMultiByteString), &written))
    return -1;
  return static_cast<INT>(written);
}

extern "C" VOID APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                                PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                                ULONG BytesInMultiByteString) {
  ULONG written = 0;
  // The length is passed on as an int, where -1 would mean a terminated string, so larger inputs
  // are refused and yield 0 bytes.
  int count = MultiByteString && UnicodeString && BytesInMultiByteString <= INT32_MAX
                  ? MultiByteToWideChar(CP_ACP, 0, MultiByteString,
                                        static_cast<int>(BytesInMultiByteString), nullptr, 0)
                  : 0;
  if (count > 0) {
    // MultiByteToWideChar fails outright on a short buffer, so the whole text is converted before
    // truncating.
    std::u16string converted(static_cast<size_t>(count), u'\0');
    MultiByteToWideChar(CP_ACP, 0, MultiByteString, static_cast<int>(BytesInMultiByteString),
                        converted.data(), count);
    // Room for 7 bytes holds 3 units; if the third is a high surrogate whose partner was cut off,
    // 2 units remain and 4 bytes are reported.
    size_t units = std::min<size_t>(converted.size(), MaxBytesInUnicodeString / sizeof(WCHAR));
    if (units && units < converted.size() && converted[units - 1] >= 0xD800 &&
        converted[units - 1] <= 0xDBFF)
      --units;  // keep a surrogate pair whole
    memcpy(UnicodeString, converted.data(), units * sizeof(WCHAR));
    written = static_cast<ULONG>(units * sizeof(WCHAR));
  }
  if (BytesInUnicodeString) *BytesInUnicodeString = written;
}
