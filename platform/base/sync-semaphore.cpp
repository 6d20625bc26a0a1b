// Semaphores.
#include <windows.h>

#include "base/sync-private.h"

namespace {

using platform::HandleKind;

class SemaphoreObject : public platform::WaitableObject {
 public:
  SemaphoreObject(LONG count, LONG maximum)
      : WaitableObject(HandleKind::Semaphore), count_(count), maximum_(maximum) {}

  bool IsReady(const platform::Waiter&) override { return count_ > 0; }
  bool Acquire(const platform::Waiter&) override {
    --count_;
    return false;
  }

  // Adds `release` to the count unless that would pass the maximum; the count before, or -1.
  LONG Release(LONG release) {
    if (release > maximum_ - count_) return -1;
    LONG previous = count_;
    count_ += release;
    platform::NotifyWaiters();
    return previous;
  }

 private:
  LONG count_;
  LONG maximum_;
};

}  // namespace

extern "C" HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes,
                                          LONG lInitialCount, LONG lMaximumCount, LPCWSTR lpName) {
  if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // placeholder: a named semaphore is shared within the process only, not with other processes.
  return platform::CreateSyncObject(lpName, HandleKind::Semaphore, [&](std::u16string_view, bool*) {
    return std::make_shared<SemaphoreObject>(lInitialCount, lMaximumCount);
  });
}

extern "C" HANDLE WINAPI OpenSemaphoreW(DWORD dwDesiredAccess, BOOL bInheritHandle,
                                        LPCWSTR lpName) {
  return platform::OpenSyncObject(lpName, HandleKind::Semaphore, nullptr);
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
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (lpPreviousCount) *lpPreviousCount = previous;
  return TRUE;
}
