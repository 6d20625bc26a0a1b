// Help in sheets: requests to WinHelp with the language module's directory, by F1 through the
// keyboard hook, by the page's help button and by the sheet's; and the help file's extension
// choosing the help system.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <string>
#include <utility>
#include <vector>

#include <platform/request-journal.h>
#include <platform/testing.h>

#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/sheet-messages-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/testing/sheet-run-fixture.h"

namespace {

using platform::RecordedRequest;
using platform::RequestKind;

constexpr char16_t kHelpFile[] = u"C:\\WINDOWS\\system32\\VELMAR.HLP";

TEST_F(SheetRunTest, HelpGoesToWinHelpWithTheLanguageModulesDirectory) {
  paperRecords_[0].iHelpContext = 4242;
  UsePages();
  platform::ClearRecordedRequests();
  // F1 through the keyboard hook for the focused duplex box; then the page's help button, which
  // has the focus itself and so gives the page's context; then the sheet's Help button.
  RunSheet("click 1001\nkey F1\nclick 306\nsheet help\nsheet cancel\n");
  std::vector<RecordedRequest> requests = platform::RecordedRequests(RequestKind::WinHelp);
  std::vector<std::pair<UINT, ULONG_PTR>> asked;
  for (const RecordedRequest& request : requests) {
    ASSERT_FALSE(request.texts.empty());
    EXPECT_EQ(request.texts[0], kHelpFile);
    asked.push_back({request.command, request.data});
  }
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(asked[0], (std::pair<UINT, ULONG_PTR>{HELP_CONTEXT, 4242}));
  EXPECT_EQ(asked[1], (std::pair<UINT, ULONG_PTR>{HELP_CONTEXT, 1100}));
  EXPECT_EQ(asked[2], (std::pair<UINT, ULONG_PTR>{HELP_CONTEXT, 1100}));
  EXPECT_EQ(asked.back().first, UINT(HELP_QUIT));
}

// The Help button of a file dialog that a file-name control opened: the dialog asks its owner,
// the sheet's frame, which hands the request to the active page; help shows the context the
// control stored for the dialog, not the page's.
TEST_F(SheetRunTest, AFileDialogsHelpShowsTheContextItsControlStored) {
  UsePages();
  platform::ClearRecordedRequests();
  AtSheetEnd([&](HWND frame) {
    HWND page = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
    UISheetState* state = GetSheetState(page, nullptr);
    ASSERT_NE(state, nullptr);
    state->fileDialogHelpContext = 5150;
    ReleaseSheetState(page);
    SendMessageW(frame, RegisterWindowMessageW(u"commdlg_help"), 0, 0);
    state = GetSheetState(page, nullptr);
    state->fileDialogHelpContext = 0;
    ReleaseSheetState(page);
  });
  RunSheet("sheet cancel\n");
  std::vector<RecordedRequest> requests = platform::RecordedRequests(RequestKind::WinHelp);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].command, UINT(HELP_CONTEXT));
  EXPECT_EQ(requests[0].data, 5150u);
}

TEST(SheetHelp, TheHelpFilesExtensionChoosesTheHelpSystem) {
  struct Case {
    const char16_t* module;
    bool winHelp;
  };
  for (const Case& c : {Case{kSheetLanguagePath, true}, Case{kHelpLanguagePath, false},
                        Case{u"C:\\WINDOWS\\system32\\UITestLanguage.DLL", false}}) {
    ASSERT_TRUE(AttachUICoreProcess(nullptr));
    HMODULE language = LoadLibraryW(c.module);
    ASSERT_NE(language, nullptr);
    platform::ClearRecordedRequests();
    UISheetState state{};
    state.languageModule = language;
    ShowHelp(&state, nullptr, HELP_CONTEXT, 7);
    EXPECT_EQ(platform::RecordedRequests(RequestKind::WinHelp).size(), c.winHelp ? 1u : 0u)
        << platform::testing::Narrow(c.module);
    FreeLibrary(language);
    DetachUICoreProcess();
  }
}

}  // namespace
