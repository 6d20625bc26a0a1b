// HtmlHelpW in HHCTRL.OCX: the display commands answer the process's hidden help window, the
// others null; every request is recorded with its context.
#include <gtest/gtest.h>
#include <windows.h>
#include <htmlhelp.h>

#include <platform/module.h>
#include <platform/request-journal.h>

namespace {

using platform::RecordedRequest;
using platform::RequestKind;

// The file need not exist: HtmlHelpW tests the pointer for null and records the text, and opens
// nothing.
constexpr char16_t kHelpFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VELMAR.CHM";

TEST(HtmlHelp, DisplayCommandsAnswerTheHelpWindow) {
  HWND page = CreateWindowExW(0, u"STATIC", u"page", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
  // For a WS_CHILD window the menu argument is the control id, so GetDlgCtrlID gives 1002 when the
  // help map is searched.
  HWND control = CreateWindowExW(0, u"BUTTON", u"x", WS_CHILD, 0, 0, 40, 20, page,
                                 reinterpret_cast<HMENU>(1002), nullptr, nullptr);
  // 1002 is in the second pair, so the recorded context 20 shows that the search went past 1001.
  const DWORD map[] = {1001, 10, 1002, 20, 0, 0};

  // A display without a topic still counts as a display: the null topic is recorded as a second,
  // empty text.
  HWND shown = HtmlHelpW(page, kHelpFile, HH_DISPLAY_TOPIC, 0);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(IsWindow(shown));
  EXPECT_FALSE(IsWindowVisible(shown));
  WCHAR className[32];
  GetClassNameW(shown, className, 32);
  EXPECT_EQ(std::u16string(className), u"HH Parent");
  // The handle must be the same as before, since HelpWindow reuses its window for as long as
  // IsWindow accepts it.
  EXPECT_EQ(HtmlHelpW(page, kHelpFile, HH_DISPLAY_TOPIC,
                      reinterpret_cast<DWORD_PTR>(u"html/intro.htm")),
            shown);
  EXPECT_EQ(HtmlHelpW(page, kHelpFile, HH_HELP_CONTEXT, 4711), shown);
  EXPECT_EQ(HtmlHelpW(control, kHelpFile, HH_TP_HELP_WM_HELP, reinterpret_cast<DWORD_PTR>(map)),
            shown);
  EXPECT_EQ(HtmlHelpW(control, kHelpFile, HH_TP_HELP_CONTEXTMENU, reinterpret_cast<DWORD_PTR>(map)),
            shown);
  // Requests that show nothing answer null.
  EXPECT_EQ(HtmlHelpW(page, kHelpFile, 0x0005, 0), nullptr);
  // The null file is refused before the command is looked at, so the context 1 is not stored and
  // the record keeps 0.
  EXPECT_EQ(HtmlHelpW(page, nullptr, HH_HELP_CONTEXT, 1), nullptr);
  EXPECT_EQ(HtmlHelpW(control, kHelpFile, HH_TP_HELP_WM_HELP, 0), nullptr);
  // HH_CLOSE_ALL is handled ahead of DisplayRequest, which is why it works without a file.
  EXPECT_EQ(HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);
  EXPECT_FALSE(IsWindow(shown));

  struct Expected {
    HWND window;
    std::vector<std::u16string> texts;
    UINT command;
    ULONG_PTR data;
    bool answered;
  };
  // One row for each call above, in call order; a new call needs its row at the same place.
  const Expected expected[] = {
      {page, {kHelpFile, u""}, HH_DISPLAY_TOPIC, 0, true},
      {page, {kHelpFile, u"html/intro.htm"}, HH_DISPLAY_TOPIC, 0, true},
      {page, {kHelpFile}, HH_HELP_CONTEXT, 4711, true},
      {control, {kHelpFile}, HH_TP_HELP_WM_HELP, 20, true},
      {control, {kHelpFile}, HH_TP_HELP_CONTEXTMENU, 20, true},
      {page, {kHelpFile}, 0x0005, 0, false},
      {page, {u""}, HH_HELP_CONTEXT, 0, false},
      {control, {kHelpFile}, HH_TP_HELP_WM_HELP, 0, false},
      {nullptr, {u""}, HH_CLOSE_ALL, 0, false},
  };
  std::vector<RecordedRequest> requests = platform::RecordedRequests(RequestKind::HtmlHelp);
  // Stops the test on a different count, because the loop indexes `expected` by the position in
  // the journal.
  ASSERT_EQ(requests.size(), std::size(expected));
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].window, expected[i].window) << i;
    EXPECT_EQ(requests[i].texts, expected[i].texts) << i;
    EXPECT_EQ(requests[i].command, expected[i].command) << i;
    EXPECT_EQ(requests[i].data, expected[i].data) << i;
    // The recorded answer is a window handle, whose value can't be known beforehand, so the row
    // states just whether there was one.
    EXPECT_EQ(requests[i].answer != 0, expected[i].answered) << i;
  }

  // After HH_CLOSE_ALL the next display makes a new window.
  HWND again = HtmlHelpW(page, kHelpFile, HH_HELP_CONTEXT, 1);
  EXPECT_TRUE(IsWindow(again));
  // Closes the second help window too, since helpWindow outlives the test.
  HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0);
  // The button is a child of the page and is destroyed with it.
  DestroyWindow(page);
}

TEST(HtmlHelp, TheEntryPointOfHHCTRL) {
  HMODULE module = LoadLibraryW(u"HHCTRL.OCX");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetProcAddress(module, "HtmlHelpW"), platform::ExportAddress(&HtmlHelpW));
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(module, path, MAX_PATH);
  // The module was loaded by its bare name, yet it must report the full system path.
  EXPECT_EQ(std::u16string(path), u"C:\\WINDOWS\\system32\\HHCTRL.OCX");
  FreeLibrary(module);
}

}  // namespace
