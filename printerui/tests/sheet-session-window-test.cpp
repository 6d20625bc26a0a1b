// A document sheet end to end: DocumentPropertiesW on a printer of the first model opens the
// driver's sheet through the common printer UI and the UI core, a script chooses on the print
// quality page, and the DEVMODE it gave back prints that choice.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "printerui/testing/driver-fixture.h"

namespace {

// The printer's sheet shows the model's pages; on its print quality page the edge smoothing
// buttons 3010 and 3011 hold iETech ("Attivo" 0, "Disattivo" 1).
constexpr char16_t kPrinter[] = u"Quality Printer";

class DocumentSheet : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[0].name);
  }
  void TearDown() override {
    platform::user::ClearScript();
    DriverInstances::TearDown();
  }
};

TEST_F(DocumentSheet, DisattivoOnTheQualityPagePrintsWithoutSmoothing) {
  LONG size =
      DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0);
  ASSERT_EQ(size, LONG(instance_->devmodeSize));
  std::vector<BYTE> in(size), out(size, 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                reinterpret_cast<DEVMODEW*>(in.data()), nullptr, DM_OUT_BUFFER),
            IDOK);
  reinterpret_cast<CompleteDevmode*>(in.data())->iETech = 0;

  std::string picture = platform::RootDirectory() + "/quality-sheet.png";
  std::string error;
  ASSERT_TRUE(platform::user::LoadScript(
      "sheet-tab \"Qualit\xc3\xa0 di stampa\"\nclick 3011\npng \"" + picture + "\"\nsheet ok\n",
      &error))
      << error;
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                reinterpret_cast<DEVMODEW*>(out.data()),
                                reinterpret_cast<DEVMODEW*>(in.data()),
                                DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_TRUE(platform::user::ScriptProblems().empty());
  EXPECT_EQ(reinterpret_cast<CompleteDevmode*>(out.data())->iETech, 1);

  platform::testing::PngImage frame;
  ASSERT_TRUE(platform::testing::ReadPng(picture, &frame));
  EXPECT_GT(frame.width, 300);
  EXPECT_GT(frame.height, 250);
  // The frame shows the page with the script's choice: the dot in "Disattivo", not in "Attivo".
  const RECT on{354, 83, 361, 90}, off{354, 100, 361, 107};
  EXPECT_GT(frame.Count(off, RGB(0, 0, 0)), frame.Count(on, RGB(0, 0, 0)) + 4);

  const std::string port = driver_tests::ModelPortFile();
  std::remove(port.c_str());
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(out.data()));
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW document{sizeof(DOCINFOW), u"Smoothing", nullptr, nullptr, 0};
  EXPECT_GT(StartDocW(dc, &document), 0);
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  std::string printed = platform::testing::ReadHostFile(port);
  EXPECT_NE(printed.find("@PJL SET SMOOTHING=OFF"), std::string::npos);
  EXPECT_EQ(printed.find("@PJL SET SMOOTHING=ON"), std::string::npos);
}

}  // namespace
