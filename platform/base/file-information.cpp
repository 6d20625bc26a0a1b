// The platform's record of each file in the root's database, what the file services report about
// a file (the host's status combined with that record), GetFileAttributesW and
// SetFileAttributesW, and the conversions the file services share.
#include <errno.h>
#include <time.h>

#include <algorithm>

#include "base/base-internal.h"
#include "base/file-private.h"
#include "base/root-database-internal.h"

namespace platform {
namespace {

// FILETIME of 1970-01-01 00:00 UTC, and its units per second.
constexpr LONGLONG kUnixEpochFileTime = 116444736000000000LL;
constexpr LONGLONG kFileTimeUnitsPerSecond = 10000000LL;

// Records are keyed by the path relative to the root, so that a root keeps them when it moves.
std::string RecordKey(const std::string& hostPath) {
  std::string root = RootDirectory();
  // Only a path with something after "root/" is cut: under the root "/srv/r", "/srv/r/a/b" gives
  // "a/b". "/srv/rx/a" stays whole because the character after the prefix must be a slash, and so
  // does the root's own path.
  if (!root.empty() && hostPath.size() > root.size() + 1 &&
      hostPath.compare(0, root.size(), root) == 0 && hostPath[root.size()] == '/')
    return hostPath.substr(root.size() + 1);
  return hostPath;
}

// The key itself and every key below it, for a path bound as ?1.
constexpr char kKeyOrBelow[] = "(path = ?1 OR substr(path, 1, length(?1) + 1) = ?1 || '/')";

// NULL is told apart from a stored 0, so that DescribeFile can fall back on the host's time for a
// time that was not set. WriteRecord stores the same 64 bits as a signed integer.
std::optional<ULONGLONG> ColumnTime(sqlite3_stmt* statement, int column) {
  if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
  return static_cast<ULONGLONG>(sqlite3_column_int64(statement, column));
}

std::optional<FileRecord> ReadRecord(sqlite3* db, const std::string& key) {
  Statement select(db,
                   "SELECT attributes, creation_time, last_access_time FROM file_records "
                   "WHERE path = ?1");
  select.Bind(1, key);
  // A failed query and a missing row look the same to the caller: both give an empty result, and
  // the defaults then apply.
  if (select.Step() != SQLITE_ROW) return std::nullopt;
  FileRecord record;
  // Masked on reading as well as on writing, so that a stray bit in the database cannot show up as
  // a directory bit or keep DescribeFile from reporting FILE_ATTRIBUTE_NORMAL.
  record.attributes = static_cast<DWORD>(sqlite3_column_int64(select.get(), 0)) & kStoredAttributes;
  record.creationTime = ColumnTime(select.get(), 1);
  record.lastAccessTime = ColumnTime(select.get(), 2);
  return record;
}

// Replaces the whole row: a time that is empty in `record` erases the one stored before. To change
// a single field, go through UpdateFileRecord, which reads the row first.
bool WriteRecord(sqlite3* db, const std::string& key, const FileRecord& record) {
  Statement insert(db,
                   "INSERT OR REPLACE INTO file_records "
                   "(path, attributes, creation_time, last_access_time) VALUES (?1, ?2, ?3, ?4)");
  insert.Bind(1, key).Bind(2, static_cast<sqlite3_int64>(record.attributes & kStoredAttributes));
  // A time never set stays unbound, which stores NULL.
  if (record.creationTime) insert.Bind(3, static_cast<sqlite3_int64>(*record.creationTime));
  if (record.lastAccessTime) insert.Bind(4, static_cast<sqlite3_int64>(*record.lastAccessTime));
  return insert.Run();
}

// The key "a/b" removes "a/b" and "a/b/c" but not "a/bc". Comparing with substr instead of LIKE
// keeps a % or _ in a file name literal.
bool DeleteRecordsBelow(sqlite3* db, const std::string& key) {
  std::string sql = std::string("DELETE FROM file_records WHERE ") + kKeyOrBelow;
  Statement remove(db, sql.c_str());
  remove.Bind(1, key);
  return remove.Run();
}

// A file without a record reports what a file made outside the platform's services would: the
// archive bit for a file, no bits for a directory.
FileRecord DefaultRecord(const struct stat& info) {
  // Both times stay empty, which makes DescribeFile take them from the host's status.
  FileRecord record;
  record.attributes = S_ISDIR(info.st_mode) ? 0 : FILE_ATTRIBUTE_ARCHIVE;
  return record;
}

}  // namespace

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    // CreateFileW relies on this mapping: it tries again when OpenExisting reports
    // ERROR_FILE_NOT_FOUND. Whether the directory is missing too is not known here; LookupError
    // finds that out.
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EBUSY:
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EFBIG:
      return ERROR_DISK_FULL;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// For "/r/a/b.txt" the part before the last slash, "/r/a", is looked up. A plain file in that
// place counts as a missing path too.
DWORD MissingPathError(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  struct stat info;
  if (slash != std::string::npos && stat(hostPath.substr(0, slash).c_str(), &info) == 0 &&
      S_ISDIR(info.st_mode))
    return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

// The error comes in as a value because the stat in MissingPathError may overwrite errno. Callers
// hand over errno before making another host call.
DWORD LookupError(const std::string& hostPath, int error) {
  return error == ENOENT || error == ENOTDIR ? MissingPathError(hostPath) : ErrorFromErrno(error);
}

bool StatExisting(const std::string& hostPath, struct stat* info) {
  if (stat(hostPath.c_str(), info) == 0) return true;
  SetLastError(LookupError(hostPath, errno));
  return false;
}

bool MapFilePath(LPCWSTR path, MappedPath* mapped) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *mapped = MapWindowsPath(path);
  // `mapped` has been written even when the mapping failed, so a caller may use its paths only
  // after a true result.
  if (mapped->error != ERROR_SUCCESS) {
    SetLastError(mapped->error);
    return false;
  }
  return true;
}

DWORD CopyPathToBuffer(std::u16string_view path, LPWSTR buffer, DWORD size) {
  DWORD length = static_cast<DWORD>(path.size());
  // A path of 3 characters needs a size of 4: with 4 the result is 3, with 3 it is 4 and nothing
  // is written. A result below `size` therefore means that the path was copied.
  if (!buffer || size < length + 1) return length + 1;
  // The source must not lie in the buffer being filled; GetShortPathNameW makes a copy first for
  // that reason.
  std::copy(path.begin(), path.end(), buffer);
  buffer[length] = 0;
  return length;
}

ULONGLONG FileTimeFromTimespec(const timespec& time) {
  // One second and 250 ns after the epoch become 10000000 + 2 units on top of the epoch's value;
  // the odd 50 ns are lost. A time before 1601 would be negative and is reported as 0.
  LONGLONG value = static_cast<LONGLONG>(time.tv_sec) * kFileTimeUnitsPerSecond +
                   time.tv_nsec / 100 + kUnixEpochFileTime;
  return value < 0 ? 0 : static_cast<ULONGLONG>(value);
}

timespec TimespecFromFileTime(ULONGLONG time) {
  LONGLONG sinceEpoch = static_cast<LONGLONG>(time) - kUnixEpochFileTime;
  LONGLONG seconds = sinceEpoch / kFileTimeUnitsPerSecond;
  LONGLONG units = sinceEpoch % kFileTimeUnitsPerSecond;
  // One unit before 1970 divides into 0 seconds and -1 unit, which becomes -1 second and 9999999
  // units, so tv_nsec is 999999900. The host accepts only a tv_nsec from 0 to 999999999.
  if (units < 0) {  // times before 1970: floor, with a positive fraction
    units += kFileTimeUnitsPerSecond;
    --seconds;
  }
  timespec result{};
  result.tv_sec = static_cast<time_t>(seconds);
  result.tv_nsec = static_cast<long>(units * 100);
  return result;
}

ULONGLONG CurrentFileTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return FileTimeFromTimespec(now);
}

std::optional<FileRecord> ReadFileRecord(const std::string& hostPath) {
  std::optional<FileRecord> record;
  // The outcome of the database access is not passed on: when it fails, `record` stays empty and
  // the file is described as one without a record.
  WithRootDatabase([&](sqlite3* db) {
    record = ReadRecord(db, RecordKey(hostPath));
    return true;
  });
  return record;
}

bool WriteFileRecord(const std::string& hostPath, const FileRecord& record) {
  return InRootTransaction(
      [&](sqlite3* db) { return WriteRecord(db, RecordKey(hostPath), record); });
}

bool UpdateFileRecord(const std::string& hostPath, const struct stat& info,
                      const std::function<void(FileRecord&)>& change) {
  std::string key = RecordKey(hostPath);
  return InRootTransaction([&](sqlite3* db) {
    // Reading, changing and writing share one transaction, so that two updates of different fields
    // do not undo each other. Starting from the default matters for a file without a record:
    // setting only its creation time still leaves it the archive bit.
    FileRecord record = ReadRecord(db, key).value_or(DefaultRecord(info));
    change(record);
    return WriteRecord(db, key, record);
  });
}

// Writes a full record, so whatever an earlier file of the same name left in the row is replaced.
// The last access time stays empty and follows the host. Callers are not told of a failure, as the
// file itself exists by then.
void RecordNewFile(const std::string& hostPath, DWORD attributes, ULONGLONG creationTime) {
  FileRecord record;
  record.attributes = attributes & kStoredAttributes;
  record.creationTime = creationTime;
  WriteFileRecord(hostPath, record);
}

void ForgetFileRecords(const std::string& hostPath) {
  InRootTransaction([&](sqlite3* db) { return DeleteRecordsBelow(db, RecordKey(hostPath)); });
}

void MoveFileRecords(const std::string& from, const std::string& to) {
  std::string fromKey = RecordKey(from);
  std::string toKey = RecordKey(to);
  InRootTransaction([&](sqlite3* db) {
    // Records left behind by a file that was once at the new name are stale.
    if (!DeleteRecordsBelow(db, toKey)) return false;
    // Swaps only the leading key: moving "a/b" to "c" takes substr from position 4, so "a/b/x"
    // becomes "c" plus "/x", and "a/b" itself becomes "c". The stale rows must be gone first, or a
    // moved row could meet one with the same path.
    std::string sql = std::string(
                          "UPDATE file_records SET path = ?2 || substr(path, length(?1) + 1) "
                          "WHERE ") +
                      kKeyOrBelow;
    Statement move(db, sql.c_str());
    move.Bind(1, fromKey).Bind(2, toKey);
    return move.Run();
  });
}

// The directory bit and the size come from the host's status alone; the record supplies the
// settable bits and the times set through the services. No I/O happens here, so a caller can
// combine a status from stat or from fstat.
FileInformation DescribeFile(const struct stat& info, const std::optional<FileRecord>& record) {
  FileRecord stored = record.value_or(DefaultRecord(info));
  FileInformation result;
  result.attributes = stored.attributes;
  if (S_ISDIR(info.st_mode)) result.attributes |= FILE_ATTRIBUTE_DIRECTORY;
  // FILE_ATTRIBUTE_NORMAL stands for the absence of other bits, so it is added only when nothing
  // else is set, as for a file whose archive bit was cleared. A directory has its own bit by now.
  if (result.attributes == 0) result.attributes = FILE_ATTRIBUTE_NORMAL;
  // Linux keeps no creation time the platform can rely on; a file made outside the platform's
  // services reports its last write instead.
  result.lastWriteTime = FileTimeFromTimespec(info.st_mtim);
  result.creationTime = stored.creationTime.value_or(result.lastWriteTime);
  // A recorded access time wins over the host's, even after later reads have moved the host's.
  result.lastAccessTime = stored.lastAccessTime.value_or(FileTimeFromTimespec(info.st_atim));
  result.size = S_ISDIR(info.st_mode) ? 0 : static_cast<ULONGLONG>(info.st_size);
  return result;
}

// Goes by the record, not by the host's permission bits: a file with host mode 0444 and no record
// is not read-only here.
bool IsReadOnly(const std::string& hostPath, const struct stat& info) {
  return (DescribeFile(info, ReadFileRecord(hostPath)).attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Hands the error back instead of setting the last error, which is left to the caller, as
// GetFileAttributesW does.
bool QueryFileInformation(const std::string& hostPath, FileInformation* info, DWORD* error) {
  struct stat status;
  if (stat(hostPath.c_str(), &status) != 0) {
    *error = LookupError(hostPath, errno);
    return false;
  }
  *info = DescribeFile(status, ReadFileRecord(hostPath));
  *error = ERROR_SUCCESS;
  return true;
}

}  // namespace platform

extern "C" DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  platform::MappedPath mapped;
  // MapFilePath has set the last error already, so it must not be overwritten on this path.
  if (!platform::MapFilePath(lpFileName, &mapped)) return INVALID_FILE_ATTRIBUTES;
  platform::FileInformation info;
  DWORD error;
  if (!platform::QueryFileInformation(mapped.hostPath, &info, &error)) {
    SetLastError(error);
    return INVALID_FILE_ATTRIBUTES;
  }
  // A name with a trailing backslash names a directory only.
  if (mapped.windowsPath.back() == u'\\' && !(info.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_FILE_ATTRIBUTES;
  }
  return info.attributes;
}

extern "C" BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  platform::MappedPath mapped;
  if (!platform::MapFilePath(lpFileName, &mapped)) return FALSE;
  struct stat info;
  if (!platform::StatExisting(mapped.hostPath, &info)) return FALSE;
  // Bits that are no settable attribute (the directory bit, FILE_ATTRIBUTE_NORMAL) are ignored.
  DWORD attributes = dwFileAttributes & platform::kStoredAttributes;
  // Only the bits are replaced; recorded times survive. FILE_ATTRIBUTE_NORMAL alone leaves 0 after
  // the mask, which DescribeFile turns back into FILE_ATTRIBUTE_NORMAL. The host's mode is not
  // touched: the read-only bit takes effect where the services check the record.
  if (!platform::UpdateFileRecord(mapped.hostPath, info, [&](platform::FileRecord& record) {
        record.attributes = attributes;
      }))
    return platform::FailWithError(ERROR_GEN_FAILURE);
  return TRUE;
}
