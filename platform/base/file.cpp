// File handles: CreateFileW with the sharing checks between the opens of this process and
// delete-on-close, and the services on an open file: reading, writing, the file pointer, the
// size, flushing and the file's times.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <platform/fault-injection.h>
#include <platform/handle-table.h>

#include "base/file-private.h"

namespace platform {
namespace {

// The rights that sharing is about: an open without any of them neither conflicts with another
// open nor is refused by one.
constexpr DWORD kReadAccess = FILE_READ_DATA | FILE_EXECUTE;
constexpr DWORD kWriteAccess = FILE_WRITE_DATA | FILE_APPEND_DATA;
// Rights on attributes alone, such as FILE_WRITE_ATTRIBUTES, are outside this set, so a handle
// opened just to set times can coexist with an exclusive one.
constexpr DWORD kSharedAccess = kReadAccess | kWriteAccess | DELETE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

using FileIdentity = std::pair<dev_t, ino_t>;

// Device and inode name the file itself, so that opens through different spellings or hard links
// meet in one table entry and are checked against each other.
FileIdentity IdentityOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// One file that handles of this process have open.
struct OpenFile {
  // The handle is the address of the FileObject, used only for comparison when its open is taken
  // out again. The access holds specific rights, with the generic ones already resolved.
  struct Open {
    const void* handle;
    DWORD access;
    DWORD share;
  };
  std::string hostPath;  // where the file is now: a rename moves it
  std::vector<Open> opens;
  // Belongs to the file, not to one handle: once an open asks for it, it stays set until the entry
  // goes, and the last handle to close carries it out, whichever that is.
  bool deleteOnClose = false;
};

// Guards the table below. SetFileTime takes a FileObject's own lock first and this one inside it,
// so do not take them the other way round. It is not recursive: a FileObject must not be destroyed
// by a thread that holds it.
std::mutex openFilesLock;
std::map<FileIdentity, OpenFile>& OpenFiles() {
  static auto* files = new std::map<FileIdentity, OpenFile>;  // never destroyed: used at exit
  return *files;
}

// Each group of rights asked for needs its share bit. Read and write access against
// FILE_SHARE_READ alone passes the first test and fails the second; rights outside the three
// groups pass.
bool ShareAllows(DWORD share, DWORD access) {
  return (!(access & kReadAccess) || (share & FILE_SHARE_READ)) &&
         (!(access & kWriteAccess) || (share & FILE_SHARE_WRITE)) &&
         (!(access & DELETE) || (share & FILE_SHARE_DELETE));
}

bool SharingAllows(const OpenFile& file, DWORD access, DWORD share) {
  if (!(access & kSharedAccess)) return true;
  for (const OpenFile::Open& open : file.opens) {
    if (!(open.access & kSharedAccess)) continue;
    // The check runs both ways: the earlier open must share what the new one wants, and the new
    // one must share what the earlier one has. If a file is open for reading with FILE_SHARE_READ,
    // a writer is refused by the first test, and a reader that shares nothing by the second.
    if (!ShareAllows(open.share, access) || !ShareAllows(share, open.access)) return false;
  }
  return true;
}

// The specific rights a requested access stands for.
DWORD SpecificAccess(DWORD access) {
  // The generic bits are removed and replaced by the file rights they stand for, so that later
  // tests need to look only at bits like FILE_READ_DATA. MAXIMUM_ALLOWED is taken as full access,
  // which makes such an open count as reading, writing and deleting in the sharing checks.
  DWORD specific =
      access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
  if (access & GENERIC_READ) specific |= FILE_GENERIC_READ;
  if (access & GENERIC_WRITE) specific |= FILE_GENERIC_WRITE;
  if (access & GENERIC_EXECUTE) specific |= FILE_GENERIC_EXECUTE;
  if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) specific |= FILE_ALL_ACCESS;
  return specific;
}

// Owns the descriptor, which the destructor closes. The const members can be read without a lock;
// the position and the last write time need the object's own. Services hold it through a
// shared_ptr, so it outlives a CloseHandle made by another thread during a call.
class FileObject : public HandleObject {
 public:
  FileObject(int descriptor, DWORD access, FileIdentity identity, bool directory)
      : HandleObject(HandleKind::File),
        descriptor(descriptor),
        access(access),
        identity(identity),
        directory(directory) {}
  ~FileObject() override;

  const int descriptor;
  const DWORD access;
  const FileIdentity identity;
  const bool directory;

  std::mutex lock;  // the file pointer and the last write time set through this handle
  // Kept here instead of in the host's file offset: reads and writes pass an explicit offset to
  // pread and pwrite, and the descriptor's own offset is not used.
  ULONGLONG position = 0;
  // Empty until SetFileTime sets a last write time; from then on WriteFile puts this time back
  // after each write that stored data.
  std::optional<timespec> lastWriteSet;
};

// The last handle's close deletes a file opened for delete-on-close, if the name still names it.
FileObject::~FileObject() {
  // Declared outside the locked block so that the database work at the end runs without the
  // table's lock. It stays empty unless a name was really removed.
  std::string deletePath;
  {
    std::lock_guard<std::mutex> guard(openFilesLock);
    auto& files = OpenFiles();
    auto found = files.find(identity);
    if (found != files.end()) {
      auto& opens = found->second.opens;
      for (auto open = opens.begin(); open != opens.end(); ++open) {
        // Other handles may have the same file open, so only the open of this object is taken out.
        if (open->handle == this) {
          opens.erase(open);
          break;
        }
      }
      if (opens.empty()) {
        struct stat info;
        // The name is looked up again because another file may have taken it since; only a name
        // that still leads to the same device and inode is removed. This happens under the table's
        // lock, so no CreateFileW of this process can open the file halfway through.
        if (found->second.deleteOnClose && stat(found->second.hostPath.c_str(), &info) == 0 &&
            IdentityOf(info) == identity) {
          deletePath = found->second.hostPath;
          if ((directory ? rmdir(deletePath.c_str()) : unlink(deletePath.c_str())) != 0)
            deletePath.clear();
        }
        files.erase(found);
      }
    }
  }
  // Closed only after the table entry is gone: while a descriptor is open the host cannot give the
  // inode number to a new file, so an entry cannot be mistaken for another file's.
  close(descriptor);
  if (!deletePath.empty()) ForgetFileRecords(deletePath);
}

// The file behind a handle opened with any of `access`; null with the last error set when the
// handle is no file, when it lacks the access, or when it is a directory asked for data.
std::shared_ptr<FileObject> LookupFile(HANDLE handle, DWORD access = 0) {
  // One of the rights in `access` is enough: WriteFile passes both write and append and accepts a
  // handle with either. With the default 0 any file handle will do, directories included. The
  // returned pointer keeps the descriptor open for as long as the caller holds it.
  auto file = LookupHandleAs<FileObject>(handle, HandleKind::File);
  DWORD error = ERROR_SUCCESS;
  if (!file)
    error = ERROR_INVALID_HANDLE;
  else if (file->directory && (access & (kReadAccess | kWriteAccess)))
    error = ERROR_INVALID_FUNCTION;
  else if (access && !(file->access & access))
    error = ERROR_ACCESS_DENIED;
  if (error == ERROR_SUCCESS) return file;
  SetLastError(error);
  return nullptr;
}

// The path is read from the table because MoveFileW updates it there. Takes the table's lock, so
// it must not be called with that lock held.
std::string CurrentHostPath(const FileObject& file) {
  std::lock_guard<std::mutex> guard(openFilesLock);
  auto& files = OpenFiles();
  auto found = files.find(file.identity);
  return found == files.end() ? std::string() : found->second.hostPath;
}

// Sets the last error and gives what a failed CreateFileW returns.
HANDLE FailOpen(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// A handle without data rights, for example for DELETE or attributes only, still needs a
// descriptor and gets a read-only one. Append access opens for plain writing, since WriteFile
// works out the end of the file itself.
int HostOpenFlags(DWORD access) {
  bool reads = (access & kReadAccess) != 0;
  bool writes = (access & kWriteAccess) != 0;
  int flags = writes ? (reads ? O_RDWR : O_WRONLY) : O_RDONLY;
  return flags | O_CLOEXEC;
}

// Empties an open file, through a second descriptor when the handle's own cannot write.
bool Truncate(int descriptor, const std::string& hostPath, DWORD access) {
  // CREATE_ALWAYS may come with read access only, and ftruncate fails on a read-only descriptor;
  // the short-lived writer covers that case.
  if (access & kWriteAccess) return ftruncate(descriptor, 0) == 0;
  int writer = open(hostPath.c_str(), O_WRONLY | O_CLOEXEC);
  if (writer < 0) return false;
  bool done = ftruncate(writer, 0) == 0;
  close(writer);
  return done;
}

struct OpenRequest {
  DWORD access;  // specific rights, DELETE added for delete-on-close
  DWORD share;
  DWORD disposition;
  DWORD flags;  // FILE_FLAG_* and FILE_ATTRIBUTE_* as given
  // The name ended in a backslash, so it can name only a directory: an existing plain file is
  // refused, and no file is created under it.
  bool trailingSeparator;
};

// Opens an existing file or directory for the request. Returns the descriptor, or -1 with
// *error set.
int OpenExisting(const std::string& hostPath, const struct stat& info, const OpenRequest& request,
                 DWORD* error) {
  bool deleteOnClose = (request.flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  if (S_ISDIR(info.st_mode)) {
    // Opening a directory needs FILE_FLAG_BACKUP_SEMANTICS and no write access, and the
    // dispositions that would empty it are refused. OPEN_ALWAYS is served like OPEN_EXISTING,
    // since the directory is there.
    if (request.disposition == CREATE_NEW) {
      *error = ERROR_FILE_EXISTS;
    } else if (!(request.flags & FILE_FLAG_BACKUP_SEMANTICS) ||
               request.disposition == CREATE_ALWAYS || request.disposition == TRUNCATE_EXISTING ||
               (request.access & kWriteAccess)) {
      *error = ERROR_ACCESS_DENIED;
    } else {
      // O_DIRECTORY makes the open fail if a plain file has taken the name since the stat.
      int descriptor = open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      *error = descriptor < 0 ? ErrorFromErrno(errno) : ERROR_SUCCESS;
      return descriptor;
    }
    return -1;
  }
  if (request.trailingSeparator) {
    *error = ERROR_INVALID_NAME;
    return -1;
  }
  if (request.disposition == CREATE_NEW) {
    *error = ERROR_FILE_EXISTS;
    return -1;
  }
  DWORD attributes = DescribeFile(info, ReadFileRecord(hostPath)).attributes;
  // The read-only bit lives in the record, so the host would not enforce it. Delete-on-close and
  // the two emptying dispositions count as changes even when no write access is asked for; a plain
  // read passes.
  bool changes = (request.access & kWriteAccess) || deleteOnClose ||
                 request.disposition == CREATE_ALWAYS || request.disposition == TRUNCATE_EXISTING;
  if ((attributes & FILE_ATTRIBUTE_READONLY) && changes) {
    *error = ERROR_ACCESS_DENIED;
    return -1;
  }
  // Overwriting a hidden or system file takes those attributes asked for again.
  DWORD keptBits = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  // For a hidden file, keptBits is FILE_ATTRIBUTE_HIDDEN. CREATE_ALWAYS with only
  // FILE_ATTRIBUTE_NORMAL has none of it in its flags and is refused; with FILE_ATTRIBUTE_HIDDEN
  // it goes on. A file with neither bit passes, since 0 equals 0.
  if (request.disposition == CREATE_ALWAYS && (request.flags & keptBits) != keptBits) {
    *error = ERROR_ACCESS_DENIED;
    return -1;
  }
  // If the file vanished after the stat, ENOENT becomes ERROR_FILE_NOT_FOUND, the one error that
  // makes CreateFileW look again.
  int descriptor = open(hostPath.c_str(), HostOpenFlags(request.access));
  *error = descriptor < 0 ? ErrorFromErrno(errno) : ERROR_SUCCESS;
  return descriptor;
}

}  // namespace

std::unique_lock<std::mutex> LockOpenFiles() { return std::unique_lock<std::mutex>(openFilesLock); }

// The caller is treated as an opener that shares everything, so the second half of the check
// cannot fail and only what the existing handles share decides.
DWORD CheckOpenFilesAllow(const struct stat& info, DWORD access) {
  auto& files = OpenFiles();
  auto found = files.find(IdentityOf(info));
  if (found == files.end() || SharingAllows(found->second, access, kShareAll)) return ERROR_SUCCESS;
  return ERROR_SHARING_VIOLATION;
}

bool AnyFileOpenBelow(const std::string& hostPath) {
  for (const auto& [identity, file] : OpenFiles()) {
    const std::string& path = file.hostPath;
    // For "/r/a" this finds "/r/a" and "/r/a/f" but not "/r/ab". Handles with attribute access
    // only count as well, because every open is in the table.
    if (path.compare(0, hostPath.size(), hostPath) == 0 &&
        (path.size() == hostPath.size() || path[hostPath.size()] == '/'))
      return true;
  }
  return false;
}

// Updates one entry only. That is enough for a directory too, as MoveFileW refuses to move one
// with anything open at or below it.
void NoteOpenFileMoved(const struct stat& info, const std::string& newHostPath) {
  auto& files = OpenFiles();
  auto found = files.find(IdentityOf(info));
  if (found != files.end()) found->second.hostPath = newHostPath;
}

}  // namespace platform

using platform::FileObject;
using platform::LookupFile;

extern "C" HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                     DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                     HANDLE hTemplateFile) {
  using namespace platform;
  MappedPath mapped;
  if (!MapFilePath(lpFileName, &mapped)) return INVALID_HANDLE_VALUE;
  // The dispositions are consecutive numbers from CREATE_NEW to TRUNCATE_EXISTING, so two
  // comparisons cover them.
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING)
    return FailOpen(ERROR_INVALID_PARAMETER);
  // Overlapped (asynchronous) handles are not served: every read and write completes at once.
  if (dwFlagsAndAttributes & FILE_FLAG_OVERLAPPED) return FailOpen(ERROR_NOT_SUPPORTED);

  OpenRequest request;
  request.access = SpecificAccess(dwDesiredAccess);
  // Delete-on-close takes part in sharing as DELETE access: it is refused while another handle
  // with data or delete access does not share deletion, and later openers with such access must
  // share it.
  if (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) request.access |= DELETE;
  request.share = dwShareMode & kShareAll;
  request.disposition = dwCreationDisposition;
  request.flags = dwFlagsAndAttributes;
  request.trailingSeparator = mapped.windowsPath.back() == u'\\';
  // Append access alone does not suffice here, as emptying the file changes data already in it.
  if (dwCreationDisposition == TRUNCATE_EXISTING && !(request.access & FILE_WRITE_DATA))
    return FailOpen(ERROR_INVALID_PARAMETER);
  bool mayCreate = dwCreationDisposition == CREATE_NEW || dwCreationDisposition == CREATE_ALWAYS ||
                   dwCreationDisposition == OPEN_ALWAYS;
  if ((mayCreate || (request.access & (FILE_WRITE_DATA | FILE_APPEND_DATA))) &&
      InjectedFault(FaultSite::FileCreation))
    return FailOpen(ERROR_DISK_FULL);
  const std::string& hostPath = mapped.hostPath;
  DWORD newAttributes = (dwFlagsAndAttributes & kStoredAttributes) | FILE_ATTRIBUTE_ARCHIVE;

  // Held until the handle is in the table, so that the checks, the truncation and the new entry
  // are one step for other opens, deletes and renames in this process.
  std::unique_lock<std::mutex> guard(openFilesLock);
  int descriptor = -1;
  bool created = false;
  struct stat info;
  // An existing name is opened; a missing one is created exclusively, so that two openers never
  // both create it. A file that appears or vanishes in between is looked at again.
  for (int attempt = 0; descriptor < 0 && attempt < 3; ++attempt) {
    DWORD error;
    if (stat(hostPath.c_str(), &info) == 0) {
      descriptor = OpenExisting(hostPath, info, request, &error);
      // Any other error is final. ERROR_FILE_NOT_FOUND means the file vanished between the stat
      // and the open, and the next round may create it or report it missing.
      if (descriptor < 0 && error != ERROR_FILE_NOT_FOUND) return FailOpen(error);
      continue;
    }
    if (errno != ENOENT) return FailOpen(LookupError(hostPath, errno));
    if (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING)
      return FailOpen(MissingPathError(hostPath));
    if (request.trailingSeparator) return FailOpen(ERROR_INVALID_NAME);
    // O_EXCL turns a file that appeared since the stat into EEXIST, which none of the branches
    // below returns for; the next round then opens it as an existing one. The mode 0666 is
    // narrowed by the process's umask.
    descriptor = open(hostPath.c_str(), HostOpenFlags(request.access) | O_CREAT | O_EXCL, 0666);
    if (descriptor >= 0) {
      created = true;
    } else if (errno == ENOENT || errno == ENOTDIR) {
      return FailOpen(ERROR_PATH_NOT_FOUND);
    } else if (errno != EEXIST) {
      return FailOpen(ErrorFromErrno(errno));
    }
  }
  // Reached when the name kept appearing and vanishing through all three rounds.
  if (descriptor < 0) return FailOpen(ERROR_SHARING_VIOLATION);
  // The status is taken from the descriptor, not the name: the name may lead elsewhere by now, and
  // a file just created has not been looked at yet.
  if (fstat(descriptor, &info) != 0) {
    DWORD error = ErrorFromErrno(errno);
    close(descriptor);
    return FailOpen(error);
  }

  FileIdentity identity = IdentityOf(info);
  auto& files = OpenFiles();
  auto existing = files.find(identity);
  // This must come before the truncation: a refused open may not empty a file that others are
  // using.
  if (existing != files.end() && !SharingAllows(existing->second, request.access, request.share)) {
    close(descriptor);
    return FailOpen(ERROR_SHARING_VIOLATION);
  }
  bool overwrite = !created && (dwCreationDisposition == CREATE_ALWAYS ||
                                dwCreationDisposition == TRUNCATE_EXISTING);
  if (overwrite && !Truncate(descriptor, hostPath, request.access)) {
    DWORD error = ErrorFromErrno(errno);
    close(descriptor);
    return FailOpen(error);
  }
  if (created) {
    // The new file's own modification time serves as its creation time, so that both start out
    // equal whatever the clock does in between.
    RecordNewFile(hostPath, newAttributes, FileTimeFromTimespec(info.st_mtim));
  } else if (dwCreationDisposition == CREATE_ALWAYS) {
    // An overwritten file takes the new attributes and keeps its creation time.
    UpdateFileRecord(hostPath, info,
                     [&](FileRecord& record) { record.attributes = newAttributes; });
  }

  // From here the object owns the descriptor, and a failure releases the object instead of calling
  // close.
  auto object =
      std::make_shared<FileObject>(descriptor, request.access, identity, S_ISDIR(info.st_mode));
  OpenFile& file = files[identity];
  file.hostPath = hostPath;
  // Entered before InsertHandle, so that the destructor finds the open and removes it if no handle
  // can be given out.
  file.opens.push_back({object.get(), request.access, request.share});
  if (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) file.deleteOnClose = true;
  DWORD value = InsertHandle(object);
  if (value == 0) {
    // Releasing the object takes its open out of the table again, under the table's lock.
    guard.unlock();
    object.reset();
    return FailOpen(ERROR_TOO_MANY_OPEN_FILES);
  }
  // A successful call also sets the last error: ERROR_ALREADY_EXISTS tells the caller of
  // CREATE_ALWAYS or OPEN_ALWAYS that the file was there before. The other dispositions leave
  // ERROR_SUCCESS.
  bool existed = !created &&
                 (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return HandleFromValue(value);
}

extern "C" BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  // Cleared before any check, so that a call that fails reports 0 bytes.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  auto file = LookupFile(hFile, FILE_READ_DATA);
  if (!file) return FALSE;
  if (!lpBuffer && nNumberOfBytesToRead) return platform::FailWithError(ERROR_NOACCESS);
  // Held over the whole transfer, so that two threads reading through one handle get successive
  // parts of the file and not the same one.
  std::lock_guard<std::mutex> guard(file->lock);
  // An OVERLAPPED only supplies the offset here: OffsetHigh 1 and Offset 16 give 4294967312. The
  // read still completes before the call returns.
  ULONGLONG offset = lpOverlapped ? (static_cast<ULONGLONG>(lpOverlapped->OffsetHigh) << 32) |
                                        lpOverlapped->Offset
                                  : file->position;
  DWORD done = 0;
  auto* bytes = static_cast<char*>(lpBuffer);
  // pread may deliver less than asked for, so the loop goes on until the buffer is full or the
  // file ends. An error midway returns with the position unmoved and the count still 0.
  while (done < nNumberOfBytesToRead) {
    ssize_t got = pread(file->descriptor, bytes + done, nNumberOfBytesToRead - done,
                        static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return platform::FailWithError(platform::ErrorFromErrno(errno));
    if (got == 0) break;  // the end of the file: a short read, which is no error
    done += static_cast<DWORD>(got);
  }
  // The position follows a read at an explicit offset too, so the next read without an OVERLAPPED
  // goes on from there. At the end of the file the call succeeds with 0 bytes.
  file->position = offset + done;
  if (lpOverlapped) lpOverlapped->InternalHigh = done;
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
  return TRUE;
}

extern "C" BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  auto file = LookupFile(hFile, FILE_WRITE_DATA | FILE_APPEND_DATA);
  if (!file) return FALSE;
  if (!lpBuffer && nNumberOfBytesToWrite) return platform::FailWithError(ERROR_NOACCESS);
  if (platform::InjectedFault(platform::FaultSite::FileWrite))
    return platform::FailWithError(ERROR_DISK_FULL);
  std::lock_guard<std::mutex> guard(file->lock);
  ULONGLONG offset = file->position;
  if (lpOverlapped)
    offset = (static_cast<ULONGLONG>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset;
  // A handle with append access only, or the offset 0xFFFFFFFF:0xFFFFFFFF, writes at the end.
  bool atEnd = !(file->access & FILE_WRITE_DATA) || offset == ~0ull;
  struct stat info;
  // The size is taken afresh for each such write, which replaces both the handle's position and
  // any offset in the OVERLAPPED.
  if (atEnd) {
    if (fstat(file->descriptor, &info) != 0)
      return platform::FailWithError(platform::ErrorFromErrno(errno));
    offset = static_cast<ULONGLONG>(info.st_size);
  }
  DWORD done = 0;
  const auto* bytes = static_cast<const char*>(lpBuffer);
  DWORD error = ERROR_SUCCESS;
  while (done < nNumberOfBytesToWrite) {
    ssize_t put = pwrite(file->descriptor, bytes + done, nNumberOfBytesToWrite - done,
                         static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    // A result of 0 for a request that is not empty counts as a full disk; going round again could
    // loop without end.
    if (put <= 0) {
      error = put < 0 ? platform::ErrorFromErrno(errno) : ERROR_DISK_FULL;
      break;
    }
    done += static_cast<DWORD>(put);
  }
  // Unlike in ReadFile, a failure midway still moves the position and reports the bytes already
  // stored, since those are in the file.
  file->position = offset + done;
  // A last write time set through the handle stays as set.
  if (done && file->lastWriteSet) {
    // The write has just moved the host's modification time, so the one set through SetFileTime is
    // put back. UTIME_OMIT leaves the access time alone.
    timespec times[2] = {{0, UTIME_OMIT}, *file->lastWriteSet};
    futimens(file->descriptor, times);
  }
  if (lpOverlapped) lpOverlapped->InternalHigh = done;
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
  return error == ERROR_SUCCESS ? TRUE : platform::FailWithError(error);
}

extern "C" DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove,
                                       PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  auto file = LookupFile(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  // With the high word the two form one signed 64-bit distance.
  LONGLONG distance = lDistanceToMove;
  // The low word is taken as unsigned so that its sign does not spill into the high word: high -1
  // with low 0xFFFFFFF6 is the distance -10. Without the high word, the signed 32-bit value is
  // used as it is.
  if (lpDistanceToMoveHigh)
    distance = static_cast<LONGLONG>(
        (static_cast<ULONGLONG>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
        static_cast<DWORD>(lDistanceToMove));
  std::lock_guard<std::mutex> guard(file->lock);
  LONGLONG base;
  switch (dwMoveMethod) {
    case FILE_BEGIN:
      base = 0;
      break;
    case FILE_CURRENT:
      base = static_cast<LONGLONG>(file->position);
      break;
    case FILE_END: {
      struct stat info;
      if (fstat(file->descriptor, &info) != 0) {
        SetLastError(platform::ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
      }
      // The end is the size at this moment; a negative distance then moves back from it.
      base = info.st_size;
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  LONGLONG target;
  // Checked before the sign test, because a sum past the 64-bit range has no meaningful sign to
  // test.
  if (__builtin_add_overflow(base, distance, &target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // Without the high word the new position must fit the 32-bit result.
  if (!lpDistanceToMoveHigh && target > 0xFFFFFFFFLL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // Stored only after all checks, so a failed call leaves the position as it was. It may lie past
  // the end of the file; the size does not change until a write or SetEndOfFile.
  file->position = static_cast<ULONGLONG>(target);
  // A target of 0x100000005 gives 1 in the high word and 5 as the result.
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(target >> 32);
  DWORD low = static_cast<DWORD>(target);
  // The low word 0xFFFFFFFF is a position too: the cleared last error tells it from a failure.
  if (low == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
  return low;
}

extern "C" BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  auto file = LookupFile(hFile, FILE_WRITE_DATA);
  if (!file) return FALSE;
  std::lock_guard<std::mutex> guard(file->lock);
  // Cuts the file at the handle's position or, if that lies past the end, extends it with zero
  // bytes. The position itself stays.
  if (ftruncate(file->descriptor, static_cast<off_t>(file->position)) != 0)
    return platform::FailWithError(platform::ErrorFromErrno(errno));
  return TRUE;
}

extern "C" DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto file = LookupFile(hFile);
  if (!file) return INVALID_FILE_SIZE;
  struct stat info;
  if (fstat(file->descriptor, &info) != 0) {
    SetLastError(platform::ErrorFromErrno(errno));
    return INVALID_FILE_SIZE;
  }
  // A directory reports 0, as DescribeFile does, whatever size the host gives it.
  ULONGLONG size = file->directory ? 0 : static_cast<ULONGLONG>(info.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  DWORD low = static_cast<DWORD>(size);
  // A file whose low size word is 0xFFFFFFFF returns the same value as a failure; the cleared last
  // error tells the two apart.
  if (low == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
  return low;
}

extern "C" BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  auto file = LookupFile(hFile, FILE_WRITE_DATA | FILE_APPEND_DATA);
  if (!file) return FALSE;
  if (fsync(file->descriptor) != 0) return platform::FailWithError(platform::ErrorFromErrno(errno));
  return TRUE;
}

extern "C" BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime,
                                   LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
  using namespace platform;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  struct stat info;
  if (fstat(file->descriptor, &info) != 0) return FailWithError(ErrorFromErrno(errno));
  // The host's status comes from the descriptor, but the record is keyed by path, so the file's
  // current path is fetched to find it after a rename.
  FileInformation described = DescribeFile(info, ReadFileRecord(CurrentHostPath(*file)));
  if (lpCreationTime) *lpCreationTime = MakeFileTime(described.creationTime);
  if (lpLastAccessTime) *lpLastAccessTime = MakeFileTime(described.lastAccessTime);
  if (lpLastWriteTime) *lpLastWriteTime = MakeFileTime(described.lastWriteTime);
  return TRUE;
}

extern "C" BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime,
                                   const FILETIME* lpLastAccessTime,
                                   const FILETIME* lpLastWriteTime) {
  using namespace platform;
  auto file = LookupFile(hFile, FILE_WRITE_ATTRIBUTES);
  if (!file) return FALSE;
  // A null time, or the time 0, leaves that time as it is.
  auto given = [](const FILETIME* time) -> std::optional<ULONGLONG> {
    if (!time || FileTimeValue(*time) == 0) return std::nullopt;
    return FileTimeValue(*time);
  };
  std::optional<ULONGLONG> creation = given(lpCreationTime);
  std::optional<ULONGLONG> lastAccess = given(lpLastAccessTime);
  std::optional<ULONGLONG> lastWrite = given(lpLastWriteTime);

  // Shared with WriteFile, so that a write under way cannot move the modification time between its
  // being set and its being remembered in lastWriteSet.
  std::lock_guard<std::mutex> guard(file->lock);
  if (lastAccess || lastWrite) {
    // A time not given keeps UTIME_OMIT, which tells futimens to leave it alone. Slot 0 is the
    // access time and slot 1 the modification time.
    timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (lastAccess) times[0] = TimespecFromFileTime(*lastAccess);
    if (lastWrite) times[1] = TimespecFromFileTime(*lastWrite);
    if (futimens(file->descriptor, times) != 0) return FailWithError(ErrorFromErrno(errno));
    // Remembered only once the host has accepted it.
    if (lastWrite) file->lastWriteSet = times[1];
  }
  // The creation time goes to the record alone. The last access time goes to both the host and the
  // record, and DescribeFile prefers the record. The last write time is kept by the host, so
  // setting it alone needs no database access.
  if (creation || lastAccess) {
    struct stat info;
    // The fresh status tells UpdateFileRecord whether a file without a record starts from a file's
    // or a directory's defaults.
    if (fstat(file->descriptor, &info) != 0) return FailWithError(ErrorFromErrno(errno));
    bool stored = UpdateFileRecord(CurrentHostPath(*file), info, [&](FileRecord& record) {
      if (creation) record.creationTime = creation;
      if (lastAccess) record.lastAccessTime = lastAccess;
    });
    if (!stored) return FailWithError(ERROR_GEN_FAILURE);
  }
  return TRUE;
}
