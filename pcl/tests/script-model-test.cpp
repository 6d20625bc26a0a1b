// The model's own scripts run by the interpreter: the job header of set 0, the page start of set 2,
// the page end of set 3 and the job end of set 1 on default jobs of each model, and settings that
// change them; then whole jobs of empty pages through the core's job and page calls.
#include <gtest/gtest.h>

#include <string>

#include "pcl/testing/job-fixture.h"
#include "pcl/testing/model-streams.h"
#include "pcl/tests/script-fixture.h"

namespace {

using namespace model_streams;
using script_tests::ScriptDevice;

std::string JobStart(ScriptDevice& device) {
  device.Forget();
  device->pdev.languageMode = LANG_RAW;  // as a new device starts
  EXPECT_TRUE(RunCommandSequence(device.get(), GetCommandSequence(device.instance(), 0)));
  return device.Written();
}

// The settings a case of the job tests chooses.
struct JobChoices {
  LONG duplex, copies, jobType, macroMode, paperDest;
};

void Choose(const JobChoices& choices, CompleteDevmode* settings) {
  settings->iDuplex = choices.duplex;
  settings->iCopies = choices.copies;
  settings->JobType = choices.jobType;
  settings->iMacroMode = choices.macroMode;
  settings->iPaperDest = choices.paperDest;
}

struct JobCase {
  const char* name;
  JobChoices choices;
  std::string expected;
};

TEST(ModelScripts, JobStartOfEachModel) {
  const JobCase cases[] = {
      {"default job: no OUTBIN line", {0, 1, 0, 0, 0}, ExpectedJobStart(kSimplex, "")},
      {"long-edge duplex", {1, 1, 0, 0, 0}, ExpectedJobStart(kLongEdgeDuplex, "")},
      {"5 copies, job type 1", {0, 5, 1, 0, 0}, ExpectedJobStart(kSimplex, "@PJL SET QTY=5\r\n")},
      {"5 copies, job type 0", {0, 5, 0, 0, 0}, ExpectedJobStart(kSimplex, "")},
      {"macro mode 1", {0, 5, 1, 1, 0}, ""},
      {"output bin 5",
       {0, 1, 0, 0, 5},
       ExpectedJobStart(kSimplex, "", "@PJL SET OUTBIN=OPTIONALOUTPUTBIN1\r\n")},
  };
  for (int model = 0; model < 3; ++model)
    for (const JobCase& test : cases) {
      SCOPED_TRACE(testing::Message() << "model " << model << ", " << test.name);
      ScriptDevice device(model);
      Choose(test.choices, device.settings());
      EXPECT_EQ(JobStart(device), test.expected);
    }
}

// Runs script set `set` of the device's model from PCL mode, as page and job control do after a
// page's output.
std::string RunSet(ScriptDevice& device, int set) {
  device.Forget();
  device->pdev.languageMode = LANG_PCL;
  EXPECT_TRUE(RunCommandSequence(device.get(), GetCommandSequence(device.instance(), set)));
  return device.Written();
}

TEST(ModelScripts, PageStartOfEachModel) {
  struct Case {
    const char* name;
    LONG copies, jobType;
    std::string copiesCommand;
  } cases[] = {
      {"default job", 1, 0, "\x1b&l1X"},
      {"5 copies, job type 1: the job header counts them", 5, 1, "\x1b&l1X"},
      {"5 copies, job type 0: the printer counts them", 5, 0, "\x1b&l5X"},
  };
  for (int model = 0; model < 3; ++model)
    for (const Case& test : cases) {
      SCOPED_TRACE(testing::Message() << "model " << model << ", " << test.name);
      ScriptDevice device(model);
      CompleteDevmode* settings = device.settings();
      settings->iCopies = test.copies;
      settings->JobType = test.jobType;
      ASSERT_EQ(settings->iPaperSize, 3);  // letter
      ASSERT_EQ(device->pdev.pageCounter, 0);
      EXPECT_EQ(RunSet(device, 2), ExpectedFirstPageStart(test.copiesCommand));
      // Page control keeps this page's settings as the previous page's and counts the page.
      memcpy(device.previous(), settings, device->pdev.cbSettings);
      device->pdev.pageCounter = 1;
      device->pdev.languageMode = LANG_HPGL2;
      device.Forget();
      EXPECT_TRUE(RunCommandSequence(device.get(), GetCommandSequence(device.instance(), 2)));
      // The later page starts with the return to PCL from the HP-GL/2 of page one.
      EXPECT_EQ(device.Written(), "\x1b%0A" + ExpectedLaterPageStart(test.copiesCommand));
    }
}

TEST(ModelScripts, JobEndAndPageEndOfEachModel) {
  struct Case {
    const char* name;
    LONG macroMode;
    std::string jobEnd, pageEnd;
  } cases[] = {
      {"plain job", 0, kJobEnd, kPageEnd},
      // The macro file is closed (job operation 2, a tagged record only) and no page is ejected.
      {"macro mode 1", 1, "", ""},
  };
  for (int model = 0; model < 3; ++model)
    for (const Case& test : cases) {
      SCOPED_TRACE(testing::Message() << "model " << model << ", " << test.name);
      ScriptDevice device(model);
      device.settings()->iMacroMode = test.macroMode;
      EXPECT_EQ(RunSet(device, 3), test.pageEnd);
      EXPECT_EQ(RunSet(device, 1), test.jobEnd);
    }
}

// A job of `pages` empty pages through the core's document and page calls, untagged: everything
// the spooler received.
std::string PrintEmptyPages(job_tests::JobDevice& job, int pages) {
  EXPECT_TRUE(pdlStartDoc(job.surface(), const_cast<LPWSTR>(u"Report"), 1));
  for (int page = 0; page < pages; ++page) {
    EXPECT_TRUE(pdlStartPage(job.surface()));
    EXPECT_TRUE(pdlSendPage(job.surface()));
  }
  EXPECT_TRUE(pdlEndDoc(job.surface(), 0));
  return job.TakeWritten();
}

TEST(ModelScripts, WholeJobsOfEmptyPagesOfEachModel) {
  const std::string defaultStart = ExpectedJobStart(kSimplex, "");
  const JobCase cases[] = {
      {"default job: no OUTBIN line, the second page omits its unchanged steps",
       {0, 1, 0, 0, 0},
       ExpectedEmptyPagesJob(defaultStart, "\x1b&l1X", 2)},
      {"long-edge duplex",
       {1, 1, 0, 0, 0},
       ExpectedEmptyPagesJob(ExpectedJobStart(kLongEdgeDuplex, ""), "\x1b&l1X", 2)},
      {"5 copies, job type 1: counted in the job header",
       {0, 5, 1, 0, 0},
       ExpectedEmptyPagesJob(ExpectedJobStart(kSimplex, "@PJL SET QTY=5\r\n"), "\x1b&l1X", 2)},
      {"5 copies, job type 0: counted by every page",
       {0, 5, 0, 0, 0},
       ExpectedEmptyPagesJob(defaultStart, "\x1b&l5X", 2)},
      {"output bin 5",
       {0, 1, 0, 0, 5},
       ExpectedEmptyPagesJob(ExpectedJobStart(kSimplex, "",
                                              "@PJL SET OUTBIN=OPTIONALOUTPUTBIN1\r\n"),
                             "\x1b&l1X", 2)},
      // No job header, page set-up or job end: the first page opens the macro file (a record of
      // a tagged stream only) for its comment, and nothing after the first page is sent.
      {"macro mode 1", {0, 1, 0, 1, 0}, "\x1b%0BCOM\"Report (600 dpi)\"\x1b%0A"},
  };
  for (int model = 0; model < 3; ++model)
    for (const JobCase& test : cases) {
      SCOPED_TRACE(testing::Message() << "model " << model << ", " << test.name);
      job_tests::JobDevice job(model);
      ASSERT_EQ(job.settings()->iPaperSize, 3);  // letter
      Choose(test.choices, job.settings());
      EXPECT_EQ(PrintEmptyPages(job, 2), test.expected);
    }
}

}  // namespace
