#include <algorithm>
#include <string>
#include <vector>

#include <platform/testing-fixture-events.h>
#include <platform/testing-spooler.h>
using namespace spooler_tests;

namespace {

constexpr char16_t kPrinter[] = u"Stream Printer";
constexpr char16_t kModuleValue[] = u"SPLUserModePrinterDriver";
constexpr char16_t kModule[] = u"SpoolerStreamModule.DLL";
constexpr DWORD kTimeoutMs = 60000;

class PrintProcessor : public OnTestPrinter {
 protected:
  PrintProcessor() : OnTestPrinter(kPrinter, PRINTER_ALL_ACCESS) {}

  void SetModule(const std::u16string& name, DWORD type = REG_SZ) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(kModuleValue), type,
                              reinterpret_cast<LPBYTE>(const_cast<char16_t*>(name.c_str())),
                              static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR))),
              DWORD(ERROR_SUCCESS));
  }
  DWORD Start(const char16_t* document = u"Test document") { return StartDocument(document); }
  DWORD Status(DWORD id) {
    std::vector<BYTE> buffer(1024);
    DWORD needed = 0;
    EXPECT_TRUE(GetJobW(printer_, id, 1, buffer.data(), 1024, &needed));
    return reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status;
  }
  // A job written as a script: '[' starts a page, ']' ends one, any other character is
  // written as data.
  void PrintScript(const std::string& script) {
    ASSERT_NE(Start(), 0u) << GetLastError();
    for (char c : script) {
      if (c == '[')
        ASSERT_TRUE(StartPagePrinter(printer_));
      else if (c == ']')
        ASSERT_TRUE(EndPagePrinter(printer_));
      else
        ASSERT_TRUE(Write(std::string(1, c)));
    }
    ASSERT_TRUE(EndDocPrinter(printer_)) << GetLastError();
  }
};

// The hook events, with the "write" events of one run of data taken as one (how the spooled
// data is cut into pieces depends on how fast the print processor follows the writer).
std::vector<std::string> HookEvents() {
  std::vector<std::string> events;
  for (const std::string& event : FixtureEvents())
    if (event != "write" || events.empty() || events.back() != "write") events.push_back(event);
  return events;
}

// The last `count` hook events (all of them when there are fewer).
std::vector<std::string> LastHookEvents(size_t count) {
  std::vector<std::string> events = HookEvents();
  return {events.end() - static_cast<std::ptrdiff_t>(std::min(count, events.size())), events.end()};
}

TEST_F(PrintProcessor, AJobOfTwoPagesRunsThroughTheHooksInOrder) {
  SetModule(kModule);
  DWORD id = Start();
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(StartPagePrinter(printer_));
  ASSERT_TRUE(Write("first "));
  // The module gets the data while the job spools, also in the middle of a page.
  ASSERT_TRUE(platform::WaitForJobOutput(id, 6, kTimeoutMs));
  ASSERT_TRUE(Write("page"));
  ASSERT_TRUE(EndPagePrinter(printer_));
  ASSERT_TRUE(StartPagePrinter(printer_));
  ASSERT_TRUE(Write("second"));
  ASSERT_TRUE(EndPagePrinter(printer_));
  ASSERT_TRUE(EndDocPrinter(printer_));

  // WritePrinter on the module's handle goes straight to the port: the module received the
  // job's 16 bytes once, and the port holds what it wrote.
  EXPECT_EQ(platform::testing::ReadPort(kPortName),
            "<page>FIRST PAGE</page><page>SECOND</page><end>");
  std::string start = "start-doc job=" + std::to_string(id) +
                      " printer=Stream Printer document=Test document"
                      " value=SpoolerStreamModule.DLL nested=0";
  EXPECT_EQ(HookEvents(), (std::vector<std::string>{"attach", start, "start-page", "write",
                                                    "end-page", "start-page", "write", "end-page",
                                                    "end-doc received=16", "close", "detach"}));
  EXPECT_EQ(Status(id), DWORD(JOB_STATUS_PRINTED));
}

TEST_F(PrintProcessor, PagesReachTheModuleWhole) {
  SetModule(kModule);
  struct Case {
    const char* script;
    const char* port;
  };
  const Case cases[] = {
      {"[ab][c]", "<page>AB</page><page>C</page><end>"},
      {"[a[b", "<page>A</page><page>B</page><end>"},  // pages left open end at the next
      {"a]b", "AB<end>"},                             // an end without a page is no page
      {"[][]", "<page></page><page></page><end>"},
      {"", "<end>"},
  };
  for (const Case& c : cases) {
    PrintScript(c.script);
    EXPECT_EQ(platform::testing::ReadPort(kPortName), c.port) << c.script;
  }
}

TEST_F(PrintProcessor, WithoutAModuleTheBytesPassUnchanged) {
  struct Case {
    const char* what;
    const char16_t* value;  // null: no value
    DWORD type;
  };
  const Case cases[] = {
      {"no value", nullptr, REG_SZ},
      {"empty value", u"", REG_SZ},
      {"not a string", kModule, REG_BINARY},
  };
  for (const Case& c : cases) {
    if (c.value) SetModule(c.value, c.type);
    PrintScript("[pass through]");
    EXPECT_EQ(platform::testing::ReadPort(kPortName), "pass through") << c.what;
  }
  for (const std::string& event : FixtureEvents())
    EXPECT_TRUE(event == "attach" || event == "detach") << event;
}

// A printer that names a module the job cannot have: the job's data is not for the port as it
// stands, so nothing reaches the port, and the job fails with the module's error. The print
// processor gives the job up while it is still written (the test waits for that): the writer's
// calls from then on fail with that error too, not as if the job had been cancelled.
TEST_F(PrintProcessor, AJobWhoseModuleCannotBeHadFailsWithTheReason) {
  struct Case {
    const char* what;
    const char16_t* value;
    DWORD error;
  };
  const Case cases[] = {
      {"missing module", u"NoSuchModule.DLL", ERROR_MOD_NOT_FOUND},
      {"a path", u"..\\3\\SpoolerStreamModule.DLL", ERROR_INVALID_NAME},
      {"lacks DrvSplWritePrinter", u"SpoolerStreamNoWrite.DLL", ERROR_PROC_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetModule(c.value);
    DWORD id = Start();
    ASSERT_NE(id, 0u) << c.what;
    for (DWORD waited = 0; !(Status(id) & JOB_STATUS_ERROR) && waited < kTimeoutMs; waited += 5)
      Sleep(5);
    ASSERT_TRUE(Status(id) & JOB_STATUS_ERROR) << c.what;
    EXPECT_FALSE(StartPagePrinter(printer_)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_FALSE(Write("tagged records")) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_FALSE(EndDocPrinter(printer_)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_EQ(platform::testing::ReadPort(kPortName), "") << c.what;
    EXPECT_TRUE(Status(id) & JOB_STATUS_DELETED) << c.what;
  }
  // The module without its write hook was loaded and let go again, and took no job.
  for (const std::string& event : FixtureEvents())
    EXPECT_TRUE(event == "attach" || event == "detach") << event;
}

TEST_F(PrintProcessor, AbortEndsWithDrvSplAbortAndNothingMoreReachesThePort) {
  SetModule(kModule);
  DWORD id = Start();
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(StartPagePrinter(printer_));
  ASSERT_TRUE(Write("abc"));
  ASSERT_TRUE(platform::WaitForJobOutput(id, 3, kTimeoutMs));
  ASSERT_TRUE(AbortPrinter(printer_));
  EXPECT_EQ(platform::testing::ReadPort(kPortName), "<page>ABC");
  EXPECT_EQ(LastHookEvents(4),
            (std::vector<std::string>{"write", "abort sent=0", "close", "detach"}));
}

TEST_F(PrintProcessor, CancelEndsWithDrvSplAbort) {
  SetModule(kModule);
  DWORD id = Start();
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(Write("abc"));
  ASSERT_TRUE(platform::WaitForJobOutput(id, 3, kTimeoutMs));
  ASSERT_EQ(CancelInChildProcess(kPrinter, id), 0);
  EXPECT_FALSE(Write("def"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(platform::testing::ReadPort(kPortName), "ABC");
  EXPECT_EQ(LastHookEvents(4),
            (std::vector<std::string>{"write", "abort sent=0", "close", "detach"}));
}

TEST_F(PrintProcessor, AFailingHookFailsTheJob) {
  SetModule(kModule);
  DWORD id = Start();
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(Write("ok"));
  ASSERT_TRUE(platform::WaitForJobOutput(id, 2, kTimeoutMs));
  ASSERT_TRUE(Write("bad!"));
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
  EXPECT_EQ(platform::testing::ReadPort(kPortName), "OK");
  EXPECT_EQ(LastHookEvents(5), (std::vector<std::string>{"write", "write refused", "abort sent=0",
                                                         "close", "detach"}));
  EXPECT_TRUE(Status(id) & JOB_STATUS_DELETED);
}

TEST_F(PrintProcessor, AModuleThatTakesNoJobFailsIt) {
  SetModule(kModule);
  ASSERT_NE(Start(u"decline"), 0u);
  // The print processor may fail the job before the data is written.
  if (!Write("data")) {
    EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
  }
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
  EXPECT_EQ(platform::testing::ReadPort(kPortName), "");
  std::vector<std::string> events = HookEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events.back(), "detach");  // no DrvSplClose for a job it did not take
}

}  // namespace
