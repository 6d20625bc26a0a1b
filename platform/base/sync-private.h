// What the synchronisation objects and the threads share inside the platform's base.
#ifndef VELMAR_PLATFORM_SYNC_PRIVATE_H
#define VELMAR_PLATFORM_SYNC_PRIVATE_H

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <platform/waitable.h>

namespace platform {

// The calling thread's own object, the one GetCurrentThread() stands for.
std::shared_ptr<WaitableObject> CurrentThreadObject();

// Gives up, as abandoned, every mutex the calling thread owns; run as a thread ends.
void AbandonMutexesOfCurrentThread();

// Named events, semaphores and mutexes. A name stands for one object in the process: creating
// it again gives a new handle to the same object (ERROR_ALREADY_EXISTS), a name held by an object
// of another kind fails with ERROR_INVALID_HANDLE. `create` makes the object for a new name (empty
// for an unnamed object) and sets *existed when another process already had it; `open` finds one
// that only another process has. Both return null with the last error set when they cannot. The
// names they are given have the namespace prefix removed. Each function returns the new handle,
// or null with the last error set.
using CreateNamedObject =
    std::function<std::shared_ptr<WaitableObject>(std::u16string_view name, bool* existed)>;
using OpenNamedObject = std::function<std::shared_ptr<WaitableObject>(std::u16string_view name)>;
HANDLE CreateSyncObject(LPCWSTR name, HandleKind kind, const CreateNamedObject& create);
HANDLE OpenSyncObject(LPCWSTR name, HandleKind kind, const OpenNamedObject& open);

// What a named object keeps where every process on the root sees it, beside its locks.
struct SharedObjectState {
  DWORD kind = 0;  // the HandleKind of the object, as a number
  // Events: manual reset, and whether the event is signalled. Semaphores: the count and the
  // largest count.
  LONG manualReset = 0;
  LONG signaled = 0;
  LONG count = 0;
  LONG maximum = 0;
};

// The part of a named event, semaphore or mutex that every process on the root sees: a lock
// file under the root, one per name, locked with open-file-description locks so that a process
// that dies lets go.
//   byte 0   held (write lock) by the process whose thread owns a mutex
//   byte 1   held (read lock) by every process that has the object open: the object exists
//            while anyone holds it
//   byte 2   held (write lock) while a process creates or opens the object, or reads or
//            changes its state
//   byte 8   1 while an owner holds a mutex; an owner that finds it 1 when it takes the lock
//            knows that the previous owner died holding it
//   byte 16  the object's SharedObjectState
class SharedObjectFile {
 public:
  // Opens the file of a name and joins the processes that have the object open. With `create`
  // the object is made with `initial` as its state when no process has it; without, that fails
  // with ERROR_FILE_NOT_FOUND. *existed tells whether another process had it; one of another
  // kind fails with ERROR_INVALID_HANDLE. Null with *error set on failure.
  static std::unique_ptr<SharedObjectFile> Open(std::u16string_view name,
                                                const SharedObjectState& initial, bool create,
                                                bool* existed, DWORD* error);
  ~SharedObjectFile();
  SharedObjectFile(const SharedObjectFile&) = delete;
  SharedObjectFile& operator=(const SharedObjectFile&) = delete;

  // In a child process forked from the one that opened the file, opens it again for the child
  // (locks belong to the open file, which the two would share otherwise). True when it did so.
  bool ReopenAfterFork();

  // The state, read and changed by `change` under the state lock (written back when `change`
  // returns true); false when the file cannot be read or written.
  bool ChangeState(const std::function<bool(SharedObjectState&)>& change);

  // Mutexes. Takes the ownership lock without waiting; false while another process holds it.
  bool TryLock();
  // Marks the mutex owned after TryLock; true when the previous owner had abandoned it.
  bool MarkOwned();
  // Lets the ownership lock go: `released` for a release, false for an owner that abandons it.
  void Unlock(bool released);

 private:
  explicit SharedObjectFile(std::string path) : path_(std::move(path)) {}
  bool Join(const SharedObjectState& initial, bool create, bool* existed, DWORD* error);

  std::string path_;
  int fd_ = -1;
  pid_t openedBy_ = 0;
};

// Opens the shared file of a named object for its Create or Open call: null (with the last error
// set) when it cannot; *existed as SharedObjectFile::Open gives it.
std::unique_ptr<SharedObjectFile> OpenSharedObject(std::u16string_view name,
                                                   const SharedObjectState& initial, bool create,
                                                   bool* existed);

}  // namespace platform

#endif
