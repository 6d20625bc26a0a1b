#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include <platform/testing.h>

namespace {

TEST(Mutexes, OwnershipIsRecursiveAndBelongsToOneThread) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(mutex);
}

DWORD WINAPI TryToTake(LPVOID mutex) { return WaitForSingleObject(mutex, 0); }
DWORD WINAPI TryToRelease(LPVOID mutex) { return ReleaseMutex(mutex); }

DWORD RunToEnd(LPTHREAD_START_ROUTINE routine, HANDLE parameter) {
  HANDLE thread = CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return code;
}

TEST(Mutexes, OtherThreadsNeitherTakeNorReleaseAnOwnedMutex) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  EXPECT_EQ(RunToEnd(TryToTake, mutex), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(RunToEnd(TryToRelease, mutex), static_cast<DWORD>(FALSE));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(RunToEnd(TryToTake, mutex), WAIT_OBJECT_0);  // taken by a thread that then ends
  CloseHandle(mutex);
}

TEST(Mutexes, AThreadThatEndsOwningAMutexAbandonsIt) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_EQ(RunToEnd(TryToTake, mutex), WAIT_OBJECT_0);
  HANDLE both[] = {event, mutex};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_ABANDONED_0 + 1);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // now owned, recursively
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(RunToEnd(TryToTake, mutex), WAIT_OBJECT_0);  // abandoned again
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
  CloseHandle(event);
}

// A second process running the sync helper, driven through its standard input and output.
class HelperProcess {
 public:
  HelperProcess() {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);
      close(fromChild[0]);
      execl(VELMAR_SYNC_HELPER, VELMAR_SYNC_HELPER, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    input_ = fdopen(toChild[1], "w");
    output_ = fdopen(fromChild[0], "r");
  }
  ~HelperProcess() {
    if (input_) fclose(input_);
    if (output_) fclose(output_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  // Sends a command and returns the answer line, or "" when the helper gave none.
  std::string Ask(const std::string& command) {
    Tell(command);
    char line[64] = {};
    if (!output_ || !fgets(line, sizeof line, output_)) return "";
    std::string answer(line);
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
  }
  void Tell(const std::string& command) {
    if (!input_) return;
    fprintf(input_, "%s\n", command.c_str());
    fflush(input_);
  }
  // Waits for the helper to end.
  void Join() {
    if (input_) fclose(input_);
    input_ = nullptr;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
};

std::string Number(DWORD value) { return std::to_string(value); }

TEST(NamedMutexes, AMutexOfOneProcessIsSeenByAnother) {
  HelperProcess helper;
  ASSERT_EQ(helper.Ask("create Velmar.Spool.Lock 1"), Number(ERROR_SUCCESS));

  HANDLE opened = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"Velmar.Spool.Lock");
  ASSERT_NE(opened, nullptr);
  SetLastError(0);
  HANDLE created = CreateMutexW(nullptr, TRUE, u"Velmar.Spool.Lock");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(opened, 0),
            static_cast<DWORD>(WAIT_TIMEOUT));  // the helper owns it

  EXPECT_EQ(helper.Ask("release"), "1");
  EXPECT_EQ(WaitForSingleObject(opened, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(helper.Ask("wait 0"), Number(WAIT_TIMEOUT));  // now this process owns it
  EXPECT_TRUE(ReleaseMutex(opened));
  EXPECT_EQ(helper.Ask("wait 10000"), Number(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(created, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  helper.Join();  // ends owning it, so that the mutex is abandoned
  EXPECT_EQ(WaitForSingleObject(created, 10000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(created));
  CloseHandle(opened);
  CloseHandle(created);
}

TEST(NamedMutexes, AProcessThatDiesOwningAMutexAbandonsIt) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global\\Velmar.Job");
  HelperProcess helper;
  ASSERT_EQ(helper.Ask("open Velmar.Job"), "0");  // one namespace: Global\ is the same name
  ASSERT_EQ(helper.Ask("wait 0"), Number(WAIT_OBJECT_0));
  helper.Tell("abandon");
  helper.Join();
  EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  // Released properly, it is no longer abandoned for the next owner.
  HelperProcess next;
  ASSERT_EQ(next.Ask("open Velmar.Job"), "0");
  EXPECT_EQ(next.Ask("wait 10000"), Number(WAIT_OBJECT_0));
  CloseHandle(mutex);
}

TEST(NamedMutexes, AMutexLastsWhileAProcessHasItOpen) {
  {
    HelperProcess helper;
    ASSERT_EQ(helper.Ask("create Velmar.Gone 1"), Number(ERROR_SUCCESS));
    HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, u"Velmar.Gone");
    ASSERT_NE(opened, nullptr);
    CloseHandle(opened);
  }
  // The helper has ended: nobody has the mutex, so it no longer exists.
  SetLastError(0);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Velmar.Gone"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  SetLastError(ERROR_INVALID_DATA);
  HANDLE fresh = CreateMutexW(nullptr, FALSE, u"Velmar.Gone");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_OBJECT_0);  // new, so not abandoned
  EXPECT_TRUE(ReleaseMutex(fresh));
  CloseHandle(fresh);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Velmar.Never"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(NamedMutexes, AForkedChildIsAProcessOfItsOwn) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Velmar.Forked");
  ASSERT_NE(mutex, nullptr);
  // The child shares nothing of the parent's ownership: it cannot take or release the mutex.
  int code = platform::testing::RunInChildProcess([&] {
    if (ReleaseMutex(mutex)) return 1;
    if (WaitForSingleObject(mutex, 0) != static_cast<DWORD>(WAIT_TIMEOUT)) return 2;
    HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, u"Velmar.Forked");
    if (!opened || WaitForSingleObject(opened, 0) != static_cast<DWORD>(WAIT_TIMEOUT)) return 3;
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  // A child that takes the mutex and ends with it abandons it.
  code = platform::testing::RunInChildProcess(
      [&] { return WaitForSingleObject(mutex, 10000) == WAIT_OBJECT_0 ? 0 : 1; });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

// Named events and semaphores are one object for every process on the root, as mutexes are.
TEST(NamedEvents, AnEventSetByOneProcessLetsAnotherThrough) {
  HelperProcess helper;
  ASSERT_EQ(helper.Ask("event Velmar.Ready 0 0"), Number(ERROR_SUCCESS));
  HANDLE ready = OpenEventW(SYNCHRONIZE, FALSE, u"Velmar.Ready");
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(WaitForSingleObject(ready, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(helper.Ask("set"), "1");
  EXPECT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
  // Auto-reset: the one wait took the signal, for both processes.
  EXPECT_EQ(WaitForSingleObject(ready, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(helper.Ask("wait 0"), Number(WAIT_TIMEOUT));
  EXPECT_TRUE(SetEvent(ready));
  EXPECT_EQ(helper.Ask("wait 10000"), Number(WAIT_OBJECT_0));
  CloseHandle(ready);

  // Manual reset, made here: the helper's create finds it, and its signal stays for every wait
  // until a reset.
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, u"Velmar.Go");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(helper.Ask("event Velmar.Go 0 1"), Number(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(helper.Ask("wait 0"), Number(WAIT_TIMEOUT));  // the existing event's state holds
  EXPECT_TRUE(SetEvent(go));
  EXPECT_EQ(helper.Ask("wait 10000"), Number(WAIT_OBJECT_0));
  EXPECT_EQ(helper.Ask("wait 0"), Number(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(go, 0), WAIT_OBJECT_0);
  EXPECT_EQ(helper.Ask("reset"), "1");
  EXPECT_EQ(WaitForSingleObject(go, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(go);
}

TEST(NamedSemaphores, ACountIsSharedByTheProcesses) {
  HelperProcess helper;
  ASSERT_EQ(helper.Ask("semaphore Velmar.Slots 1 2"), Number(ERROR_SUCCESS));
  SetLastError(0);
  HANDLE slots = CreateSemaphoreW(nullptr, 0, 5, u"Velmar.Slots");
  ASSERT_NE(slots, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The helper's count and maximum hold, not this call's.
  EXPECT_EQ(WaitForSingleObject(slots, 0), WAIT_OBJECT_0);
  EXPECT_EQ(helper.Ask("wait 0"), Number(WAIT_TIMEOUT));
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(slots, 2, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(ReleaseSemaphore(slots, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  EXPECT_EQ(helper.Ask("wait 10000"), Number(WAIT_OBJECT_0));
  EXPECT_EQ(helper.Ask("post 1"), "1");

  // A wait for all that cannot be satisfied gives back the count it held meanwhile.
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE both[2] = {slots, never};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(helper.Ask("wait 0"), Number(WAIT_OBJECT_0));
  EXPECT_EQ(helper.Ask("wait 0"), Number(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(slots, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(never);
  CloseHandle(slots);
}

TEST(NamedObjects, ANameOfOneKindIsNoObjectOfAnotherInAnyProcess) {
  HelperProcess helper;
  ASSERT_EQ(helper.Ask("semaphore Velmar.Kind 0 1"), Number(ERROR_SUCCESS));
  SetLastError(0);
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Velmar.Kind"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"Velmar.Kind"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Gone with the helper, the name is free for any kind.
  helper.Join();
  SetLastError(ERROR_INVALID_DATA);
  HANDLE event = CreateEventW(nullptr, FALSE, TRUE, u"Velmar.Kind");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

}  // namespace
