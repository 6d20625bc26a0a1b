// VelmarU's pass-through exports over a spooler table whose WritePrinter records what it is given
// per printer handle.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "settings/spooler-pass-through.h"

namespace {

// One map serves the whole test process and is not cleared between tests, so each job here uses a
// printer value of its own (0x101 to 0x106, 0x201, 0x202, 0x301). Looking up a handle nobody wrote
// to adds an empty string, which is what a swallowed job is compared with.
std::map<HANDLE, std::string>& Received() {
  static std::map<HANDLE, std::string> received;
  return received;
}

BOOL WINAPI RecordingWritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written) {
  // The explicit size keeps NUL bytes; appending as a C string would drop the one that ends the
  // cancel mark.
  Received()[printer].append(static_cast<const char*>(data), size);
  *written = size;
  return TRUE;
}

// Fails with a fixed count and error code, which the test expects back from SPLWritePrinter.
BOOL WINAPI FailingWritePrinter(HANDLE, LPVOID, DWORD, LPDWORD written) {
  *written = 3;
  SetLastError(ERROR_WRITE_FAULT);
  return FALSE;
}

SplFunctionTable Table(decltype(&WritePrinter) writePrinter) {
  SplFunctionTable table{};
  table.size = sizeof table;
  table.writePrinter = writePrinter;
  return table;
}

HANDLE PrinterHandle(ULONG_PTR value) { return reinterpret_cast<HANDLE>(value); }

BOOL Write(HANDLE job, const std::string& data, DWORD* written) {
  return SPLWritePrinter(job, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()),
                         written);
}

TEST(SpoolerPassThrough, TheCancelMarkOnlyAsTheWholeFirstWriteSwallowsTheJob) {
  // The length 10 takes in the NUL written in the literal; without it the constructor would stop
  // after nine characters.
  const std::string mark("CancelJob\0", 10);
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    // All the bytes that must have reached the printer by the end of the job; empty when the job
    // is swallowed.
    std::string port;
  };
  const Case cases[] = {
      {"mark alone", {mark}, ""},
      {"mark then more", {mark + "abc", "def"}, ""},
      {"mark without its NUL", {"CancelJob", "x"}, "CancelJobx"},
      {"mark in the second write", {"abc", mark}, "abc" + mark},
      {"mark split over the first two writes",
       {"Cancel", std::string("Job\0", 4)},
       "Cancel" + std::string("Job\0", 4)},
      {"plain data", {"hello", " world"}, "hello world"},
  };
  ULONG_PTR printerValue = 0x100;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Incremented before use, so the six cases get 0x101 to 0x106 and no case sees another's
    // bytes.
    HANDLE printer = PrinterHandle(++printerValue);
    SplFunctionTable table = Table(&RecordingWritePrinter);
    HANDLE job = SPLStartDoc(printer, 7, &table);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(SPLGetPrinter(job), printer);
    for (const std::string& write : test.writes) {
      DWORD written = 0;
      EXPECT_TRUE(Write(job, write, &written));
      // Swallowed writes report their full size too: "mark then more" gets 13 and then 3, although
      // the port receives nothing.
      EXPECT_EQ(written, write.size());
    }
    EXPECT_EQ(Received()[printer], test.port);
    EXPECT_TRUE(SPLEndDoc(job));
  }
}

TEST(SpoolerPassThrough, EachDocumentWritesThroughTheTableItWasGiven) {
  SplFunctionTable recording = Table(&RecordingWritePrinter);
  SplFunctionTable failing = Table(&FailingWritePrinter);
  HANDLE first = SPLStartDoc(PrinterHandle(0x201), 1, &recording);
  // A second document starting later must not change where the first one writes.
  HANDLE second = SPLStartDoc(PrinterHandle(0x202), 2, &failing);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  DWORD written = 0;
  EXPECT_TRUE(Write(first, "abc", &written));
  EXPECT_EQ(Received()[PrinterHandle(0x201)], "abc");
  // The spooler's failure comes back unchanged.
  SetLastError(0);
  EXPECT_FALSE(Write(second, "abcdef", &written));
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
  EXPECT_TRUE(SPLAbortDoc(second));
  EXPECT_TRUE(SPLEndDoc(first));
}

TEST(SpoolerPassThrough, ATableWithoutWritePrinterOrNoBlockFails) {
  SplFunctionTable empty{};
  // The announced size covers just the first DWORD, and writePrinter is null as well. Starting the
  // job still succeeds; the lack shows at the first write, and the job must still be ended.
  empty.size = sizeof(DWORD);
  HANDLE job = SPLStartDoc(PrinterHandle(0x301), 3, &empty);
  ASSERT_NE(job, nullptr);
  DWORD written = 0;
  EXPECT_FALSE(Write(job, "abc", &written));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  EXPECT_TRUE(SPLEndDoc(job));

  EXPECT_EQ(SPLStartDoc(PrinterHandle(0x302), 3, nullptr), nullptr);
  EXPECT_FALSE(Write(nullptr, "abc", &written));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SPLGetPrinter(nullptr), nullptr);
}

}  // namespace
