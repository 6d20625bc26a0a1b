// Mutexes: owned by one thread at a time, recursively; a mutex whose owner ends without releasing
// it is abandoned, and the next wait that takes it returns WAIT_ABANDONED. A named mutex is one
// mutex for every process on the root: its cross-process part is a SharedObjectFile.
#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/sync-private.h"

namespace platform {
namespace {

class MutexObject;

// The mutexes the calling thread owns; abandoned when the thread ends.
struct OwnedMutexes {
  std::vector<std::shared_ptr<MutexObject>> list;
  ~OwnedMutexes() { AbandonMutexesOfCurrentThread(); }
};

thread_local OwnedMutexes ownedMutexes;

class MutexObject : public WaitableObject, public std::enable_shared_from_this<MutexObject> {
 public:
  explicit MutexObject(std::unique_ptr<SharedObjectFile> shared)
      : WaitableObject(HandleKind::Mutex), shared_(std::move(shared)) {}

  bool IsReady(const Waiter& waiter) override {
    ForgetOwnerAfterFork();
    if (owner_ == waiter.threadId) return true;
    if (owner_ != 0) return false;
    return !shared_ || shared_->TryLock();
  }
  bool Acquire(const Waiter& waiter) override { return Take(waiter.threadId); }
  void Unreserve(const Waiter&) override {
    if (shared_ && owner_ == 0) shared_->Unlock(false);
  }
  bool IsPolled() const override { return shared_ != nullptr; }

  // Makes `thread` the owner, or counts one more ownership; true when the mutex was abandoned.
  bool Take(DWORD thread) {
    if (owner_ == thread) {
      ++recursion_;
      return false;
    }
    owner_ = thread;
    recursion_ = 1;
    bool abandoned = shared_ ? shared_->MarkOwned() : std::exchange(abandoned_, false);
    ownedMutexes.list.push_back(shared_from_this());
    return abandoned;
  }

  // Gives up one ownership by `thread`; false when it is not the owner.
  bool Release(DWORD thread) {
    ForgetOwnerAfterFork();
    if (owner_ != thread || owner_ == 0) return false;
    if (--recursion_) return true;
    owner_ = 0;
    if (shared_) shared_->Unlock(true);
    auto& list = ownedMutexes.list;
    auto self = std::find(list.begin(), list.end(), shared_from_this());
    if (self != list.end()) list.erase(self);
    NotifyWaiters();
    return true;
  }

  // The owner `thread` ends while owning the mutex.
  void Abandon(DWORD thread) {
    if (owner_ != thread) return;
    owner_ = 0;
    recursion_ = 0;
    if (shared_)
      shared_->Unlock(false);  // the owned mark stays for the next owner to find
    else
      abandoned_ = true;
    NotifyWaiters();
  }

 private:
  // A child process forked from this one owns nothing of what the parent's threads owned.
  void ForgetOwnerAfterFork() {
    if (shared_ && shared_->ReopenAfterFork()) {
      owner_ = 0;
      recursion_ = 0;
    }
  }

  std::unique_ptr<SharedObjectFile> shared_;  // null for an unnamed mutex
  DWORD owner_ = 0;
  DWORD recursion_ = 0;
  bool abandoned_ = false;  // unnamed mutexes; a named one keeps this in its file
};

// A named mutex's shared state: its kind alone (its owner is told by the locks).
SharedObjectState MutexState() {
  SharedObjectState state;
  state.kind = static_cast<DWORD>(HandleKind::Mutex);
  return state;
}

}  // namespace

void AbandonMutexesOfCurrentThread() {
  auto lock = LockWaits();
  auto owned = std::move(ownedMutexes.list);
  ownedMutexes.list.clear();
  DWORD thread = GetCurrentThreadId();
  for (auto& mutex : owned) mutex->Abandon(thread);
}

}  // namespace platform

using platform::HandleKind;
using platform::MutexObject;
using platform::MutexState;

extern "C" HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                                      LPCWSTR lpName) {
  return platform::CreateSyncObject(
      lpName, HandleKind::Mutex,
      [&](std::u16string_view name, bool* existed) -> std::shared_ptr<platform::WaitableObject> {
        std::unique_ptr<platform::SharedObjectFile> shared;
        if (!name.empty()) {
          shared = platform::OpenSharedObject(name, MutexState(), true, existed);
          if (!shared) return nullptr;
        }
        auto mutex = std::make_shared<MutexObject>(std::move(shared));
        // The initial owner applies only to a mutex that this call creates.
        if (bInitialOwner && !*existed) {
          auto lock = platform::LockWaits();
          platform::Waiter creator;
          creator.threadId = GetCurrentThreadId();
          if (mutex->IsReady(creator)) mutex->Acquire(creator);
        }
        return mutex;
      });
}

extern "C" HANDLE WINAPI OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) {
  return platform::OpenSyncObject(
      lpName, HandleKind::Mutex,
      [](std::u16string_view name) -> std::shared_ptr<platform::WaitableObject> {
        bool existed = false;
        auto shared = platform::OpenSharedObject(name, MutexState(), false, &existed);
        if (!shared) return nullptr;
        return std::make_shared<MutexObject>(std::move(shared));
      });
}

extern "C" BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  auto mutex = platform::LookupHandleAs<MutexObject>(hMutex, HandleKind::Mutex);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto lock = platform::LockWaits();
  if (!mutex->Release(GetCurrentThreadId())) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
