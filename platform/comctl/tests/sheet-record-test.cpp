// Property-sheet records and results: the page record's sizes and callbacks, the caller's
// template left as it was, the page count limit, the frame's children and layout, and a page
// placed where its WM_INITDIALOG left the tab control.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/comctl.h>
#include <platform/testing-png.h>
#include <platform/text.h>
#include <platform/user.h>

#include "comctl/tests/sheet-test-support.h"

namespace {

using namespace sheet_test;

// Runs property sheets from scripts and checks what their pages, callbacks and frame saw. A test
// builds page records, loads a script, then shows the sheet; the order matters because the call is
// modal and the script is what ends it. Page procedures and callbacks write to a shared log or to
// globals while the sheet lives, and the test compares these after it returns. The log and the
// page behaviours are cleared before each test, but the globals keep their values until a
// procedure writes them again.
class SheetRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    Behaviours().clear();
    pageTemplate_ = PageTemplate(u"Page", 120, 100);
  }
  // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, so the
  // calling test still goes on to its next line.
  void Script(const char* script) {
    std::string error;
    ASSERT_TRUE(platform::user::LoadScript(script, &error)) << error;
  }
  // Passes the pages as handles, so the first one is the start page. The tests see 1 after OK, 0
  // after Cancel and -1 for a refused sheet. Once a sheet has run, its handles are used up; a
  // refused one leaves them to the caller.
  INT_PTR Show(std::vector<HPROPSHEETPAGE>* pages, DWORD flags = 0) {
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = flags;
    header.pszCaption = u"Sheet";
    header.nPages = static_cast<UINT>(pages->size());
    header.phpage = pages->data();
    return PropertySheetW(&header);
  }
  std::vector<DWORD> pageTemplate_;
};

// The message is used as the index into the names: PSPCB_ADDREF is 0, PSPCB_RELEASE 1 and
// PSPCB_CREATE 2. The result is zero only when page 2 is about to be created, which refuses that
// page; the result for the other messages is nonzero.
UINT CALLBACK RecordingCallback(HWND, UINT message, PROPSHEETPAGEW* page) {
  const char* names[] = {"addref", "release", "create"};
  Log().push_back(std::string(names[message]) + " " + std::to_string(page->lParam));
  return !(message == PSPCB_CREATE && page->lParam == 2);
}

// Switching to tab 1 first deactivates page 1, then asks to create page 2. The refusal releases
// page 2 and activates page 1 again. The status line then has a single digit after "changed=", one
// per page, so only one page is left in the sheet.
TEST_F(SheetRecord, CallbacksComeInOrderAndARefusedPageLeavesTheSheet) {
  std::vector<HPROPSHEETPAGE> pages;
  for (int i = 1; i <= 2; ++i) {
    PROPSHEETPAGEW record = PageRecord(i, pageTemplate_, PSP_USECALLBACK);
    record.pfnCallback = RecordingCallback;
    pages.push_back(CreatePropertySheetPageW(&record));
  }
  Script("sheet-tab 1\nclick 103\nsheet cancel");
  EXPECT_EQ(Show(&pages), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"addref 1", "addref 2", "create 1", "1 init",
                                             "1 setactive", "1 killactive", "create 2", "release 2",
                                             "1 setactive", "1 status active=0 apply=0 changed=0",
                                             "1 querycancel", "1 reset 0", "release 1"}));
}

TEST_F(SheetRecord, PageRecordSizes) {
  // The page record must come first: WM_INITDIALOG passes a pointer to the record, and the
  // procedure casts that same address to Extended to reach the extra bytes.
  struct Extended {
    PROPSHEETPAGEW page;
    char extra[24];
  };
  // The whole record and the application's data after it are copied; WM_INITDIALOG sees them.
  Extended extended{};
  extended.page = PageRecord(1, pageTemplate_);
  // The size covers the extra bytes too, and that is what makes the sheet copy them along with the
  // record.
  extended.page.dwSize = sizeof extended;
  std::strcpy(extended.extra, "after the record");
  // Static because the lambda below must have no captures to convert to a dialog procedure, and a
  // static can be used without capturing it.
  static std::string seen;
  extended.page.pfnDlgProc = [](HWND, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) seen = reinterpret_cast<Extended*>(lParam)->extra;
    return FALSE;
  };
  HPROPSHEETPAGE page = CreatePropertySheetPageW(&extended.page);
  ASSERT_NE(page, nullptr);
  std::memset(extended.extra, 0, sizeof extended.extra);  // the sheet holds its own copy
  std::vector<HPROPSHEETPAGE> pages{page};
  Script("sheet cancel");
  Show(&pages);
  EXPECT_EQ(seen, "after the record");

  // The first version's size is enough; a smaller one is refused.
  PROPSHEETPAGEW v1 = PageRecord(1, pageTemplate_, PSP_USEFUSIONCONTEXT);
  v1.dwSize = PROPSHEETPAGEW_V1_SIZE;
  v1.hActCtx = reinterpret_cast<HANDLE>(0x1234);  // beyond the size: never read
  HPROPSHEETPAGE small = CreatePropertySheetPageW(&v1);
  ASSERT_NE(small, nullptr);
  // This page was not given to a sheet, so the test has to destroy it itself.
  EXPECT_TRUE(DestroyPropertySheetPage(small));
  v1.dwSize = PROPSHEETPAGEW_V1_SIZE - 1;
  // Cleared first, so the error read below can only come from the refused call.
  SetLastError(0);
  EXPECT_EQ(CreatePropertySheetPageW(&v1), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CreatePropertySheetPageW(nullptr), nullptr);
}

TEST_F(SheetRecord, AnInMemoryTemplateIsLeftByteForByte) {
  // Compared after the sheet has run, so the check covers both the creation of the page and the
  // making of its dialog from the template.
  std::vector<DWORD> before = pageTemplate_;
  PROPSHEETPAGEW record = PageRecord(1, pageTemplate_);
  std::vector<HPROPSHEETPAGE> pages{CreatePropertySheetPageW(&record)};
  Script("sheet ok");
  EXPECT_EQ(Show(&pages), 1);
  EXPECT_EQ(pageTemplate_, before);
}

TEST_F(SheetRecord, ResultsAndThePageLimit) {
  std::vector<HPROPSHEETPAGE> pages;
  // One page more than the limit. The first Show is refused for that; after the last page is
  // destroyed and dropped, exactly MAXPROPPAGES remain and the same handles are accepted.
  for (int i = 0; i < MAXPROPPAGES + 1; ++i) {
    PROPSHEETPAGEW record = PageRecord(i + 1, pageTemplate_);
    pages.push_back(CreatePropertySheetPageW(&record));
  }
  // A nonzero value set beforehand shows that the refusal itself resets the last error to 0.
  SetLastError(5);
  EXPECT_EQ(Show(&pages), -1);
  EXPECT_EQ(GetLastError(), 0u);
  // A refused sheet left its pages to the caller.
  EXPECT_TRUE(DestroyPropertySheetPage(pages.back()));
  pages.pop_back();
  Script("click 103\nsheet ok");
  EXPECT_EQ(Show(&pages), 1);
  // Only page 1 appears in the log: pages that were not visited get no dialog and no apply. The
  // status line still counts them, with one "0" for each of the MAXPROPPAGES pages.
  EXPECT_EQ(Log(), (std::vector<std::string>{"1 init", "1 setactive",
                                             "1 status active=0 apply=0 changed=" +
                                                 std::string(MAXPROPPAGES, '0'),
                                             "1 killactive", "1 apply 1"}));
}

TEST_F(SheetRecord, PagesFromARecordArrayAndTheStartPage) {
  PROPSHEETPAGEW records[2] = {PageRecord(1, pageTemplate_), PageRecord(2, pageTemplate_)};
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.nPages = 2;
  // The index counts from zero, so 1 opens page 2. Page 1 is not visited and leaves no line in the
  // log.
  header.nStartPage = 1;
  header.ppsp = records;
  Script("sheet cancel");
  EXPECT_EQ(PropertySheetW(&header), 0);
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"2 init", "2 setactive", "2 querycancel", "2 reset 0"}));
}

// The frame as the UI core finds it: its children in order, Apply and Help there even when
// hidden, the visible buttons at the right, the page in the tab control's display area.
HWND probedFrame = nullptr;
// Holds control ids in the order the windows are enumerated, with -1 marking the page itself.
std::vector<int> childIds;
// All in client coordinates of the frame, so they can be compared with each other directly. They
// hold the latest probe only, so a test has to click 103 before reading them.
RECT pageRect{}, tabRect{}, displayRect{}, okRect{}, cancelRect{}, applyRect{}, clientRect{};
std::u16string caption;
// Distance from the frame window's top left corner to its client area, which turns client
// coordinates into positions in the saved picture.
POINT clientInPicture{};

// Measures the frame while it still exists, since its windows are gone when PropertySheetW
// returns. A probe click is answered here and not passed on, so it adds no status line to the log;
// all other messages go to RecordingPageProc.
INT_PTR CALLBACK ProbingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kProbe) {
    probedFrame = GetParent(page);
    childIds.clear();
    for (HWND child = GetWindow(probedFrame, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT))
      childIds.push_back(child == page ? -1 : GetDlgCtrlID(child));
    // GetWindowRect gives screen coordinates. The rectangle is mapped as two points, its top left
    // and bottom right corners, into the frame's client area.
    auto place = [&](HWND window, RECT* rect) {
      GetWindowRect(window, rect);
      MapWindowPoints(nullptr, probedFrame, reinterpret_cast<POINT*>(rect), 2);
    };
    place(page, &pageRect);
    place(GetDlgItem(probedFrame, 12320), &tabRect);
    displayRect = tabRect;
    // FALSE asks for the display area that belongs to a given window rectangle. The tab control's
    // rectangle goes in with frame coordinates, so the result is in frame coordinates as well.
    SendMessageW(GetDlgItem(probedFrame, 12320), TCM_ADJUSTRECT, FALSE,
                 reinterpret_cast<LPARAM>(&displayRect));
    place(GetDlgItem(probedFrame, IDOK), &okRect);
    place(GetDlgItem(probedFrame, IDCANCEL), &cancelRect);
    place(GetDlgItem(probedFrame, 12321), &applyRect);
    GetClientRect(probedFrame, &clientRect);
    // Where the client area starts in a picture of the frame, and the picture.
    RECT window{};
    GetWindowRect(probedFrame, &window);
    POINT origin{0, 0};
    ClientToScreen(probedFrame, &origin);
    // Both points are on the screen, so the difference is the width of the left border and the
    // height of the caption and top border.
    clientInPicture = {origin.x - window.left, origin.y - window.top};
    platform::user::SavePng(probedFrame, ::testing::TempDir() + "frame.png");
    WCHAR text[64] = {};
    GetWindowTextW(probedFrame, text, 64);
    caption = text;
    return TRUE;
  }
  return RecordingPageProc(page, message, wParam, lParam);
}

TEST_F(SheetRecord, TheFramesChildrenAndLayout) {
  PROPSHEETPAGEW record = PageRecord(1, pageTemplate_);
  record.pfnDlgProc = ProbingPageProc;
  std::vector<HPROPSHEETPAGE> pages{CreatePropertySheetPageW(&record)};
  Script("click 103\nsheet cancel");
  Show(&pages, PSH_NOAPPLYNOW | PSH_PROPTITLE);
  // Apply (12321) and Help (9) are listed although this sheet hides Apply; the page comes last,
  // after the tab control (12320).
  EXPECT_EQ(childIds, (std::vector<int>{IDOK, IDCANCEL, 12321, 9, 12320, -1}));
  // PSH_PROPTITLE adds "Properties" to the caption "Sheet" that Show sets.
  EXPECT_EQ(caption, u"Sheet Properties");
  // Apply is hidden, so Cancel stands at the right edge, OK beside it; the tab control's margin
  // is the buttons' margin.
  int margin = tabRect.left;
  EXPECT_EQ(margin, 6);  // 4 dialog units of "MS Shell Dlg" 8, across and down
  EXPECT_EQ(tabRect.top, margin);
  EXPECT_EQ(cancelRect.right, clientRect.right - margin);
  EXPECT_EQ(okRect.right, cancelRect.left - margin);
  EXPECT_EQ(okRect.top, tabRect.bottom + margin);
  // The page fills the tab control's display area.
  EXPECT_EQ(pageRect.left, tabRect.left + 4);
  EXPECT_EQ(pageRect.right, tabRect.right - 4);
  EXPECT_EQ(pageRect.bottom, tabRect.bottom - 4);
  // The top is checked only roughly, because the row of tabs lies between the control's edge and
  // the page.
  EXPECT_GT(pageRect.top, tabRect.top + 10);
}

TEST_F(SheetRecord, TheFramesPicture) {
  PROPSHEETPAGEW record = PageRecord(1, pageTemplate_);
  record.pfnDlgProc = ProbingPageProc;
  std::vector<HPROPSHEETPAGE> pages{CreatePropertySheetPageW(&record)};
  Script("click 103\nsheet cancel");
  Show(&pages);
  platform::testing::PngImage picture;
  ASSERT_TRUE(platform::testing::ReadPng(::testing::TempDir() + "frame.png", &picture));
  // Takes the rectangle by value, so the probed globals stay in client coordinates.
  auto inPicture = [](RECT rect) {
    OffsetRect(&rect, clientInPicture.x, clientInPicture.y);
    return rect;
  };
  COLORREF face = GetSysColor(COLOR_BTNFACE), white = GetSysColor(COLOR_BTNHIGHLIGHT);
  // OK's text is drawn in the button's face; the disabled Apply's in grey (with its embossed
  // highlight), not in the text colour.
  RECT ok = inPicture(okRect), apply = inPicture(applyRect);
  // Leaves out 4 pixels on each side, so that the buttons' edges do not count as text.
  InflateRect(&ok, -4, -4);
  InflateRect(&apply, -4, -4);
  // A loose lower bound: it shows that text was drawn without depending on the exact shape of the
  // letters.
  EXPECT_GT(picture.Count(ok, GetSysColor(COLOR_BTNTEXT)), 10);
  EXPECT_EQ(picture.Count(apply, GetSysColor(COLOR_BTNTEXT)), 0);
  EXPECT_GT(picture.Count(apply, GetSysColor(COLOR_GRAYTEXT)), 10);
  // The tab control's body: a highlight line on its left, the face inside.
  RECT tab = inPicture(tabRect);
  int middle = (tab.top + tab.bottom) / 2;
  EXPECT_EQ(picture.At(tab.left, middle), white);
  // The right edge of a RECT is exclusive, so the last column of the control is at right - 1.
  EXPECT_EQ(picture.At(tab.right - 1, middle), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(picture.At(tab.left + 2, middle), face);
}

TEST_F(SheetRecord, APageThatMovesTheTabControlUpIsPlacedWhereItLeftIt) {
  // Keyed by page number, and read while page 1 handles its messages, so it has to be set before
  // the sheet is shown. SetUp clears it again for the next test.
  Behaviours()[1].moveTabToTop = true;
  PROPSHEETPAGEW record = PageRecord(1, pageTemplate_);
  record.pfnDlgProc = ProbingPageProc;
  std::vector<HPROPSHEETPAGE> pages{CreatePropertySheetPageW(&record)};
  Script("click 103\nsheet cancel");
  Show(&pages);
  // The display area was measured from the tab control at the time of the probe, after the move. A
  // page placed from the control's first position would not match it.
  EXPECT_EQ(pageRect.top, displayRect.top);
  EXPECT_EQ(pageRect.left, displayRect.left);
  EXPECT_LT(displayRect.top, 30);  // in the tab row, where the tab control now is
}

}  // namespace

namespace {

// The frame's window procedure subclassed from a page's WM_INITDIALOG: the subclass hears the
// sheet's messages before the frame's dialog procedure acts on them.
WNDPROC frameProcedure = nullptr;
// Reads the status before passing the message on. Apply is still disabled at that moment, which
// proves that the frame has not acted on PSM_CHANGED yet; asking after the call would show it
// enabled.
LRESULT CALLBACK FrameSubclass(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_CHANGED) {
    platform::comctl::SheetStatus status;
    platform::comctl::GetSheetStatus(frame, &status);
    Log().push_back(std::string("subclass heard PSM_CHANGED, apply ") +
                    (status.applyEnabled ? "enabled" : "disabled"));
  }
  // Everything goes on to the former procedure, PSM_CHANGED included; without this the frame would
  // stop working as a sheet.
  return CallWindowProcW(frameProcedure, frame, message, wParam, lParam);
}

INT_PTR CALLBACK SubclassingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // SetWindowLongPtrW returns the procedure it replaces, and FrameSubclass needs it to forward
  // messages. The page's parent is already the frame at this point.
  if (message == WM_INITDIALOG)
    frameProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        GetParent(page), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FrameSubclass)));
  return RecordingPageProc(page, message, wParam, lParam);
}

TEST_F(SheetRecord, ASubclassOfTheFrameHearsItsMessagesFirst) {
  PROPSHEETPAGEW record = PageRecord(1, pageTemplate_);
  record.pfnDlgProc = SubclassingPageProc;
  std::vector<HPROPSHEETPAGE> pages{CreatePropertySheetPageW(&record)};
  // Clicking 101 makes the page report a change. The log shows the subclass hearing it with Apply
  // disabled, and the status from the following click shows apply=1 and changed=1.
  Script("click 101\nclick 103\nsheet cancel");
  Show(&pages);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "1 init", "1 setactive", "subclass heard PSM_CHANGED, apply disabled",
                       "1 status active=0 apply=1 changed=1", "1 querycancel", "1 reset 0"}));
}

// The sheet's callback: the frame's template before the frame is made, then the frame.
std::vector<std::string> sheetEvents;
// Global so that the page procedure, which is given only its own window, can look at the owner
// while the sheet runs.
HWND sheetOwner = nullptr;
// At PSCB_PRECREATE there is no frame yet and lParam points to its template. At PSCB_INITIALIZED
// the frame and its first page exist, so messages can be sent to them.
int CALLBACK SheetCallback(HWND frame, UINT message, LPARAM lParam) {
  if (message == PSCB_PRECREATE) {
    DWORD style = reinterpret_cast<const DLGTEMPLATE*>(lParam)->style;
    sheetEvents.push_back(std::string("precreate") +
                          (style & DS_CONTEXTHELP ? " contexthelp" : ""));
  } else if (message == PSCB_INITIALIZED) {
    // The PSH_PROPTITLE flag in wParam adds "Properties", so the title read back is "Printer
    // Properties".
    SendMessageW(frame, PSM_SETTITLEW, PSH_PROPTITLE, reinterpret_cast<LPARAM>(u"Printer"));
    WCHAR title[64] = {};
    GetWindowTextW(frame, title, 64);
    HWND page = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
    sheetEvents.push_back("initialized, title " + platform::Utf16ToUtf8(title) + ", page " +
                          (page && GetParent(page) == frame ? "made" : "missing"));
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(page, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(page, GWL_EXSTYLE));
    // The event is added only if all the conditions hold, so a wrong style shows up as a missing
    // entry. WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, and either one alone fails
    // the test too.
    if ((style & WS_CHILD) && !(style & (WS_CAPTION | WS_POPUP)) && (exStyle & WS_EX_CONTROLPARENT))
      sheetEvents.push_back("the page is a child control parent");
  }
  return 0;
}

// While the sheet runs its owner is disabled.
INT_PTR CALLBACK OwnerCheckingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // This notification arrives before the sheet closes, so the owner must still be disabled.
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_QUERYCANCEL)
    sheetEvents.push_back(std::string("owner ") +
                          (IsWindowEnabled(sheetOwner) ? "enabled" : "disabled"));
  return RecordingPageProc(page, message, wParam, lParam);
}

TEST_F(SheetRecord, TheSheetCallbackSeesTheTemplateThenTheModalFrame) {
  sheetOwner = CreateWindowExW(0, u"Static", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(sheetOwner, nullptr);
  for (DWORD flags : {DWORD(0), DWORD(PSH_NOCONTEXTHELP)}) {
    sheetEvents.clear();
    PROPSHEETPAGEW record = PageRecord(1, pageTemplate_);
    record.pfnDlgProc = OwnerCheckingPageProc;
    // Made anew in each pass, because the sheet of the pass before has used up its page.
    HPROPSHEETPAGE page = CreatePropertySheetPageW(&record);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_USECALLBACK | flags;
    header.hwndParent = sheetOwner;
    header.nPages = 1;
    header.phpage = &page;
    header.pfnCallback = SheetCallback;
    Script("sheet cancel");
    EXPECT_EQ(PropertySheetW(&header), 0);
    EXPECT_EQ(sheetEvents,
              (std::vector<std::string>{flags ? "precreate" : "precreate contexthelp",
                                        "initialized, title Printer Properties, page made",
                                        "the page is a child control parent", "owner disabled"}));
    // The owner has to be usable again once the modal sheet has returned, and the second pass
    // starts from that state.
    EXPECT_TRUE(IsWindowEnabled(sheetOwner));
  }
  DestroyWindow(sheetOwner);
}

TEST_F(SheetRecord, APageWithoutItsTemplateIsAnEmptyPageWithItsTitle) {
  PROPSHEETPAGEW record{};
  record.dwSize = sizeof record;
  record.dwFlags = PSP_USETITLE;
  record.hInstance = GetModuleHandleW(nullptr);
  record.pszTemplate = MAKEINTRESOURCEW(999);
  record.pszTitle = u"Missing";
  record.pfnDlgProc = RecordingPageProc;
  PROPSHEETPAGEW second = PageRecord(2, pageTemplate_);
  std::vector<HPROPSHEETPAGE> pages{CreatePropertySheetPageW(&record),
                                    CreatePropertySheetPageW(&second)};
  // The sheet opens on the page without a template, goes to page 2 and comes back by title. Page 1
  // has a recording procedure but adds no line, since no dialog was made for it. The two digits in
  // "changed=00" show that it still counts as a page.
  Script("sheet-tab 1\nclick 103\nsheet-tab \"Missing\"\nsheet ok");
  EXPECT_EQ(Show(&pages), 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"2 init", "2 setactive",
                                             "2 status active=1 apply=0 changed=00", "2 killactive",
                                             "2 apply 1"}));
}

}  // namespace

namespace {

TEST_F(SheetRecord, ThePageAreaFitsTheLargestPageAndAStartPageIsFoundByTitle) {
  std::vector<DWORD> small = PageTemplate(u"Small", 100, 60);
  std::vector<DWORD> large = PageTemplate(u"Large", 220, 150);
  PROPSHEETPAGEW records[2] = {PageRecord(1, small), PageRecord(2, large)};
  records[0].pfnDlgProc = records[1].pfnDlgProc = ProbingPageProc;
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_USEPSTARTPAGE;
  header.nPages = 2;
  header.pStartPage = u"Small";
  header.ppsp = records;
  Script("click 103\nsheet cancel");
  EXPECT_EQ(PropertySheetW(&header), 0);
  EXPECT_EQ(Log().front(), "1 init");  // the start page is the one titled "Small"
  RECT largest{0, 0, 220, 150};
  // A dialog made from the large template gives MapDialogRect that template's font to convert
  // with. The rectangle starts at 0,0, so its right and bottom become the size in pixels: 220 / 4
  // = 55 horizontal base units and 150 / 8 = 18.75 vertical ones.
  HWND probe = CreateDialogIndirectParamW(
      nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(large.data()), nullptr,
      [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(probe, nullptr);
  MapDialogRect(probe, &largest);
  DestroyWindow(probe);
  // The probed page is the small one, 100 by 60 units, yet it has the size of the large one.
  EXPECT_EQ(pageRect.right - pageRect.left, largest.right);
  EXPECT_EQ(pageRect.bottom - pageRect.top, largest.bottom);
}

// A picture of a sheet as it ends shows every page, a page never visited included: it is made
// then (WM_INITDIALOG), without the notifications of a visit.
platform::comctl::SheetStatus statusAtEnd;
bool shownAtEnd = false;
// The hook returns nothing, so its results go to globals that outlive the frame. Index 1 is the
// second page, and the status is read only if showing that page succeeded.
void ShowTheSecondPageAtTheEnd(HWND frame) {
  shownAtEnd = platform::comctl::ShowSheetPageQuietly(frame, 1) &&
               platform::comctl::GetSheetStatus(frame, &statusAtEnd);
}

TEST_F(SheetRecord, APageNeverVisitedIsMadeToBeShownAsTheSheetEnds) {
  PROPSHEETPAGEW first = PageRecord(1, pageTemplate_), second = PageRecord(2, pageTemplate_);
  std::vector<HPROPSHEETPAGE> pages{CreatePropertySheetPageW(&first),
                                    CreatePropertySheetPageW(&second)};
  // Drops what earlier sheets recorded, so the loop at the end judges this sheet alone.
  platform::comctl::ClearSheetNotifications();
  platform::comctl::SetSheetEndHook(ShowTheSecondPageAtTheEnd);
  Script("sheet cancel");
  Show(&pages);
  // Removed again so that sheets shown later do not run it.
  platform::comctl::SetSheetEndHook(nullptr);
  // Also fails if the hook did not run at all, since the flag starts as false.
  ASSERT_TRUE(shownAtEnd);
  ASSERT_EQ(statusAtEnd.pages.size(), 2u);
  EXPECT_NE(statusAtEnd.pages[1].window, nullptr);
  // Showing the second page quietly does not make it the active one.
  EXPECT_EQ(statusAtEnd.activePage, 0);
  for (const auto& notification : platform::comctl::SheetNotifications())
    EXPECT_EQ(notification.page, 0) << notification.code;
}

}  // namespace
