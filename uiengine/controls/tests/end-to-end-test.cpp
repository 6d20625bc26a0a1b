// The UI core end to end: a dialog of the test language module whose three controls carry
// records of a type registered at run time; the type's Init and Refresh apply the records'
// conditions, real rule streams evaluated by the host's rule evaluator. Values changed through
// UI slot 16 and a refresh hide one control and disable another, and the screenshots before and
// after show it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "shared/rule-stream.h"
#include "shared/ui-func-table.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/func-table-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"
#include "uiengine/testing/host-double.h"
#include "uiengine/testing/fixtures/ui-test-resources.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

using platform::testing::PngImage;
using platform::testing::ReadPng;

constexpr char16_t kVelmarC[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarC.DLL";
constexpr char16_t kTestLanguageModule[] = u"C:\\WINDOWS\\system32\\UITestLanguage.DLL";
constexpr LONG_PTR kSampleType = 1001;
constexpr LONG kDuplexOffset = 0x8100;
constexpr LONG kCollateOffset = 0x8104;

// The staple box hides while printing on both sides; the copies field is locked while collating
// is 2.
const ModelRuleStream kDuplexOn[] = {kDuplexOffset, 1, kRuleEqual, kRuleEnd};
const ModelRuleStream kCollateLocked[] = {kCollateOffset, 2, kRuleEqual, kRuleEnd};
const LONG_PTR kDuplexDependents[] = {kDuplexOffset, -1};
const LONG_PTR kStapleDependents[] = {kDuplexOffset, -1};
const LONG_PTR kCopiesDependents[] = {kCollateOffset, -1};

// The sample type: a check box shows its value; every control applies its conditions.
LONG_PTR ApplyOnRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  if (record->iValueOffset != -1)
    CheckDlgButton(page, static_cast<int>(record->iCtrlId),
                   ReadValue(state, record->iValueOffset) ? BST_CHECKED : BST_UNCHECKED);
  ApplyControlConditions(page, record, state);
  return 0;
}
LONG_PTR ApplyOnInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR) {
  return ApplyOnRefresh(page, record, state);
}

// The page engine's part that this test plays: the state made from the page entry at
// WM_INITDIALOG and every record's Init.
struct SamplePage {
  UIPageEntry* entry;
  std::vector<UIControlRecord>* records;
};

INT_PTR CALLBACK SampleDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* page = reinterpret_cast<SamplePage*>(lParam);
  UISheetState* state = GetSheetState(dialog, page->entry);
  if (!state) return TRUE;
  for (const UIControlRecord& record : *page->records) ControlInit(dialog, &record, state, 1);
  ReleaseSheetState(dialog);
  return TRUE;
}

// The client rectangle of a control in the dialog window's picture.
RECT PlaceInPicture(HWND dialog, HWND control) {
  RECT window, rect;
  GetWindowRect(dialog, &window);
  GetWindowRect(control, &rect);
  OffsetRect(&rect, -window.left, -window.top);
  return rect;
}

PngImage Shot(HWND dialog, const std::string& name) {
  std::string path = std::string(VELMAR_UIENGINE_SCREENSHOTS) + "/" + name;
  std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_UIENGINE_SCREENSHOTS);
  EXPECT_EQ(system(mkdir.c_str()), 0);
  PngImage image;
  EXPECT_TRUE(platform::user::SavePng(dialog, path)) << path;
  EXPECT_TRUE(ReadPng(path, &image)) << path;
  return image;
}

bool HasInk(const PngImage& image, RECT area, COLORREF background) {
  RECT box = image.InkBox(area, background);
  return box.right > box.left;
}

TEST(UICoreEndToEnd, VelmarCRegistersATypeAtRunTimeThroughItsTable) {
  HMODULE velmarC = LoadLibraryW(kVelmarC);
  ASSERT_NE(velmarC, nullptr);
  auto getTable = reinterpret_cast<GetUIFuncTableEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(velmarC, "GetUIFuncTable")));
  ASSERT_NE(getTable, nullptr);
  UIFuncTable* table = getTable();
  UIControlType type{kSampleType};
  type.init = &ApplyOnInit;
  EXPECT_EQ(table->registerControlType(&type, velmarC, u"VelmarC_1_3_0_0"), 1);
  EXPECT_EQ(table->registerControlType(&type, velmarC, u"VelmarC_1_3_0_0"), 0);
  EXPECT_EQ(table->unregisterControlType(&type, velmarC, u"VelmarC_1_3_0_0"), 1);
  HWND lonely = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  EXPECT_EQ(table->setControlValue(lonely, 0x100, 1, 0), 0);  // no sheet
  DestroyWindow(lonely);
  EXPECT_TRUE(FreeLibrary(velmarC));
}

TEST(UICoreEndToEnd, ChangedValuesHideOneControlAndDisableAnother) {
  ASSERT_TRUE(AttachUICoreProcess(nullptr));
  HMODULE language = LoadLibraryW(kTestLanguageModule);
  ASSERT_NE(language, nullptr);
  HostDouble host;
  host.languageModule = language;
  UIFuncTable* table = GetUIFuncTable();
  UIControlType type{kSampleType};
  type.init = &ApplyOnInit;
  type.refresh = &ApplyOnRefresh;
  ASSERT_EQ(table->registerControlType(&type, nullptr, uiCoreProcess.classPrefix), 1);

  std::vector<UIControlRecord> records = {MakeRecord(kSampleType, kSampleDuplexBox, 0),
                                          MakeRecord(kSampleType, kSampleStapleBox, 61),
                                          MakeRecord(kSampleType, kSampleCopiesEdit, 62)};
  records[0].iValueOffset = kDuplexOffset;
  records[0].pDependOffsets = kDuplexDependents;
  records[1].iHideCond = reinterpret_cast<LONG_PTR>(kDuplexOn);
  records[1].pDependOffsets = kStapleDependents;
  records[2].iDisableCond = reinterpret_cast<LONG_PTR>(kCollateLocked);
  records[2].pDependOffsets = kCopiesDependents;
  PageDescriptor descriptor{};
  descriptor.page.templateId = kSampleDialog;
  descriptor.page.controlCount = 3;
  descriptor.page.controls = records.data();
  host.pageList = {1, &descriptor, 0, 0, 0, 0, 0};
  UIPageEntry entry = host.PageEntryFor(&descriptor.page);
  SamplePage page{&entry, &records};
  HWND dialog = CreateDialogParamW(language, MAKEINTRESOURCEW(kSampleDialog), nullptr,
                                   SampleDialogProc, reinterpret_cast<LPARAM>(&page));
  ASSERT_NE(dialog, nullptr);
  HWND staple = GetDlgItem(dialog, kSampleStapleBox);
  HWND copies = GetDlgItem(dialog, kSampleCopiesEdit);
  EXPECT_TRUE(IsWindowVisible(staple));
  EXPECT_TRUE(IsWindowEnabled(copies));
  PngImage before = Shot(dialog, "sample-dialog-before.png");

  // The host changes two values through UI slot 16; the refresh walk runs in one batch.
  EXPECT_EQ(table->setControlValue(staple, kDuplexOffset, 1, 0), 0);
  EXPECT_EQ(table->setControlValue(copies, kCollateOffset, 2, 0), 0);
  UISheetState* state = GetSheetState(dialog, nullptr);
  ASSERT_NE(state, nullptr);
  state->deferBatch = BeginDeferWindowPos(3);
  for (const UIControlRecord& record : records)
    if (ControlIsChanged(&record, state)) ControlRefresh(dialog, &record, state);
  EXPECT_TRUE(EndDeferWindowPos(state->deferBatch));
  state->deferBatch = nullptr;
  CommitValues(state);
  ReleaseSheetState(dialog);
  EXPECT_FALSE(IsWindowVisible(staple));
  EXPECT_FALSE(IsWindowEnabled(copies));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kSampleDuplexBox)));
  EXPECT_EQ(IsDlgButtonChecked(dialog, kSampleDuplexBox), UINT(BST_CHECKED));
  EXPECT_EQ(host.EventCount(61, UIEV_HIDDEN), 1);
  EXPECT_EQ(host.EventCount(62, UIEV_DISABLED), 1);
  EXPECT_EQ(table->getControlValue(dialog, kDuplexOffset, 1), 1);  // committed
  PngImage after = Shot(dialog, "sample-dialog-after.png");

  // The staple box's text is gone from its place; the copies field is no longer white.
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  RECT stapleArea = PlaceInPicture(dialog, staple);
  EXPECT_TRUE(HasInk(before, stapleArea, face));
  EXPECT_FALSE(HasInk(after, stapleArea, face));
  RECT field = PlaceInPicture(dialog, copies);
  InflateRect(&field, -4, -4);
  int fieldArea = (field.right - field.left) * (field.bottom - field.top);
  EXPECT_GT(before.Count(field, GetSysColor(COLOR_WINDOW)), fieldArea / 2);
  EXPECT_LT(after.Count(field, GetSysColor(COLOR_WINDOW)), fieldArea / 10);
  // The duplex box is drawn as it was.
  RECT duplexArea = PlaceInPicture(dialog, GetDlgItem(dialog, kSampleDuplexBox));
  EXPECT_TRUE(HasInk(after, duplexArea, face));

  DestroySheetState(dialog);
  DestroyWindow(dialog);
  EXPECT_EQ(table->unregisterControlType(&type, nullptr, uiCoreProcess.classPrefix), 1);
  DetachUICoreProcess();
  FreeLibrary(language);
}

}  // namespace
