// A small job from CreateDCW to the port under injected faults: a first run counts the calls the
// job makes at a site, then the job runs again with each of them failing in turn (a few hundred
// runs in all, a few seconds). Whatever fails, the application learns it from the call that
// failed, the job ends aborted (never reported as printed), no spool file and no job stay behind,
// the port holds no more than the start of the job's bytes, and the engine memory the job took is
// freed. A job that reports success printed the bytes of the run without a fault, except where
// the PCL core may leave out what it has no memory for.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <dirent.h>

#include <cstdio>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <platform/engine.h>
#include <platform/root.h>
#include <platform/testing.h>

#include "settings/model/model-data.h"
#include "printerui/testing/driver-fixture.h"

namespace {

using platform::testing::FaultSite;
using platform::testing::FaultSweep;
using platform::testing::ReadHostFile;
using platform::testing::SweepFaultSite;

constexpr char16_t kPrinter[] = u"Fault Desk";
constexpr char16_t kSpoolDirectory[] = u"C:\\WINDOWS\\system32\\spool\\PRINTERS";

std::string PortFile() { return platform::RootDirectory() + "/port.prn"; }

// The spool files the spooler holds now.
std::vector<std::string> SpoolFiles() {
  std::vector<std::string> files;
  std::string directory = platform::testing::HostPathOf(kSpoolDirectory);
  if (DIR* listing = opendir(directory.c_str())) {
    while (dirent* entry = readdir(listing)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") files.push_back(name);
    }
    closedir(listing);
  }
  return files;
}

// What a run of the job left: whether every call succeeded, else the last error of the first
// call that failed; the job's status; the port file; the printer's queued jobs.
struct JobRun {
  bool succeeded = true;
  DWORD error = ERROR_SUCCESS;
  const char* failedCall = "";
  DWORD jobId = 0;
  DWORD jobStatus = 0;
  DWORD queuedJobs = 0;
  std::string port;
};

DWORD PrinterJobCount(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return ~0u;
  return reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->cJobs;
}

DWORD JobStatus(HANDLE printer, DWORD id) {
  DWORD needed = 0;
  GetJobW(printer, id, 1, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (!GetJobW(printer, id, 1, buffer.data(), needed, &needed)) return ~0u;
  return reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status;
}

// One page with a line of text and a box, as an application prints it: the first call that fails
// ends the job with AbortDoc.
JobRun PrintSmallJob() {
  JobRun run;
  std::remove(PortFile().c_str());
  auto failed = [&](const char* call) {
    if (!run.succeeded) return;
    run.succeeded = false;
    run.error = GetLastError();
    run.failedCall = call;
  };
  SetLastError(ERROR_SUCCESS);
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
  if (!dc) {
    failed("CreateDCW");
  } else {
    DOCINFOW document{sizeof(DOCINFOW), u"Fault sweep", nullptr, nullptr, 0};
    int job = StartDocW(dc, &document);
    if (job <= 0) {
      failed("StartDocW");
    } else {
      run.jobId = DWORD(job);
      if (StartPage(dc) <= 0) {
        failed("StartPage");
      } else {
        if (!TextOutW(dc, 300, 300, u"Fault", 5)) failed("TextOutW");
        if (run.succeeded && !Rectangle(dc, 300, 600, 1200, 900)) failed("Rectangle");
        if (run.succeeded && EndPage(dc) <= 0) failed("EndPage");
      }
      if (run.succeeded && EndDoc(dc) <= 0) failed("EndDoc");
      if (!run.succeeded) AbortDoc(dc);
    }
    if (!DeleteDC(dc)) failed("DeleteDC");
  }
  run.port = ReadHostFile(PortFile());
  HANDLE printer = driver_tests::OpenModelPrinter(kPrinter, PRINTER_ACCESS_USE);
  if (printer) {
    if (run.jobId) run.jobStatus = JobStatus(printer, run.jobId);
    run.queuedJobs = PrinterJobCount(printer);
    ClosePrinter(printer);
  }
  return run;
}

std::map<ULONG, size_t> PoolBlocksByTag() {
  std::map<ULONG, size_t> blocks;
  for (const auto& usage : platform::engine::LivePoolAllocations())
    blocks[usage.tag] = usage.blocks;
  return blocks;
}

// The sites a job's calls reach. GDI's calls document a failure by their result alone; the last
// error they leave must still name one. The PCL core answers a refused allocation of its own heap
// by leaving out what it could not hold where it can (a clip span, a cached glyph), so after one
// the job's bytes are not compared with the reference's.
struct Site {
  const char* name;
  FaultSite site;
  bool sameBytesUnlessFailed;
};

const Site kSites[] = {
    {"printer write", FaultSite::PrinterWrite, true},
    {"engine memory", FaultSite::EngineAllocation, true},
    {"core heap", FaultSite::CoreHeapAllocation, false},
    {"heap", FaultSite::HeapAllocation, true},
    {"global memory", FaultSite::GlobalAllocation, true},
};

class PrintJobFaults : public testing::Test {
 protected:
  static void SetUpTestSuite() { driver_tests::AddModelPrinter(kPrinter, kModelTable[0].name); }
};

TEST_F(PrintJobFaults, EachFailingCallAbortsTheJobAndLeavesNothingHalfDone) {
  // Two runs without a fault: the second shows what a job leaves once the modules' first-use
  // state exists, and its bytes are the job's.
  PrintSmallJob();
  JobRun reference = PrintSmallJob();
  ASSERT_TRUE(reference.succeeded) << reference.failedCall << " " << reference.error;
  ASSERT_EQ(reference.jobStatus & JOB_STATUS_PRINTED, DWORD(JOB_STATUS_PRINTED));
  ASSERT_FALSE(reference.port.empty());
  const std::map<ULONG, size_t> pool = PoolBlocksByTag();

  for (const Site& site : kSites) {
    SCOPED_TRACE(site.name);
    JobRun run;
    FaultSweep sweep;
    sweep.job = [&] { run = PrintSmallJob(); };
    sweep.counted = [&](int) {
      ASSERT_TRUE(run.succeeded);
      ASSERT_TRUE(run.port == reference.port);
    };
    sweep.check = [&](int) {
      EXPECT_TRUE(SpoolFiles().empty());
      EXPECT_EQ(run.queuedJobs, 0u);
      EXPECT_EQ(PoolBlocksByTag(), pool);
      if (run.succeeded) {
        // The failure was one the job could do without.
        EXPECT_EQ(run.jobStatus & JOB_STATUS_PRINTED, DWORD(JOB_STATUS_PRINTED));
        if (site.sameBytesUnlessFailed) {
          EXPECT_TRUE(run.port == reference.port) << run.port.size() << " bytes printed";
        }
        return;
      }
      EXPECT_NE(run.error, DWORD(ERROR_SUCCESS)) << run.failedCall;
      if (run.jobId) {
        EXPECT_EQ(run.jobStatus & JOB_STATUS_PRINTED, 0u) << run.failedCall;
      }
      if (site.sameBytesUnlessFailed) {
        EXPECT_TRUE(reference.port.compare(0, run.port.size(), run.port) == 0)
            << run.failedCall << ": " << run.port.size() << " bytes reached the port";
      }
    };
    int calls = SweepFaultSite(site.site, sweep);
    printf("[ sweep    ] %s: %d calls\n", site.name, calls);
  }
}

}  // namespace
