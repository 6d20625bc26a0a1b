// Directories: CreateDirectoryW, RemoveDirectoryW, and the Windows and system directories.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file-private.h"

namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

extern "C" BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName,
                                        LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  using namespace platform;
  MappedPath mapped;
  if (!MapFilePath(lpPathName, &mapped)) return FALSE;
  if (mkdir(mapped.hostPath.c_str(), 0777) != 0) {
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
    return Fail(ErrorFromErrno(errno));
  }
  struct stat info;
  ULONGLONG created = stat(mapped.hostPath.c_str(), &info) == 0 ? FileTimeFromTimespec(info.st_mtim)
                                                                 : CurrentFileTime();
  RecordNewFile(mapped.hostPath, 0, created);
  return TRUE;
}

extern "C" BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  using namespace platform;
  MappedPath mapped;
  if (!MapFilePath(lpPathName, &mapped)) return FALSE;
  auto guard = LockOpenFiles();
  struct stat info;
  if (stat(mapped.hostPath.c_str(), &info) != 0)
    return Fail(errno == ENOENT || errno == ENOTDIR ? MissingPathError(mapped.hostPath)
                                                    : ErrorFromErrno(errno));
  if (!S_ISDIR(info.st_mode)) return Fail(ERROR_DIRECTORY);
  if (DescribeFile(info, ReadFileRecord(mapped.hostPath)).attributes & FILE_ATTRIBUTE_READONLY)
    return Fail(ERROR_ACCESS_DENIED);
  DWORD sharing = CheckOpenFilesAllow(info, DELETE);
  if (sharing != ERROR_SUCCESS) return Fail(sharing);
  if (rmdir(mapped.hostPath.c_str()) != 0)
    return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno));
  ForgetFileRecords(mapped.hostPath);
  return TRUE;
}

extern "C" UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return platform::CopyPathToBuffer(platform::kWindowsDirectory, lpBuffer, uSize);
}

extern "C" UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return platform::CopyPathToBuffer(platform::kSystemDirectory, lpBuffer, uSize);
}
