// Objects that WaitForSingleObject and WaitForMultipleObjects wait on: events, mutexes,
// semaphores, threads, and whatever other kernel object subclasses WaitableObject (processes).
//
// Every waitable object's state is guarded by one process-wide lock, LockWaits(). A wait checks
// its objects under that lock and sleeps until NotifyWaiters() says that some state changed, so a
// wait for all objects takes them all at one instant. An object whose state another process can
// change (a named mutex) says so with IsPolled(), and waits that include it look again every few
// milliseconds.
#ifndef VELMAR_PLATFORM_WAITABLE_H
#define VELMAR_PLATFORM_WAITABLE_H

#include <platform/handle-table.h>

#ifndef RC_INVOKED
#include <chrono>
#include <mutex>
#include <vector>

namespace platform {

class WaitableObject;

// One thread's wait in progress.
struct Waiter {
  DWORD threadId = 0;
  // Events pulsed while this wait was registered with them, until the wait next checks its objects.
  std::vector<const WaitableObject*> pulsed;

  bool WasPulsed(const WaitableObject* object) const;
};

class WaitableObject : public HandleObject {
 public:
  using HandleObject::HandleObject;

  // All of these are called with LockWaits() held.
  // True when a wait by `waiter` would be satisfied now. An object may reserve what it needs to
  // be taken (a lock held for another process) until Acquire or Unreserve.
  virtual bool IsReady(const Waiter& waiter) = 0;
  // Takes the object for the waiter after IsReady said yes: consumes an auto-reset event's
  // signal or a semaphore's count, gives a mutex its owner. True when the object was a mutex that
  // its owner had abandoned.
  virtual bool Acquire(const Waiter& waiter) { return false; }
  // Gives back what IsReady reserved when the wait does not take the object after all.
  virtual void Unreserve(const Waiter& waiter) {}
  // True when the object's state can change without NotifyWaiters in this process.
  virtual bool IsPolled() const { return false; }

  // The waits currently registered with this object, oldest first.
  const std::vector<Waiter*>& Waiters() const { return waiters_; }

 private:
  friend class WaitRegistration;
  std::vector<Waiter*> waiters_;
};

// The lock that guards the state of every waitable object.
std::unique_lock<std::mutex> LockWaits();

// Wakes every wait to check its objects again; called with LockWaits() held after a change that
// may satisfy a wait.
void NotifyWaiters();

// Sleeps until the next NotifyWaiters; `lock` holds LockWaits() and is held again on return.
void WaitForNotify(std::unique_lock<std::mutex>& lock);
// The same, but no later than `deadline`; false when the deadline passed first.
bool WaitForNotifyUntil(std::unique_lock<std::mutex>& lock,
                        std::chrono::steady_clock::time_point deadline);

}  // namespace platform
#endif  // RC_INVOKED

#endif
