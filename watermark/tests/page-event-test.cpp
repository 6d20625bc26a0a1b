// The document-event hook on a printer DC of the installed driver set: the events it takes, the
// job's settings it reads back from the driver, and a DC whose driver does not answer.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddiui.h>

#include <cstring>
#include <vector>

#include "printerui/testing/driver-fixture.h"
#include "watermark/add-on-record-private.h"
#include "watermark/model-data-private.h"

namespace {

constexpr char16_t kPrinter[] = u"Office";
constexpr char16_t kModel[] = u"Tavelle 40 PCL 5e";

class WatermarkPageEvents : public driver_tests::DriverInstances {
 protected:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModel);
  }
  // A printer DC whose settings select `entry`.
  HDC PrinterDc(LONG entry) {
    settings_.assign(instance_->completeSize, 0);
    memcpy(settings_.data(), instance_->defaultSettings, instance_->completeSize);
    const CoreModuleRecord* module = FindWatermarkModuleRecord(instance_);
    EXPECT_NE(module, nullptr);
    if (!module) return nullptr;
    WatermarkSettingsOf(*module, settings_.data(), settings_.size())->wmSelectedItem = entry;
    return CreateDCW(u"winspool", kPrinter, nullptr,
                     reinterpret_cast<const DEVMODEW*>(settings_.data()));
  }
  int Hook(HDC dc, ULONG event) {
    return WatermarkDocumentEventHook(instance_, printer_, dc, event, 0, nullptr, 0, nullptr);
  }

  std::vector<BYTE> settings_;
};

TEST_F(WatermarkPageEvents, TheHookTakesCreationAndTheStartAndEndOfPages) {
  HDC dc = PrinterDc(0);
  ASSERT_NE(dc, nullptr);
  DOCINFOW document{sizeof document, u"Events", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &document), 0);
  ASSERT_GT(StartPage(dc), 0);
  struct Case {
    ULONG event;
    int result;
  } cases[] = {{DOCUMENTEVENT_CREATEDCPRE, 1},  {DOCUMENTEVENT_STARTPAGE, 1},
               {DOCUMENTEVENT_ENDPAGE, 1},      {0x10000 | DOCUMENTEVENT_ENDPAGE, 1},
               {DOCUMENTEVENT_CREATEDCPOST, 0}, {DOCUMENTEVENT_STARTDOCPRE, 0},
               {DOCUMENTEVENT_ENDDOCPRE, 0},    {DOCUMENTEVENT_ESCAPE, 0},
               {DOCUMENTEVENT_DELETEDC, 0}};
  for (const Case& c : cases) EXPECT_EQ(Hook(dc, c.event), c.result) << c.event;
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
}

TEST_F(WatermarkPageEvents, ADcWhoseDriverDoesNotAnswerIsLeftAlone) {
  // A memory DC answers no private escape: nothing is read and nothing drawn, and the events
  // are still taken.
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(Hook(memory, DOCUMENTEVENT_STARTPAGE), 1);
  EXPECT_EQ(Hook(memory, DOCUMENTEVENT_ENDPAGE), 1);
  DeleteDC(memory);
  // Without the add-on's record in the instance nothing is drawn either.
  HDC dc = PrinterDc(1);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(WatermarkDocumentEventHook(nullptr, printer_, dc, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0,
                                       nullptr),
            1);
  DeleteDC(dc);
}

}  // namespace
