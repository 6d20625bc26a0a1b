// The watermark page in a real document sheet: DocumentPropertiesW on a printer of the first
// model, the sheet made of a one-page list of the test's and the page the watermark module's
// sheet hook adds, a script of what the user does and what the page, its list file and the
// DEVMODE given back show afterwards.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <platform/comctl.h>
#include <platform/request-journal.h>
#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "printerui/testing/driver-fixture.h"
#include "shared/ui-func-table.h"
#include "watermark/list-file-private.h"
#include "watermark/model-data-private.h"
#include "watermark/page-private.h"

namespace {

constexpr char16_t kPrinter[] = u"Office";
constexpr char16_t kModel[] = u"Tavelle 40 PCL 5e";
constexpr LONG_PTR kQualityTemplate = 3000;

// The models bring no page list yet: the sheet gets one page of its own before the watermark
// page.
const PageDescriptor kQualityPage[] = {
    {-1, {kQualityTemplate, 0, -1, 0, 0, nullptr, 0, nullptr, 0, 1, 0, 0}}};
const PageList kPages = {1, kQualityPage, 0, 0, 0, 0, 0};

UIFuncTable* uiTable = nullptr;
decltype(UIFuncTable::createPropertyPages) realCreatePages = nullptr;
DriverCallbackTable withPages;
const void* TestPageList(SheetSession*) { return &kPages; }
LONG_PTR CreatePagesWithTestList(const DriverCallbackTable* table, SheetSession* session) {
  withPages = *table;
  if (!withPages.getSheetPageList(session)) withPages.getSheetPageList = TestPageList;
  return realCreatePages(&withPages, session);
}

std::function<void(HWND)> sheetEnd;
void SheetEndHook(HWND frame) {
  if (sheetEnd) sheetEnd(frame);
}

// What a control shows.
std::u16string TextOf(HWND window) {
  WCHAR text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

class WatermarkSheet : public driver_tests::DriverInstances {
 protected:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModel);
    uiTable = instance_->uiFuncTable;
    realCreatePages = uiTable->createPropertyPages;
    uiTable->createPropertyPages = CreatePagesWithTestList;
    platform::comctl::SetSheetEndHook(&SheetEndHook);
    WCHAR name[kWatermarkPathChars];
    GetWatermarkListFileName(instance_->languageModule, name, kWatermarkPathChars, instance_,
                             nullptr);
    listFile_ = name;
    LONG size =
        DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0);
    ASSERT_EQ(size, LONG(instance_->devmodeSize));
    in_.assign(size, 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                  reinterpret_cast<DEVMODEW*>(in_.data()), nullptr, DM_OUT_BUFFER),
              IDOK);
  }
  void TearDown() override {
    platform::comctl::SetSheetEndHook(nullptr);
    sheetEnd = nullptr;
    if (uiTable) uiTable->createPropertyPages = realCreatePages;
    platform::user::ClearScript();
    platform::user::ClearMessageBoxAnswers();
    DriverInstances::TearDown();
  }

  // Runs the script on the sheet (its first step goes to the watermark page); `look` sees the
  // page as the sheet ends. DocumentPropertiesW's answer; the DEVMODE it gave back in out_.
  LONG Run(const std::string& script, std::function<void(HWND page)> look = nullptr) {
    sheetEnd = [look](HWND frame) {
      platform::comctl::SheetStatus status;
      if (!platform::comctl::GetSheetStatus(frame, &status) || status.pages.size() < 2) {
        ADD_FAILURE() << "the sheet has no watermark page";
        return;
      }
      EXPECT_EQ(status.pages[1].title, u"Timbri");
      if (look) look(status.pages[1].window);
    };
    std::string error;
    EXPECT_TRUE(platform::user::LoadScript("sheet-tab \"Timbri\"\n" + script, &error)) << error;
    out_.assign(in_.size(), 0);
    LONG result = DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                      reinterpret_cast<DEVMODEW*>(out_.data()),
                                      reinterpret_cast<DEVMODEW*>(in_.data()),
                                      DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    EXPECT_TRUE(platform::user::ScriptProblems().empty())
        << platform::user::ScriptProblems().front();
    sheetEnd = nullptr;
    return result;
  }
  WatermarkSettings* PartOf(std::vector<BYTE>& record) {
    const CoreModuleRecord* module = FindWatermarkModuleRecord(instance_);
    EXPECT_NE(module, nullptr);
    return module ? WatermarkSettingsOf(*module, record.data(), record.size()) : nullptr;
  }
  std::u16string Entry(LONG n) {
    WCHAR key[16], value[kWatermarkValueChars];
    wsprintfW(key, u"Item%d", n);
    GetPrivateProfileStringW(kModel, key, u"", value, kWatermarkValueChars, listFile_.c_str());
    return value;
  }
  std::vector<std::u16string> Rows(HWND page) {
    std::vector<std::u16string> rows;
    HWND combo = GetDlgItem(page, kWatermarkCombo);
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      WCHAR text[128] = {};
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      rows.push_back(text);
    }
    return rows;
  }
  // Pictures stay beside the test program, for a person to look at.
  static std::string Picture(const char* name) {
    return std::filesystem::current_path().string() + "/" + name;
  }

  std::u16string listFile_;
  std::vector<BYTE> in_, out_;
};

TEST_F(WatermarkSheet, TheSeededListShowsAndAnAddedWatermarkIsSelected) {
  std::vector<std::u16string> rows;
  bool deleteEnabled = false, addEnabled = true;
  std::string picture = Picture("timbri.png");
  EXPECT_EQ(Run("type 19002 RISERVATO\nclick 19014\npng \"" + picture + "\"\nsheet ok\n",
                [&](HWND page) {
                  rows = Rows(page);
                  deleteEnabled = IsWindowEnabled(GetDlgItem(page, kDeleteButton));
                  addEnabled = IsWindowEnabled(GetDlgItem(page, kAddButton));
                }),
            IDOK);
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"(nessuno)", u"URGENTE", u"RISERVATO", u"BOZZA",
                                               u"ORIGINALE", u"COPIA", u"RISERVATO"}));
  EXPECT_TRUE(deleteEnabled);
  EXPECT_FALSE(addEnabled);
  EXPECT_EQ(Entry(6), u"0,0,0,0,0,0,0,0,1,72,Arial,RISERVATO");
  ASSERT_NE(PartOf(out_), nullptr);
  EXPECT_EQ(PartOf(out_)->wmSelectedItem, 6);
}

}  // namespace
