// A job's writes and a printer's data under injected faults: a write the spool file cannot take
// fails with ERROR_NO_SPOOL_SPACE and the aborted job leaves neither a spool file nor a job in the
// queue; printer data that cannot be stored keeps the value it would have replaced.
#include <platform/testing.h>

#include <sys/stat.h>

#include <vector>

#include <platform/testing-spooler.h>

using namespace spooler_tests;
using platform::testing::FaultSite;
using platform::testing::ScopedFailNth;

namespace {

constexpr char16_t kPrinter[] = u"Fault Printer";

// Opens the printer with full access, since setting printer data needs administrative rights and
// not just the right to print.
class JobFaults : public OnTestPrinter {
 protected:
  JobFaults() : OnTestPrinter(kPrinter, PRINTER_ALL_ACCESS) {}

  // Asks for the size first and then for the job. It also works after an abort, because a deleted
  // job can still be read by its id.
  DWORD JobStatus(DWORD id) {
    DWORD needed = 0;
    GetJobW(printer_, id, 1, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetJobW(printer_, id, 1, buffer.data(), needed, &needed));
    return reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status;
  }
  // Gives the printer's count of active jobs, which a deleted job no longer belongs to even though
  // GetJobW still finds it.
  DWORD QueuedJobs() {
    DWORD needed = 0;
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed));
    return reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->cJobs;
  }
};

bool HostFileExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

TEST_F(JobFaults, AWriteTheSpoolFileCannotTakeFailsAndTheAbortedJobLeavesNothing) {
  DWORD id = StartDocument(u"Faulted");
  ASSERT_NE(id, 0u) << GetLastError();
  char spoolName[32];
  // The spool file is named after the job id, padded to five digits: job 7 gives "/00007.SPL".
  snprintf(spoolName, sizeof spoolName, "/%05u.SPL", id);
  std::string spoolPath = platform::testing::HostPathOf(u"C:\\WINDOWS\\system32\\spool\\PRINTERS") +
                          spoolName;
  // Checked now so that its absence after the abort means it was removed and not that the path was
  // wrong.
  ASSERT_TRUE(HostFileExists(spoolPath));
  ASSERT_TRUE(StartPagePrinter(printer_));
  {
    // Counting starts here, so "first" is write 1 and passes and "second" is write 2 and fails.
    // The scope ends before AbortPrinter, which therefore runs without the fault.
    ScopedFailNth fault(FaultSite::PrinterWrite, 2);
    EXPECT_TRUE(Write("first"));
    // Starts at 99 so that the 0 checked below must have been set by the failing call.
    DWORD written = 99;
    EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("second"), 6, &written));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_SPOOL_SPACE));
    EXPECT_EQ(written, 0u);
    // Two calls in all: one per WritePrinter, and the failed one was not tried again.
    EXPECT_EQ(fault.Calls(), 2);
  }
  ASSERT_TRUE(AbortPrinter(printer_));
  EXPECT_EQ(JobStatus(id), DWORD(JOB_STATUS_DELETED));
  EXPECT_FALSE(HostFileExists(spoolPath));
  EXPECT_EQ(QueuedJobs(), 0u);
}

TEST_F(JobFaults, PrinterDataThatCannotBeStoredKeepsTheOldValue) {
  DWORD old = 1, fresh = 2;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Setting"), REG_DWORD,
                            reinterpret_cast<BYTE*>(&old), sizeof old),
            DWORD(ERROR_SUCCESS));
  // Fails the first registry write of the call, then the second, and so on, until the call makes
  // fewer writes than the number due to fail. If it made two, rounds 1 and 2 would fail and round
  // 3 would succeed and end the loop.
  for (int failing = 1;; ++failing) {
    ScopedFailNth fault(FaultSite::RegistryWrite, failing);
    DWORD result = SetPrinterDataExW(printer_, u"Sub\\Key", u"Setting", REG_DWORD,
                                     reinterpret_cast<BYTE*>(&fresh), sizeof fresh);
    if (fault.Calls() < failing) {
      EXPECT_EQ(result, DWORD(ERROR_SUCCESS));
      break;
    }
    SCOPED_TRACE(failing);
    EXPECT_EQ(result, DWORD(ERROR_REGISTRY_IO_FAILED));
    DWORD value = 0, type = 0, needed = 0;
    // A failed round must leave no value under the subkey, so the next round starts from the same
    // state.
    EXPECT_EQ(GetPrinterDataExW(printer_, u"Sub\\Key", u"Setting", &type,
                                reinterpret_cast<BYTE*>(&value), sizeof value, &needed),
              DWORD(ERROR_FILE_NOT_FOUND));
  }
  {
    // Now the value exists already, with 1 in it, and the write that would replace it with 2
    // fails.
    ScopedFailNth fault(FaultSite::RegistryWrite, 1);
    EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Setting"), REG_DWORD,
                              reinterpret_cast<BYTE*>(&fresh), sizeof fresh),
              DWORD(ERROR_REGISTRY_IO_FAILED));
  }
  DWORD value = 0, type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Setting"), &type,
                            reinterpret_cast<BYTE*>(&value), sizeof value, &needed),
            DWORD(ERROR_SUCCESS));
  // The earlier success stored its 2 under Sub\Key, a separate place, so this value can still be
  // checked against 1.
  EXPECT_EQ(value, old);
}

}  // namespace
