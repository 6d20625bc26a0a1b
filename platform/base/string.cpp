// Wide string copies and lengths, character stepping and case conversion in place.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "base/base-internal.h"

namespace {

// The lower-case form of one code unit: the inverse of the platform's upper-case mapping. Where
// two lower-case letters share an upper-case form (the two Greek sigmas) the ordinary one wins.
char16_t DowncaseChar(char16_t c) {
  static const std::vector<char16_t>* lower = [] {
    auto* table = new std::vector<char16_t>(0x10000);
    for (uint32_t i = 0; i < 0x10000; ++i) (*table)[i] = static_cast<char16_t>(i);
    for (uint32_t i = 0; i < 0x10000; ++i) {
      char16_t upper = platform::UpcaseChar(static_cast<char16_t>(i));
      if (upper != i && (*table)[upper] == upper) (*table)[upper] = static_cast<char16_t>(i);
    }
    (*table)[0x3A3] = 0x3C3;  // capital sigma: the medial form
    return table;
  }();
  return (*lower)[c];
}

// CharUpperW and CharLowerW take either a string, converted in place, or a single character in
// the low word of the pointer, returned converted the same way.
LPWSTR ConvertCase(LPWSTR text, char16_t (*convert)(char16_t)) {
  auto raw = reinterpret_cast<uintptr_t>(text);
  if ((raw >> 16) == 0)
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(convert(static_cast<char16_t>(raw))));
  for (WCHAR* p = text; *p; ++p) *p = convert(*p);
  return text;
}

}  // namespace

extern "C" int WINAPI lstrlenW(LPCWSTR lpString) {
  if (!lpString) return 0;
  int length = 0;
  while (lpString[length]) ++length;
  return length;
}

extern "C" LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  WCHAR* out = lpString1;
  while ((*out++ = *lpString2++) != 0) {
  }
  return lpString1;
}

extern "C" LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  // Copies at most iMaxLength - 1 characters and always terminates; a length below 1 writes
  // nothing (the platform reads a negative length as unbounded, which would overrun the target).
  if (!lpString1 || !lpString2) return nullptr;
  if (iMaxLength <= 0) return lpString1;
  int i = 0;
  for (; i < iMaxLength - 1 && lpString2[i]; ++i) lpString1[i] = lpString2[i];
  lpString1[i] = 0;
  return lpString1;
}

extern "C" LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  lstrcpyW(lpString1 + lstrlenW(lpString1), lpString2);
  return lpString1;
}

extern "C" LPWSTR WINAPI CharNextW(LPCWSTR lpsz) {
  if (!lpsz) return nullptr;
  return const_cast<LPWSTR>(*lpsz ? lpsz + 1 : lpsz);
}

extern "C" LPSTR WINAPI CharNextA(LPCSTR lpsz) {
  if (!lpsz) return nullptr;
  if (!*lpsz) return const_cast<LPSTR>(lpsz);
  // A lead byte of the ANSI code page takes its trail byte with it, unless the string ends there.
  if (IsDBCSLeadByte(static_cast<BYTE>(*lpsz)) && lpsz[1]) return const_cast<LPSTR>(lpsz + 2);
  return const_cast<LPSTR>(lpsz + 1);
}

extern "C" LPWSTR WINAPI CharUpperW(LPWSTR lpsz) { return ConvertCase(lpsz, platform::UpcaseChar); }

extern "C" LPWSTR WINAPI CharLowerW(LPWSTR lpsz) { return ConvertCase(lpsz, DowncaseChar); }
