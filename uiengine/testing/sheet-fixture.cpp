/*
 * Builds the surroundings of one UI sheet for a test and takes them down again. SetUp attaches the
 * process state and hands both test modules to the host double; OpenSheet or OpenParent then makes
 * a window on top of that. TearDown goes the other way, windows first and modules last, since the
 * dialog comes from the language module.
 */
#include "uiengine/testing/sheet-fixture.h"

#include "uiengine/core/process-state-internal.h"

namespace {

constexpr char16_t kParentClass[] = u"SheetTestParent";

INT_PTR CALLBACK SampleDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

}  // namespace

void SheetTest::SetUp() {
  ASSERT_TRUE(AttachUICoreProcess(nullptr));
  language_ = LoadLibraryW(kTestLanguageModule);
  driver_ = LoadLibraryW(kTestDriverModule);
  ASSERT_NE(language_, nullptr);
  ASSERT_NE(driver_, nullptr);
  host_.languageModule = language_;
  host_.driverModule = driver_;
}

void SheetTest::TearDown() {
  if (parent_) {
    DestroyWindow(parent_);
    UnregisterClassW(kParentClass, nullptr);
  }
  if (dialog_) {
    DestroySheetState(dialog_);
    DestroyWindow(dialog_);
  }
  DetachUICoreProcess();
  FreeLibrary(driver_);
  FreeLibrary(language_);
}

void SheetTest::OpenSheet(std::vector<UIControlRecord> records, int templateId) {
  records_ = std::move(records);
  page_ = {};
  page_.templateId = templateId;
  page_.helpContext = -1;
  page_.pageNumber = 1;
  page_.controlCount = static_cast<LONG_PTR>(records_.size());
  // Points into the fixture's own vector, so `records_` must not be resized while the sheet is
  // open.
  page_.controls = records_.empty() ? nullptr : records_.data();
  // Copies `page_`, so its fields must be filled by now; the host's page list sees the copy.
  descriptor_ = {0, page_};
  host_.pageList.count = 1;
  host_.pageList.pages = &descriptor_;
  dialog_ =
      CreateDialogParamW(language_, MAKEINTRESOURCEW(templateId), nullptr, SampleDialogProc, 0);
  ASSERT_NE(dialog_, nullptr);
  entry_ = host_.PageEntryFor(&descriptor_.page);
  ASSERT_NE(GetSheetState(dialog_, &entry_), nullptr);
  // Pairs with the call above, which made the state from the entry and left it locked.
  ReleaseSheetState(dialog_);
}

void SheetTest::OpenParent(const ParentWindow& parent) {
  WNDCLASSW parentClass{};
  parentClass.lpfnWndProc = parent.procedure ? parent.procedure : &DefWindowProcW;
  parentClass.lpszClassName = kParentClass;
  // 0 is itself a system colour index, so only a negative value means no brush.
  if (parent.background >= 0) parentClass.hbrBackground = GetSysColorBrush(parent.background);
  ASSERT_NE(RegisterClassW(&parentClass), 0);
  parent_ = CreateWindowExW(0, kParentClass, parent.title, parent.style, 0, 0, parent.width,
                            parent.height, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent_, nullptr);
}

UISheetState* SheetTest::Lock() { return GetSheetState(dialog_, nullptr); }
void SheetTest::Unlock() { ReleaseSheetState(dialog_); }
