// The model's own scripts run by the interpreter: the job header of set 0 on a default job of
// each model, and settings that change it.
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

// Steps 3-21 of the job start for a default job; `duplex` and `qty` are the lines of steps 10
// and 18.
std::string ExpectedJobStart(const std::string& duplex, const std::string& qty) {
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
         qty +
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
    LONG duplex, copies, jobType, macroMode;
    std::string expected;
  } cases[] = {
      {"default job", 0, 1, 0, 0, ExpectedJobStart("@PJL SET DUPLEX=OFF\r\n", "")},
      {"long-edge duplex", 1, 1, 0, 0,
       ExpectedJobStart("@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n", "")},
      {"5 copies, job type 1", 0, 5, 1, 0,
       ExpectedJobStart("@PJL SET DUPLEX=OFF\r\n", "@PJL SET QTY=5\r\n")},
      {"5 copies, job type 0", 0, 5, 0, 0, ExpectedJobStart("@PJL SET DUPLEX=OFF\r\n", "")},
      {"macro mode 1", 0, 5, 1, 1, ""},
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
      EXPECT_EQ(settings->iPaperDest, 0);  // no OUTBIN line
      EXPECT_EQ(JobStart(device), test.expected);
    }
}

}  // namespace
