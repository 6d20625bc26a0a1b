// Services on a file's name: DeleteFileW, MoveFileW and GetShortPathNameW. A delete or a rename
// is refused while a handle of this process has the file open without sharing delete access.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base-private.h"
#include "file-private.h"

namespace platform {
namespace {

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// The status of an existing file or directory; false with the last error set when it is missing.
bool StatExisting(const std::string& hostPath, struct stat* info) {
  if (stat(hostPath.c_str(), info) == 0) return true;
  return Fail(errno == ENOENT || errno == ENOTDIR ? MissingPathError(hostPath) : ErrorFromErrno(errno));
}

// Renames without replacing: a name that appears meanwhile is never overwritten.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: the name was checked free under the open-files lock.
  return rename(from.c_str(), to.c_str());
}

}  // namespace
}  // namespace platform

extern "C" BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  using namespace platform;
  MappedPath mapped;
  if (!MapFilePath(lpFileName, &mapped)) return FALSE;
  auto guard = LockOpenFiles();
  struct stat info;
  if (!StatExisting(mapped.hostPath, &info)) return FALSE;
  if (S_ISDIR(info.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (DescribeFile(info, ReadFileRecord(mapped.hostPath)).attributes & FILE_ATTRIBUTE_READONLY)
    return Fail(ERROR_ACCESS_DENIED);
  DWORD sharing = CheckOpenFilesAllow(info, DELETE);
  if (sharing != ERROR_SUCCESS) return Fail(sharing);
  if (unlink(mapped.hostPath.c_str()) != 0) return Fail(ErrorFromErrno(errno));
  ForgetFileRecords(mapped.hostPath);
  return TRUE;
}

extern "C" BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  using namespace platform;
  MappedPath from, to;
  if (!MapFilePath(lpExistingFileName, &from) || !MapFilePath(lpNewFileName, &to)) return FALSE;
  auto guard = LockOpenFiles();
  struct stat info, target;
  if (!StatExisting(from.hostPath, &info)) return FALSE;
  std::string destination = to.hostPath;
  if (stat(destination.c_str(), &target) == 0) {
    if (destination != from.hostPath) return Fail(ERROR_ALREADY_EXISTS);
    // The same file under another spelling: a rename that changes only the name's case.
    std::u16string newName = to.windowsPath.substr(to.windowsPath.rfind(u'\\') + 1);
    destination = destination.substr(0, destination.rfind('/') + 1) + Utf16ToUtf8(newName);
    if (destination == from.hostPath) return TRUE;
  }
  if (S_ISDIR(info.st_mode)) {
    // A directory whose files are open stays where it is.
    if (AnyFileOpenBelow(from.hostPath)) return Fail(ERROR_ACCESS_DENIED);
  } else {
    DWORD sharing = CheckOpenFilesAllow(info, DELETE);
    if (sharing != ERROR_SUCCESS) return Fail(sharing);
  }
  if (RenameWithoutReplacing(from.hostPath, destination) != 0) {
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    return Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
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
