// The macro files on disk: their titles, and the paths the manager may delete or create on. The
// paths come from printer data that any administrator of the printer writes and every user's
// process reads, so only local absolute paths of plain names are ever touched.
#include <windows.h>

#include <cstring>
#include <string>

#include "printerui/macro-manager-private.h"

namespace {

// A macro file's signature, and how much of the file after it may hold the title.
constexpr char kMacroSignature[] = "\x1B%0BCOM";
constexpr DWORD kSignatureBytes = sizeof kMacroSignature - 1;
constexpr DWORD kTitleBytes = 512;

bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

// The names the system keeps for devices, whatever extension follows.
bool IsDeviceName(const WCHAR* name, size_t length) {
  size_t stem = 0;
  while (stem < length && name[stem] != u'.') ++stem;
  auto upper = [](WCHAR c) { return c >= u'a' && c <= u'z' ? WCHAR(c - 32) : c; };
  auto is = [&](const char* device) {
    size_t n = strlen(device);
    if (stem != n) return false;
    for (size_t i = 0; i < n; ++i)
      if (upper(name[i]) != WCHAR(device[i])) return false;
    return true;
  };
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (is(device)) return true;
  if (stem == 4 && name[3] >= u'1' && name[3] <= u'9')
    return is((std::string("COM") + char(name[3])).c_str()) ||
           is((std::string("LPT") + char(name[3])).c_str());
  return false;
}

LPWSTR CopyText(LPCWSTR text, DWORD chars) {
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, (SIZE_T{chars} + 1) * sizeof(WCHAR)));
  if (copy) memcpy(copy, text, chars * sizeof(WCHAR));
  return copy;
}

}  // namespace

BOOL IsLocalMacroPath(LPCWSTR path) {
  if (!path) return FALSE;
  DWORD length = lstrlenW(path);
  if (length < 4 || length > kMaxMacroPathChars) return FALSE;
  WCHAR drive = path[0];
  if (!((drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z')) || path[1] != u':' ||
      !IsSeparator(path[2]))
    return FALSE;
  // Each part after the drive: a plain name, no "." or "..", no device, no stream or wildcard.
  DWORD start = 3;
  for (DWORD i = 3; i <= length; ++i) {
    if (i < length && !IsSeparator(path[i])) {
      WCHAR c = path[i];
      if (c < 32 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
          c == u'|')
        return FALSE;
      continue;
    }
    DWORD partLength = i - start;
    const WCHAR* part = path + start;
    if (partLength == 0 && i < length) return FALSE;  // two separators in a row
    if ((partLength == 1 && part[0] == u'.') ||
        (partLength == 2 && part[0] == u'.' && part[1] == u'.'))
      return FALSE;
    if (partLength && IsDeviceName(part, partLength)) return FALSE;
    start = i + 1;
  }
  return TRUE;
}

BOOL DeleteMacroFile(LPCWSTR path) {
  if (!IsLocalMacroPath(path)) return FALSE;
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return FALSE;
  return DeleteFileW(path);
}

LPWSTR ReadMacroFileTitle(LPCWSTR path, ULONG_PTR kind) {
  if (kind != 1 && kind != 2) return nullptr;
  char head[kSignatureBytes + kTitleBytes] = {};
  DWORD read = 0;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    if (!ReadFile(file, head, sizeof head, &read, nullptr)) read = 0;
    CloseHandle(file);
  }
  if (read > kSignatureBytes && memcmp(head, kMacroSignature, kSignatureBytes) == 0 &&
      head[kSignatureBytes] == '"') {
    const char* title = head + kSignatureBytes + 1;
    DWORD available = read - kSignatureBytes - 1;
    DWORD bytes = 0;
    while (bytes < available && title[bytes] != '"') ++bytes;
    WCHAR wide[kTitleBytes + 1] = {};
    int chars =
        bytes ? MultiByteToWideChar(CP_ACP, 0, title, static_cast<int>(bytes), wide, kTitleBytes)
              : 0;
    return CopyText(wide, chars > 0 ? static_cast<DWORD>(chars) : 0);
  }
  DWORD length = lstrlenW(path), start = 0;
  for (DWORD i = 0; i < length; ++i)
    if (IsSeparator(path[i]) || path[i] == u':') start = i + 1;
  return CopyText(path + start, length - start);
}
