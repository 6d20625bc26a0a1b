// VelmarS's hooks on a job whose writes reach the port: the tagged-or-plain decision, the cancel
// mark swallowed by VelmarU, the module without a UI DLL and the hooks' handles.
#include "splstream/testing/stream-fixture.h"

#include <unistd.h>

namespace stream_tests {
namespace {

// The explicit length of 10 keeps the trailing NUL, which is part of the mark: nine letters plus
// one byte. Built from the literal alone, the string would stop at the NUL and equal the "without
// the NUL" cases below, which must print.
const std::string kCancelMark("CancelJob\0", 10);

TEST_F(StreamJob, PlainJobsPassUnchangedHoweverTheirWritesSplit) {
  std::string wrongMagic = Record(15, 3, "abc");
  // Only the first header is spoilt; the record after it is well formed. Both must still reach the
  // port byte for byte, because the first header decides for the whole job.
  wrongMagic[8] = '\xD2';  // 0xADD2
  const std::string plain[] = {"hello world", wrongMagic + JobData("xyz"),
                               std::string(5000, 'p') + "end", "x"};
  // The single byte is shorter than a record header, so it must come out although no whole header
  // ever arrives.
  ExpectPortsHoweverSplit({{"eleven bytes", plain[0], plain[0]},
                           {"a header of another magic, then tagged records", plain[1], plain[1]},
                           {"text", plain[2], plain[2]},
                           {"a single byte", plain[3], plain[3]}});
}

TEST_F(StreamJob, AnEmptyJobSendsNothing) { EXPECT_EQ(PrintPieces({}), ""); }

TEST_F(StreamJob, TheCancelMarkAsTheFirstJobDataSwallowsTheJob) {
  // The mark counts only at the very start of the job's data, whether tagged or plain. An empty
  // first record does not use up that chance, but any earlier byte does: "first" followed by the
  // mark prints both, NUL included.
  ExpectPortsHoweverSplit({
      {"tagged, first job data", JobData(kCancelMark + "page") + JobData("more"), ""},
      {"tagged, after an empty job-data header", Record(15, 0) + JobData(kCancelMark), ""},
      {"tagged, without the NUL", JobData("CancelJob") + JobData("x"), "CancelJobx"},
      {"tagged, in later job data", JobData("first") + JobData(kCancelMark), "first" + kCancelMark},
      {"plain, first bytes", kCancelMark + "page", ""},
      {"plain, the mark alone", kCancelMark, ""},
      {"plain, without the NUL", "CancelJob and more", "CancelJob and more"},
      {"plain, later", "page " + kCancelMark, "page " + kCancelMark},
  });
}

TEST_F(StreamJob, PagesSucceedAndBadHandlesAreRefused) {
  HANDLE job = StartJob();
  EXPECT_TRUE(startPage_(job));
  EXPECT_TRUE(endPage_(job));
  // Starting from 7 shows that the refused write itself stores the 0 checked below; clearing the
  // last error does the same for the error code.
  DWORD written = 7;
  SetLastError(0);
  EXPECT_FALSE(write_(nullptr, const_cast<char*>("abc"), 3, &written));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(startPage_(nullptr));
  // These hooks return nothing, so the check is that null is tolerated and that the open job can
  // still be finished afterwards.
  close_(nullptr);
  endDoc_(nullptr);
  abort_(nullptr);
  EXPECT_EQ(FinishJob(job), "");
}

TEST_F(StreamJob, AnAbortedJobSendsNoMore) {
  HANDLE job = StartJob();
  ASSERT_TRUE(WritePieces(job, {JobData("sent"), JobData("held")}));
  abort_(job);
  close_(job);
  EXPECT_TRUE(AbortPrinter(printer_));
}

TEST_F(StreamJob, TheModuleRecordNamesTheModule) {
  auto moduleInfo = Find<const char* const* (*)()>("ModuleInfo");
  ASSERT_NE(moduleInfo, nullptr);
  const char* const* record = moduleInfo();
  EXPECT_STREQ(record[0], "Module: User Mode Printer Driver");
  EXPECT_STREQ(record[1],
               "Version: Ostrin PCL5 DDK: ER 3.7.3.48  User Mode Render DLL: ER 3.0.0.3 Time "
               "Stamp: 15:27:04 May 18 2005");
  EXPECT_EQ(record[2], nullptr);
}

// The module whose string 1000 is the placeholder name binds no UI DLL: every write goes to the
// spooler's WritePrinter, so nothing swallows the cancel mark, and ending or aborting succeeds.
class StreamJobWithoutUi : public StreamJob {
 protected:
  void SetUp() override {
    spooler_tests::AddTestPrinter(kPrinterName);
    printer_ = spooler_tests::OpenTestPrinter(kPrinterName, PRINTER_ALL_ACCESS);
    ASSERT_NE(printer_, nullptr);
    // The link must exist before LoadHooks is given its path. symlink fails if the name is already
    // taken, which stops the set-up here.
    ASSERT_EQ(symlink(VELMAR_SPLSTREAM_NO_UI_FIXTURE, HostFile(kVelmarSNoUI).c_str()), 0);
    LoadHooks(kVelmarSNoUI);
  }
};

TEST_F(StreamJobWithoutUi, WritesGoToTheSpooler) {
  for (const NamedSplitter& splitter : kSplitters) {
    SCOPED_TRACE(splitter.name);
    // Records are still unwrapped without a UI DLL: the port gets the mark's ten bytes and then
    // "pd", with no headers.
    EXPECT_EQ(PrintPieces(splitter.split(JobData(kCancelMark) + Record(16, 2, "pd"))),
              kCancelMark + "pd");
    EXPECT_EQ(PrintPieces(splitter.split(kCancelMark)), kCancelMark);
  }
  HANDLE job = StartJob();
  ASSERT_TRUE(WritePieces(job, {JobData("abc")}));
  abort_(job);
  close_(job);
  EXPECT_TRUE(AbortPrinter(printer_));
}

}  // namespace
}  // namespace stream_tests
