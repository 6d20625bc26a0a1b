// Directories: CreateDirectoryW, RemoveDirectoryW, and the Windows and system directories.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file-private.h"

extern "C" BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName,
                                        LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  using namespace platform;
  MappedPath mapped;
  if (!MapFilePath(lpPathName, &mapped)) return FALSE;
  if (mkdir(mapped.hostPath.c_str(), 0777) != 0) {
    if (errno == EEXIST) return FailWithError(ERROR_ALREADY_EXISTS);
    if (errno == ENOENT || errno == ENOTDIR) return FailWithError(ERROR_PATH_NOT_FOUND);
    return FailWithError(ErrorFromErrno(errno));
  }
  struct stat info;
  ULONGLONG created = stat(mapped.hostPath.c_str(), &info) == 0 ? FileTimeFromTimespec(info.st_mtim)
                                                                : CurrentFileTime();
  RecordNewFile(mapped.hostPath, 0, created);
  return TRUE;
}

extern "C" BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  return platform::DeleteName(lpPathName, true);
}

extern "C" UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return platform::CopyPathToBuffer(platform::kWindowsDirectory, lpBuffer, uSize);
}

extern "C" UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return platform::CopyPathToBuffer(platform::kSystemDirectory, lpBuffer, uSize);
}
