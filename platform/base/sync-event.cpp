// Events, manual-reset and auto-reset. A named event is one event for every process on the root:
// its state lives in a SharedObjectFile.
#include <windows.h>

#include "base/sync-private.h"

namespace {

using platform::HandleKind;
using platform::SharedObjectFile;
using platform::SharedObjectState;

class EventObject : public platform::WaitableObject {
 public:
  EventObject(bool manualReset, bool signaled, std::unique_ptr<SharedObjectFile> shared)
      : WaitableObject(HandleKind::Event),
        manualReset_(manualReset),
        signaled_(signaled),
        shared_(std::move(shared)) {}

  // A named auto-reset event's signal is taken from the file at once, for this wait alone, and
  // given back when the wait does not take the event after all.
  bool IsReady(const platform::Waiter& waiter) override {
    if (waiter.WasPulsed(this)) return true;
    if (!shared_) return signaled_;
    shared_->ReopenAfterFork();
    bool ready = false;
    shared_->ChangeState([&](SharedObjectState& state) {
      ready = state.signaled != 0;
      if (!ready || state.manualReset) return false;
      state.signaled = 0;
      reserved_ = true;
      return true;
    });
    return ready;
  }
  bool Acquire(const platform::Waiter&) override {
    if (shared_)
      reserved_ = false;
    else if (!manualReset_)
      signaled_ = false;  // an auto-reset event lets one wait through
    return false;
  }
  void Unreserve(const platform::Waiter&) override {
    if (!shared_ || !reserved_) return;
    reserved_ = false;
    Signal(true);
  }
  bool IsPolled() const override { return shared_ != nullptr; }

  bool Set() {
    if (!Signal(true)) return false;
    platform::NotifyWaiters();
    return true;
  }
  bool Reset() { return Signal(false); }
  // Lets through the waits registered now in this process, all of them or (auto-reset) the
  // oldest, and leaves the event reset.
  bool Pulse() {
    if (!Signal(false)) return false;
    if (Waiters().empty()) return true;
    if (manualReset_) {
      for (platform::Waiter* waiter : Waiters()) waiter->pulsed.push_back(this);
    } else {
      Waiters().front()->pulsed.push_back(this);
    }
    platform::NotifyWaiters();
    return true;
  }

 private:
  bool Signal(bool signaled) {
    if (!shared_) {
      signaled_ = signaled;
      return true;
    }
    shared_->ReopenAfterFork();
    return shared_->ChangeState([&](SharedObjectState& state) {
      state.signaled = signaled ? 1 : 0;
      return true;
    });
  }

  bool manualReset_;
  bool signaled_;                             // an unnamed event; a named one keeps it in its file
  std::unique_ptr<SharedObjectFile> shared_;  // null for an unnamed event
  bool reserved_ = false;                     // a named auto-reset event's signal held for a wait
};

template <class Change>
BOOL ChangeEvent(HANDLE handle, Change change) {
  auto event = platform::LookupHandleAs<EventObject>(handle, HandleKind::Event);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto lock = platform::LockWaits();
  if (change(*event)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);  // the named event's file can no longer be read
  return FALSE;
}

}  // namespace

extern "C" HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                                      BOOL bInitialState, LPCWSTR lpName) {
  return platform::CreateSyncObject(
      lpName, HandleKind::Event,
      [&](std::u16string_view name, bool* existed) -> std::shared_ptr<platform::WaitableObject> {
        bool manualReset = bManualReset != FALSE;
        std::unique_ptr<SharedObjectFile> shared;
        if (!name.empty()) {
          SharedObjectState initial;
          initial.kind = static_cast<DWORD>(HandleKind::Event);
          initial.manualReset = manualReset ? 1 : 0;
          initial.signaled = bInitialState ? 1 : 0;
          shared = platform::OpenSharedObject(name, initial, true, existed);
          if (!shared) return nullptr;
          // An event another process made keeps its own kind of reset.
          shared->ChangeState([&](SharedObjectState& state) {
            manualReset = state.manualReset != 0;
            return false;
          });
        }
        return std::make_shared<EventObject>(manualReset, bInitialState != FALSE,
                                             std::move(shared));
      });
}

extern "C" HANDLE WINAPI OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) {
  return platform::OpenSyncObject(
      lpName, HandleKind::Event,
      [](std::u16string_view name) -> std::shared_ptr<platform::WaitableObject> {
        SharedObjectState initial;
        initial.kind = static_cast<DWORD>(HandleKind::Event);
        bool existed = false;
        auto shared = platform::OpenSharedObject(name, initial, false, &existed);
        if (!shared) return nullptr;
        bool manualReset = false;
        shared->ChangeState([&](SharedObjectState& state) {
          manualReset = state.manualReset != 0;
          return false;
        });
        return std::make_shared<EventObject>(manualReset, false, std::move(shared));
      });
}

extern "C" BOOL WINAPI SetEvent(HANDLE hEvent) {
  return ChangeEvent(hEvent, [](EventObject& event) { return event.Set(); });
}

extern "C" BOOL WINAPI ResetEvent(HANDLE hEvent) {
  return ChangeEvent(hEvent, [](EventObject& event) { return event.Reset(); });
}

extern "C" BOOL WINAPI PulseEvent(HANDLE hEvent) {
  return ChangeEvent(hEvent, [](EventObject& event) { return event.Pulse(); });
}
