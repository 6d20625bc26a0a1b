/*
 * Sends print jobs through the winspool calls to a printer whose port is a file, then compares the
 * bytes, the job's status and the printer's job count with what was sent. Output flows to the port
 * while a document is still open, so tests that look at it mid-job first wait with
 * WaitForJobOutput. EndDocPrinter returns once the job has finished printing, so after it the port
 * is read at once. Documents also end by abort, by cancel from this or another process, and by
 * closing the handle, and each way leaves the handle and the job in a different state.
 */
#include <platform/testing.h>

#include <vector>

#include <platform/testing-spooler.h>

#include "base/root-database-internal.h"
#include "spooler/spooler-private.h"

using namespace spooler_tests;

namespace {

constexpr char16_t kPrinter[] = u"Job Printer";
constexpr DWORD kTimeoutMs = 60000;

// The handle asks only for PRINTER_ACCESS_USE, which is enough here to print, to read jobs and to
// cancel one's own.
class Jobs : public OnTestPrinter {
 protected:
  Jobs() : OnTestPrinter(kPrinter, PRINTER_ACCESS_USE) {}

  // Returns the job's id, or 0 with the last error set when the document cannot start. Without an
  // output file the job goes to the printer's port.
  DWORD Start(const char16_t* outputFile = nullptr, const char16_t* datatype = u"RAW") {
    return StartDocument(u"Test document", outputFile, datatype);
  }
  // The strings in the returned structure point into *buffer, so the caller keeps the buffer alive
  // and unchanged while using them. The first call has no room for the job and must fail, giving
  // only the size.
  JOB_INFO_1W Job(DWORD id, std::vector<BYTE>* buffer) {
    DWORD needed = 0;
    EXPECT_FALSE(GetJobW(printer_, id, 1, nullptr, 0, &needed));
    buffer->resize(needed);
    EXPECT_TRUE(GetJobW(printer_, id, 1, buffer->data(), needed, &needed));
    return *reinterpret_cast<JOB_INFO_1W*>(buffer->data());
  }
};

// Bytes of every value, and more than the job's thread sends at once.
std::string TestBytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // 131 is odd, so any 256 bytes in a row hold each value once. Seed 1 starts 1, 132, 7, since 263
  // - 256 = 7. Another seed shifts the pattern, so swapped or repeated blocks show up in a
  // comparison.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) % 256);
  return bytes;
}

TEST_F(Jobs, BytesReachThePortFileByteForByte) {
  DWORD id = Start();
  ASSERT_NE(id, 0u) << GetLastError();
  std::string first = TestBytes(100000, 1), second = TestBytes(70000, 2);
  ASSERT_TRUE(StartPagePrinter(printer_));
  ASSERT_TRUE(Write(first));
  ASSERT_TRUE(EndPagePrinter(printer_));
  ASSERT_TRUE(StartPagePrinter(printer_));
  ASSERT_TRUE(Write(second));
  ASSERT_TRUE(EndPagePrinter(printer_));
  ASSERT_TRUE(EndDocPrinter(printer_));
  // Read without waiting, which holds only because EndDocPrinter does not return before the job is
  // printed.
  EXPECT_EQ(platform::testing::ReadPort(kPortName), first + second);

  std::vector<BYTE> buffer;
  JOB_INFO_1W info = Job(id, &buffer);
  EXPECT_EQ(info.Status, DWORD(JOB_STATUS_PRINTED));
  // Pages are counted from the two StartPagePrinter and EndPagePrinter pairs, whatever amount of
  // data they hold.
  EXPECT_EQ(info.TotalPages, 2u);
  EXPECT_EQ(info.PagesPrinted, 2u);
  EXPECT_EQ(std::u16string(info.pDocument), u"Test document");
  EXPECT_EQ(std::u16string(info.pPrinterName), kPrinter);
  EXPECT_EQ(std::u16string(info.pDatatype), u"RAW");

  // The next job replaces what the port file held.
  ASSERT_NE(Start(), 0u);
  // Written without a page: an open document is enough for WritePrinter.
  ASSERT_TRUE(Write("second job"));
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(platform::testing::ReadPort(kPortName), "second job");
}

TEST_F(Jobs, DataWrittenMidJobReachesThePortBeforeTheJobEnds) {
  DWORD id = Start();
  ASSERT_NE(id, 0u);
  std::string early = TestBytes(5000, 3);
  ASSERT_TRUE(Write(early));
  // The job's output runs apart from the writes, so the port may lag behind Write until this
  // returns.
  ASSERT_TRUE(platform::WaitForJobOutput(id, early.size(), kTimeoutMs));
  EXPECT_EQ(platform::testing::ReadPort(kPortName), early);

  std::vector<BYTE> buffer;
  JOB_INFO_1W info = Job(id, &buffer);
  // Both flags are set together: the document is still open for writing while its first bytes are
  // already printed.
  EXPECT_TRUE(info.Status & JOB_STATUS_SPOOLING);
  EXPECT_TRUE(info.Status & JOB_STATUS_PRINTING);
  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &needed, &returned));
  std::vector<BYTE> jobs(needed);
  ASSERT_TRUE(EnumJobsW(printer_, 0, 10, 1, jobs.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 1u);
  EXPECT_EQ(reinterpret_cast<JOB_INFO_1W*>(jobs.data())->JobId, id);

  ASSERT_TRUE(Write("late"));
  ASSERT_TRUE(EndDocPrinter(printer_));
  // Later data is added to what the port already received; only a new job replaces it.
  EXPECT_EQ(platform::testing::ReadPort(kPortName), early + "late");
}

TEST_F(Jobs, AbortStopsTheJobWithNothingAfterIt) {
  DWORD id = Start();
  ASSERT_NE(id, 0u);
  std::string before = TestBytes(3000, 4);
  ASSERT_TRUE(Write(before));
  // Makes sure the 3000 bytes are out before the abort, so the port's content afterwards is
  // certain.
  ASSERT_TRUE(platform::WaitForJobOutput(id, before.size(), kTimeoutMs));
  ASSERT_TRUE(AbortPrinter(printer_));
  DWORD written = 99;
  EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("after"), 5, &written));
  // After an abort the handle has no document at all, so the error is the one for a write without
  // StartDocPrinterW. A cancelled document gives ERROR_PRINT_CANCELLED instead.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_STARTDOC));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(platform::testing::ReadPort(kPortName), before);
  std::vector<BYTE> buffer;
  EXPECT_EQ(Job(id, &buffer).Status, DWORD(JOB_STATUS_DELETED));
  // There is no document left to end, unlike after a cancel, where EndDocPrinter still succeeds.
  EXPECT_FALSE(EndDocPrinter(printer_));
}

TEST_F(Jobs, ThePrintersJobCountLeavesOutPrintedJobs) {
  auto jobCount = [this] {
    DWORD needed = 0;
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed));
    return reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->cJobs;
  };
  for (int printed = 0; printed < 2; ++printed) {
    ASSERT_NE(Start(), 0u);
    ASSERT_TRUE(Write("printed"));
    ASSERT_TRUE(EndDocPrinter(printer_));
  }
  EXPECT_EQ(jobCount(), 0u);
  ASSERT_NE(Start(), 0u);
  // A job counts from its start, before anything is written to it.
  EXPECT_EQ(jobCount(), 1u);
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(jobCount(), 0u);
  // An aborted job is no longer active either.
  ASSERT_NE(Start(), 0u);
  ASSERT_TRUE(Write("aborted"));
  EXPECT_EQ(jobCount(), 1u);
  ASSERT_TRUE(AbortPrinter(printer_));
  EXPECT_EQ(jobCount(), 0u);
  // A job another process starts counts at once, though this process read the count before.
  EXPECT_EQ(jobCount(), 0u);
  // The child starts a document and exits without ending it. Its exit code tells the failures
  // apart: 1 for opening the printer, 2 for starting the document.
  ASSERT_EQ(platform::testing::RunInChildProcess([] {
              HANDLE printer = nullptr;
              if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr)) return 1;
              DOC_INFO_1W document{const_cast<LPWSTR>(u"Left running"), nullptr,
                                   const_cast<LPWSTR>(u"RAW")};
              return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&document)) ? 0 : 2;
            }),
            0);
  // The count read just before was 0, so a value kept in this process from then would fail here.
  EXPECT_EQ(jobCount(), 1u);
}

// A printer's jobs stay listed once printed, so the count must not read through them all.
TEST_F(Jobs, ThePrintersJobCountReadsTheIndexOfActiveJobs) {
  std::string plan;
  platform::WithRootDatabase([&](sqlite3* db) {
    // Explains the query text the spooler itself declares and not a copy, so a change to the query
    // is tested too.
    platform::Statement explain(
        db, (std::string("EXPLAIN QUERY PLAN ") + platform::spooler::kActiveJobCountQuery).c_str());
    explain.Bind(1, std::string("JOB PRINTER"));
    while (explain.Step() == SQLITE_ROW) plan += explain.Text(3) + "\n";
    return true;
  });
  // SQLite names the index it will use in the plan's detail text. A plan that scans the table
  // would lack the name, and the plan is printed on failure.
  EXPECT_NE(plan.find("spool_jobs_active"), std::string::npos) << plan;
}

TEST_F(Jobs, CancelFromAnotherProcessStopsTheJob) {
  DWORD id = Start();
  ASSERT_NE(id, 0u);
  std::string before = TestBytes(2000, 5);
  ASSERT_TRUE(Write(before));
  ASSERT_TRUE(platform::WaitForJobOutput(id, before.size(), kTimeoutMs));
  // The child returns 0 when its cancel went through, so the job is already cancelled when the
  // next write is made.
  ASSERT_EQ(CancelInChildProcess(kPrinter, id), 0);
  DWORD written = 99;
  EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("after"), 5, &written));
  // The document is still open on this handle, and its calls report the cancel until EndDocPrinter
  // closes it.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(StartPagePrinter(printer_));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
  // Succeeds even though the job was cancelled, and adds nothing to the port.
  EXPECT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(platform::testing::ReadPort(kPortName), before);
  std::vector<BYTE> buffer;
  EXPECT_EQ(Job(id, &buffer).Status, DWORD(JOB_STATUS_DELETED));
}

TEST_F(Jobs, ACancelInThisProcessStopsTheNextCallAtOnce) {
  DWORD id = Start();
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(Write("before"));
  // Nothing waits for output before this cancel, so how much of "before" reached the port is not
  // fixed and the test does not check it.
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_CANCEL));
  DWORD written = 99;
  EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("after"), 5, &written));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
  EXPECT_EQ(written, 0u);
  EXPECT_TRUE(EndDocPrinter(printer_));
  std::vector<BYTE> buffer;
  EXPECT_EQ(Job(id, &buffer).Status, DWORD(JOB_STATUS_DELETED));
}

TEST_F(Jobs, TheRowCountsEveryPageAndByteOnceTheJobEnds) {
  // Writes of a few bytes and of more than the counts' step, on three pages.
  DWORD id = Start();
  ASSERT_NE(id, 0u);
  size_t total = 0;
  for (size_t size : {size_t{7}, size_t{70000}, size_t{1}}) {
    ASSERT_TRUE(StartPagePrinter(printer_));
    for (int write = 0; write < 3; ++write) ASSERT_TRUE(Write(TestBytes(size, unsigned(write))));
    ASSERT_TRUE(EndPagePrinter(printer_));
    // Three writes per page give 3 * (7 + 70000 + 1) = 210024 bytes in the end.
    total += 3 * size;
  }
  ASSERT_TRUE(EndDocPrinter(printer_));
  platform::spooler::JobRow row;
  // Reads the stored row directly, because JOB_INFO_1W has no byte counts.
  ASSERT_TRUE(platform::spooler::ReadJobRow(id, &row));
  EXPECT_EQ(row.pages, 3u);
  // Spooled and printed bytes must both be exact at the end, including the small writes that alone
  // would not reach the counts' step.
  EXPECT_EQ(row.bytesSpooled, total);
  EXPECT_EQ(row.bytesPrinted, total);
  EXPECT_EQ(platform::testing::ReadPort(kPortName).size(), total);
}

TEST_F(Jobs, JobsOnOnePortPrintOneAfterAnother) {
  DWORD first = Start();
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(Write("first-"));
  // Once its six bytes are out, the first job surely holds the port before the second one starts.
  ASSERT_TRUE(platform::WaitForJobOutput(first, 6, kTimeoutMs));

  HANDLE other = OpenTestPrinter(kPrinter, PRINTER_ACCESS_USE);
  ASSERT_NE(other, nullptr);
  DOC_INFO_1W info{const_cast<LPWSTR>(u"Second"), nullptr, nullptr};
  DWORD second = StartDocPrinterW(other, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(second, 0u);
  DWORD written = 0;
  // The second job can be written to while it waits: its data is spooled, and only its printing is
  // held back.
  ASSERT_TRUE(WritePrinter(other, const_cast<char*>("second"), 6, &written));
  // The port belongs to the first job until it ends.
  EXPECT_EQ(platform::testing::ReadPort(kPortName), "first-");
  ASSERT_TRUE(Write("job"));
  ASSERT_TRUE(EndDocPrinter(printer_));
  // The second document is ended after the first because it cannot print until the first one gives
  // up the port.
  ASSERT_TRUE(EndDocPrinter(other));
  EXPECT_EQ(platform::testing::ReadPort(kPortName), "second");
  std::vector<BYTE> buffer;
  // The first job counts as printed although the second has since replaced its bytes in the port
  // file.
  EXPECT_EQ(Job(first, &buffer).Status, DWORD(JOB_STATUS_PRINTED));
  ClosePrinter(other);
}

TEST_F(Jobs, OutputFileTakesTheDocumentInsteadOfThePort) {
  ASSERT_NE(Start(u"C:\\Documents and Settings\\User\\My Documents\\out.prn"), 0u);
  ASSERT_TRUE(Write("to the file"));
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(platform::testing::ReadHostFile(platform::testing::HostPathOf(
                u"C:\\Documents and Settings\\User\\My Documents\\out.prn")),
            "to the file");
  // The port file stays empty, so the output file replaces the port and is not a second copy.
  EXPECT_EQ(platform::testing::ReadPort(kPortName), "");
}

// Jobs with output files of their own print at the same time, each into its own file, and the
// port is no part of them.
TEST_F(Jobs, JobsWithTheirOwnOutputFilesPrintAtTheSameTime) {
  const char16_t kFirst[] = u"C:\\WINDOWS\\Temp\\first.prn";
  const char16_t kSecond[] = u"C:\\WINDOWS\\Temp\\second.prn";
  DWORD first = Start(kFirst);
  ASSERT_NE(first, 0u) << GetLastError();
  HANDLE other = OpenTestPrinter(kPrinter, PRINTER_ACCESS_USE);
  ASSERT_NE(other, nullptr);
  DOC_INFO_1W info{const_cast<LPWSTR>(u"Second"), const_cast<LPWSTR>(kSecond), nullptr};
  DWORD second = StartDocPrinterW(other, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(second, 0u) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(other, const_cast<char*>("second"), 6, &written));
  ASSERT_TRUE(Write("first"));
  // Neither waits for the other.
  EXPECT_TRUE(platform::WaitForJobOutput(second, 6, kTimeoutMs));
  EXPECT_TRUE(platform::WaitForJobOutput(first, 5, kTimeoutMs));
  // Here the second document may end first, since it does not depend on the first one finishing.
  ASSERT_TRUE(EndDocPrinter(other));
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(platform::testing::ReadHostFile(platform::testing::HostPathOf(kFirst)), "first");
  EXPECT_EQ(platform::testing::ReadHostFile(platform::testing::HostPathOf(kSecond)), "second");
  EXPECT_EQ(platform::testing::ReadPort(kPortName), "");
  ClosePrinter(other);
}

TEST_F(Jobs, DocumentCallsCheckTheirState) {
  EXPECT_EQ(Start(nullptr, u"EMF"), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATATYPE));
  DWORD written = 0;
  // The refused start left no document behind, so the write fails as if none had been tried.
  EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("x"), 1, &written));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_STARTDOC));
  // The datatype is compared without regard to case, so "raw" is accepted like "RAW".
  ASSERT_NE(Start(nullptr, u"raw"), 0u);
  // A handle holds one document at a time. The refused second start does not disturb the open one,
  // which still takes "closed" below.
  EXPECT_EQ(Start(), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_STATE));
  // Closing the handle ends the document.
  ASSERT_TRUE(Write("closed"));
  ASSERT_TRUE(ClosePrinter(printer_));
  EXPECT_EQ(platform::testing::ReadPort(kPortName), "closed");
  // Opens the printer again so that printer_ does not hold a closed handle when the test ends.
  printer_ = OpenTestPrinter(kPrinter, PRINTER_ACCESS_USE);
}

}  // namespace
