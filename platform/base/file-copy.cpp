// CopyFileW: the copy takes the source's contents, attributes and last write time; a copy that
// fails part way leaves no partial file behind. A closed handle leaves the last error as it is.
#include <vector>

#include "base/file-private.h"

// Opens the source, reads its attributes and write time, creates the target with those attributes,
// then moves the contents in 64 KB blocks. Failures before the target is open close the source and
// return; later ones share the cleanup at the end.
extern "C" BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
                                 BOOL bFailIfExists) {
  HANDLE source = CreateFileW(lpExistingFileName, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (source == INVALID_HANDLE_VALUE) return FALSE;
  FILETIME lastWrite{};
  DWORD attributes = GetFileAttributesW(lpExistingFileName);
  if (!GetFileTime(source, nullptr, nullptr, &lastWrite) || attributes == INVALID_FILE_ATTRIBUTES) {
    CloseHandle(source);
    return FALSE;
  }
  attributes &= platform::kStoredAttributes;
  HANDLE target = CreateFileW(lpNewFileName, GENERIC_WRITE, 0, nullptr,
                              bFailIfExists ? CREATE_NEW : CREATE_ALWAYS,
                              attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (target == INVALID_HANDLE_VALUE) {
    CloseHandle(source);
    return FALSE;
  }

  std::vector<char> buffer(64 * 1024);
  bool copied = true;
  for (;;) {
    DWORD got = 0, put = 0;
    if (!ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      copied = false;
      break;
    }
    // A successful read of zero bytes marks the end of the file.
    if (got == 0) break;
    if (!WriteFile(target, buffer.data(), got, &put, nullptr)) {
      copied = false;
      break;
    }
  }
  // Set after the last write, because writing would change the time again.
  copied = copied && SetFileTime(target, nullptr, nullptr, &lastWrite);
  CloseHandle(target);
  CloseHandle(source);
  if (!copied) {
    // Saved first, since the two cleanup calls below can replace it.
    DWORD error = GetLastError();
    // A read-only attribute taken from the source would make the deletion fail.
    SetFileAttributesW(lpNewFileName, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(lpNewFileName);
    return platform::FailWithError(error);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
