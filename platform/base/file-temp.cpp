// The temporary directory and unique temporary file names.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include <platform/fault-injection.h>
#include <platform/root-settings.h>

#include "base/base-internal.h"
#include "base/file-private.h"

namespace {

// The number of unique names one directory holds: the low 16 bits, 0 excluded.
constexpr UINT kUniqueNumbers = 0xFFFF;
constexpr mode_t kOwnerOnlyFileMode = 0600;

// Where this process starts looking for a free number: different in each process and for each
// call, so that concurrent callers rarely try the same name. Creating the file exclusively is
// what makes the name unique.
UINT NextStartNumber() {
  static std::atomic<UINT> next = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<UINT>(now.tv_nsec / 1000) ^ (static_cast<UINT>(getpid()) * 7919u);
  }();
  return next.fetch_add(1);
}

std::u16string TempFileName(const std::u16string& base, UINT number) {
  char hex[8];
  snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
  return base + platform::Latin1ToUtf16(hex) + u".tmp";
}

}  // namespace

extern "C" DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  std::u16string path = platform::GetRootSetting("TempDirectory");
  if (path.empty() || path.back() != u'\\') path += u'\\';
  return platform::CopyPathToBuffer(path, lpBuffer, nBufferLength);
}

extern "C" UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                                        LPWSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string directory(lpPathName);
  // The name formed must fit MAX_PATH with the prefix, four digits and the extension.
  if (directory.size() > MAX_PATH - 14) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  platform::MappedPath mapped = platform::MapWindowsPath(directory);
  struct stat info;
  if (mapped.error != ERROR_SUCCESS || stat(mapped.hostPath.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  if (platform::InjectedFault(platform::FaultSite::TempFileName)) {
    SetLastError(ERROR_DISK_FULL);
    return 0;
  }
  std::u16string base = directory;
  if (!base.empty() && base.back() != u'\\' && base.back() != u'/') base += u'\\';
  if (lpPrefixString) base += std::u16string_view(lpPrefixString).substr(0, 3);

  if (uUnique != 0) {  // the caller's number only forms the name
    std::u16string name = TempFileName(base, uUnique);
    memcpy(lpTempFileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    return uUnique;
  }
  UINT start = NextStartNumber();
  for (UINT attempt = 0; attempt < kUniqueNumbers; ++attempt) {
    UINT number = (start + attempt) % kUniqueNumbers + 1;
    std::u16string name = TempFileName(base, number);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      // The file is the user's alone, whatever the directory allows others.
      chmod(platform::MapWindowsPath(name).hostPath.c_str(), kOwnerOnlyFileMode);
      memcpy(lpTempFileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
      SetLastError(ERROR_SUCCESS);
      return number;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return 0;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}
