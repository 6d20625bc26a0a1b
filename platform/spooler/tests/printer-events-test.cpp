// The spooler's calls into a printer interface DLL as printers and drivers come and go, the
// client events the platform raises on request, and what a driver starts with them: process
// tokens, SPOOLSS.DLL's context calls and RUNDLL32.EXE.
#include <windows.h>
#include <processthreadsapi.h>
#include <winddiui.h>
#include <winspool.h>
#include <winsplp.h>

#include <string>
#include <vector>

#include <platform/request-journal.h>
#include <platform/spooler.h>
#include <platform/testing-fixture-events.h>
#include <platform/testing-spooler.h>
#include <platform/testing.h>

using namespace spooler_tests;

namespace {

constexpr char16_t kEventsDriver[] = u"Events Driver";

class PrinterEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::AddFilePort(kPortName, PortFile()), DWORD(ERROR_SUCCESS));
    DeleteFileW(kFixtureEventsPath);
  }
  static std::vector<std::string> TakeEvents() {
    std::vector<std::string> events = FixtureEvents();
    DeleteFileW(kFixtureEventsPath);
    return events;
  }
};

TEST_F(PrinterEvents, TheDriverHearsOfItsDriverAndPrintersComingAndGoing) {
  AddTestDriver(kEventsDriver, u"SpoolerEventsUI.DLL");
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"driver event 1 level 3"});
  AddPrinterOnDriver(u"First", kEventsDriver);
  AddPrinterOnDriver(u"Second", kEventsDriver);
  // The new printer exists when the driver initialises it.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"printer event 3 First exists=1",
                                                    "printer event 3 Second exists=1"}));

  // The driver added again: each of its printers is upgraded at level 2, then at level 1. The
  // upgrade is one change of the store: another process reading the printer's data in the middle
  // of it sees the data from before it, never the value the upgrade wrote half-way (0).
  for (const char* before : {"missing", "1"}) {
    SCOPED_TRACE(before);
    AddTestDriver(kEventsDriver, u"SpoolerEventsUI.DLL");
    std::vector<std::string> events = TakeEvents();
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0], "driver event 1 level 3");
    for (size_t i = 1; i < 7; i += 3) {
      std::string printer = events[i].substr(std::string("upgrade 2 ").size());
      EXPECT_EQ(events[i], "upgrade 2 " + printer);
      EXPECT_EQ(events[i + 1], "upgrade 1 " + printer);
      EXPECT_EQ(events[i + 2], "upgrade read " + printer + " step=" + before);
    }
    EXPECT_NE(events[1], events[4]);
  }

  // The client events, which only the platform's own call raises.
  EXPECT_TRUE(platform::RaiseClientPrinterEvent(u"First", PRINTER_EVENT_ADD_CONNECTION));
  EXPECT_TRUE(platform::RaiseClientPrinterEvent(u"first", PRINTER_EVENT_CACHE_REFRESH));
  EXPECT_FALSE(platform::RaiseClientPrinterEvent(u"First", PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(platform::RaiseClientPrinterEvent(u"Missing", PRINTER_EVENT_ADD_CONNECTION));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"printer event 1 First exists=1",
                                                    "printer event 5 First exists=1"}));

  // The driver hears of a deletion while the printer still exists.
  HANDLE printer = OpenTestPrinter(u"First", PRINTER_ALL_ACCESS);
  ASSERT_NE(printer, nullptr);
  SetLastError(4321);
  EXPECT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"printer event 4 First exists=1"});
  EXPECT_EQ(OpenTestPrinter(u"First", PRINTER_ACCESS_USE), nullptr);
}

std::u16string SystemPath(const char16_t* file) {
  WCHAR directory[MAX_PATH];
  UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  return std::u16string(directory, length) + u"\\" + file;
}

TEST_F(PrinterEvents, SpoolssHandsTheProcessTokenBackAndForth) {
  HMODULE spoolss = LoadLibraryW(SystemPath(u"spoolss.dll").c_str());
  ASSERT_NE(spoolss, nullptr) << GetLastError();
  auto revert = reinterpret_cast<HANDLE(WINAPI*)()>(
      reinterpret_cast<void (*)()>(GetProcAddress(spoolss, "RevertToPrinterSelf")));
  auto impersonate = reinterpret_cast<BOOL(WINAPI*)(HANDLE)>(
      reinterpret_cast<void (*)()>(GetProcAddress(spoolss, "ImpersonatePrinterClient")));
  ASSERT_NE(revert, nullptr);
  ASSERT_NE(impersonate, nullptr);
  platform::ClearRecordedRequests();
  HANDLE token = revert();
  ASSERT_NE(token, nullptr);
  EXPECT_TRUE(impersonate(token));
  // The token is closed by then.
  EXPECT_FALSE(impersonate(token));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  auto calls = platform::RecordedRequests(platform::RequestKind::PrinterImpersonation);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].texts[0], u"RevertToPrinterSelf");
  EXPECT_EQ(calls[1].texts[0], u"ImpersonatePrinterClient");
  EXPECT_EQ(calls[1].data, reinterpret_cast<ULONG_PTR>(token));
  EXPECT_EQ(calls[1].answer, 1);
  EXPECT_EQ(calls[2].answer, 0);
  FreeLibrary(spoolss);
}

// Runs a command line with the process token; the exit code, or -1 when it did not start.
long RunWithToken(HANDLE token, std::u16string line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessAsUserW(token, SystemPath(u"RUNDLL32.EXE").c_str(), line.data(), nullptr,
                            nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                            &process))
    return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(code);
}

TEST_F(PrinterEvents, Rundll32RunsAnExportAsTheTokensUser) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &token));
  const std::u16string dll = std::u16string(platform::kPrinterDriverDirectory) +
                             u"\\SpoolerEventsUI.DLL";
  const std::u16string program = std::u16string(u"\"") + SystemPath(u"RUNDLL32.EXE") + u"\" ";
  struct Case {
    std::u16string arguments;
    long exitCode;
  };
  const Case cases[] = {
      {dll + u",RunDllProbe one two", 0},
      {dll + u",NoSuchExport", 3},
      {u"C:\\missing.dll,RunDllProbe", 2},
      {u"no-comma", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::testing::Narrow(c.arguments));
    EXPECT_EQ(RunWithToken(token, program + c.arguments), c.exitCode);
  }
  EXPECT_EQ(TakeEvents(),
            std::vector<std::string>{"rundll " + platform::testing::Narrow(program + dll) +
                                     ",RunDllProbe one two rest=one two"});
  EXPECT_TRUE(CloseHandle(token));
  // A closed token starts nothing.
  EXPECT_EQ(RunWithToken(token, program + dll + u",RunDllProbe"), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, nullptr));
}

}  // namespace
