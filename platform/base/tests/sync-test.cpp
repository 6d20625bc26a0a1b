/*
 * Exercises the Win32 waiting and locking calls: events, semaphores, single and multiple waits,
 * named objects, critical sections and the Interlocked functions. Many checks wait with a zero
 * timeout, which probes an object's state and, for auto-reset events and semaphores, also consumes
 * it, so the order of lines within a test matters. Where a second thread is needed, a WINAPI
 * function above the test is its body; it gets its data through one pointer and reports through
 * its exit code or shared memory. The test waits for that thread to end before it reads the
 * results or lets its locals go.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

TEST(Events, AutoResetLetsOneWaitThroughManualResetStaysSet) {
  // The second argument chooses manual reset and the third the starting state, so `automatic`
  // starts set and `manual` starts reset.
  HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  // The wait above succeeded and in doing so reset the event, so nothing is left for this one.
  EXPECT_EQ(WaitForSingleObject(automatic, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(SetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 10), static_cast<DWORD>(WAIT_TIMEOUT));

  // A pulse with nobody waiting leaves the event reset.
  EXPECT_TRUE(SetEvent(manual));
  EXPECT_TRUE(PulseEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(automatic);
  CloseHandle(manual);
}

// Passes the result of the wait out as the exit code, where the test reads it with
// GetExitCodeThread.
DWORD WINAPI WaitForEvent(LPVOID event) { return WaitForSingleObject(event, INFINITE); }

TEST(Events, PulseReleasesAWaitingThread) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, WaitForEvent, event, 0, nullptr);
  // The thread may not be waiting yet when a pulse comes; pulse until it has been let through.
  while (WaitForSingleObject(thread, 1) == static_cast<DWORD>(WAIT_TIMEOUT)) PulseEvent(event);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, WAIT_OBJECT_0);
  // The pulse let the thread through but left the event reset; SetEvent would have left this
  // manual-reset event signalled.
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(thread);
  CloseHandle(event);
}

TEST(Semaphores, CountUpToTheMaximum) {
  // Starts with a count of 1 out of at most 3. A successful wait takes one, so the second wait
  // below finds 0.
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 3, nullptr);
  ASSERT_NE(semaphore, nullptr);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  LONG previous = -1;
  // `previous` receives the count from before the release: here 0, and the count becomes 2.
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
  EXPECT_EQ(previous, 0);
  SetLastError(0);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 2, &previous));  // 2 + 2 passes 3
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  // The refused release added nothing, not even the one that would have fitted. The count is still
  // 2, so one more reaches the maximum of 3.
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(previous, 2);
  // A release must add at least 1.
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(semaphore);

  // Counts that CreateSemaphoreW refuses: the maximum must be above 0, and the initial count must
  // lie between 0 and the maximum.
  struct Bad {
    LONG initial;
    LONG maximum;
  };
  for (Bad bad : {Bad{0, 0}, Bad{-1, 2}, Bad{3, 2}}) {
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreW(nullptr, bad.initial, bad.maximum, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST(Waits, AnyReturnsTheFirstSignalledObject) {
  HANDLE events[3];
  for (HANDLE& event : events) event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // events[0] stays unset, so the index in the result can be told from a plain success.
  SetEvent(events[1]);
  SetEvent(events[2]);
  // With several objects ready, the lowest index is returned and only that auto-reset event is
  // consumed. The next call therefore finds events[2], and the third finds nothing.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 10), static_cast<DWORD>(WAIT_TIMEOUT));
  for (HANDLE event : events) CloseHandle(event);
}

TEST(Waits, AllTakesEveryObjectAtOnceOrNone) {
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, nullptr);
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE both[] = {semaphore, event};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), static_cast<DWORD>(WAIT_TIMEOUT));
  // The semaphore was ready but not taken, because the event was not.
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  // The probe above took the only count, so it is given back before the wait that should succeed.
  ReleaseSemaphore(semaphore, 1, nullptr);
  SetEvent(event);
  // Waiting for all consumes both objects together, which the two probes after it confirm.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(semaphore);
  CloseHandle(event);
}

// The delay gives the test time to block in its wait before the event is set.
DWORD WINAPI SetAfterAWhile(LPVOID event) {
  Sleep(20);
  SetEvent(event);
  return 0;
}

TEST(Waits, WaitForAllSleepsUntilTheLastObjectIsSignalled) {
  // Already set from the start, so a wait that returned on any one object would end too early.
  HANDLE first = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE second = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, SetAfterAWhile, second, 0, nullptr);
  HANDLE both[] = {first, second};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
  // The wait above may end while the thread is still inside SetEvent, so the thread must finish
  // before `second` is closed.
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(thread);
  CloseHandle(first);
  CloseHandle(second);
}

TEST(Waits, BadListsFail) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // Closed at once to obtain a handle value that no longer names an object.
  HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(closed);
  HANDLE heap = HeapCreate(0, 0, 0);
  struct Case {
    std::vector<HANDLE> handles;
    BOOL waitAll;
    DWORD error;
  };
  // An empty list, one handle over the limit (65 against 64) and a duplicate in a wait for all are
  // bad parameters. A closed, null or non-waitable handle is a bad handle, even when a signalled
  // event stands before it in the list.
  const Case cases[] = {
      {{}, FALSE, ERROR_INVALID_PARAMETER},
      {std::vector<HANDLE>(MAXIMUM_WAIT_OBJECTS + 1, event), FALSE, ERROR_INVALID_PARAMETER},
      {{event, event}, TRUE, ERROR_INVALID_PARAMETER},
      {{event, closed}, FALSE, ERROR_INVALID_HANDLE},
      {{nullptr}, FALSE, ERROR_INVALID_HANDLE},
      {{heap}, FALSE, ERROR_INVALID_HANDLE},  // no waitable object
  };
  for (const Case& c : cases) {
    // Cleared so that an error left by the previous case cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(c.handles.size()), c.handles.data(),
                                     c.waitAll, 0),
              WAIT_FAILED)
        << "case " << (&c - cases);
    EXPECT_EQ(GetLastError(), c.error) << "case " << (&c - cases);
  }
  // Any of a list may name one object twice.
  HANDLE twice[] = {event, event};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
  HeapDestroy(heap);
  CloseHandle(event);
}

TEST(Waits, TheRunningProcessNeverEndsAWait) {
  EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // GetCurrentProcess returns a pseudo-handle, which needs no closing. A process is signalled only
  // once it has ended, so index 1 must win here.
  HANDLE either[] = {GetCurrentProcess(), event};
  EXPECT_EQ(WaitForMultipleObjects(2, either, FALSE, 0), WAIT_OBJECT_0 + 1);
  CloseHandle(event);
}

TEST(NamedObjects, OneNameIsOneObjectOfOneKind) {
  // A stale error is planted because a successful create must overwrite it: ERROR_SUCCESS means a
  // new object, ERROR_ALREADY_EXISTS an existing one.
  SetLastError(ERROR_INVALID_DATA);
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"Velmar.Ready");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateEventW(nullptr, FALSE, TRUE, u"Velmar.Ready");  // the flags are ignored
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_NE(second, nullptr);
  // Each create returns its own handle, yet both lead to one object: setting it through `second`
  // shows through `first`.
  EXPECT_NE(second, first);
  SetEvent(second);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);  // still the manual-reset event

  HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Velmar.Ready");
  EXPECT_NE(opened, nullptr);
  SetLastError(0);
  // Events, semaphores and mutexes share one set of names, so a name held by another kind fails
  // with ERROR_INVALID_HANDLE instead of opening the object.
  EXPECT_EQ(CreateSemaphoreW(nullptr, 1, 1, u"Velmar.Ready"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Velmar.Ready"), nullptr);
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"velmar.ready"), nullptr);  // case counts
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // Each of the three handles keeps the object alive, so all must be closed before the name can be
  // used for a semaphore.
  CloseHandle(first);
  CloseHandle(second);
  CloseHandle(opened);
  // With its last handle closed the object is gone and the name is free again.
  SetLastError(ERROR_INVALID_DATA);
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, u"Velmar.Ready");
  EXPECT_NE(semaphore, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(semaphore);
}

// `value` may be touched only inside `section`, which must be initialized before the threads start
// and deleted after they end.
struct Counter {
  CRITICAL_SECTION section;
  int value = 0;
};

DWORD WINAPI CountUnderTheSection(LPVOID raw) {
  auto* counter = static_cast<Counter*>(raw);
  for (int i = 0; i < 20000; ++i) {
    EnterCriticalSection(&counter->section);
    // The owner may enter again without blocking, but the section is freed only after as many
    // leaves as enters.
    EnterCriticalSection(&counter->section);  // recursive
    // Read and write are separate steps, so a second thread inside the section would lose
    // increments and the total would fall short of 80000.
    int seen = counter->value;
    counter->value = seen + 1;
    LeaveCriticalSection(&counter->section);
    LeaveCriticalSection(&counter->section);
  }
  return 0;
}

TEST(CriticalSections, ExcludeOtherThreadsAndNest) {
  Counter counter;
  InitializeCriticalSectionAndSpinCount(&counter.section, 100);
  HANDLE threads[4];
  for (HANDLE& thread : threads)
    thread = CreateThread(nullptr, 0, CountUnderTheSection, &counter, 0, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(counter.value, 4 * 20000);
  for (HANDLE thread : threads) CloseHandle(thread);
  DeleteCriticalSection(&counter.section);
}

// Returns the BOOL as the exit code, so 0 means the section was held by another thread. It has to
// run on a second thread, since the owner's own try succeeds.
DWORD WINAPI TryToEnter(LPVOID section) {
  return TryEnterCriticalSection(static_cast<LPCRITICAL_SECTION>(section));
}

TEST(CriticalSections, TryEnterFailsWhileAnotherThreadHoldsIt) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  // The owner's try nests like a plain enter, which is why two leaves follow below.
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  EXPECT_EQ(section.RecursionCount, 2);
  HANDLE thread = CreateThread(nullptr, 0, TryToEnter, &section, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  // Starts at 1 so that the expected 0 can come only from the thread.
  DWORD entered = 1;
  GetExitCodeThread(thread, &entered);
  EXPECT_EQ(entered, 0u);
  CloseHandle(thread);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  EXPECT_EQ(section.OwningThread, nullptr);
  DeleteCriticalSection(&section);
}

// Takes no lock: the increment itself is atomic, so four threads must reach exactly 200000.
DWORD WINAPI IncrementMany(LPVOID raw) {
  auto* value = static_cast<LONG volatile*>(raw);
  for (int i = 0; i < 50000; ++i) InterlockedIncrement(value);
  return 0;
}

// Increment and decrement return the new value, while the exchange functions return the old one.
TEST(Interlocked, OperationsReturnThePlatformsValues) {
  LONG volatile value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  // Returns the old 9 and leaves 9 - 4 = 5.
  EXPECT_EQ(InterlockedExchangeAdd(&value, -4), 9);
  // The arguments are target, new value, expected value: 1 is stored only if the target holds 3.
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 3), 5);  // no match: unchanged
  EXPECT_EQ(value, 5);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 5), 5);
  EXPECT_EQ(value, 1);

  int a = 0, b = 0;
  PVOID volatile pointer = &a;
  EXPECT_EQ(InterlockedExchangePointer(&pointer, &b), &a);
  // `pointer` holds &b where &a is expected, so nothing is stored and the current value comes
  // back.
  EXPECT_EQ(InterlockedCompareExchangePointer(&pointer, &a, &a), &b);
  EXPECT_EQ(pointer, &b);
  EXPECT_EQ(InterlockedCompareExchangePointer(&pointer, &a, &b), &b);
  EXPECT_EQ(pointer, &a);

  // The cast below drops volatile because CreateThread takes a plain pointer; IncrementMany puts
  // it back.
  LONG volatile shared = 0;
  HANDLE threads[4];
  for (HANDLE& thread : threads)
    thread = CreateThread(nullptr, 0, IncrementMany, const_cast<LONG*>(&shared), 0, nullptr);
  WaitForMultipleObjects(4, threads, TRUE, INFINITE);
  EXPECT_EQ(shared, 4 * 50000);
  for (HANDLE thread : threads) CloseHandle(thread);
}

}  // namespace
