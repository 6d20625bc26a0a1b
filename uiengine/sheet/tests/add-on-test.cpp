// Add-on pages appended through slot 9 and add-on dialogs run through slot 39: their controls,
// the driver instance their procedures get, the states they make (slots 31-40, 43 and 44) and
// the right-to-left and visual-style answers for their windows (slots 52-55).
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <platform/comctl.h>
#include <platform/system-info.h>

#include "uiengine/sheet/add-on-internal.h"
#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/testing/sheet-run-fixture.h"

namespace {

// Bytes asked for as the private area of each state; the page procedure fills exactly this many,
// so the fill stays inside the area it asked for.
constexpr LONG_PTR kPrivateSize = 24;
// Differs from the 0 that RunAddOnDialog gives when no dialog runs and from the -1 the results
// start with, so a 7 can only come from EndDialog.
constexpr INT_PTR kDialogResult = 7;

// What the add-on's procedures saw.
struct AddOnLog {
  DriverInstance* pageInstance = nullptr;
  void* pageState = nullptr;
  SheetSession* pageSession = nullptr;
  // Starts at -1 because both 0 and 1 are real answers of IsAddOnAttached; -1 means it was not
  // asked.
  LONG_PTR pageAttached = -1;
  const UIPageDefinition* pageTemplate = nullptr;
  HMODULE pageLanguage = nullptr;
  bool pageHasControls = false;
  int pageMessages = 0;  // after WM_INITDIALOG, until WM_DESTROY
  bool pageDestroyed = false;
  DriverInstance* dialogInstance = nullptr;
  SheetSession* dialogSession = nullptr;
  CompleteDevmode* dialogSettings = nullptr;
  const UIPageDefinition* dialogTemplate = nullptr;
  HMODULE dialogLanguage = nullptr;
  bool dialogHasControls = false;
  bool dialogDestroyed = false;
};
// The dialog procedures are plain callbacks with no pointer to the fixture, so they report through
// this global. It outlives a test, and SetUp clears it before the next one.
AddOnLog addOnLog;
const DriverCallbackTable* hostTable = nullptr;

// The private area lies kAddOnPrivateOffset bytes into its UISheetState, so subtracting the offset
// gives the header. This holds only for a pointer that a Create call returned; null must be ruled
// out first.
UISheetState* HeaderOf(void* privateArea) {
  return reinterpret_cast<UISheetState*>(static_cast<BYTE*>(privateArea) - kAddOnPrivateOffset);
}

INT_PTR CALLBACK AddOnPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // A page's WM_INITDIALOG brings its PROPSHEETPAGEW, and that record's lParam points to the
    // add-on's data. The data begins with the driver instance pointer, hence the second
    // indirection. The dialog procedure below gets such data directly in lParam.
    auto* record = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
    addOnLog.pageInstance = *reinterpret_cast<DriverInstance**>(record->lParam);
    addOnLog.pageHasControls = GetWindow(page, GW_CHILD) != nullptr;
    void* state = CreateAddOnPageState(hostTable, page, kPrivateSize, nullptr, nullptr);
    addOnLog.pageState = state;
    if (state) {
      // The fill comes before the questions below, so an answer kept inside the private area would
      // come back as 0xA5 bytes.
      memset(state, 0xA5, kPrivateSize);  // the whole private area is the add-on's
      addOnLog.pageSession = GetAddOnHostContext(state);
      addOnLog.pageAttached = IsAddOnAttached(state);
      addOnLog.pageTemplate = GetAddOnTemplate(state);
      addOnLog.pageLanguage = HeaderOf(state)->languageModule;
    }
    return TRUE;
  }
  if (message == WM_DESTROY) {
    // The pointer may be null here if the state was not made, which DestroyAddOnState accepts.
    // Clearing it afterwards keeps later code from using a freed state.
    DestroyAddOnState(addOnLog.pageState);
    addOnLog.pageState = nullptr;
    addOnLog.pageDestroyed = true;
    return 0;
  }
  // Counts whatever is neither of the two messages above; the test asks only that the number is
  // not zero.
  ++addOnLog.pageMessages;
  return 0;
}

// Unlike the page's state, the dialog's state lives only within WM_INITDIALOG: it is made,
// questioned and destroyed there, and what it answered stays in addOnLog.
INT_PTR CALLBACK AddOnDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    addOnLog.dialogInstance = *reinterpret_cast<DriverInstance**>(lParam);
    addOnLog.dialogHasControls = GetDlgItem(dialog, kStapleCountBox) != nullptr;
    void* state = CreateAddOnDialogState(hostTable, dialog, kPrivateSize, nullptr, nullptr);
    if (state) {
      addOnLog.dialogSession = GetAddOnHostContext(state);
      addOnLog.dialogSettings = GetAddOnSettings(state);
      addOnLog.dialogTemplate = GetAddOnTemplate(state);
      addOnLog.dialogLanguage = HeaderOf(state)->languageModule;
      DestroyAddOnState(state);
    }
    // Posted, not sent, so that IDOK arrives once the dialog has finished its initialisation and
    // runs its message loop. Without it the modal dialog would have nothing of its own to end it.
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    EndDialog(dialog, kDialogResult);
    return TRUE;
  }
  if (message == WM_DESTROY) addOnLog.dialogDestroyed = true;
  return 0;
}

class AddOnTest : public SheetRunTest {
 protected:
  void SetUp() override {
    SheetRunTest::SetUp();
    addOnLog = {};
    hostTable = host_.table();
    addOnPage_.page.templateId = kExtendedTemplate;
    addOnPage_.page.helpContext = -1;
    addOnPage_.page.pageNumber = 3;
    addOnDialog_.condition = -1;
    addOnDialog_.page.templateId = kStaplesDialog;
  }
  // The pages of the fixture and the add-on's page after them.
  void AppendAddOnPage(DLGPROC procedure) {
    UsePages();
    // Only this short list is local. GetAddOnTemplate later answers with the address of
    // addOnPage_.page itself, so the descriptor is a member of the fixture and outlives the
    // sheet's run.
    PageList list{1, &addOnPage_};
    // Modules, procedure and settings all travel as LONG_PTR, so the compiler does not notice two
    // of them swapped; their order here has to match the declaration.
    ASSERT_EQ(AddPageDescriptors(
                  host_.table(), host_.session(), &list, 0, reinterpret_cast<LONG_PTR>(driver_),
                  reinterpret_cast<LONG_PTR>(language_), reinterpret_cast<LONG_PTR>(procedure), 0,
                  reinterpret_cast<LONG_PTR>(host_.settings()),
                  reinterpret_cast<LONG_PTR>(host_.defaults())),
              1);
  }
  // The add-on's page is the third, index 2. A property sheet makes a page's window when the page
  // is first shown, which is why the scripts select tab 2 before they cancel.
  static HWND AddOnPageWindow(HWND frame) {
    platform::comctl::SheetStatus status;
    if (!platform::comctl::GetSheetStatus(frame, &status) || status.pages.size() < 3)
      return nullptr;
    return status.pages[2].window;
  }

  PageDescriptor addOnPage_{};
  // Never appended to the sheet; it goes to RunAddOnDialog directly, and the dialog's state must
  // give back the address of its page member.
  PageDescriptor addOnDialog_{};
};

TEST_F(AddOnTest, PageAndDialogGetTheirStatesSessionAndWorkingValues) {
  AppendAddOnPage(AddOnPageProc);
  INT_PTR dialogResult = -1, withoutSheet = -1;
  CompleteDevmode* sheetValues = nullptr;
  LONG_PTR storedAfterDisabling = -1, storedAfterEnabling = -1;
  // The lambda runs inside RunSheet, while the windows still exist, and hands its findings out
  // through the captured locals. A failed ASSERT in it leaves only the lambda; the checks after
  // RunSheet still run.
  AtSheetEnd([&](HWND frame) {
    HWND page = AddOnPageWindow(frame);
    ASSERT_NE(page, nullptr);
    {
      // The inner braces end the LockedSheet here, so the window calls and the modal dialog below
      // do not run while it is held.
      LockedSheet sheet(page);
      ASSERT_NE(sheet.get(), nullptr);
      sheetValues = WorkingValues(sheet.get());
      // Addresses are compared, not contents: the add-on sees the sheet's own working values, not
      // a copy of them.
      EXPECT_EQ(GetAddOnSettings(addOnLog.pageState), sheetValues);
      EXPECT_EQ(GetSavedValues(sheet.get()), ReferenceValues(sheet.get()));
      EXPECT_EQ(GetWorkingValues(sheet.get()), sheetValues);
    }
    // The tooltips' window: none after disabling, even when a window is passed.
    UISheetState* header = HeaderOf(addOnLog.pageState);
    EnableAddOnWindow(addOnLog.pageState, page, TRUE);
    // Holds the outcome of the comparison, 1 when the window was stored; the same goes for
    // storedAfterDisabling, so both are expected to be 1.
    storedAfterEnabling = header->activePage == page;
    EnableAddOnWindow(addOnLog.pageState, page, FALSE);
    storedAfterDisabling = header->activePage == nullptr;
    // Called while no window is stored, the state that disabling has just left.
    HideAddOnWindow(addOnLog.pageState);
    // Modal: it returns after AddOnDialogProcedure has called EndDialog, so the dialog's entries
    // in the log are complete by then.
    dialogResult = RunAddOnDialog(nullptr, language_, kStaplesDialog, page, AddOnDialogProcedure,
                                  &addOnDialog_);
    // A popup without an owner, unrelated to the sheet. It gets the same template and procedure as
    // the call above, so a dialog that did run would answer 7 instead of 0.
    HWND stranger = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
    withoutSheet = RunAddOnDialog(nullptr, language_, kStaplesDialog, stranger,
                                  AddOnDialogProcedure, &addOnDialog_);
    DestroyWindow(stranger);
  });
  RunSheet("sheet-tab 2\nsheet cancel\n");

  // The expected instance comes from the host's own table, so both procedures are checked against
  // the host and not merely against each other.
  DriverInstance* instance = host_.table()->getSheetInstance(host_.session());
  EXPECT_NE(instance, nullptr);
  EXPECT_EQ(addOnLog.pageInstance, instance);
  EXPECT_TRUE(addOnLog.pageHasControls);
  EXPECT_EQ(addOnLog.pageSession, host_.session());
  EXPECT_EQ(addOnLog.pageAttached, 1);
  EXPECT_EQ(addOnLog.pageTemplate, &addOnPage_.page);
  EXPECT_EQ(addOnLog.pageLanguage, language_);  // host slot 66
  EXPECT_GT(addOnLog.pageMessages, 0);
  EXPECT_TRUE(addOnLog.pageDestroyed);
  EXPECT_EQ(storedAfterEnabling, 1);
  EXPECT_EQ(storedAfterDisabling, 1);

  EXPECT_EQ(dialogResult, kDialogResult);
  EXPECT_EQ(addOnLog.dialogInstance, instance);
  EXPECT_TRUE(addOnLog.dialogHasControls);
  EXPECT_EQ(addOnLog.dialogSession, host_.session());
  EXPECT_EQ(addOnLog.dialogSettings, sheetValues);
  EXPECT_EQ(addOnLog.dialogTemplate, &addOnDialog_.page);
  EXPECT_EQ(addOnLog.dialogLanguage, language_);
  EXPECT_TRUE(addOnLog.dialogDestroyed);
  EXPECT_EQ(withoutSheet, 0);  // an owner without a sheet runs no dialog
}

TEST_F(AddOnTest, APageWithoutAProcedureGetsNoDataAndNullStatesDoNothing) {
  AppendAddOnPage(nullptr);
  bool hasData = true;
  // Starts as a non-null value, as hasData starts true, so that the null and the false expected
  // below prove that the lambda ran.
  void* state = reinterpret_cast<void*>(1);
  AtSheetEnd([&](HWND frame) {
    HWND page = AddOnPageWindow(frame);
    ASSERT_NE(page, nullptr);
    hasData = GetPropW(page, kAddOnPageProperty) != nullptr;
    // With no procedure the page window carries no add-on property, and the creation answers null
    // instead of a state.
    state = CreateAddOnPageState(host_.table(), page, kPrivateSize, nullptr, nullptr);
    EXPECT_EQ(IsAddOnThemed(GetWindow(page, GW_CHILD)), 0);
    EXPECT_EQ(IsAddOnRightToLeft(GetWindow(page, GW_CHILD)), 0);
  });
  RunSheet("sheet-tab 2\nsheet cancel\n");
  EXPECT_FALSE(hasData);
  EXPECT_EQ(state, nullptr);
  // Every slot on a null state does nothing.
  DestroyAddOnState(nullptr);
  HideAddOnWindow(nullptr);
  EXPECT_EQ(GetAddOnHostContext(nullptr), nullptr);
  EXPECT_EQ(IsAddOnAttached(nullptr), 0);
  EXPECT_EQ(GetAddOnSettings(nullptr), nullptr);
  EXPECT_EQ(EnableAddOnWindow(nullptr, nullptr, TRUE), 0);
  EXPECT_EQ(GetAddOnTemplate(nullptr), nullptr);
}

struct LookCase {
  bool ownLook;
  DWORD major, minor;
  LONG_PTR rightToLeft, nativeMirroring;
};

TEST_F(AddOnTest, RightToLeftAnswersFollowTheLookAndTheSystem) {
  const LookCase cases[] = {
      {true, 5, 1, 0, 0},   // no right-to-left object in the own-look mode
      {false, 4, 0, 1, 0},  // NT 4.0 mirrors nothing itself
      {false, 5, 0, 1, 1},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.ownLook ? "own look " : "system look ") << c.major << "." << c.minor);
    ASSERT_TRUE(platform::SelectWindowsVersion(c.major, c.minor));
    uiCoreProcess.unicodeShell = !c.ownLook;
    uiCoreProcess.own3DLook = c.ownLook;
    // GetVersionExW fails unless the size is filled in first. The call has to follow
    // SelectWindowsVersion, whose choice it copies into the process state.
    uiCoreProcess.version.dwOSVersionInfoSize = sizeof uiCoreProcess.version;
    ASSERT_TRUE(GetVersionExW(&uiCoreProcess.version));
    uiCoreProcess.osKind = c.ownLook ? kOsKindOwnLook : kOsKindUnknown;
    host_.answers[111] = host_.answers[112] = 1;  // a right-to-left sheet
    AppendAddOnPage(AddOnPageProc);
    LONG_PTR rightToLeft = -1, native = -1, themed = -1, drawnBefore = -1, drawn = -1;
    AtSheetEnd([&](HWND frame) {
      HWND child = GetWindow(AddOnPageWindow(frame), GW_CHILD);
      ASSERT_NE(child, nullptr);
      rightToLeft = IsAddOnRightToLeft(child);
      native = AddOnHasNativeMirroring(child);
      // The two equal draws stand on either side of IsAddOnThemed on purpose. Asking makes the
      // theme object even though the answer is 0, so the first draw gives 0 and the second 1;
      // another order would change drawnBefore.
      drawnBefore = DrawAddOnThemeBackground(child, nullptr, nullptr);
      themed = IsAddOnThemed(child);
      drawn = DrawAddOnThemeBackground(child, nullptr, nullptr);
    });
    RunSheet("sheet-tab 2\nsheet cancel\n");
    EXPECT_EQ(rightToLeft, c.rightToLeft);
    EXPECT_EQ(native, c.nativeMirroring);
    EXPECT_EQ(drawnBefore, 0);  // no theme object before the first question
    EXPECT_EQ(themed, 0);       // visual styles are off
    EXPECT_EQ(drawn, 1);
  }
  // The selected version outlives the loop, which ends at 5.0, so 5.1 is put back.
  ASSERT_TRUE(platform::SelectWindowsVersion(5, 1));
}

}  // namespace
