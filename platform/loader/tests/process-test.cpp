// CreateProcessW: a program of the root started as a child process on the same root.
#include <gtest/gtest.h>
#include <windows.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <platform/process.h>
#include <platform/testing-fixture-events.h>
#include <platform/testing.h>

namespace {

using Events = std::vector<std::string>;

struct Child {
  PROCESS_INFORMATION info{};
  DWORD exitCode = 0;
};

// Starts a program and waits for it; false when it could not be started.
bool RunChild(LPCWSTR application, std::u16string commandLine, Child* child,
              LPCWSTR directory = nullptr) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;  // hidden, as the driver starts its player
  if (!CreateProcessW(application, commandLine.empty() ? nullptr : commandLine.data(), nullptr,
                      nullptr, FALSE, CREATE_NO_WINDOW, nullptr, directory, &startup, &child->info))
    return false;
  // Callers take a handle below 32 for an error code: no process or thread handle is below 32.
  EXPECT_GE(reinterpret_cast<uintptr_t>(child->info.hProcess), 32u);
  EXPECT_GE(reinterpret_cast<uintptr_t>(child->info.hThread), 32u);
  EXPECT_EQ(WaitForSingleObject(child->info.hProcess, 60000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(child->info.hProcess, &child->exitCode));
  // The thread handle is signalled with the process.
  EXPECT_EQ(WaitForSingleObject(child->info.hThread, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(child->info.hThread));
  EXPECT_TRUE(CloseHandle(child->info.hProcess));
  return true;
}

TEST(Process, QuotedCommandLineAndAWholeExitCode) {
  Child child;
  ASSERT_TRUE(RunChild(
      nullptr, u"LoaderProgram \"two words\" a\\\\\"b c\" \\\"quoted\\\" C:\\dir\\ --exit 1223",
      &child));
  EXPECT_NE(child.info.dwProcessId, 0u);
  EXPECT_EQ(child.exitCode, 1223u);  // more than a host exit status holds
  EXPECT_EQ(FixtureEvents(),
            (Events{"arguments [two words] [a\\b c] [\"quoted\"] [C:\\dir\\] [--exit] [1223]",
                    "command line LoaderProgram \"two words\" a\\\\\"b c\" \\\"quoted\\\" "
                    "C:\\dir\\ --exit 1223",
                    "program C:\\WINDOWS\\system32\\LoaderProgram.EXE",
                    "directory C:\\Documents and Settings\\User", "attach C", "detach C at exit"}));
}

TEST(Process, ApplicationNameAndCurrentDirectory) {
  Child child;
  ASSERT_TRUE(RunChild(u"C:\\WINDOWS\\system32\\LoaderProgram.EXE", u"", &child, u"C:\\WINDOWS"));
  EXPECT_EQ(child.exitCode, 0u);
  Events events = FixtureEvents();
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events[0], "arguments");
  EXPECT_EQ(events[1], "command line C:\\WINDOWS\\system32\\LoaderProgram.EXE");
  EXPECT_EQ(events[3], "directory C:\\WINDOWS");
}

TEST(Process, AChildThatIsStillRunning) {
  // Right after its start the child may or may not have ended; after the wait it has.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  WCHAR line[] = u"LoaderProgram --exit 7";
  ASSERT_TRUE(
      CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_TRUE(code == STILL_ACTIVE || code == 7u);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  EXPECT_FALSE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A child whose handles were closed at once is still waited for by WaitForStartedProcess and told
// by StartedProcesses: its command line while it runs, its whole exit code once it has ended.
TEST(Process, AStartedChildIsToldAfterItsHandlesAreClosed) {
  const size_t before = platform::StartedProcesses().size();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  WCHAR line[] = u"LoaderProgram --exit 70000";
  ASSERT_TRUE(
      CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // A process this one never started (no child's id is 0) is not waited for.
  EXPECT_FALSE(platform::WaitForStartedProcess(0, INFINITE));
  EXPECT_TRUE(platform::WaitForStartedProcess(info.dwProcessId, 60000));
  std::vector<platform::StartedProcess> started = platform::StartedProcesses();
  ASSERT_EQ(started.size(), before + 1);
  EXPECT_EQ(started[before].processId, info.dwProcessId);
  EXPECT_EQ(started[before].commandLine, u"LoaderProgram --exit 70000");
  EXPECT_TRUE(started[before].ended);
  EXPECT_EQ(started[before].exitCode, 70000u);
}

struct FailureCase {
  const char16_t* application;
  const char16_t* commandLine;
  const char16_t* directory;
  DWORD creationFlags;
  DWORD error;
};

TEST(Process, ProgramsThatCannotStart) {
  std::ofstream(platform::testing::HostPathOf(u"C:\\WINDOWS\\system32\\Text.EXE")) << "text";
  // A program only in the current directory.
  constexpr char16_t kDocuments[] = u"C:\\Documents and Settings\\User\\My Documents";
  ASSERT_EQ(
      symlink(platform::testing::HostPathOf(u"C:\\WINDOWS\\system32\\LoaderProgram.EXE").c_str(),
              (platform::testing::HostPathOf(kDocuments) + "/OnlyHere.EXE").c_str()),
      0);
  ASSERT_TRUE(SetCurrentDirectoryW(kDocuments));
  const FailureCase cases[] = {
      {nullptr, u"NoSuchProgram", nullptr, 0, ERROR_FILE_NOT_FOUND},
      {nullptr, u"Text", nullptr, 0, ERROR_BAD_EXE_FORMAT},
      {u"C:\\WINDOWS\\system32\\LoaderC.DLL", nullptr, nullptr, 0, ERROR_BAD_EXE_FORMAT},
      {nullptr, u"LoaderProgram", u"C:\\NoSuchDirectory", 0, ERROR_DIRECTORY},
      {nullptr, u"LoaderProgram", nullptr, CREATE_SUSPENDED, ERROR_NOT_SUPPORTED},
      // The current directory is not searched: a program only there is not found by name.
      {nullptr, u"OnlyHere", nullptr, 0, ERROR_FILE_NOT_FOUND},
      {nullptr, nullptr, nullptr, 0, ERROR_INVALID_PARAMETER},
  };
  for (const FailureCase& test : cases) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::u16string line = test.commandLine ? test.commandLine : u"";
    SetLastError(0);
    EXPECT_FALSE(CreateProcessW(test.application, test.commandLine ? line.data() : nullptr, nullptr,
                                nullptr, FALSE, test.creationFlags, nullptr, test.directory,
                                &startup, &info));
    EXPECT_EQ(GetLastError(), test.error);
    EXPECT_EQ(info.hProcess, nullptr);
  }
  EXPECT_TRUE(FixtureEvents().empty());
}

}  // namespace
