// The ANSI forms of the file functions: names converted through the ANSI code page to and from
// the wide forms, which do the work.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

// `text` widened through the ANSI code page; false for a null name or one that does not convert.
bool Widen(LPCSTR text, std::u16string* wide) {
  if (!text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return false;
  wide->assign(static_cast<size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide->data(), length);
  wide->pop_back();
  return true;
}

// `wide` narrowed into `buffer` of `size` bytes, terminator included; the bytes needed (with the
// terminator) when it does not fit, else the bytes copied without it.
DWORD CopyNarrowed(const char16_t* wide, LPSTR buffer, DWORD size) {
  int length = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return 0;
  if (!buffer || DWORD(length) > size) return DWORD(length);
  WideCharToMultiByte(CP_ACP, 0, wide, -1, buffer, length, nullptr, nullptr);
  return DWORD(length - 1);
}

}  // namespace

extern "C" HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                     DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                     HANDLE hTemplateFile) {
  std::u16string name;
  if (!Widen(lpFileName, &name)) return INVALID_HANDLE_VALUE;
  return CreateFileW(name.c_str(), dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                     dwCreationDisposition, dwFlagsAndAttributes, hTemplateFile);
}

extern "C" BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  std::u16string name;
  return Widen(lpFileName, &name) && DeleteFileW(name.c_str());
}

extern "C" DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  char16_t path[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, path);
  if (length == 0 || length > MAX_PATH) return length;
  return CopyNarrowed(path, lpBuffer, nBufferLength);
}

extern "C" UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                        LPSTR lpTempFileName) {
  std::u16string path, prefix;
  if (!Widen(lpPathName, &path) || (lpPrefixString && !Widen(lpPrefixString, &prefix)) ||
      !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char16_t name[MAX_PATH] = {};
  UINT number =
      GetTempFileNameW(path.c_str(), lpPrefixString ? prefix.c_str() : nullptr, uUnique, name);
  if (!number) return 0;
  // The caller's buffer holds MAX_PATH bytes.
  DWORD copied = CopyNarrowed(name, lpTempFileName, MAX_PATH);
  if (copied == 0 || copied >= MAX_PATH) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  return number;
}
