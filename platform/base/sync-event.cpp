// Events, manual-reset and auto-reset.
#include <windows.h>

#include "base/sync-private.h"

namespace {

using platform::HandleKind;

class EventObject : public platform::WaitableObject {
 public:
  EventObject(bool manualReset, bool signaled)
      : WaitableObject(HandleKind::Event), manualReset_(manualReset), signaled_(signaled) {}

  bool IsReady(const platform::Waiter& waiter) override {
    return signaled_ || waiter.WasPulsed(this);
  }
  bool Acquire(const platform::Waiter&) override {
    if (!manualReset_) signaled_ = false;  // an auto-reset event lets one wait through
    return false;
  }

  void Set() {
    signaled_ = true;
    platform::NotifyWaiters();
  }
  void Reset() { signaled_ = false; }
  // Lets through the waits registered now, all of them or (auto-reset) the oldest, and leaves
  // the event reset.
  void Pulse() {
    signaled_ = false;
    if (Waiters().empty()) return;
    if (manualReset_) {
      for (platform::Waiter* waiter : Waiters()) waiter->pulsed.push_back(this);
    } else {
      Waiters().front()->pulsed.push_back(this);
    }
    platform::NotifyWaiters();
  }

 private:
  bool manualReset_;
  bool signaled_;
};

template <class Change>
BOOL ChangeEvent(HANDLE handle, Change change) {
  auto event = platform::LookupHandleAs<EventObject>(handle, HandleKind::Event);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto lock = platform::LockWaits();
  change(*event);
  return TRUE;
}

}  // namespace

extern "C" HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                                      BOOL bInitialState, LPCWSTR lpName) {
  // placeholder: a named event is shared within the process only, not with other processes.
  return platform::CreateSyncObject(lpName, HandleKind::Event, [&](std::u16string_view, bool*) {
    return std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE);
  });
}

extern "C" HANDLE WINAPI OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) {
  return platform::OpenSyncObject(lpName, HandleKind::Event, nullptr);
}

extern "C" BOOL WINAPI SetEvent(HANDLE hEvent) {
  return ChangeEvent(hEvent, [](EventObject& event) { event.Set(); });
}

extern "C" BOOL WINAPI ResetEvent(HANDLE hEvent) {
  return ChangeEvent(hEvent, [](EventObject& event) { event.Reset(); });
}

extern "C" BOOL WINAPI PulseEvent(HANDLE hEvent) {
  return ChangeEvent(hEvent, [](EventObject& event) { event.Pulse(); });
}
