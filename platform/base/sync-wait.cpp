// Waiting: WaitForSingleObject, WaitForMultipleObjects and Sleep over the waitable objects.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "base/sync-private.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// How often a wait that includes an object of another process looks at it again.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

struct WaitState {
  std::mutex lock;
  std::condition_variable changed;
};

WaitState& State() {
  static auto* state = new WaitState;  // never destroyed: threads may wait during exit
  return *state;
}

// The running process as its own pseudo handle shows it: it cannot end while one of its threads
// waits on it, so the wait is satisfied only by its timeout.
class RunningProcessObject : public WaitableObject {
 public:
  RunningProcessObject() : WaitableObject(HandleKind::Process) {}
  bool IsReady(const Waiter&) override { return false; }
};

std::shared_ptr<WaitableObject> ResolveWaitable(HANDLE handle) {
  if (handle == GetCurrentThread()) return CurrentThreadObject();
  if (handle == GetCurrentProcess()) {
    static auto* running = new std::shared_ptr<WaitableObject>(new RunningProcessObject);
    return *running;
  }
  auto object = LookupAnyHandle(HandleValue(handle));
  return std::dynamic_pointer_cast<WaitableObject>(object);
}

}  // namespace

bool Waiter::WasPulsed(const WaitableObject* object) const {
  return std::find(pulsed.begin(), pulsed.end(), object) != pulsed.end();
}

std::unique_lock<std::mutex> LockWaits() { return std::unique_lock<std::mutex>(State().lock); }

void NotifyWaiters() { State().changed.notify_all(); }

void WaitForNotify(std::unique_lock<std::mutex>& lock) { State().changed.wait(lock); }

bool WaitForNotifyUntil(std::unique_lock<std::mutex>& lock, Clock::time_point deadline) {
  return State().changed.wait_until(lock, deadline) == std::cv_status::no_timeout;
}

// Registers a wait with its objects for as long as it lasts, so that PulseEvent finds it.
class WaitRegistration {
 public:
  WaitRegistration(Waiter& waiter, const std::vector<std::shared_ptr<WaitableObject>>& objects)
      : waiter_(waiter), objects_(objects) {
    for (auto& object : objects_) object->waiters_.push_back(&waiter_);
  }
  ~WaitRegistration() {
    for (auto& object : objects_) {
      auto& waiters = object->waiters_;
      waiters.erase(std::find(waiters.begin(), waiters.end(), &waiter_));
    }
  }
  WaitRegistration(const WaitRegistration&) = delete;
  WaitRegistration& operator=(const WaitRegistration&) = delete;

 private:
  Waiter& waiter_;
  const std::vector<std::shared_ptr<WaitableObject>>& objects_;
};

namespace {

// Takes the objects if the wait is satisfied now: the result code, or WAIT_TIMEOUT.
DWORD TryTake(const std::vector<std::shared_ptr<WaitableObject>>& objects, const Waiter& waiter,
              bool waitAll) {
  if (!waitAll) {
    for (size_t i = 0; i < objects.size(); ++i) {
      if (!objects[i]->IsReady(waiter)) continue;
      bool abandoned = objects[i]->Acquire(waiter);
      return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
    }
    return WAIT_TIMEOUT;
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->IsReady(waiter)) continue;
    for (size_t k = 0; k < i; ++k) objects[k]->Unreserve(waiter);
    return WAIT_TIMEOUT;
  }
  DWORD result = WAIT_OBJECT_0;
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i]->Acquire(waiter) && result == WAIT_OBJECT_0)
      result = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
  return result;
}

DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<WaitableObject>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto object = ResolveWaitable(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    // Waiting for all of a list that holds one object twice is refused, as on the platform.
    if (waitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  bool polled = std::any_of(objects.begin(), objects.end(),
                            [](const auto& object) { return object->IsPolled(); });
  auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);

  Waiter waiter;
  waiter.threadId = GetCurrentThreadId();
  auto lock = LockWaits();
  WaitRegistration registration(waiter, objects);
  for (;;) {
    DWORD result = TryTake(objects, waiter, waitAll);
    waiter.pulsed.clear();
    if (result != WAIT_TIMEOUT) return result;
    auto now = Clock::now();
    if (milliseconds != INFINITE && now >= deadline) return WAIT_TIMEOUT;
    if (polled) {
      auto wake = now + kPollInterval;
      State().changed.wait_until(lock, milliseconds == INFINITE ? wake : std::min(wake, deadline));
    } else if (milliseconds == INFINITE) {
      State().changed.wait(lock);
    } else {
      State().changed.wait_until(lock, deadline);
    }
  }
}

}  // namespace
}  // namespace platform

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return platform::WaitForObjects(1, &hHandle, false, dwMilliseconds);
}

extern "C" DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                               DWORD dwMilliseconds) {
  return platform::WaitForObjects(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds);
}

extern "C" void WINAPI Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  if (dwMilliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
