// What the file services share: the platform's own record of each file (what Linux cannot hold:
// creation and last-access times as set, the hidden, system, archive, read-only and temporary
// bits), the information the services report about a file, the files this process has open and
// how they are shared, and the conversions between host and platform errors and times.
#ifndef VELMAR_PLATFORM_FILE_PRIVATE_H
#define VELMAR_PLATFORM_FILE_PRIVATE_H

#include <sys/stat.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <platform/root.h>

namespace platform {

// The error a file service reports for a host errno value.
DWORD ErrorFromErrno(int error);

// The error for a path that names nothing: ERROR_FILE_NOT_FOUND when its directory exists,
// else ERROR_PATH_NOT_FOUND.
DWORD MissingPathError(const std::string& hostPath);

// The error for a failed look at hostPath (a stat or an open) that set errno to `error`.
DWORD LookupError(const std::string& hostPath, int error);

// The status of an existing file or directory; false with the last error set when there is none.
bool StatExisting(const std::string& hostPath, struct stat* info);

// Sets the last error and returns FALSE, as the services answering a BOOL fail.
inline BOOL FailWithError(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Maps a path handed to a file service. A null path sets ERROR_INVALID_PARAMETER, a path that
// does not map its error; either way the last error is set and false returned.
bool MapFilePath(LPCWSTR path, MappedPath* mapped);

// Copies a path to a caller's buffer the way the path services do: its length without the null
// when it fits, else the size needed with the null (the buffer then stays as it was).
DWORD CopyPathToBuffer(std::u16string_view path, LPWSTR buffer, DWORD size);

// File times: 100-nanosecond intervals since 1601-01-01 UTC.
ULONGLONG FileTimeFromTimespec(const timespec& time);
timespec TimespecFromFileTime(ULONGLONG time);
ULONGLONG CurrentFileTime();
inline ULONGLONG FileTimeValue(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
inline FILETIME MakeFileTime(ULONGLONG time) {
  return FILETIME{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
}

// The attribute bits that SetFileAttributesW and CreateFileW keep in the file's record.
inline constexpr DWORD kStoredAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                           FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                           FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The platform's record of one host file, in the root's database under the file's path relative
// to the root. A time that was never set is empty and taken from the host.
struct FileRecord {
  DWORD attributes = 0;  // kStoredAttributes bits only
  std::optional<ULONGLONG> creationTime;
  std::optional<ULONGLONG> lastAccessTime;
};

std::optional<FileRecord> ReadFileRecord(const std::string& hostPath);
bool WriteFileRecord(const std::string& hostPath, const FileRecord& record);
// Changes a file's record, starting from what a file without one reports; one transaction.
bool UpdateFileRecord(const std::string& hostPath, const struct stat& info,
                      const std::function<void(FileRecord&)>& change);
// The record of a file just made: its attribute bits (the archive bit added, as for every new
// file) and its creation time.
void RecordNewFile(const std::string& hostPath, DWORD attributes, ULONGLONG creationTime);
// Drops the records of a deleted file or directory and of everything below it.
void ForgetFileRecords(const std::string& hostPath);
// Moves the records of a renamed file or directory and of everything below it.
void MoveFileRecords(const std::string& from, const std::string& to);

// What the file services report about a file.
struct FileInformation {
  DWORD attributes = 0;
  ULONGLONG creationTime = 0;
  ULONGLONG lastAccessTime = 0;
  ULONGLONG lastWriteTime = 0;
  ULONGLONG size = 0;
};

// Combines the host's status of a file with the platform's record of it.
FileInformation DescribeFile(const struct stat& info, const std::optional<FileRecord>& record);

// Whether the platform's record of the file marks it read-only.
bool IsReadOnly(const std::string& hostPath, const struct stat& info);

// The information about the file at hostPath; false with *error when there is none.
bool QueryFileInformation(const std::string& hostPath, FileInformation* info, DWORD* error);

// The files that handles of this process have open, for the sharing checks between opens and
// for the names services (a delete or a rename is an open for DELETE access). Hold the lock
// from the check until the change is made.
std::unique_lock<std::mutex> LockOpenFiles();
// ERROR_SUCCESS when every open handle of the file (by its host status) allows `access` to
// another opener, else ERROR_SHARING_VIOLATION. Needs the lock.
DWORD CheckOpenFilesAllow(const struct stat& info, DWORD access);
// Whether a handle of this process has a file open at or below hostPath. Needs the lock.
bool AnyFileOpenBelow(const std::string& hostPath);
// A file with open handles was renamed: they follow it. Needs the lock.
void NoteOpenFileMoved(const struct stat& info, const std::string& newHostPath);

// Deletes the name of a file (DeleteFileW) or of an empty directory (RemoveDirectoryW): refused
// for the other kind, for a read-only one and while an open handle does not share delete access.
BOOL DeleteName(LPCWSTR path, bool directory);

}  // namespace platform

#endif
