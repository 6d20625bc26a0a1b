// The registry shared by processes and threads on one root, and what a dying process leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include <platform/testing.h>

#include "base/root-database-internal.h"
#include "registry/registry-internal.h"

namespace {

HKEY CreateKey(const char16_t* path) {
  HKEY key = nullptr;
  return RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                         nullptr) == ERROR_SUCCESS
             ? key
             : nullptr;
}

LSTATUS SetDword(HKEY key, const std::u16string& name, DWORD value) {
  return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value);
}

LSTATUS GetDword(HKEY key, const std::u16string& name, DWORD* value) {
  DWORD size = sizeof *value;
  return RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                          &size);
}

DWORD ValueCount(HKEY key) {
  DWORD values = 0;
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  return values;
}

std::u16string Numbered(const char16_t* prefix, int n) {
  std::string digits = std::to_string(n);
  return prefix + std::u16string(digits.begin(), digits.end());
}

// A child process that the test controls: it runs `body` with the write end of a pipe through
// which it reports, and the test reads those reports and may kill it.
struct Child {
  pid_t pid = -1;
  int reports = -1;

  static Child Start(const std::function<int(int report)>& body) {
    int fds[2];
    Child child;
    if (pipe(fds) != 0) return child;
    fflush(nullptr);
    child.pid = fork();
    if (child.pid == 0) {
      close(fds[0]);
      _exit(body(fds[1]));
    }
    close(fds[1]);
    child.reports = fds[0];
    return child;
  }
  // The next report, or false when the child closed the pipe.
  bool Read(DWORD* report) {
    return read(reports, report, sizeof *report) == static_cast<ssize_t>(sizeof *report);
  }
  // Kills the child at once and waits for it.
  void Kill() {
    kill(pid, SIGKILL);
    Wait();
  }
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    close(reports);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

void Report(int fd, DWORD value) {
  if (write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(90);
}

TEST(RegistryProcesses, ValuesSurviveReopeningAndAnotherProcessSeesThem) {
  HKEY key = CreateKey(u"SOFTWARE\\Shared");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(SetDword(key, u"FromParent", 11), ERROR_SUCCESS);

  platform::CloseRootDatabase();
  DWORD value = 0;
  ASSERT_EQ(GetDword(key, u"FromParent", &value), ERROR_SUCCESS);  // the handle still works
  EXPECT_EQ(value, 11u);

  int code = platform::testing::RunInChildProcess([] {
    HKEY shared = nullptr;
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
    EXPECT_EQ(GetDword(doomed, u"x", &value), ERROR_FILE_NOT_FOUND);
  }

  int code = platform::testing::RunInChildProcess([] {
    HKEY watched = CreateKey(u"SOFTWARE\\Watched");
    HKEY later = CreateKey(u"SOFTWARE\\Watched\\Later");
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
  EXPECT_EQ(values(), (std::vector<std::u16string>{u"Changed", u"Added"}));
  EXPECT_EQ(opens(u"SOFTWARE\\Watched\\Later"), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(doomed, u"x", &value), ERROR_KEY_DELETED);

  // This process's own writes, and one a transaction of its own undid.
  EXPECT_EQ(SetDword(key, u"Changed", 20), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(key, u"Changed", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 20u);
  platform::InRootTransaction([&](sqlite3*) {
    EXPECT_EQ(SetDword(key, u"Changed", 30), ERROR_SUCCESS);
    DWORD inside = 0;
    EXPECT_EQ(GetDword(key, u"Changed", &inside), ERROR_SUCCESS);
    EXPECT_EQ(inside, 30u);
    return false;
  });
  EXPECT_EQ(GetDword(key, u"Changed", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 20u);
  EXPECT_EQ(RegDeleteKeyW(key, u"Later"), ERROR_SUCCESS);
  EXPECT_EQ(opens(u"SOFTWARE\\Watched\\Later"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(doomed);
  RegCloseKey(key);
}

TEST(RegistryProcesses, TwoProcessesWritingOneKeyAtOnceLoseNothing) {
  constexpr int kValuesEach = 150;
  constexpr int kSharedSubkeys = 40;
  HKEY key = CreateKey(u"SOFTWARE\\Race");
  ASSERT_NE(key, nullptr);

  int go[2];
  ASSERT_EQ(pipe(go), 0);
  auto writer = [&](const char16_t* prefix) {
    return Child::Start([&, prefix](int) {
      close(go[1]);
      char start;
      if (read(go[0], &start, 1) != 1) return 10;
      HKEY race = CreateKey(u"SOFTWARE\\Race");
      if (!race) return 11;
      for (int i = 0; i < kValuesEach; ++i) {
        if (SetDword(race, Numbered(prefix, i), i)) return 12;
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
  close(go[0]);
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
      if (!killed || !half || SetDword(killed, u"State", 2) || SetDword(half, u"x", 1)) _exit(20);
      Report(report, 1);
      for (;;) pause();
      return true;
    });
    return 21;
  });
  DWORD report = 0;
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
      std::fill(blob.begin(), blob.end(), static_cast<BYTE>(round));
      if (RegSetValueExW(loop, u"Blob", 0, REG_BINARY, blob.data(), kBlobSize)) return 31;
      if (SetDword(loop, u"Round", round)) return 32;
      Report(report, round);
    }
  });
  DWORD committed = 0;
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(child.Read(&committed));
  child.Kill();

  DWORD round = 0;
  ASSERT_EQ(GetDword(key, u"Round", &round), ERROR_SUCCESS);
  EXPECT_GE(round, committed);
  std::vector<BYTE> blob(kBlobSize);
  DWORD size = kBlobSize;
  ASSERT_EQ(RegQueryValueExW(key, u"Blob", nullptr, nullptr, blob.data(), &size), ERROR_SUCCESS);
  ASSERT_EQ(size, kBlobSize);
  // Whole: every byte from one round, that round or the one after the last committed count.
  BYTE first = blob[0];
  for (DWORD i = 0; i < kBlobSize; ++i) ASSERT_EQ(blob[i], first) << "torn at " << i;
  EXPECT_TRUE(first == static_cast<BYTE>(round) || first == static_cast<BYTE>(round + 1));
  RegCloseKey(key);
}

}  // namespace
