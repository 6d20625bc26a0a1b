// The cross-process part of named events, semaphores and mutexes: one lock file per name under
// the root's "sync" directory. A name's file is numbered by the root's database, which keeps a
// number for every name ever used, so that any name (any characters, up to MAX_PATH of them) gives
// a safe file name. Files are never removed: whether a mutex exists is told by the locks on its
// file, not by the file, so no process can remove a file that another is about to use.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>

#include <cerrno>

#include <platform/root.h>

#include "base/root-database-internal.h"
#include "base/sync-private.h"

namespace platform {
namespace {

constexpr off_t kOwnerByte = 0;
constexpr off_t kOpenByte = 1;
constexpr off_t kGateByte = 2;
constexpr off_t kOwnedMark = 8;
constexpr off_t kStateAt = 16;

bool SetLock(int fd, short type, off_t byte, bool wait) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  int result;
  do {
    result = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// True when another open file, of this process or another, holds a lock on the byte.
bool LockedByOthers(int fd, off_t byte) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

bool WriteMark(int fd, BYTE mark) { return pwrite(fd, &mark, 1, kOwnedMark) == 1; }

bool ReadState(int fd, SharedObjectState* state) {
  return pread(fd, state, sizeof *state, kStateAt) == static_cast<ssize_t>(sizeof *state);
}

bool WriteState(int fd, const SharedObjectState& state) {
  return pwrite(fd, &state, sizeof state, kStateAt) == static_cast<ssize_t>(sizeof state);
}

// The number of a name's lock file; with `create` a new name gets one. False when the name has
// none or the database cannot be read.
bool NameNumber(std::u16string_view name, bool create, sqlite3_int64* number) {
  bool found = false;
  auto lookup = [&](sqlite3* db) {
    Statement select(db, "SELECT id FROM sync_object_names WHERE name = ?");
    select.Bind(1, name.data(), static_cast<int>(name.size() * sizeof(char16_t)));
    if (select.Step() == SQLITE_ROW) {
      *number = sqlite3_column_int64(select.get(), 0);
      found = true;
    }
    return true;
  };
  if (!create) return WithRootDatabase(lookup) && found;
  return InRootTransaction([&](sqlite3* db) {
    Statement insert(db, "INSERT OR IGNORE INTO sync_object_names (name) VALUES (?)");
    insert.Bind(1, name.data(), static_cast<int>(name.size() * sizeof(char16_t)));
    return insert.Run() && lookup(db) && found;
  });
}

}  // namespace

std::unique_ptr<SharedObjectFile> SharedObjectFile::Open(std::u16string_view name,
                                                         const SharedObjectState& initial,
                                                         bool create, bool* existed, DWORD* error) {
  std::string root = RootDirectory();
  sqlite3_int64 number = 0;
  if (root.empty() || !NameNumber(name, create, &number)) {
    *error = root.empty() || create ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  std::string directory = root + "/sync";
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = ERROR_PATH_NOT_FOUND;
    return nullptr;
  }
  std::unique_ptr<SharedObjectFile> file(
      new SharedObjectFile(directory + "/object-" + std::to_string(number)));
  if (!file->Join(initial, create, existed, error)) return nullptr;
  return file;
}

bool SharedObjectFile::Join(const SharedObjectState& initial, bool create, bool* existed,
                            DWORD* error) {
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    *error = ERROR_ACCESS_DENIED;
    return false;
  }
  auto refuse = [&](DWORD why) {
    close(fd_);  // lets the gate go
    fd_ = -1;
    *error = why;
    return false;
  };
  // Under the gate, no other process creates, opens or leaves the object between the look at
  // the open lock and the taking of it.
  SetLock(fd_, F_WRLCK, kGateByte, true);
  *existed = LockedByOthers(fd_, kOpenByte);
  if (!*existed && !create) return refuse(ERROR_FILE_NOT_FOUND);
  if (*existed) {
    // A name stands for one object of one kind.
    SharedObjectState state;
    if (!ReadState(fd_, &state)) return refuse(ERROR_INVALID_HANDLE);
    if (state.kind != initial.kind) return refuse(ERROR_INVALID_HANDLE);
  } else {
    // A new object starts as its creator says (a mutex unowned), whatever a process that had
    // the name before left in the file.
    if (!WriteMark(fd_, 0) || !WriteState(fd_, initial)) return refuse(ERROR_ACCESS_DENIED);
  }
  SetLock(fd_, F_RDLCK, kOpenByte, false);
  SetLock(fd_, F_UNLCK, kGateByte, false);
  openedBy_ = getpid();
  return true;
}

SharedObjectFile::~SharedObjectFile() {
  if (fd_ >= 0) close(fd_);  // lets every lock of this open file go
}

bool SharedObjectFile::ReopenAfterFork() {
  if (openedBy_ == getpid()) return false;
  SharedObjectState state;
  bool known = fd_ >= 0 && ReadState(fd_, &state);
  if (fd_ >= 0) close(fd_);  // the parent's open file keeps its locks
  fd_ = -1;
  bool existed;
  DWORD error;
  if (!known || !Join(state, true, &existed, &error)) openedBy_ = getpid();
  return true;
}

bool SharedObjectFile::ChangeState(const std::function<bool(SharedObjectState&)>& change) {
  if (fd_ < 0) return false;
  SetLock(fd_, F_WRLCK, kGateByte, true);
  SharedObjectState state;
  bool done = ReadState(fd_, &state);
  if (done && change(state)) done = WriteState(fd_, state);
  SetLock(fd_, F_UNLCK, kGateByte, false);
  return done;
}

bool SharedObjectFile::TryLock() { return fd_ >= 0 && SetLock(fd_, F_WRLCK, kOwnerByte, false); }

bool SharedObjectFile::MarkOwned() {
  BYTE mark = 0;
  bool abandoned = pread(fd_, &mark, 1, kOwnedMark) == 1 && mark == 1;
  WriteMark(fd_, 1);
  return abandoned;
}

void SharedObjectFile::Unlock(bool released) {
  if (fd_ < 0) return;
  if (released) WriteMark(fd_, 0);
  SetLock(fd_, F_UNLCK, kOwnerByte, false);
}

std::unique_ptr<SharedObjectFile> OpenSharedObject(std::u16string_view name,
                                                   const SharedObjectState& initial, bool create,
                                                   bool* existed) {
  DWORD error = ERROR_SUCCESS;
  auto shared = SharedObjectFile::Open(name, initial, create, existed, &error);
  if (!shared) SetLastError(error);
  return shared;
}

}  // namespace platform
