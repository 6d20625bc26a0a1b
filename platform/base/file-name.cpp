// Services on a file's name: deleting a file's or a directory's name, MoveFileW and
// GetShortPathNameW. A delete or a rename is refused while a handle of this process has the file
// open without sharing delete access.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <platform/fault-injection.h>

#include "base/base-internal.h"
#include "base/file-private.h"

namespace platform {
namespace {

// Renames without replacing: a name that appears meanwhile is never overwritten.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: the name was checked free under the open-files lock.
  return rename(from.c_str(), to.c_str());
}

}  // namespace

BOOL DeleteName(LPCWSTR path, bool directory) {
  MappedPath mapped;
  if (!MapFilePath(path, &mapped)) return FALSE;
  auto guard = LockOpenFiles();
  struct stat info;
  if (!StatExisting(mapped.hostPath, &info)) return FALSE;
  if (S_ISDIR(info.st_mode) != directory)
    return FailWithError(directory ? ERROR_DIRECTORY : ERROR_ACCESS_DENIED);
  if (IsReadOnly(mapped.hostPath, info)) return FailWithError(ERROR_ACCESS_DENIED);
  DWORD sharing = CheckOpenFilesAllow(info, DELETE);
  if (sharing != ERROR_SUCCESS) return FailWithError(sharing);
  if ((directory ? rmdir(mapped.hostPath.c_str()) : unlink(mapped.hostPath.c_str())) != 0)
    return FailWithError(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno));
  ForgetFileRecords(mapped.hostPath);
  return TRUE;
}

}  // namespace platform

extern "C" BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  return platform::DeleteName(lpFileName, false);
}

extern "C" BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  using namespace platform;
  MappedPath from, to;
  if (!MapFilePath(lpExistingFileName, &from) || !MapFilePath(lpNewFileName, &to)) return FALSE;
  if (InjectedFault(FaultSite::FileMove)) return FailWithError(ERROR_DISK_FULL);
  auto guard = LockOpenFiles();
  struct stat info, target;
  if (!StatExisting(from.hostPath, &info)) return FALSE;
  std::string destination = to.hostPath;
  if (stat(destination.c_str(), &target) == 0) {
    if (destination != from.hostPath) return FailWithError(ERROR_ALREADY_EXISTS);
    // The same file under another spelling: a rename that changes only the name's case.
    std::u16string newName = to.windowsPath.substr(to.windowsPath.rfind(u'\\') + 1);
    destination = destination.substr(0, destination.rfind('/') + 1) + Utf16ToUtf8(newName);
    if (destination == from.hostPath) return TRUE;
  }
  if (S_ISDIR(info.st_mode)) {
    // A directory whose files are open stays where it is.
    if (AnyFileOpenBelow(from.hostPath)) return FailWithError(ERROR_ACCESS_DENIED);
  } else {
    DWORD sharing = CheckOpenFilesAllow(info, DELETE);
    if (sharing != ERROR_SUCCESS) return FailWithError(sharing);
  }
  if (RenameWithoutReplacing(from.hostPath, destination) != 0) {
    if (errno == EEXIST) return FailWithError(ERROR_ALREADY_EXISTS);
    return FailWithError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                             : ErrorFromErrno(errno));
  }
  MoveFileRecords(from.hostPath, destination);
  NoteOpenFileMoved(info, destination);
  return TRUE;
}

// Short (8.3) names are off on the platform's volumes, so a path's short form is the path itself.
extern "C" DWORD WINAPI GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath,
                                          DWORD cchBuffer) {
  using namespace platform;
  MappedPath mapped;
  if (!MapFilePath(lpszLongPath, &mapped)) return 0;
  struct stat info;
  if (!StatExisting(mapped.hostPath, &info)) return 0;
  std::u16string path(lpszLongPath);  // copied: the two buffers may be one
  return CopyPathToBuffer(path, lpszShortPath, cchBuffer);
}
