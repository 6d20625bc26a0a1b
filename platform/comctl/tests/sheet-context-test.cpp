// A page with PSP_USEFUSIONCONTEXT: its activation context is the current one while its dialog
// is made and while its procedure runs, and the page holds a reference of its own.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <platform/debug-output.h>
#include <platform/user.h>

#include "comctl/tests/sheet-test-support.h"

namespace {

using namespace sheet_test;

// Checks that a property page's own activation context is current while its dialog is initialised
// and while it handles apply, and that a bad handle leaves the page with none. The page procedure
// stores the context it finds in two globals, which the tests read once the modal sheet has
// returned. A script has to be loaded before each sheet is shown, since it is what presses OK.
constexpr char16_t kManifestFile[] =
    u"C:\\Documents and Settings\\User\\My Documents\\page.manifest";

// GetCurrentActCtx adds a reference, which is given back at once, so the result serves for
// comparing and not for use. Null means that no context is active.
HANDLE CurrentContext() {
  HANDLE current = nullptr;
  EXPECT_TRUE(GetCurrentActCtx(&current));
  if (current) ReleaseActCtx(current);
  return current;
}

// INVALID_HANDLE_VALUE means the procedure has not stored anything yet; null would mean it ran
// with no context active.
HANDLE contextAtInit = INVALID_HANDLE_VALUE;
HANDLE contextAtApply = INVALID_HANDLE_VALUE;

INT_PTR CALLBACK ContextPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) contextAtInit = CurrentContext();
  // The message is tested first because lParam points to an NMHDR only for WM_NOTIFY.
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY)
    contextAtApply = CurrentContext();
  return RecordingPageProc(page, message, wParam, lParam);
}

TEST(SheetContext, APagesContextIsActiveAroundItsDialog) {
  HANDLE file = CreateFileW(kManifestFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::string manifest =
      "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>";
  DWORD written = 0;
  ASSERT_TRUE(
      WriteFile(file, manifest.data(), static_cast<DWORD>(manifest.size()), &written, nullptr));
  // The file was opened with no sharing, so it must be closed before CreateActCtxW can read it.
  CloseHandle(file);
  ACTCTXW request{};
  request.cbSize = 28;
  request.lpSource = kManifestFile;
  HANDLE context = CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);

  std::vector<DWORD> pageTemplate = PageTemplate(u"Page", 120, 100);
  PROPSHEETPAGEW record = PageRecord(1, pageTemplate, PSP_USEFUSIONCONTEXT);
  record.pfnDlgProc = ContextPageProc;
  record.hActCtx = context;
  HPROPSHEETPAGE page = CreatePropertySheetPageW(&record);
  ASSERT_NE(page, nullptr);
  ReleaseActCtx(context);  // the page's own reference keeps it

  std::string error;
  ASSERT_TRUE(platform::user::LoadScript("sheet ok", &error)) << error;
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.nPages = 1;
  header.phpage = &page;
  HANDLE before = CurrentContext();
  EXPECT_EQ(PropertySheetW(&header), 1);
  EXPECT_EQ(contextAtInit, context);
  EXPECT_EQ(contextAtApply, context);
  EXPECT_EQ(CurrentContext(), before);  // deactivated after each use
}

// A handle that is no activation context gives a page without one, and says so.
TEST(SheetContext, AnInvalidContextGivesAPageWithoutOne) {
  ACTCTXW request{};
  request.cbSize = 28;
  request.lpSource = u"C:\\no such.manifest";
  HANDLE failed = CreateActCtxW(&request);
  ASSERT_EQ(failed, INVALID_HANDLE_VALUE);
  std::vector<DWORD> pageTemplate = PageTemplate(u"Page", 120, 100);
  for (HANDLE invalid : {failed, reinterpret_cast<HANDLE>(0x7654321)}) {
    // Emptied in each pass, so the comparison below sees exactly the one message this page caused.
    platform::ClearDebugOutput();
    PROPSHEETPAGEW record = PageRecord(1, pageTemplate, PSP_USEFUSIONCONTEXT);
    record.pfnDlgProc = ContextPageProc;
    record.hActCtx = invalid;
    HPROPSHEETPAGE page = CreatePropertySheetPageW(&record);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(platform::RecordedDebugOutput(),
              (std::vector<std::u16string>{u"CreatePropertySheetPageW: the page's hActCtx is no "
                                           u"activation context; the page has none\n"}));
    std::string error;
    ASSERT_TRUE(platform::user::LoadScript("sheet ok", &error)) << error;
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.nPages = 1;
    header.phpage = &page;
    // Reset so that null afterwards proves the procedure ran in this pass, and is not left over
    // from the pass before.
    contextAtInit = INVALID_HANDLE_VALUE;
    EXPECT_EQ(PropertySheetW(&header), 1);
    EXPECT_EQ(contextAtInit, nullptr);
  }
}

}  // namespace
