// The virtual clock and timers: the clock moves only when a test or script advances it, and a
// timer whose time has come gives one WM_TIMER when its thread next looks at its queue (after
// its sent, posted and input messages and WM_PAINT), however long the clock moved while the
// thread did not look. A script's wait moves it from one of the thread's timers to the next, so
// that an idle loop gets each period's tick.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include <platform/user.h>

#include "user/window-private.h"

namespace platform::user {
namespace {

// Guarded by LockUser().
DWORD virtualClock = 0;
UINT doubleClickTime = 500;
UINT_PTR nextThreadTimerId = 1;

constexpr UINT kMinimumElapse = 10;          // USER_TIMER_MINIMUM
constexpr UINT kMaximumElapse = 0x7FFFFFFF;  // USER_TIMER_MAXIMUM

bool IsDue(const Timer& timer, DWORD now) { return DWORD(now - timer.due) < 0x80000000u; }

}  // namespace

DWORD ClockNowLocked() { return virtualClock; }

UINT DoubleClickTimeLocked() { return doubleClickTime; }

bool TakeDueTimerLocked(ThreadQueue& queue, HWND filter, bool remove, MSG* message) {
  for (Timer& timer : queue.timers) {
    if (!IsDue(timer, virtualClock) || !PassesWindowFilterLocked(timer.window, filter)) continue;
    *message = MSG{timer.window, WM_TIMER,
                   timer.id,     reinterpret_cast<LPARAM>(timer.procedure),
                   virtualClock, CursorPosLocked()};
    if (remove) timer.due = virtualClock + timer.elapse;
    return true;
  }
  return false;
}

bool IsTimerProcedureLocked(const ThreadQueue& queue, HWND window, UINT_PTR id, LPARAM procedure) {
  for (const Timer& timer : queue.timers)
    if (timer.window == window && timer.id == id &&
        reinterpret_cast<LPARAM>(timer.procedure) == procedure)
      return true;
  return false;
}

void KillWindowTimersLocked(HWND window) {
  for (ThreadQueue* queue : AllQueuesLocked()) {
    auto& timers = queue->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [window](const Timer& t) { return t.window == window; }),
                 timers.end());
  }
}

DWORD ClockNow() {
  auto lock = LockUser();
  return virtualClock;
}

namespace {

// Moves the clock on and wakes every thread to look at its timers; the lock is let go.
void MoveClock(std::unique_lock<std::mutex>& lock, DWORD milliseconds) {
  virtualClock += milliseconds;
  std::vector<DWORD> threads;
  for (ThreadQueue* queue : AllQueuesLocked()) threads.push_back(queue->threadId);
  lock.unlock();
  for (DWORD thread : threads) WakeQueue(thread);
}

}  // namespace

void AdvanceClock(DWORD milliseconds) {
  auto lock = LockUser();
  MoveClock(lock, milliseconds);
}

bool AdvanceClockToNextTimer(DWORD threadId, DWORD until) {
  auto lock = LockUser();
  DWORD now = virtualClock;
  DWORD left = until - now;
  if (left >= 0x80000000u) left = 0;  // the time is past
  DWORD step = left;
  // A timer due now or before was there for the loop to take; one it did not take (its filter
  // leaves WM_TIMER out) is not waited for.
  if (ThreadQueue* queue = QueueOfLocked(threadId))
    for (const Timer& timer : queue->timers) {
      DWORD due = timer.due - now;
      if (due != 0 && due < 0x80000000u && due < step) step = due;
    }
  MoveClock(lock, step);
  return step == left;
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse,
                                    TIMERPROC lpTimerFunc) {
  if (hWnd) {
    WindowPtr window = CheckWindow(hWnd);
    if (!window) return 0;
    if (window->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  UINT elapse = std::clamp(uElapse, kMinimumElapse, kMaximumElapse);
  auto lock = LockUser();
  ThreadQueue& queue = CurrentQueueLocked();
  Timer* timer = nullptr;
  for (Timer& t : queue.timers)
    if (t.window == hWnd && t.id == nIDEvent && (hWnd || nIDEvent)) timer = &t;
  if (!timer) {
    queue.timers.push_back(Timer{});
    timer = &queue.timers.back();
    timer->window = hWnd;
    timer->id = hWnd ? nIDEvent : nextThreadTimerId++;
  }
  timer->elapse = elapse;
  timer->procedure = lpTimerFunc;
  timer->due = virtualClock + elapse;
  return hWnd && !timer->id ? 1 : timer->id;
}

extern "C" BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  auto lock = LockUser();
  ThreadQueue& queue = CurrentQueueLocked();
  auto& timers = queue.timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.window == hWnd && t.id == uIDEvent; });
  if (it == timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  timers.erase(it);
  return TRUE;
}

extern "C" UINT WINAPI GetDoubleClickTime(void) {
  auto lock = LockUser();
  return doubleClickTime;
}

extern "C" BOOL WINAPI SetDoubleClickTime(UINT uInterval) {
  auto lock = LockUser();
  doubleClickTime = uInterval ? uInterval : 500;
  return TRUE;
}
