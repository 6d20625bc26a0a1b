// A sheet for the tests of the UI core's parts: the process state attached, the host double with
// the test language and driver modules, the sample dialog as the sheet's window, a page of
// control records on it and the sheet state made from the page's entry.
#ifndef VELMAR_UIENGINE_TESTING_SHEET_FIXTURE_H
#define VELMAR_UIENGINE_TESTING_SHEET_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "shared/ui-page.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/testing/control-records.h"
#include "uiengine/testing/host-double.h"
#include "uiengine/testing/fixtures/ui-test-resources.h"

constexpr char16_t kTestLanguageModule[] = u"C:\\WINDOWS\\system32\\UITestLanguage.DLL";
constexpr char16_t kTestDriverModule[] = u"C:\\WINDOWS\\system32\\UITestDriver.DLL";

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the sheet's window (a dialog of the test language module) and state over `records`
  // (kept by the fixture).
  void OpenSheet(std::vector<UIControlRecord> records = {}, int templateId = kSampleDialog);
  // The state, locked until Unlock.
  UISheetState* Lock();
  void Unlock();
  HWND Control(int id) { return GetDlgItem(dialog_, id); }

  // A top-level window of the test's own, for the tests of a window class made in it: its
  // procedure (null: DefWindowProcW) sees what the class sends its parent. TearDown destroys it.
  struct ParentWindow {
    const char16_t* title;
    DWORD style;
    int width;
    int height;
    int background;  // a system colour index, or -1 for none
    WNDPROC procedure;
  };
  void OpenParent(const ParentWindow& parent);

  HostDouble host_;
  HMODULE language_ = nullptr;
  HMODULE driver_ = nullptr;
  HWND dialog_ = nullptr;
  HWND parent_ = nullptr;
  std::vector<UIControlRecord> records_;
  UIPageDefinition page_{};
  PageDescriptor descriptor_{};
  UIPageEntry entry_{};
};

#endif
