/*
 * Checks the life of a Win32 thread from creation, suspended or not, to its exit code, then the
 * pseudo-handles and thread-local storage. The thread bodies get a pointer to a local of the test,
 * so the test must wait for the thread before that local goes away. The same wait orders the
 * memory accesses, which is why plain fields can be read afterwards without a lock.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <atomic>

namespace {

// `go` holds the thread back until the test sets it; `seenId` is written by the thread and read
// once it has ended.
struct Start {
  HANDLE go;
  DWORD seenId = 0;
};

DWORD WINAPI ReturnAfterGo(LPVOID raw) {
  auto* start = static_cast<Start*>(raw);
  start->seenId = GetCurrentThreadId();
  WaitForSingleObject(start->go, INFINITE);
  return 42;
}

TEST(Threads, ExitCodeIsStillActiveUntilTheThreadReturns) {
  Start start{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, ReturnAfterGo, &start, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  // The thread cannot get past `go` yet, so its exit code must read STILL_ACTIVE and a wait on it
  // must time out.
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(start.go);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(start.seenId, id);
  EXPECT_TRUE(CloseHandle(thread));
  CloseHandle(start.go);
}

// Its destructor raises the flag, which shows whether the stack frame holding it was unwound.
struct Unwound {
  std::atomic<bool>* flag;
  ~Unwound() { *flag = true; }
};

// Ends the thread one call below its start function, so the guard is destroyed only if ExitThread
// unwinds the frames.
void EndFromDeepDown(std::atomic<bool>* flag) {
  Unwound guard{flag};
  ExitThread(7);
}

DWORD WINAPI CallExitThread(LPVOID flag) {
  EndFromDeepDown(static_cast<std::atomic<bool>*>(flag));
  return 1;  // never reached
}

TEST(Threads, ExitThreadSetsTheCodeAndUnwinds) {
  std::atomic<bool> unwound{false};
  HANDLE thread = CreateThread(nullptr, 0, CallExitThread, &unwound, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(unwound);
  CloseHandle(thread);
}

DWORD WINAPI MarkRan(LPVOID flag) {
  *static_cast<std::atomic<bool>*>(flag) = true;
  return 0;
}

TEST(Threads, SuspendedThreadStartsOnResume) {
  std::atomic<bool> ran{false};
  HANDLE thread = CreateThread(nullptr, 0, MarkRan, &ran, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  // The 20 ms give a thread that was wrongly running time to set the flag.
  EXPECT_EQ(WaitForSingleObject(thread, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(ran);
  // Returns the suspend count from before the call: 1 here, so the thread starts. After it has
  // ended the count is 0.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(ResumeThread(thread), 0u);
  CloseHandle(thread);
}

TEST(Threads, PseudoHandlesStandForTheCaller) {
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  // A thread cannot end while it waits for itself, so the timeout must be finite.
  EXPECT_EQ(WaitForSingleObject(GetCurrentThread(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(CloseHandle(GetCurrentThread()));
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

struct SlotUse {
  DWORD slot;
  LPVOID before;
  LPVOID after;
};

DWORD WINAPI UseSlot(LPVOID raw) {
  auto* use = static_cast<SlotUse*>(raw);
  use->before = TlsGetValue(use->slot);
  TlsSetValue(use->slot, use);
  use->after = TlsGetValue(use->slot);
  return 0;
}

TEST(ThreadStorage, EachThreadHasItsOwnValue) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  int mine = 0;
  EXPECT_TRUE(TlsSetValue(slot, &mine));
  // `before` starts as &mine, so the null found later must have been written by the thread, which
  // sees its own empty slot.
  SlotUse use{slot, &mine, nullptr};
  HANDLE thread = CreateThread(nullptr, 0, UseSlot, &use, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(use.before, nullptr);
  EXPECT_EQ(use.after, &use);
  // A successful TlsGetValue clears the last error, which lets a caller tell a stored null from a
  // failure.
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_EQ(TlsGetValue(slot), &mine);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  // A freed slot handed out again reads as 0.
  EXPECT_TRUE(TlsFree(slot));
  SetLastError(0);
  EXPECT_EQ(TlsGetValue(slot), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(TlsFree(slot));
  DWORD again = TlsAlloc();
  // The same index comes back, so the null below shows that the old &mine was cleared.
  EXPECT_EQ(again, slot);
  EXPECT_EQ(TlsGetValue(again), nullptr);
  EXPECT_FALSE(TlsSetValue(5000, nullptr));
  TlsFree(again);
}

TEST(ThreadStorage, SlotsRunOut) {
  // Counts the slots that can still be allocated; the failing call that ends the loop also sets
  // the error checked below.
  DWORD count = 0;
  while (TlsAlloc() != TLS_OUT_OF_INDEXES) ++count;
  EXPECT_GE(count, static_cast<DWORD>(TLS_MINIMUM_AVAILABLE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
}

}  // namespace
