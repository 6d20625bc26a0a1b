// WinHelpW records each request with its context; the help map of WM_HELP and WM_CONTEXTMENU is
// resolved through the window's control id, up to its 0, 0 end and at most 1024 pairs.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include <platform/request-journal.h>
#include <platform/root-settings.h>

#include "help/help-private.h"

namespace {

using platform::RecordedRequest;
using platform::RequestKind;

// Just the text matters: WinHelpW checks the pointer for null and records the name without opening
// the file.
constexpr char16_t kHelpFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VELMAR.HLP";

// A dialog-like window with three controls, ids 1001 to 1003.
struct Page {
  HWND window = CreateWindowExW(0, u"STATIC", u"page", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  // The id travels in the menu argument of a child window, where GetDlgCtrlID finds it again. It
  // is widened through INT_PTR first, so that the cast to a pointer type is made from an integer
  // of the same width.
  HWND Control(int id) {
    return CreateWindowExW(0, u"BUTTON", u"x", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  // Destroying the page also destroys the controls still on it, such as the one the pair test
  // leaves at its end.
  ~Page() { DestroyWindow(window); }
};

struct CommandCase {
  const char* what;
  UINT command;
  ULONG_PTR data;
  ULONG_PTR context;  // recorded
};

TEST(WinHelp, CommandsAreRecordedWithTheirContext) {
  Page page;
  // Context and popup hand their data through unchanged. The other three leave RequestContext by
  // its last return, with the 0 it stored at the start.
  const CommandCase cases[] = {
      {"context", HELP_CONTEXT, 4711, 4711},
      {"contents", HELP_CONTENTS, 0, 0},
      {"popup", HELP_CONTEXTPOPUP, 17, 17},
      {"finder", HELP_FINDER, 0, 0},
      {"quit", HELP_QUIT, 0, 0},
  };
  for (const CommandCase& test : cases)
    EXPECT_TRUE(WinHelpW(page.window, kHelpFile, test.command, test.data)) << test.what;
  EXPECT_TRUE(WinHelpW(page.window, nullptr, HELP_QUIT, 0));  // quitting needs no file

  std::vector<RecordedRequest> requests = platform::RecordedRequests(RequestKind::WinHelp);
  // The one extra record is the quit without a file; it stands last, so the loop over `cases`
  // doesn't reach it.
  ASSERT_EQ(requests.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(requests[i].window, page.window) << cases[i].what;
    EXPECT_EQ(requests[i].texts, (std::vector<std::u16string>{kHelpFile})) << cases[i].what;
    EXPECT_EQ(requests[i].command, cases[i].command) << cases[i].what;
    EXPECT_EQ(requests[i].data, cases[i].context) << cases[i].what;
    // TRUE is the default WinHelpW passes when it reads the WinHelpAnswer setting, so this holds
    // as long as the root doesn't set another number.
    EXPECT_EQ(requests[i].answer, TRUE) << cases[i].what;
  }
  // A null file is recorded as one empty text, not as an empty list.
  EXPECT_EQ(requests.back().texts, (std::vector<std::u16string>{u""}));
}

// `found` is checked beside the context because 0 alone is ambiguous: it is the answer for a
// missing id and also for a pair whose context is 0.
struct PairCase {
  const char* what;
  int controlId;
  std::vector<DWORD> map;
  DWORD context;
  bool found;
};

// Builds a map of exactly kMaxHelpPairs pairs with no 0, 0 among them: 1023 fillers with ids 2000
// to 3022 and context 1, then `lastId` with context 99. The filler ids stay clear of the controls'
// 1001 to 1003, so just the last pair can match.
std::vector<DWORD> MapWithoutEnd(DWORD lastId) {
  std::vector<DWORD> map;
  for (int pair = 0; pair < platform::help::kMaxHelpPairs - 1; ++pair) {
    map.push_back(2000 + pair);
    map.push_back(1);
  }
  map.push_back(lastId);
  map.push_back(99);
  return map;
}

TEST(WinHelp, TheHelpMapIsResolvedThroughTheControlId) {
  const std::vector<DWORD> map = {1001, 10, 1002, 20, 0, 0};
  // An end needs both numbers to be 0. In {1001, 0, 0, 5, 1003, 30, 0, 0} neither of the first two
  // pairs qualifies, so the search reaches 1003 and gives 30; in {1001, 10, 0, 0, 1003, 30} it
  // stops at the second pair and gives 0.
  const PairCase cases[] = {
      {"the first pair", 1001, map, 10, true},
      {"a later pair", 1002, map, 20, true},
      {"no pair", 1003, map, 0, false},
      {"a pair after the end", 1003, {1001, 10, 0, 0, 1003, 30}, 0, false},
      {"a pair with context 0 is no end", 1003, {1001, 0, 0, 5, 1003, 30, 0, 0}, 30, true},
      // A map without its end is read for 1024 pairs, and no further (the vector ends there).
      {"the 1024th pair", 1003, MapWithoutEnd(1003), 99, true},
      {"1024 pairs without the id", 1003, MapWithoutEnd(1004), 0, false},
  };
  Page page;
  for (const PairCase& test : cases) {
    HWND control = page.Control(test.controlId);
    // Needs no initial value: ContextOfWindow sets it to false before it reads the first pair.
    bool found;
    EXPECT_EQ(platform::help::ContextOfWindow(control, test.map.data(), &found), test.context)
        << test.what;
    EXPECT_EQ(found, test.found) << test.what;
    DestroyWindow(control);
  }

  // Through WinHelpW: WM_HELP for the control under the mouse, WM_CONTEXTMENU alike.
  HWND control = page.Control(1002);
  // Empties the journal so that the two calls below are its whole content and can be read without
  // a filter on the kind.
  platform::ClearRecordedRequests();
  EXPECT_TRUE(WinHelpW(control, kHelpFile, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(map.data())));
  EXPECT_TRUE(
      WinHelpW(control, kHelpFile, HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(map.data())));
  std::vector<RecordedRequest> requests = platform::RecordedRequests();
  ASSERT_EQ(requests.size(), 2u);
  for (const RecordedRequest& request : requests) {
    EXPECT_EQ(request.window, control);
    // Both commands share one case in RequestContext, and the pair of control 1002 gives 20.
    EXPECT_EQ(request.data, 20u);
    EXPECT_EQ(request.answer, TRUE);
  }
  EXPECT_EQ(requests[0].command, static_cast<UINT>(HELP_WM_HELP));
  EXPECT_EQ(requests[1].command, static_cast<UINT>(HELP_CONTEXTMENU));
}

struct RefusalCase {
  const char* what;
  LPCWSTR file;
  UINT command;
  ULONG_PTR data;
};

TEST(WinHelp, RefusedRequestsAreRecordedToo) {
  Page page;
  // Each row fails a different check in RequestContext: the command is missing from KnownCommand,
  // the file is null for a command other than HELP_QUIT, or the data that should point to the map
  // is 0.
  const RefusalCase cases[] = {
      {"an unknown command", kHelpFile, 0x0004, 0},
      {"no file", nullptr, HELP_CONTEXT, 12},
      {"no help map", kHelpFile, HELP_WM_HELP, 0},
  };
  for (const RefusalCase& test : cases) {
    // Reset in each round, so that an error left by the round before can't satisfy the check
    // below.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(WinHelpW(page.window, test.file, test.command, test.data)) << test.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << test.what;
  }
  std::vector<RecordedRequest> requests = platform::RecordedRequests(RequestKind::WinHelp);
  // WinHelpW records before it returns, whether or not the request was valid, so refusals are
  // counted as well.
  ASSERT_EQ(requests.size(), std::size(cases));
  for (const RecordedRequest& request : requests) EXPECT_EQ(request.answer, FALSE);

  // A root can have the help program fail to start.
  ASSERT_TRUE(platform::SetRootSettingNumber("WinHelpAnswer", 0));
  // This request is valid, so the FALSE comes from the setting and not from RequestContext.
  EXPECT_FALSE(WinHelpW(page.window, kHelpFile, HELP_CONTEXT, 1));
}

}  // namespace
