// Threads: CreateThread on host threads, with the platform's thread objects. A thread object is
// signalled once its thread has ended and keeps the exit code; a thread not started through
// CreateThread gets its object when its pseudo handle is first used.
#include <pthread.h>
#include <unistd.h>

#include <windows.h>

#include <memory>

#include "base/sync-private.h"

namespace platform {
namespace {

class ThreadObject : public WaitableObject {
 public:
  ThreadObject() : WaitableObject(HandleKind::Thread) {}

  bool IsReady(const Waiter&) override { return finished; }

  // All guarded by LockWaits().
  DWORD id = 0;
  DWORD exitCode = STILL_ACTIVE;
  DWORD suspendCount = 0;
  bool finished = false;
};

// Marks a thread ended and wakes the waits for it.
void Finish(ThreadObject& thread) {
  auto lock = LockWaits();
  thread.finished = true;
  NotifyWaiters();
}

// The calling thread's object; made on first use for a thread that CreateThread did not start,
// and signalled when such a thread ends (its mutexes are abandoned by their own bookkeeping).
struct CurrentThreadSlot {
  std::shared_ptr<ThreadObject> object;
  ~CurrentThreadSlot() {
    if (object) Finish(*object);
  }
};

thread_local CurrentThreadSlot currentThread;

std::shared_ptr<ThreadObject> CurrentThread() {
  if (!currentThread.object) {
    currentThread.object = std::make_shared<ThreadObject>();
    currentThread.object->id = GetCurrentThreadId();
  }
  return currentThread.object;
}

struct ThreadStart {
  std::shared_ptr<ThreadObject> object;
  LPTHREAD_START_ROUTINE routine;
  LPVOID parameter;
};

// Runs as a thread of CreateThread ends, by return or by ExitThread (which unwinds the thread's
// stack): the thread's mutexes are abandoned first, so that a wait for the thread that returns
// sees them free, then the thread object is signalled.
struct ThreadEnd {
  ThreadObject& thread;
  ~ThreadEnd() {
    AbandonMutexesOfCurrentThread();
    Finish(thread);
  }
};

void* ThreadMain(void* raw) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
  ThreadObject& thread = *start->object;
  currentThread.object = start->object;
  {
    auto lock = LockWaits();
    thread.id = GetCurrentThreadId();
    NotifyWaiters();  // CreateThread waits for the id
    while (thread.suspendCount) WaitForNotify(lock);
  }
  ThreadEnd end{thread};
  DWORD code = start->routine(start->parameter);
  auto lock = LockWaits();
  thread.exitCode = code;
  return nullptr;
}

std::shared_ptr<ThreadObject> FindThread(HANDLE handle) {
  if (handle == GetCurrentThread()) return CurrentThread();
  auto thread = LookupHandleAs<ThreadObject>(handle, HandleKind::Thread);
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

}  // namespace

std::shared_ptr<WaitableObject> CurrentThreadObject() { return CurrentThread(); }

}  // namespace platform

using platform::HandleKind;

extern "C" HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                                      LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                                      DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress ||
      (dwCreationFlags &
       ~static_cast<DWORD>(CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<platform::ThreadObject>();
  object->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
  DWORD value = platform::InsertHandle(object);
  if (!value) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // The platform's stack is at least its default size; a larger request is honoured.
  size_t defaultSize = 0;
  pthread_attr_getstacksize(&attributes, &defaultSize);
  if (dwStackSize > defaultSize) pthread_attr_setstacksize(&attributes, dwStackSize);
  auto* start = new platform::ThreadStart{object, lpStartAddress, lpParameter};
  pthread_t thread;
  int failed = pthread_create(&thread, &attributes, platform::ThreadMain, start);
  pthread_attr_destroy(&attributes);
  if (failed) {
    delete start;
    platform::RemoveHandle(value, HandleKind::Thread);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto lock = platform::LockWaits();
  while (!object->id) platform::WaitForNotify(lock);
  if (lpThreadId) *lpThreadId = object->id;
  return platform::HandleFromValue(value);
}

extern "C" DWORD WINAPI ResumeThread(HANDLE hThread) {
  auto thread = platform::FindThread(hThread);
  if (!thread) return static_cast<DWORD>(-1);
  auto lock = platform::LockWaits();
  DWORD previous = thread->suspendCount;
  if (previous && --thread->suspendCount == 0) platform::NotifyWaiters();
  return previous;
}

extern "C" void WINAPI ExitThread(DWORD dwExitCode) {
  auto thread = platform::CurrentThread();
  {
    auto lock = platform::LockWaits();
    thread->exitCode = dwExitCode;
  }
  pthread_exit(nullptr);
}

extern "C" BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  auto thread = platform::FindThread(hThread);
  if (!thread) return FALSE;
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto lock = platform::LockWaits();
  *lpExitCode = thread->finished ? thread->exitCode : STILL_ACTIVE;
  return TRUE;
}

extern "C" HANDLE WINAPI GetCurrentThread(void) {
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}

namespace {

// The id is asked for on every critical section entry, so each thread keeps its own; the child of
// a fork, whose thread has a new id, forgets the one it inherited.
thread_local DWORD cachedThreadId = 0;

void ForgetThreadId() { cachedThreadId = 0; }

}  // namespace

extern "C" DWORD WINAPI GetCurrentThreadId(void) {
  static const bool forkHandled = pthread_atfork(nullptr, nullptr, ForgetThreadId) == 0;
  (void)forkHandled;
  if (!cachedThreadId) cachedThreadId = static_cast<DWORD>(gettid());
  return cachedThreadId;
}

extern "C" HANDLE WINAPI GetCurrentProcess(void) {
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}

extern "C" DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }
