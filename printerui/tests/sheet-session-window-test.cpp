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
#include "shared/ui-func-table.h"

namespace {

constexpr char16_t kPrinter[] = u"Quality Printer";
constexpr LONG_PTR kRadioType = 4;
constexpr LONG_PTR kFirstSmoothingButton = 3010;
constexpr LONG_PTR kQualityTemplate = 3000;
constexpr LONG_PTR kSmoothingOnString = 7523;
constexpr LONG_PTR kSmoothingOffString = 7524;

// The models bring no page list yet: the sheet gets one of its own, the print quality page with
// the edge smoothing buttons over iETech ("Attivo" 0, "Disattivo" 1).
const UIListEntry kSmoothingEntries[] = {{kSmoothingOnString, -1}, {kSmoothingOffString, -1}};
UIControlRecord SmoothingRecord() {
  UIControlRecord record{};
  record.iType = kRadioType;
  record.iCtrlId = kFirstSmoothingButton;
  record.nEntries = 2;
  record.pEntries = kSmoothingEntries;
  record.iDisabledValue = -1;
  record.iHiddenValue = -1;
  record.fHasValue = 1;
  record.iLength = 1;
  record.iValueOffset = kSettingDevmode | offsetof(CompleteDevmode, iETech);
  return record;
}
const UIControlRecord kQualityControls[] = {SmoothingRecord()};
const PageDescriptor kQualityPage[] = {
    {-1, {kQualityTemplate, 0, -1, 0, 0, nullptr, 1, kQualityControls, 0, 1, 0, 0}}};
const PageList kPages = {1, kQualityPage, 0, 0, 0, 0, 0};

// The UI core's page creation, handed a driver table whose page-list slot answers that list.
UIFuncTable* uiTable = nullptr;
decltype(UIFuncTable::createPropertyPages) realCreatePages = nullptr;
DriverCallbackTable withPages;

const void* TestPageList(SheetSession*) { return &kPages; }

LONG_PTR CreatePagesWithTestList(const DriverCallbackTable* table, SheetSession* session) {
  withPages = *table;
  if (!withPages.getSheetPageList(session)) withPages.getSheetPageList = TestPageList;
  return realCreatePages(&withPages, session);
}

class DocumentSheet : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[0].name);
    // The UI core's table is the one module's, whichever copy of the driver loaded it.
    uiTable = instance_->uiFuncTable;
    realCreatePages = uiTable->createPropertyPages;
    uiTable->createPropertyPages = CreatePagesWithTestList;
  }
  void TearDown() override {
    if (uiTable) uiTable->createPropertyPages = realCreatePages;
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
  ASSERT_TRUE(platform::user::LoadScript("click 3011\npng \"" + picture + "\"\nsheet ok\n", &error))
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
