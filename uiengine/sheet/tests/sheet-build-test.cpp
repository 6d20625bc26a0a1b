// Building a sheet's pages: the page filter over show modes and flags, the page records with and
// without an activation context, the pages handed to the common printer UI in page-id order (or
// one empty page when none passes), apply under the common UI, the activation context of the
// pages on XP and its absence on NT 4.0, and the "[Apply]" layout.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <string>
#include <vector>

#include <platform/comctl.h>
#include <platform/system-info.h>
#include <platform/user.h>

#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/testing/sheet-run-fixture.h"

namespace {

using platform::comctl::GetSheetStatus;
using platform::comctl::SheetStatus;

class SheetBuildTest : public SheetRunTest {
 protected:
  bool Passes(LONG_PTR flags, bool main = true, LONG_PTR condition = 0) {
    UIPageDefinition page{};
    page.flags = flags;
    // The view of the host is built anew for each call, so a test may change an answer or a
    // session value between two calls.
    UISheetState host = HostSessionView(host_.table(), host_.session());
    return PagePassesFilter(&host, &page, main, condition);
  }
  // Plays the common printer UI: a sheet of the pages that slot 57 was given, in that order.
  std::vector<std::u16string> RunAddedPages(const std::string& script) {
    // Only add-page calls carry a page handle in their first argument; other recorded calls, such
    // as the one that sets the result, are passed over. The order of the calls is kept, since the
    // returned titles are compared with it.
    std::vector<HPROPSHEETPAGE> pages;
    for (const HostDouble::ComPropCall& call : host_.comPropCalls)
      if (call.function == kComPropAddPage)
        pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(call.first));
    std::vector<std::u16string> titles;
    // PropertySheetW below is modal, so this hook runs while the frame still exists and before
    // titles is returned.
    AtSheetEnd([&](HWND frame) {
      SheetStatus status;
      GetSheetStatus(frame, &status);
      for (const auto& page : status.pages) titles.push_back(page.title);
    });
    std::string error;
    EXPECT_TRUE(platform::user::LoadScript(script, &error)) << error;
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_NOAPPLYNOW;
    header.pszCaption = u"Common UI";
    header.nPages = static_cast<UINT>(pages.size());
    header.phpage = pages.data();
    // The sheet destroys its pages when it closes, so the recorded handles are good for one run. A
    // test that runs a second sheet must clear comPropCalls first.
    PropertySheetW(&header);
    return titles;
  }
};

TEST_F(SheetBuildTest, ThePageFilterFollowsShowModesFlagsAndConditions) {
  struct Sheet {
    const char* name;
    LONG_PTR document, device;
  };
  struct Mode {
    LONG_PTR mode;
    bool onDocument, onDevice;
  };
  // Each row gives the mode, then whether it passes on a document sheet and on a device sheet.
  // Mode 1 on a document sheet, for example, must fail, and mode 5 fails on both.
  const Mode modes[] = {{0, true, true},  {1, false, true}, {2, true, false},
                        {3, true, false}, {4, false, true}, {5, false, false}};
  for (const Mode& mode : modes) {
    for (const Sheet& sheet : {Sheet{"document", 1, 0}, Sheet{"device", 0, 1}}) {
      host_.answers[91] = sheet.document;
      host_.answers[92] = sheet.device;
      EXPECT_EQ(Passes(mode.mode), sheet.document ? mode.onDocument : mode.onDevice)
          << "mode " << mode.mode << " on a " << sheet.name << " sheet";
    }
  }
  struct Flagged {
    const char* what;
    LONG_PTR flags;
    bool main;
    LONG_PTR notDevice, alternate;
    bool passes;
  };
  // The loop above ended on the device sheet, so answers 91 and 92 still say device for all of
  // these rows. The alternate set excludes in both directions: a flagged page passes only inside
  // it, a plain one only outside it.
  const Flagged flagged[] = {
      {"0x10 where the host says device", kPageNotDeviceSheet, true, 0, 0, false},
      {"0x10 where the host says not device", kPageNotDeviceSheet, true, 1, 0, true},
      {"0x20 outside the alternate set", kPageAlternateSet, true, 0, 0, false},
      {"0x20 in the alternate set", kPageAlternateSet, true, 0, 1, true},
      {"a plain page in the alternate set", 0, true, 0, 1, false},
      {"0x40 as a main page", kPageNeverMain, true, 0, 0, false},
      {"0x40 appended", kPageNeverMain, false, 0, 0, true},
  };
  for (const Flagged& c : flagged) {
    host_.answers[96] = c.notDevice;
    host_.answers[95] = c.alternate;
    EXPECT_EQ(Passes(c.flags, c.main), c.passes) << c.what;
  }
  // A plain page fails in the alternate set whatever its condition, so this answer must be 0 for
  // the condition alone to decide below.
  host_.answers[95] = 0;
  SetSessionValue(kDuplexValue, 0);
  // The condition is the address of a rule passed as an integer, and the rule reads the session's
  // duplex value: 0 fails the page, 1 passes it.
  EXPECT_FALSE(Passes(0, true, reinterpret_cast<LONG_PTR>(kDuplexOnRule)));
  SetSessionValue(kDuplexValue, 1);
  EXPECT_TRUE(Passes(0, true, reinterpret_cast<LONG_PTR>(kDuplexOnRule)));
  // -1 means no condition, as the default 0 does, and must not be followed as an address.
  EXPECT_TRUE(Passes(0, true, -1));
}

TEST_F(SheetBuildTest, PageRecordsHaveTheSizeOfTheirForm) {
  UIPageDefinition definition{};
  definition.helpContext = 5;
  UIPageEntry entry{};
  entry.definition = &definition;
  entry.languageModule = language_;
  DLGTEMPLATE copy{};
  HANDLE context = reinterpret_cast<HANDLE>(0x1234);
  PROPSHEETPAGEW with = MakePageRecord(&entry, &copy, u"#7100", {false, context, true, false});
  EXPECT_EQ(with.dwSize, DWORD(PROPSHEETPAGEW_V3_SIZE));
  EXPECT_TRUE(with.dwFlags & PSP_USEFUSIONCONTEXT);
  EXPECT_EQ(with.hActCtx, context);
  EXPECT_TRUE(with.dwFlags & PSP_HASHELP);
  EXPECT_TRUE(with.dwFlags & PSP_USETITLE);
  // The title text "#7100" has to come out as a string resource id, not as literal text.
  EXPECT_EQ(with.pszTitle, MAKEINTRESOURCEW(kPaperTitle));
  EXPECT_EQ(with.pResource, &copy);
  // The page's dialog procedure receives the record with WM_INITDIALOG, and lParam is its way back
  // to the entry.
  EXPECT_EQ(with.lParam, reinterpret_cast<LPARAM>(&entry));
  EXPECT_FALSE(with.dwFlags & PSP_USECALLBACK);
  // Null and the failure value of CreateActCtxW both count as no context. The record must then
  // keep the oldest size, because hActCtx lies beyond it and older common controls know only that
  // form.
  for (HANDLE none : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
    PROPSHEETPAGEW without = MakePageRecord(&entry, &copy, u"Paper", {true, none, false, true});
    EXPECT_EQ(without.dwSize, DWORD(PROPSHEETPAGEW_V1_SIZE));
    EXPECT_FALSE(without.dwFlags & PSP_USEFUSIONCONTEXT);
    EXPECT_FALSE(without.dwFlags & PSP_HASHELP);
    EXPECT_FALSE(without.dwFlags & PSP_USETITLE);
    EXPECT_TRUE(without.dwFlags & PSP_USECALLBACK);  // the common UI may create it any time
    EXPECT_TRUE(without.dwFlags & PSP_RTLREADING);
  }
  // The options ask for help just as in the first call, which got the flag with context 5; a
  // context of -1 alone takes it away.
  definition.helpContext = -1;
  EXPECT_FALSE(MakePageRecord(&entry, &copy, u"", {false, nullptr, true, false}).dwFlags &
               PSP_HASHELP);
}

TEST_F(SheetBuildTest, TheCommonUiGetsThePagesInPageIdOrder) {
  host_.answers[88] = 1;
  UsePages();
  pages_[0].page.pageNumber = 3;  // paper: 1003
  pages_[1].page.pageNumber = 1;  // finishing: 1001
  PageDescriptor appended{};
  appended.page.templateId = kExtendedTemplate;
  appended.page.helpContext = -1;
  // The appended page's number lies between the other two, yet 2002 sorts after 1003: the id
  // decides, not the bare page number.
  appended.page.pageNumber = 2;  // 2002
  PageList list{1, &appended};
  ASSERT_EQ(AddPageDescriptors(host_.table(), host_.session(), &list, 0,
                               reinterpret_cast<LONG_PTR>(driver_),
                               reinterpret_cast<LONG_PTR>(language_), 0, 0,
                               reinterpret_cast<LONG_PTR>(host_.settings()),
                               reinterpret_cast<LONG_PTR>(host_.defaults())),
            1);
  EXPECT_EQ(host_.pageEntryCount, 1);
  EXPECT_EQ(AddPageDescriptors(host_.table(), nullptr, &list, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(CreatePropertyPages(host_.table(), host_.session()), 1);
  ASSERT_EQ(host_.comPropCalls.size(), 3u);
  EXPECT_NE(host_.pageEntries[0].pageHandle, nullptr);  // the host's entry has its page too
  EXPECT_EQ(host_.createdPageCount, 3);
  std::vector<std::u16string> titles = RunAddedPages("sheet cancel\n");
  // 1001, 1003, then the appended page's 2002.
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"Finishing", u"Paper", u"Extended"}));
}

TEST_F(SheetBuildTest, TheCommonUiGetsOneEmptyPageWhenNonePasses) {
  host_.answers[88] = 1;
  host_.answers[91] = 1;  // a document sheet
  // Both pages are for device sheets only and the host reports a document sheet, so the filter
  // leaves none.
  UsePages(kShowDeviceOnly, kShowDeviceOnly);
  EXPECT_EQ(CreatePropertyPages(host_.table(), host_.session()), 0);
  ASSERT_EQ(host_.comPropCalls.size(), 1u);
  EXPECT_EQ(host_.comPropCalls[0].function, kComPropAddPage);
  EXPECT_EQ(host_.createdPageCount, 0);
  // No sheet ever took this page over, so the test has to destroy it; success also shows that the
  // handle was a real page.
  EXPECT_TRUE(
      DestroyPropertySheetPage(reinterpret_cast<HPROPSHEETPAGE>(host_.comPropCalls[0].first)));
  // An own sheet with no page is not shown.
  host_.answers[88] = 0;
  EXPECT_EQ(CreatePropertyPages(host_.table(), host_.session()), 0);
  EXPECT_EQ(CreatePropertyPages(host_.table(), nullptr), 0);
}

TEST_F(SheetBuildTest, ApplyUnderTheCommonUiStoresOnlyAChangedCopy) {
  host_.answers[88] = 1;
  host_.answers[89] = 1;  // the host has an end function
  host_.answers[91] = 1;  // a document sheet
  UsePages();
  ASSERT_EQ(CreatePropertyPages(host_.table(), host_.session()), 1);
  RunAddedPages("sheet ok\n");
  // Counts the calls of the host's end function by their value: 0 is a store on apply, 1 the end
  // of the sheet.
  auto endCalls = [&](LONG_PTR final) {
    int count = 0;
    for (const HostDouble::Call& call : host_.calls)
      count += call.slot == 58 && call.value == final;
    return count;
  };
  EXPECT_EQ(endCalls(0), 0);  // nothing to store
  EXPECT_EQ(endCalls(1), 1);  // the sheet's end, when its state goes
  EXPECT_NE(host_.sheetResult, 1);
  EXPECT_EQ(SessionValue(kDuplexValue), 0);

  // The first sheet has destroyed its pages, so their handles must leave the record before the
  // next run, and the end calls are counted from zero again.
  host_.calls.clear();
  host_.comPropCalls.clear();
  ASSERT_EQ(CreatePropertyPages(host_.table(), host_.session()), 1);
  // The click turns the duplex box on, which makes the copy differ from the stored settings; OK
  // then stores it and the session value goes from 0 to 1.
  RunAddedPages("click 1001\nsheet ok\n");
  EXPECT_EQ(endCalls(0), 1);
  EXPECT_EQ(host_.sheetResult, 1);
  EXPECT_EQ(SessionValue(kDuplexValue), 1);
  bool resultSet = false;
  for (const HostDouble::ComPropCall& call : host_.comPropCalls)
    if (call.function == kComPropSetResult && call.first == 0 && call.second == 1) resultSet = true;
  EXPECT_TRUE(resultSet);
}

TEST_F(SheetBuildTest, PagesRunInVelmarCsActivationContextOnXpOnly) {
  HMODULE velmarC = LoadLibraryW(kVelmarCPath);
  ASSERT_NE(velmarC, nullptr);
  uiCoreProcess.module = velmarC;  // the manifest is VelmarC's resource 1
  struct Case {
    DWORD major, minor;
    bool context;
  };
  for (const Case& c : {Case{5, 1, true}, Case{4, 0, false}, Case{5, 0, false}}) {
    ASSERT_TRUE(platform::SelectWindowsVersion(c.major, c.minor));
    // Handles recorded under the previous Windows version would otherwise be judged by this case's
    // expectation.
    checkBoxBehaviour.contextsAtInit.clear();
    UsePages();
    RunSheet("sheet cancel\n");
    // With no recorded handle the loop below would pass without checking anything.
    ASSERT_FALSE(checkBoxBehaviour.contextsAtInit.empty());
    for (HANDLE context : checkBoxBehaviour.contextsAtInit)
      EXPECT_EQ(context != nullptr, c.context) << c.major << "." << c.minor;
    HANDLE after = nullptr;
    // GetCurrentActCtx adds a reference to the context it returns, which has to be given back. The
    // handle's value is still compared afterwards.
    if (GetCurrentActCtx(&after) && after) ReleaseActCtx(after);
    EXPECT_EQ(after, nullptr);  // deactivated with the sheet
  }
  ASSERT_TRUE(platform::SelectWindowsVersion(5, 1));
  // Cleared before the library is freed, so that the process state does not point to an unloaded
  // module.
  uiCoreProcess.module = nullptr;
  FreeLibrary(velmarC);
}

TEST_F(SheetBuildTest, TheApplyLabelLayoutHidesTheButtonRow) {
  UsePages();
  host_.pageList.applyLabel = 1;
  std::u16string applyText;
  RECT frameRect{}, okRect{};
  AtSheetEnd([&](HWND frame) {
    HWND ok = GetDlgItem(frame, IDOK);
    // Apply is reached by sibling order, two windows after OK, with Cancel between them.
    HWND apply = GetWindow(GetWindow(ok, GW_HWNDNEXT), GW_HWNDNEXT);
    WCHAR text[32] = {};
    GetWindowTextW(apply, text, 32);
    applyText = text;
    GetWindowRect(frame, &frameRect);
    GetWindowRect(ok, &okRect);
  });
  RunSheet("sheet cancel\n");
  EXPECT_EQ(applyText, u"[Apply]");
  // The frame ends one border's thickness below the top of the OK button, which leaves the button
  // row outside it. With OK's top at 400 and a border of 3, the bottom is 403.
  EXPECT_EQ(frameRect.bottom, okRect.top + GetSystemMetrics(SM_CYDLGFRAME));
}

}  // namespace
