// Messages and queues: a queue per thread; SendMessageW (a call on the window's own thread, a
// queued message that the sender waits for from another thread, handling the messages sent to
// it meanwhile), posted and thread messages, WM_QUIT, GetMessageW/PeekMessageW with their filters
// in the order sent, posted, input, WM_PAINT, WM_TIMER, and DispatchMessageW.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include "user/paint-private.h"
#include "user/window-private.h"

namespace platform::user {
namespace {

std::mutex& UserMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// Guarded by LockUser(); never freed, so that threads ending after the process began its exit
// still find them.
std::map<DWORD, std::shared_ptr<ThreadQueue>>& Queues() {
  static auto* queues = new std::map<DWORD, std::shared_ptr<ThreadQueue>>;
  return *queues;
}

void NotifyLocked(ThreadQueue& queue) {
  ++queue.changes;
  queue.wake.notify_all();
}

// A sent message has its answer: the sender stops waiting.
void CompleteLocked(SentMessage& item) {
  item.done = true;
  if (ThreadQueue* sender = QueueOfLocked(item.senderThread)) NotifyLocked(*sender);
}

// The thread's windows go with it, and whoever waits for an answer from it gets 0.
struct QueueOwner {
  DWORD threadId = 0;
  ~QueueOwner() {
    if (!threadId) return;
    std::vector<HWND> windows;
    {
      auto lock = LockUser();
      windows = TopLevelWindowsLocked(threadId);
    }
    for (HWND window : windows) DestroyWindow(window);
    auto lock = LockUser();
    auto it = Queues().find(threadId);
    if (it == Queues().end()) return;
    ThreadQueue& queue = *it->second;
    queue.alive = false;
    for (auto& item : queue.sent) CompleteLocked(*item);
    queue.sent.clear();
    Queues().erase(it);
  }
};

thread_local QueueOwner queueOwner;

bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// Handles the messages sent to the thread from other threads, oldest first.
void ReceiveSentLocked(ThreadQueue& queue, std::unique_lock<std::mutex>& lock) {
  while (!queue.sent.empty()) {
    std::shared_ptr<SentMessage> item = queue.sent.front();
    queue.sent.pop_front();
    queue.receiving.push_back(item);
    lock.unlock();
    LRESULT result = 0;
    if (item->call)
      item->call();
    else
      result = CallWindowProcedure(item->window, item->message, item->wParam, item->lParam);
    lock.lock();
    queue.receiving.pop_back();
    if (!item->replied) item->result = result;
    CompleteLocked(*item);
  }
}

// Looks for the next message that passes the filter, in the order sent (handled here), posted,
// WM_QUIT, input, WM_PAINT, WM_TIMER. Hooks, input delivery and painting's question are asked
// with the lock released.
bool PeekLocked(ThreadQueue& queue, std::unique_lock<std::mutex>& lock, MSG* out, HWND filter,
                UINT first, UINT last, UINT flags) {
  bool remove = (flags & PM_REMOVE) != 0;
  for (;;) {
    ReceiveSentLocked(queue, lock);
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
      if (!InRange(it->message, first, last) || !PassesWindowFilterLocked(it->hwnd, filter))
        continue;
      *out = *it;
      if (remove) queue.posted.erase(it);
      return true;
    }
    if (queue.quit && InRange(WM_QUIT, first, last)) {
      *out = MSG{nullptr, WM_QUIT, WPARAM(queue.quitCode), 0, ClockNowLocked(), CursorPosLocked()};
      if (remove) queue.quit = false;
      return true;
    }
    bool again = false;
    for (auto it = queue.input.begin(); it != queue.input.end(); ++it) {
      if (!InRange(it->message.message, first, last) ||
          !PassesWindowFilterLocked(it->message.hwnd, filter))
        continue;
      QueuedInput input = *it;
      bool key = IsKeyMessage(input.message.message) && input.message.message != WM_CHAR &&
                 input.message.message != WM_SYSCHAR;
      if (!remove) {
        if (key && !it->hooked && HasHooks(WH_KEYBOARD)) {
          it->hooked = true;
          lock.unlock();
          CallHooks(WH_KEYBOARD, HC_NOREMOVE, input.message.wParam, input.message.lParam);
          lock.lock();
          again = true;
          break;
        }
        *out = input.message;
        return true;
      }
      queue.input.erase(it);
      // The thread's key state is what it has read.
      std::memcpy(queue.inputState->keys, input.keys, sizeof input.keys);
      lock.unlock();
      bool swallowed =
          key && HasHooks(WH_KEYBOARD) &&
          CallHooks(WH_KEYBOARD, HC_ACTION, input.message.wParam, input.message.lParam) != 0;
      bool delivered = DeliverInput(input) && !swallowed;
      lock.lock();
      if (delivered) {
        *out = input.message;
        return true;
      }
      again = true;
      break;
    }
    if (again) continue;
    if (InRange(WM_PAINT, first, last)) {
      lock.unlock();
      HWND window = PaintNextWindowToPaint(queue.threadId);
      lock.lock();
      if (window && PassesWindowFilterLocked(window, filter)) {
        *out = MSG{window, WM_PAINT, 0, 0, ClockNowLocked(), CursorPosLocked()};
        return true;
      }
    }
    if (InRange(WM_TIMER, first, last) && TakeDueTimerLocked(queue, filter, remove, out))
      return true;
    return false;
  }
}

bool IsFilterValid(HWND filter) {
  if (!filter || filter == reinterpret_cast<HWND>(-1)) return true;
  return CheckWindow(filter) != nullptr;
}

// Waits for something to arrive in the queue; handles what is sent meanwhile.
void WaitLocked(ThreadQueue& queue, std::unique_lock<std::mutex>& lock, unsigned seen) {
  ++queue.waitingForMessages;
  while (queue.changes == seen) queue.wake.wait(lock);
  --queue.waitingForMessages;
  queue.lastLooked = ClockNowLocked();
}

// A thread is hung when, past its start, it is neither looking at its queue nor waiting for
// messages and has not looked at its queue for the hung interval. Locked.
bool IsHungLocked(const ThreadQueue& queue) {
  return queue.looked && !queue.waitingForMessages &&
         ClockNowLocked() - queue.lastLooked >= kHungInterval;
}

// Sends to a window of another thread and waits for its answer, handling what is sent to the
// calling thread meanwhile (unless SMTO_BLOCK), until `deadline` if there is one. With
// `abortIfHung` a hung thread is not waited for: the call fails at once with ERROR_TIMEOUT.
bool SendToOtherThread(DWORD threadId, std::shared_ptr<SentMessage> item, bool handleIncoming,
                       const std::chrono::steady_clock::time_point* deadline, bool abortIfHung,
                       LRESULT* result) {
  auto lock = LockUser();
  ThreadQueue& self = CurrentQueueLocked();
  ThreadQueue* target = QueueOfLocked(threadId);
  if (!target || !target->alive) return false;
  if (abortIfHung && IsHungLocked(*target)) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  item->senderThread = self.threadId;
  target->sent.push_back(item);
  NotifyLocked(*target);
  // A sender that takes what is sent to it meanwhile answers: it does not count as hung.
  if (handleIncoming) ++self.waitingForMessages;
  bool timedOut = false;
  while (!item->done && !item->replied) {
    if (handleIncoming && !self.sent.empty()) {
      ReceiveSentLocked(self, lock);
      continue;
    }
    unsigned seen = self.changes;
    if (deadline) {
      if (self.wake.wait_until(lock, *deadline) == std::cv_status::timeout &&
          self.changes == seen && !item->done && !item->replied) {
        timedOut = true;
        break;
      }
    } else {
      while (self.changes == seen) self.wake.wait(lock);
    }
  }
  if (handleIncoming) --self.waitingForMessages;
  self.lastLooked = ClockNowLocked();
  if (timedOut) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  *result = item->result;
  return true;
}

// SendMessageW and SendMessageTimeoutW to one window.
bool SendOne(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool handleIncoming,
             const std::chrono::steady_clock::time_point* deadline, bool abortIfHung,
             LRESULT* result) {
  *result = 0;
  WindowPtr object = CheckWindow(window);
  if (!object) return false;
  if (object->threadId == GetCurrentThreadId()) {
    *result = CallWindowProcedure(window, message, wParam, lParam);
    return true;
  }
  auto item = std::make_shared<SentMessage>();
  item->window = window;
  item->message = message;
  item->wParam = wParam;
  item->lParam = lParam;
  return SendToOtherThread(object->threadId, item, handleIncoming, deadline, abortIfHung, result);
}

std::vector<HWND> AllTopLevelWindows() {
  auto lock = LockUser();
  return TopLevelWindowsLocked(0);
}

bool PostLocked(ThreadQueue& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!queue.alive) return false;
  queue.posted.push_back(MSG{window, message, wParam, lParam, ClockNowLocked(), CursorPosLocked()});
  NotifyLocked(queue);
  return true;
}

bool Retrieve(LPMSG message, HWND filter, UINT first, UINT last, UINT flags, bool wait) {
  auto lock = LockUser();
  ThreadQueue& queue = CurrentQueueLocked();
  // While it looks at its queue the thread answers, also where the lock is let go below.
  queue.looked = true;
  ++queue.waitingForMessages;
  struct Looking {
    ThreadQueue& queue;
    ~Looking() { --queue.waitingForMessages; }  // the lock is held at every return
  } looking{queue};
  for (;;) {
    // The caret blinks as the clock has moved.
    lock.unlock();
    CaretFollowClock();
    lock.lock();
    unsigned seen = queue.changes;
    queue.lastLooked = ClockNowLocked();
    if (PeekLocked(queue, lock, message, filter, first, last, flags)) {
      queue.messageTime = message->time;
      queue.messagePos = message->pt;
      return true;
    }
    if (!wait) return false;
    if (seen != queue.changes) continue;
    lock.unlock();
    bool didSomething = ScriptRunIdle(queue.threadId);
    lock.lock();
    if (didSomething) continue;
    WaitLocked(queue, lock, seen);
  }
}

}  // namespace

bool PassesWindowFilterLocked(HWND messageWindow, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return messageWindow == nullptr;
  for (HWND w = messageWindow; w;) {
    if (w == filter) return true;
    WindowPtr object = FindWindowObject(w);
    if (!object || !(object->style & WS_CHILD)) return false;
    w = object->parent;
  }
  return false;
}

std::unique_lock<std::mutex> LockUser() { return std::unique_lock<std::mutex>(UserMutex()); }

ThreadQueue& CurrentQueueLocked() {
  DWORD threadId = GetCurrentThreadId();
  auto& queues = Queues();
  auto it = queues.find(threadId);
  if (it != queues.end()) return *it->second;
  auto queue = std::make_shared<ThreadQueue>();
  queue->threadId = threadId;
  queue->lastLooked = ClockNowLocked();
  // Keys held before the thread had a queue are down for it too.
  CopyAsyncKeysLocked(queue->inputState->keys);
  queues[threadId] = queue;
  queueOwner.threadId = threadId;
  return *queue;
}

ThreadQueue* QueueOfLocked(DWORD threadId) {
  auto it = Queues().find(threadId);
  return it == Queues().end() ? nullptr : it->second.get();
}

std::vector<ThreadQueue*> AllQueuesLocked() {
  std::vector<ThreadQueue*> all;
  for (auto& entry : Queues()) all.push_back(entry.second.get());
  return all;
}

void WakeQueue(DWORD threadId) {
  auto lock = LockUser();
  if (ThreadQueue* queue = QueueOfLocked(threadId)) NotifyLocked(*queue);
}

bool RunOnThread(DWORD threadId, std::function<void()> call) {
  if (threadId == GetCurrentThreadId()) {
    call();
    return true;
  }
  auto item = std::make_shared<SentMessage>();
  item->call = std::move(call);
  LRESULT ignored;
  return SendToOtherThread(threadId, item, true, nullptr, false, &ignored);
}

LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowPtr object = FindWindowObject(window);
  if (!object) return 0;
  WNDPROC procedure;
  {
    auto lock = LockUser();
    procedure = object->procedure;
  }
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (hWnd == HWND_BROADCAST) {
    for (HWND window : AllTopLevelWindows())
      SendOne(window, Msg, wParam, lParam, true, nullptr, false, &result);
    return 0;
  }
  if (IsForeignWindow(hWnd)) {
    SendToForeignWindow(hWnd, Msg, wParam, lParam, SMTO_NORMAL, nullptr, &result);
    return result;
  }
  SendOne(hWnd, Msg, wParam, lParam, true, nullptr, false, &result);
  return result;
}

extern "C" LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam,
                                              UINT fuFlags, UINT uTimeout, PDWORD_PTR lpdwResult) {
  // The time-out bounds a wait for a thread that does not answer; it is the host's time, the
  // only place the window system looks at it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(uTimeout);
  bool handleIncoming = !(fuFlags & SMTO_BLOCK);
  bool abortIfHung = (fuFlags & SMTO_ABORTIFHUNG) != 0;
  LRESULT result = 0;
  bool answered;
  if (hWnd == HWND_BROADCAST) {
    // Each window is sent to in turn (a hung one skipped with the flag); the call itself
    // succeeds.
    answered = true;
    for (HWND window : AllTopLevelWindows())
      SendOne(window, Msg, wParam, lParam, handleIncoming, &deadline, abortIfHung, &result);
    result = 0;
  } else if (IsForeignWindow(hWnd)) {
    answered = SendToForeignWindow(hWnd, Msg, wParam, lParam, fuFlags, &uTimeout, &result);
  } else {
    answered = SendOne(hWnd, Msg, wParam, lParam, handleIncoming, &deadline, abortIfHung, &result);
  }
  if (lpdwResult) *lpdwResult = DWORD_PTR(answered ? result : 0);
  return answered ? 1 : 0;
}

extern "C" BOOL WINAPI SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  std::vector<HWND> windows = hWnd == HWND_BROADCAST ? AllTopLevelWindows()
                                                     : std::vector<HWND>{hWnd};
  for (HWND window : windows) {
    WindowPtr object = CheckWindow(window);
    if (!object) return FALSE;
    if (object->threadId == GetCurrentThreadId()) {
      CallWindowProcedure(window, Msg, wParam, lParam);
      continue;
    }
    auto item = std::make_shared<SentMessage>();
    item->window = window;
    item->message = Msg;
    item->wParam = wParam;
    item->lParam = lParam;
    item->noReply = true;
    auto lock = LockUser();
    ThreadQueue* target = QueueOfLocked(object->threadId);
    if (!target || !target->alive) return FALSE;
    target->sent.push_back(item);
    NotifyLocked(*target);
  }
  return TRUE;
}

extern "C" BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!hWnd) return PostThreadMessageW(GetCurrentThreadId(), Msg, wParam, lParam);
  std::vector<HWND> windows = hWnd == HWND_BROADCAST ? AllTopLevelWindows()
                                                     : std::vector<HWND>{hWnd};
  for (HWND window : windows) {
    WindowPtr object = CheckWindow(window);
    if (!object) return FALSE;
    auto lock = LockUser();
    ThreadQueue* queue = QueueOfLocked(object->threadId);
    if (!queue || !PostLocked(*queue, window, Msg, wParam, lParam)) return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto lock = LockUser();
  ThreadQueue* queue = idThread == GetCurrentThreadId() ? &CurrentQueueLocked()
                                                        : QueueOfLocked(idThread);
  if (!queue || !PostLocked(*queue, nullptr, Msg, wParam, lParam)) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}

extern "C" VOID WINAPI PostQuitMessage(int nExitCode) {
  auto lock = LockUser();
  ThreadQueue& queue = CurrentQueueLocked();
  queue.quit = true;
  queue.quitCode = nExitCode;
  NotifyLocked(queue);
}

extern "C" BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!IsFilterValid(hWnd)) return -1;
  Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE, true);
  return lpMsg->message != WM_QUIT;
}

extern "C" BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                    UINT wRemoveMsg) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsFilterValid(hWnd)) return FALSE;
  return Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg, false);
}

extern "C" BOOL WINAPI WaitMessage(void) {
  MSG message;
  return Retrieve(&message, nullptr, 0, 0, PM_NOREMOVE, true);
}

extern "C" DWORD WINAPI GetQueueStatus(UINT flags) {
  auto lock = LockUser();
  ThreadQueue& queue = CurrentQueueLocked();
  DWORD status = 0;
  if (!queue.posted.empty() || queue.quit) status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (!queue.sent.empty()) status |= QS_SENDMESSAGE;
  for (const QueuedInput& input : queue.input)
    status |= IsKeyMessage(input.message.message)     ? QS_KEY
              : input.message.message == WM_MOUSEMOVE ? QS_MOUSEMOVE
                                                      : QS_MOUSEBUTTON;
  DWORD now = ClockNowLocked();
  for (const Timer& timer : queue.timers)
    if (DWORD(now - timer.due) < 0x80000000u) status |= QS_TIMER;
  status &= flags;
  return (status << 16) | status;
}

extern "C" LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    // Only a timer's own procedure is called, never an address a posted message names.
    bool isTimer;
    {
      auto lock = LockUser();
      isTimer =
          IsTimerProcedureLocked(CurrentQueueLocked(), lpMsg->hwnd, lpMsg->wParam, lpMsg->lParam);
    }
    if (isTimer) {
      reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
      return 0;
    }
  }
  if (!lpMsg->hwnd) return 0;
  WindowPtr object = CheckWindow(lpMsg->hwnd);
  if (!object) return 0;
  if (object->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return 0;
  }
  return CallWindowProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

extern "C" BOOL WINAPI InSendMessage(void) {
  auto lock = LockUser();
  ThreadQueue& queue = CurrentQueueLocked();
  return !queue.receiving.empty() && !queue.receiving.back()->call;
}

extern "C" BOOL WINAPI ReplyMessage(LRESULT lResult) {
  auto lock = LockUser();
  ThreadQueue& queue = CurrentQueueLocked();
  if (queue.receiving.empty()) return FALSE;
  SentMessage& item = *queue.receiving.back();
  if (item.replied) return FALSE;
  item.result = lResult;
  item.replied = true;
  if (ThreadQueue* sender = QueueOfLocked(item.senderThread)) NotifyLocked(*sender);
  return TRUE;
}

extern "C" LONG WINAPI GetMessageTime(void) {
  auto lock = LockUser();
  return LONG(CurrentQueueLocked().messageTime);
}

extern "C" DWORD WINAPI GetMessagePos(void) {
  auto lock = LockUser();
  POINT point = CurrentQueueLocked().messagePos;
  return DWORD(MAKELONG(point.x, point.y));
}

extern "C" LPARAM WINAPI GetMessageExtraInfo(void) { return 0; }
