// Semaphores. A named semaphore is one semaphore for every process on the root: its count lives
// in a SharedObjectFile.
#include <windows.h>

#include "base/sync-private.h"

namespace {

using platform::HandleKind;
using platform::SharedObjectFile;
using platform::SharedObjectState;

class SemaphoreObject : public platform::WaitableObject {
 public:
  SemaphoreObject(LONG count, LONG maximum, std::unique_ptr<SharedObjectFile> shared)
      : WaitableObject(HandleKind::Semaphore),
        count_(count),
        maximum_(maximum),
        shared_(std::move(shared)) {}

  // A named semaphore's count is taken from the file at once, for this wait alone, and given
  // back when the wait does not take the semaphore after all.
  bool IsReady(const platform::Waiter&) override {
    if (!shared_) return count_ > 0;
    shared_->ReopenAfterFork();
    bool ready = false;
    shared_->ChangeState([&](SharedObjectState& state) {
      ready = state.count > 0;
      if (!ready) return false;
      --state.count;
      reserved_ = true;
      return true;
    });
    return ready;
  }
  bool Acquire(const platform::Waiter&) override {
    if (shared_)
      reserved_ = false;
    else
      --count_;
    return false;
  }
  void Unreserve(const platform::Waiter&) override {
    if (!shared_ || !reserved_) return;
    reserved_ = false;
    Release(1);
  }
  bool IsPolled() const override { return shared_ != nullptr; }

  // Adds `release` to the count unless that would pass the maximum; the count before, -1 when
  // it would pass it, -2 when a named semaphore's file can no longer be read.
  LONG Release(LONG release) {
    LONG previous = -2;
    auto add = [&](LONG& count, LONG maximum) {
      if (release > maximum - count) {
        previous = -1;
        return false;
      }
      previous = count;
      count += release;
      return true;
    };
    if (shared_) {
      shared_->ReopenAfterFork();
      shared_->ChangeState(
          [&](SharedObjectState& state) { return add(state.count, state.maximum); });
    } else {
      add(count_, maximum_);
    }
    if (previous >= 0) platform::NotifyWaiters();
    return previous;
  }

 private:
  LONG count_;  // an unnamed semaphore; a named one keeps its count in its file
  LONG maximum_;
  std::unique_ptr<SharedObjectFile> shared_;  // null for an unnamed semaphore
  bool reserved_ = false;                     // a named semaphore's count held for a wait
};

}  // namespace

extern "C" HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes,
                                          LONG lInitialCount, LONG lMaximumCount, LPCWSTR lpName) {
  if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return platform::CreateSyncObject(
      lpName, HandleKind::Semaphore,
      [&](std::u16string_view name, bool* existed) -> std::shared_ptr<platform::WaitableObject> {
        std::unique_ptr<SharedObjectFile> shared;
        if (!name.empty()) {
          // A semaphore another process made keeps its own count and maximum.
          SharedObjectState initial;
          initial.kind = static_cast<DWORD>(HandleKind::Semaphore);
          initial.count = lInitialCount;
          initial.maximum = lMaximumCount;
          shared = platform::OpenSharedObject(name, initial, true, existed);
          if (!shared) return nullptr;
        }
        return std::make_shared<SemaphoreObject>(lInitialCount, lMaximumCount, std::move(shared));
      });
}

extern "C" HANDLE WINAPI OpenSemaphoreW(DWORD dwDesiredAccess, BOOL bInheritHandle,
                                        LPCWSTR lpName) {
  return platform::OpenSyncObject(
      lpName, HandleKind::Semaphore,
      [](std::u16string_view name) -> std::shared_ptr<platform::WaitableObject> {
        SharedObjectState initial;
        initial.kind = static_cast<DWORD>(HandleKind::Semaphore);
        bool existed = false;
        auto shared = platform::OpenSharedObject(name, initial, false, &existed);
        if (!shared) return nullptr;
        return std::make_shared<SemaphoreObject>(0, 1, std::move(shared));
      });
}

extern "C" BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount,
                                        LPLONG lpPreviousCount) {
  auto semaphore = platform::LookupHandleAs<SemaphoreObject>(hSemaphore, HandleKind::Semaphore);
  if (!semaphore) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lReleaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto lock = platform::LockWaits();
  LONG previous = semaphore->Release(lReleaseCount);
  if (previous < 0) {
    SetLastError(previous == -1 ? ERROR_TOO_MANY_POSTS : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lpPreviousCount) *lpPreviousCount = previous;
  return TRUE;
}
