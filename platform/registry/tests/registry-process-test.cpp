// The registry shared by processes and threads on one root, and what a dying process leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <platform/testing.h>

#include "base/root-database-internal.h"
#include "registry/registry-internal.h"

namespace {

// RegCreateKeyExW opens a key that exists and makes one that does not, parents included, so a
// child process can call this to get its own handle to a key the parent made. Failure comes back
// as null, and the caller closes the handle.
HKEY CreateKey(const char16_t* path) {
  HKEY key = nullptr;
  return RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                         nullptr) == ERROR_SUCCESS
             ? key
             : nullptr;
}

// ERROR_SUCCESS is 0, so the children test the result as a plain condition: anything true is a
// failure.
LSTATUS SetDword(HKEY key, const std::u16string& name, DWORD value) {
  return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value);
}

// The type is not asked for. The size passed in limits the read to four bytes, so a longer value
// comes back as an error rather than overrunning the DWORD.
LSTATUS GetDword(HKEY key, const std::u16string& name, DWORD* value) {
  DWORD size = sizeof *value;
  return RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                          &size);
}

// For the test process only: a failed expectation recorded in a forked child would stay in the
// child's copy of the test state.
DWORD ValueCount(HKEY key) {
  DWORD values = 0;
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  return values;
}

// Decimal digits are ASCII, so widening them one by one gives valid UTF-16: Numbered(u"t", 3) is
// u"t3".
std::u16string Numbered(const char16_t* prefix, int n) {
  std::string digits = std::to_string(n);
  return prefix + std::u16string(digits.begin(), digits.end());
}

// A child process that the test controls: it runs `body` with the write end of a pipe through
// which it reports, and the test reads those reports and may kill it.
struct Child {
  pid_t pid = -1;
  int reports = -1;

  // The body runs in a forked copy of the test, so whatever its lambda captures by reference is
  // the child's own copy and changes to it never reach the parent. The number it returns becomes
  // the exit code that Wait gives back.
  static Child Start(const std::function<int(int report)>& body) {
    int fds[2];
    Child child;
    if (pipe(fds) != 0) return child;
    // Text still buffered in stdio would be copied into the child by the fork and could come out
    // twice.
    fflush(nullptr);
    child.pid = fork();
    if (child.pid == 0) {
      close(fds[0]);
      // _exit ends the child here, without running exit handlers or returning into the test
      // runner, which would carry on with the remaining tests in a second process.
      _exit(body(fds[1]));
    }
    // The child must hold the only write end. If the parent kept this one open, Read would wait
    // forever after the child died instead of seeing the end of the pipe.
    close(fds[1]);
    child.reports = fds[0];
    return child;
  }
  // The next report, or false when the child closed the pipe.
  bool Read(DWORD* report) {
    // Blocks until a report arrives. A report is one four-byte write, which a pipe delivers whole,
    // so a short count means the end or an error.
    return read(reports, report, sizeof *report) == static_cast<ssize_t>(sizeof *report);
  }
  // Kills the child at once and waits for it.
  void Kill() {
    // SIGKILL cannot be caught, so the child gets no chance to roll back, close anything or run a
    // destructor.
    kill(pid, SIGKILL);
    Wait();
  }
  // Reaps the child and closes the read end, so it is called once for each child, either directly
  // or through Kill. Death by a signal gives -1, which no exit code (0 to 255) can equal.
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    close(reports);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Called in the child, where a lost report would leave the parent's count wrong, so a failed write
// ends the process with a code of its own.
void Report(int fd, DWORD value) {
  if (write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(90);
}

TEST(RegistryProcesses, ValuesSurviveReopeningAndAnotherProcessSeesThem) {
  HKEY key = CreateKey(u"SOFTWARE\\Shared");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(SetDword(key, u"FromParent", 11), ERROR_SUCCESS);

  // The handle stays open across this close, so the read below shows that it does not depend on
  // the database that was open when the handle was made.
  platform::CloseRootDatabase();
  DWORD value = 0;
  ASSERT_EQ(GetDword(key, u"FromParent", &value), ERROR_SUCCESS);  // the handle still works
  EXPECT_EQ(value, 11u);

  int code = platform::testing::RunInChildProcess([] {
    HKEY shared = nullptr;
    // The path is spelled in lower case, so the child finds the key only if names match in any
    // case. Each step returns its own code, which tells the parent where it failed.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\shared", 0, KEY_ALL_ACCESS, &shared))
      return 1;
    DWORD seen = 0;
    if (GetDword(shared, u"FromParent", &seen) || seen != 11) return 2;
    if (SetDword(shared, u"FromChild", 22)) return 3;
    RegCloseKey(shared);
    return 0;
  });
  ASSERT_EQ(code, 0);
  ASSERT_EQ(GetDword(key, u"FromChild", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 22u);
  RegCloseKey(key);
}

// What a process read before (a value, a missing value, a key's values, a subkey's path, a key
// that exists) reads as another process changed it since, and as this process changed it.
TEST(RegistryProcesses, WhatAProcessReadReadsAgainAsAnotherProcessOrItselfChangedIt) {
  HKEY key = CreateKey(u"SOFTWARE\\Watched");
  // This handle stays open while the child deletes the key, which is what later tells a deleted
  // key from a missing value.
  HKEY doomed = CreateKey(u"SOFTWARE\\Watched\\Doomed");
  ASSERT_TRUE(key && doomed);
  ASSERT_EQ(SetDword(key, u"Changed", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"Deleted", 2), ERROR_SUCCESS);
  auto values = [&] {
    std::vector<platform::registry::StoredValue> read;
    EXPECT_EQ(platform::registry::ReadKeyValues(key, nullptr, &read), ERROR_SUCCESS);
    std::vector<std::u16string> names;
    for (const auto& value : read) names.push_back(value.name);
    return names;
  };
  auto opens = [](const char16_t* path) {
    HKEY opened = nullptr;
    LSTATUS result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &opened);
    if (opened) RegCloseKey(opened);
    return result;
  };
  // Read twice, so that the second read is one this process kept.
  DWORD value = 0;
  for (int read = 0; read < 2; ++read) {
    EXPECT_EQ(GetDword(key, u"Changed", &value), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(key, u"Added", &value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(values(), (std::vector<std::u16string>{u"Changed", u"Deleted"}));
    EXPECT_EQ(opens(u"SOFTWARE\\Watched\\Later"), ERROR_FILE_NOT_FOUND);
    // The key exists and has no such value, hence the same error as for any missing value. Once
    // the child has deleted the key, the same call must answer ERROR_KEY_DELETED.
    EXPECT_EQ(GetDword(doomed, u"x", &value), ERROR_FILE_NOT_FOUND);
  }

  int code = platform::testing::RunInChildProcess([] {
    HKEY watched = CreateKey(u"SOFTWARE\\Watched");
    HKEY later = CreateKey(u"SOFTWARE\\Watched\\Later");
    // The operations run from left to right, and the first one that fails ends the chain with code
    // 1.
    if (!watched || !later || SetDword(watched, u"Changed", 10) || SetDword(watched, u"Added", 3) ||
        RegDeleteValueW(watched, u"Deleted") || RegDeleteKeyW(watched, u"Doomed"))
      return 1;
    return 0;
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(GetDword(key, u"Changed", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 10u);
  EXPECT_EQ(GetDword(key, u"Added", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 3u);
  // Order matters in this comparison: rewriting Changed leaves it in first place, and Added comes
  // after it although Deleted is gone.
  EXPECT_EQ(values(), (std::vector<std::u16string>{u"Changed", u"Added"}));
  EXPECT_EQ(opens(u"SOFTWARE\\Watched\\Later"), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(doomed, u"x", &value), ERROR_KEY_DELETED);

  // This process's own writes, and one a transaction of its own undid.
  EXPECT_EQ(SetDword(key, u"Changed", 20), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(key, u"Changed", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 20u);
  // Returning false undoes the transaction. The read inside must see 30, and the one after it must
  // go back to 20, so nothing kept from inside may outlive the rollback.
  platform::InRootTransaction([&](sqlite3*) {
    EXPECT_EQ(SetDword(key, u"Changed", 30), ERROR_SUCCESS);
    DWORD inside = 0;
    EXPECT_EQ(GetDword(key, u"Changed", &inside), ERROR_SUCCESS);
    EXPECT_EQ(inside, 30u);
    return false;
  });
  EXPECT_EQ(GetDword(key, u"Changed", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 20u);
  // The child made this key, yet this process can delete it and must then stop finding it, though
  // it has just opened it successfully.
  EXPECT_EQ(RegDeleteKeyW(key, u"Later"), ERROR_SUCCESS);
  EXPECT_EQ(opens(u"SOFTWARE\\Watched\\Later"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(doomed);
  RegCloseKey(key);
}

// Each write of this process reads back at once, however much of the registry the process has
// kept: what the write changed reads as it is now, and what it left alone reads as before.
TEST(RegistryProcesses, WhatThisProcessKeptReadsAgainAsEachOfItsOwnWritesChangedIt) {
  HKEY key = CreateKey(u"SOFTWARE\\Own");
  HKEY sub = CreateKey(u"SOFTWARE\\Own\\Sub");
  HKEY other = CreateKey(u"SOFTWARE\\Other");
  ASSERT_TRUE(key && sub && other);
  ASSERT_EQ(SetDword(key, u"A", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"B", 2), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(sub, u"S", 5), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(other, u"O", 7), ERROR_SUCCESS);

  // Everything a write below may change, as one line: values by name (a missing one as "-", a
  // deleted key's as "gone"), the key's values in order, and paths opened (1) or missing (0).
  auto seen = [&] {
    // For example, "1 2 - 5 7 [AB] 100" means A is 1, B is 2, C is missing, S is 5 and O is 7, the
    // key lists A and B, and of the three paths only Own\Sub opens.
    std::string line;
    auto dword = [&](HKEY from, const char16_t* name) {
      DWORD value = 0;
      LSTATUS result = GetDword(from, name, &value);
      line += result == ERROR_SUCCESS          ? std::to_string(value)
              : result == ERROR_KEY_DELETED    ? std::string("gone")
              : result == ERROR_FILE_NOT_FOUND ? std::string("-")
                                               : "error " + std::to_string(result);
      line += ' ';
    };
    dword(key, u"A");
    // Asked for in lower case although it is stored as B, so a write to B has to show under
    // another spelling too.
    dword(key, u"b");
    dword(key, u"C");
    dword(sub, u"S");
    dword(other, u"O");
    std::vector<platform::registry::StoredValue> values;
    EXPECT_EQ(platform::registry::ReadKeyValues(key, nullptr, &values), ERROR_SUCCESS);
    line += '[';
    for (const auto& value : values) line += std::string(value.name.begin(), value.name.end());
    line += "] ";
    for (const char16_t* path :
         {u"SOFTWARE\\Own\\Sub", u"software\\own\\NEW", u"Software\\Own\\New\\Deeper"}) {
      HKEY opened = nullptr;
      line += RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &opened) == ERROR_SUCCESS ? '1'
                                                                                             : '0';
      if (opened) RegCloseKey(opened);
    }
    return line;
  };

  // Filled by the step that creates New\Deeper and held until the end, so that key is later
  // deleted while a handle to it is still open.
  HKEY created = nullptr;
  struct Step {
    const char* write;
    std::function<LSTATUS()> run;
    std::string after;
  };
  // The steps build on one another: each expected line is the state left by all the steps so far.
  // Adding, removing or moving a step changes the lines after it.
  const Step steps[] = {
      {"nothing", [] { return LSTATUS(ERROR_SUCCESS); }, "1 2 - 5 7 [AB] 100"},
      {"a value changed", [&] { return SetDword(key, u"a", 10); }, "10 2 - 5 7 [AB] 100"},
      {"a value added", [&] { return SetDword(key, u"C", 3); }, "10 2 3 5 7 [ABC] 100"},
      {"a value deleted", [&] { return RegDeleteValueW(key, u"B"); }, "10 - 3 5 7 [AC] 100"},
      {"a failed write",
       [&] {
         // The fault lasts only until this lambda returns, so the reads that follow and the later
         // steps run without it.
         platform::testing::ScopedFailNth fault(platform::FaultSite::RegistryWrite, 1);
         LSTATUS result = SetDword(key, u"A", 99);
         // The loop asserts success, so the expected failure is turned into it. Should the write
         // go through after all, the line read afterwards would show 99 instead of 10.
         return result == ERROR_REGISTRY_IO_FAILED ? LSTATUS(ERROR_SUCCESS) : result;
       },
       "10 - 3 5 7 [AC] 100"},
      {"a path created",
       [&] {
         // One call makes both New and Deeper, which is why the last two digits turn from 00 to 11
         // together.
         return RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Own\\New\\Deeper", 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &created, nullptr);
       },
       "10 - 3 5 7 [AC] 111"},
      {"a subkey's value changed", [&] { return SetDword(sub, u"S", 50); }, "10 - 3 50 7 [AC] 111"},
      {"a key deleted", [&] { return RegDeleteKeyW(key, u"Sub"); }, "10 - 3 gone 7 [AC] 011"},
      {"a deepest key deleted", [&] { return RegDeleteKeyW(key, u"New\\Deeper"); },
       "10 - 3 gone 7 [AC] 010"},
      {"a key made again",
       [&] {
         // The new Sub is a different key from the deleted one: the path opens again, but the old
         // handle still reads as "gone".
         HKEY again = CreateKey(u"SOFTWARE\\Own\\Sub");
         if (again) RegCloseKey(again);
         return again ? LSTATUS(ERROR_SUCCESS) : LSTATUS(ERROR_FILE_NOT_FOUND);
       },
       "10 - 3 gone 7 [AC] 110"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.write);
    seen();  // kept before the write
    ASSERT_EQ(step.run(), ERROR_SUCCESS);
    EXPECT_EQ(seen(), step.after);
    EXPECT_EQ(seen(), step.after);  // and as kept after it
  }
  if (created) RegCloseKey(created);
  RegCloseKey(other);
  RegCloseKey(sub);
  RegCloseKey(key);
}

// Threads of one process writing at once, each reading back what it wrote as it goes.
TEST(RegistryProcesses, ThreadsOfOneProcessReadTheirOwnWritesWhileOthersWrite) {
  constexpr int kThreads = 4;
  constexpr int kWritesEach = 60;
  HKEY key = CreateKey(u"SOFTWARE\\ReadBack");
  ASSERT_NE(key, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop goes on changing t while the threads
    // run. A failed ASSERT in here leaves only this thread's function.
    threads.emplace_back([key, t] {
      std::u16string name = Numbered(u"t", t);
      for (int i = 0; i < kWritesEach; ++i) {
        ASSERT_EQ(SetDword(key, name, i), ERROR_SUCCESS);
        DWORD value = 0;
        ASSERT_EQ(GetDword(key, name, &value), ERROR_SUCCESS);
        ASSERT_EQ(value, static_cast<DWORD>(i));
        std::vector<platform::registry::StoredValue> values;
        ASSERT_EQ(platform::registry::ReadKeyValues(key, nullptr, &values), ERROR_SUCCESS);
        bool found = false;
        for (const auto& stored : values)
          if (stored.name == name) {
            found = true;
            DWORD kept = 0;
            // Copies no more than either side holds. A value shorter than four bytes leaves the
            // remaining bytes of kept at zero.
            memcpy(&kept, stored.data.data(), std::min(stored.data.size(), sizeof kept));
            EXPECT_EQ(kept, static_cast<DWORD>(i));
          }
        EXPECT_TRUE(found);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Each thread rewrites a single name, so 240 writes leave 4 values.
  EXPECT_EQ(ValueCount(key), static_cast<DWORD>(kThreads));
  RegCloseKey(key);
}

TEST(RegistryProcesses, TwoProcessesWritingOneKeyAtOnceLoseNothing) {
  constexpr int kValuesEach = 150;
  constexpr int kSharedSubkeys = 40;
  HKEY key = CreateKey(u"SOFTWARE\\Race");
  ASSERT_NE(key, nullptr);

  // A starting gate: both children block on this pipe until the parent writes, so that their loops
  // overlap rather than run one after the other.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  auto writer = [&](const char16_t* prefix) {
    return Child::Start([&, prefix](int) {
      // With this copy of the write end closed, the read below returns 0 if the parent goes away
      // without starting the race, instead of blocking on a pipe the child itself holds open.
      close(go[1]);
      char start;
      if (read(go[0], &start, 1) != 1) return 10;
      HKEY race = CreateKey(u"SOFTWARE\\Race");
      if (!race) return 11;
      for (int i = 0; i < kValuesEach; ++i) {
        if (SetDword(race, Numbered(prefix, i), i)) return 12;
        // Both processes create the same Sub0 to Sub39, so for each one whichever comes second
        // must open what the other made.
        if (i < kSharedSubkeys) {
          HKEY sub = nullptr;
          std::u16string name = Numbered(u"Sub", i);
          if (RegCreateKeyExW(race, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub,
                              nullptr))
            return 13;
          if (SetDword(sub, prefix, i)) return 14;
          RegCloseKey(sub);
        }
      }
      RegCloseKey(race);
      return 0;
    });
  };
  Child first = writer(u"first");
  Child second = writer(u"second");
  // Closed only after both forks, since each child inherits both ends and needs the read end to
  // wait on.
  close(go[0]);
  // One byte for each child, as each reads exactly one.
  ASSERT_EQ(write(go[1], "gg", 2), 2);
  close(go[1]);
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);

  EXPECT_EQ(ValueCount(key), static_cast<DWORD>(2 * kValuesEach));
  for (int i = 0; i < kValuesEach; ++i) {
    DWORD value = 0;
    EXPECT_EQ(GetDword(key, Numbered(u"first", i), &value), ERROR_SUCCESS);
    EXPECT_EQ(value, static_cast<DWORD>(i));
    EXPECT_EQ(GetDword(key, Numbered(u"second", i), &value), ERROR_SUCCESS);
    EXPECT_EQ(value, static_cast<DWORD>(i));
  }
  DWORD subkeys = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, static_cast<DWORD>(kSharedSubkeys));
  for (int i = 0; i < kSharedSubkeys; ++i) {
    HKEY sub = nullptr;
    ASSERT_EQ(RegOpenKeyExW(key, Numbered(u"Sub", i).c_str(), 0, KEY_READ, &sub), ERROR_SUCCESS);
    // One value named "first" and one named "second": neither process replaced the subkey the
    // other was using.
    EXPECT_EQ(ValueCount(sub), 2u);
    RegCloseKey(sub);
  }
  RegCloseKey(key);
}

TEST(RegistryProcesses, ThreadsOfOneProcessWritingOneKeyLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kValuesEach = 100;
  HKEY key = CreateKey(u"SOFTWARE\\Threads");
  ASSERT_NE(key, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([key, t] {
      // Names run from t0-0 to t3-99 and no two threads share one, so the count must come to 4 *
      // 100 = 400.
      std::u16string prefix = Numbered(u"t", t) + u"-";
      for (int i = 0; i < kValuesEach; ++i)
        EXPECT_EQ(SetDword(key, Numbered(prefix.c_str(), i), i), ERROR_SUCCESS);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(ValueCount(key), static_cast<DWORD>(kThreads * kValuesEach));
  RegCloseKey(key);
}

TEST(RegistryProcesses, AProcessKilledInsideATransactionLeavesThePreviousState) {
  HKEY key = CreateKey(u"SOFTWARE\\Killed");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(SetDword(key, u"State", 1), ERROR_SUCCESS);

  // The child writes inside a transaction of its own, reports, and waits there to be killed.
  Child child = Child::Start([](int report) {
    platform::InRootTransaction([&](sqlite3*) {
      HKEY killed = CreateKey(u"SOFTWARE\\Killed");
      HKEY half = CreateKey(u"SOFTWARE\\Killed\\HalfDone");
      // Exiting closes the pipe, so on a failure the parent's Read returns false instead of
      // waiting for a report that never comes.
      if (!killed || !half || SetDword(killed, u"State", 2) || SetDword(half, u"x", 1)) _exit(20);
      Report(report, 1);
      // Keeps the transaction open: the return that would commit it is never reached. The loop is
      // there because pause returns after a handled signal.
      for (;;) pause();
      return true;
    });
    return 21;
  });
  DWORD report = 0;
  // Killing only after the report makes sure that the writes were made and the transaction was
  // still open.
  ASSERT_TRUE(child.Read(&report));
  child.Kill();

  DWORD value = 0;
  EXPECT_EQ(GetDword(key, u"State", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
  HKEY half = nullptr;
  EXPECT_EQ(RegOpenKeyExW(key, u"HalfDone", 0, KEY_READ, &half), ERROR_FILE_NOT_FOUND);
  // The dead process holds no lock: writing goes on.
  EXPECT_EQ(SetDword(key, u"State", 3), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(key, u"State", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 3u);
  RegCloseKey(key);
}

TEST(RegistryProcesses, AProcessKilledWhileWritingLeavesTheLastValueItCommitted) {
  // An SQLite page holds at most 64 KiB, so a value of this size spans several pages and a kill
  // can land partway through them.
  constexpr DWORD kBlobSize = 256 * 1024;
  HKEY key = CreateKey(u"SOFTWARE\\Loop");
  ASSERT_NE(key, nullptr);

  // The child rewrites one large value over and over, each time filled with its round number,
  // and reports every round it has committed.
  Child child = Child::Start([&](int report) {
    HKEY loop = CreateKey(u"SOFTWARE\\Loop");
    if (!loop) return 30;
    std::vector<BYTE> blob(kBlobSize);
    for (DWORD round = 1;; ++round) {
      // Only the low byte of the round fits: round 256 fills with 0 and round 257 with 1. The
      // comparison at the end narrows its numbers in the same way.
      std::fill(blob.begin(), blob.end(), static_cast<BYTE>(round));
      if (RegSetValueExW(loop, u"Blob", 0, REG_BINARY, blob.data(), kBlobSize)) return 31;
      // Blob and Round are two separate writes in this order, so a kill between them leaves Blob
      // one round ahead of Round, never behind it. The last check relies on that.
      if (SetDword(loop, u"Round", round)) return 32;
      Report(report, round);
    }
  });
  DWORD committed = 0;
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(child.Read(&committed));
  child.Kill();

  DWORD round = 0;
  ASSERT_EQ(GetDword(key, u"Round", &round), ERROR_SUCCESS);
  // The child does not wait for the parent to read its reports, so it may have gone further: with
  // 20 reported, Round may hold 20 or more, but not less.
  EXPECT_GE(round, committed);
  std::vector<BYTE> blob(kBlobSize);
  DWORD size = kBlobSize;
  ASSERT_EQ(RegQueryValueExW(key, u"Blob", nullptr, nullptr, blob.data(), &size), ERROR_SUCCESS);
  ASSERT_EQ(size, kBlobSize);
  // Whole: every byte from one round, that round or the one after the last committed count.
  BYTE first = blob[0];
  // An ASSERT, so a torn value stops at its first wrong byte instead of reporting up to 262144 of
  // them.
  for (DWORD i = 0; i < kBlobSize; ++i) ASSERT_EQ(blob[i], first) << "torn at " << i;
  // If Round is 23, Blob is all 23 when the kill came before the next Blob was committed, and all
  // 24 when it came between the two writes.
  EXPECT_TRUE(first == static_cast<BYTE>(round) || first == static_cast<BYTE>(round + 1));
  RegCloseKey(key);
}

}  // namespace
