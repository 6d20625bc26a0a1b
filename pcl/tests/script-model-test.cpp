// The model's own scripts run by the interpreter: the job header of set 0, the page start of set 2,
// the page end of set 3 and the job end of set 1 on default jobs of each model, and settings that
// change them.
#include <gtest/gtest.h>

#include <string>

#include "pcl/tests/script-fixture.h"

namespace {

using script_tests::ScriptDevice;

std::string JobStart(ScriptDevice& device) {
  device.Forget();
  device->pdev.languageMode = LANG_RAW;  // as a new device starts
  EXPECT_TRUE(RunCommandSequence(device.get(), GetCommandSequence(device.instance(), 0)));
  return device.Written();
}

// Steps 3-21 of the job start for a default job; `duplex`, `outbin` and `qty` are the lines of
// steps 10, 17 and 18.
std::string ExpectedJobStart(const std::string& duplex, const std::string& qty,
                             const std::string& outbin = "") {
  return "\x1b%-12345X"
         "@PJL COMMENT QPJL,WINNT4.0,PCL5E,1.3.0.0,GRAYSCALE\r\n"
         "@PJL COMMENT OTHER=\"03000101000000000001000100000000\"\r\n"
         "@PJL SET HOSTCHARSET=\"iso-8859-1\"\r\n"
         "@PJL SET DISPCHARSET=\"iso-8859-1\"\r\n"
         "@PJL SET TABPOSITION=OFF\r\n"
         "@PJL SET TABSTOCKSHIFTPRINT=OFF\r\n"
         "@PJL SET ORIENTATION=PORTRAIT\r\n" +
         duplex +
         "@PJL SET SMOOTHING=OFF\r\n"
         "@PJL SET RESOLUTION=600\r\n"
         "@PJL SET BITSPERDOT=1\r\n"
         "@PJL SET EDGETOEDGE=NO\r\n"
         "@PJL SET STAPLE=OFF\r\n"
         "@PJL SET PUNCH=OFF\r\n"
         "@PJL SET FOLD=OFF\r\n" +
         outbin + qty +
         "@PJL SET AUTOTRAYCHANGE=ON\r\n"
         "@PJL SET JOBOFFSET=OFF\r\n"
         "@PJL SET ECONOMODE=OFF\r\n"
         "@PJL SET MEDIATYPE = PLAINORRECYCLED\r\n"
         "@PJL ENTER LANGUAGE=PCL\n"
         "\x1b"
         "E";
}

TEST(ModelScripts, JobStartOfEachModel) {
  struct Case {
    const char* name;
    LONG duplex, copies, jobType, macroMode, paperDest;
    std::string expected;
  } cases[] = {
      {"default job: no OUTBIN line", 0, 1, 0, 0, 0, ExpectedJobStart("@PJL SET DUPLEX=OFF\r\n", "")},
      {"long-edge duplex", 1, 1, 0, 0, 0,
       ExpectedJobStart("@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n", "")},
      {"5 copies, job type 1", 0, 5, 1, 0, 0,
       ExpectedJobStart("@PJL SET DUPLEX=OFF\r\n", "@PJL SET QTY=5\r\n")},
      {"5 copies, job type 0", 0, 5, 0, 0, 0, ExpectedJobStart("@PJL SET DUPLEX=OFF\r\n", "")},
      {"macro mode 1", 0, 5, 1, 1, 0, ""},
      {"output bin 5", 0, 1, 0, 0, 5,
       ExpectedJobStart("@PJL SET DUPLEX=OFF\r\n", "", "@PJL SET OUTBIN=OPTIONALOUTPUTBIN1\r\n")},
  };
  for (int model = 0; model < 3; ++model)
    for (const Case& test : cases) {
      SCOPED_TRACE(testing::Message() << "model " << model << ", " << test.name);
      ScriptDevice device(model);
      CompleteDevmode* settings = device.settings();
      settings->iDuplex = test.duplex;
      settings->iCopies = test.copies;
      settings->JobType = test.jobType;
      settings->iMacroMode = test.macroMode;
      settings->iPaperDest = test.paperDest;
      EXPECT_EQ(JobStart(device), test.expected);
    }
}

}  // namespace

namespace {

// Runs script set `set` of the device's model from PCL mode, as page and job control do after a
// page's output.
std::string RunSet(ScriptDevice& device, int set) {
  device.Forget();
  device->pdev.languageMode = LANG_PCL;
  EXPECT_TRUE(RunCommandSequence(device.get(), GetCommandSequence(device.instance(), set)));
  return device.Written();
}

// The page start of a default letter page at 600 dpi; `copies` is the copies command of step 4.
std::string ExpectedFirstPageStart(const std::string& copies) {
  return "\x1b&u600D"
         "\x1b%0B"
         "INWU0PW0,0PW0,1UL1,60,40UL2,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5UL3,40,25,10,25"
         "UL4,35,15,10,15,10,15LT0,10,1LTLA1,4,2,1SP1TD1LO21TR0CF2"
         "\x1b%0A" +
         copies +
         "\x1b&l2A"
         "\x1b&l7H"
         "\x1b&l0o6D\x1b&l1E"
         "\x1b*t600R"
         "\x1b*v1onT"
         // printable 4800 x 6400 pixels: (4801 x 60) / 5 and (6401 x 60) / 5 tenths of a decipoint
         "\x1b*pxY\x1b*c5761.2x7681.2yT"
         "\x1b%0B"
         "SC0,1.693333,0,-1.693333,2IR0,100,0,100;";
}

// A later page with the settings of the page before: only the copies, the orientation and the
// edge-to-edge commands (steps 4 and 8), after the return to PCL from the HP-GL/2 of page one.
std::string ExpectedLaterPageStart(const std::string& copies) {
  return "\x1b%0A" + copies + "\x1b&l0o6D\x1b&l1E";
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
      EXPECT_EQ(device.Written(), ExpectedLaterPageStart(test.copiesCommand));
    }
}

TEST(ModelScripts, JobEndAndPageEndOfEachModel) {
  struct Case {
    const char* name;
    LONG macroMode;
    std::string jobEnd, pageEnd;
  } cases[] = {
      // Leaving PCL for PJL writes the universal exit, then the script writes its own.
      {"plain job", 0, "\x1b%-12345X\x1b%-12345X", "\f"},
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

}  // namespace
