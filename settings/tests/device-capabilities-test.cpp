// An application's DeviceCapabilitiesW on printers of the three models: the spooler routes the
// call to the installed VelmarU, which resolves the model's instance and answers from its tables.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include "printerui/testing/driver-fixture.h"

namespace {

using driver_tests::AddModelPrinter;

// Queries one printer of each model by name, first for plain numbers without an output buffer and
// then for the paper list with one. The rows differ only in print rate; the paper count, the copy
// limit and two places in the paper list are expected to be alike.
struct ModelCase {
  const char16_t* printer;
  const char16_t* driver;
  LONG pagesPerMinute;
};

TEST(CapabilityQueries, AnApplicationsCallReachesTheModelsAnswers) {
  const ModelCase cases[] = {
      {u"Forty", u"Tavelle 40 PCL 5e", 90},
      {u"FortyFive", u"Tavelle 45 PCL 5e", 110},
      {u"FiftyFive", u"Tavelle 55 PCL 5e", 135},
  };
  for (const ModelCase& model : cases) {
    SCOPED_TRACE(testing::Message() << "printer of driver " << model.pagesPerMinute);
    AddModelPrinter(model.printer, model.driver);
    EXPECT_EQ(DeviceCapabilitiesW(model.printer, nullptr, DC_PRINTRATEPPM, nullptr, nullptr),
              model.pagesPerMinute);
    EXPECT_EQ(DeviceCapabilitiesW(model.printer, nullptr, DC_PAPERS, nullptr, nullptr), 19);
    EXPECT_EQ(DeviceCapabilitiesW(model.printer, nullptr, DC_COPIES, nullptr, nullptr), 9999);
    // DC_PAPERS fills WORDs and is told no length, so the array must hold as many as the counting
    // call reports.
    WORD papers[19] = {};
    ASSERT_EQ(DeviceCapabilitiesW(model.printer, nullptr, DC_PAPERS,
                                  reinterpret_cast<LPWSTR>(papers), nullptr),
              19);
    EXPECT_EQ(papers[3], DMPAPER_LETTER);
    EXPECT_EQ(papers[7], DMPAPER_A4);
  }
}

TEST(CapabilityQueries, APrinterOfAnotherDriverGetsNoAnswer) {
  AddModelPrinter(u"Stranger", u"Tavelle 99 PCL 5e");
  // A failed call returns -1, which tells it from a count of 0.
  EXPECT_EQ(DeviceCapabilitiesW(u"Stranger", nullptr, DC_PAPERS, nullptr, nullptr), -1);
}

}  // namespace
