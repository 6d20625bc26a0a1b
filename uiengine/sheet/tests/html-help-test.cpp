// The HTML Help loader: WinHelp's commands as HTML Help's against the request journal, and the
// control taken away from the system answering 0 until it is back.
#include <gtest/gtest.h>
#include <windows.h>
#include <htmlhelp.h>

#include <platform/request-journal.h>
#include <platform/root-settings.h>

#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/html-help-internal.h"

namespace {

using platform::RecordedRequest;
using platform::RequestKind;

constexpr char16_t kHelpFile[] = u"Velmar.CHM";

// Each test starts as a process that has just attached VelmarC: nothing loaded yet. Detaching
// frees the module the handle cache holds and forgets the entry point.
class HtmlHelpLoader : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(AttachUICoreProcess(nullptr)); }
  void TearDown() override {
    DetachUICoreProcess();
    platform::ResetRootSetting("RemovedSystemModules");
  }
};

TEST_F(HtmlHelpLoader, WinHelpCommandsBecomeHtmlHelpCommands) {
  // The help map pairs (control id, context), ended by 0, 0; no window here has a pair.
  static const DWORD kNoPairs[] = {0, 0};
  const ULONG_PTR pairs = reinterpret_cast<ULONG_PTR>(kNoPairs);
  struct Case {
    UINT winHelp;
    ULONG_PTR data;
    bool called;
    UINT htmlHelp;
    ULONG_PTR recordedData;
  };
  const Case cases[] = {
      {HELP_CONTEXT, 4711, true, HH_HELP_CONTEXT, 4711},
      {HELP_QUIT, 0, true, HH_CLOSE_ALL, 0},
      {HELP_CONTENTS, 0, true, HH_DISPLAY_TOPIC, 0},
      {HELP_CONTEXTMENU, pairs, true, HH_TP_HELP_CONTEXTMENU, 0},
      {HELP_WM_HELP, pairs, true, HH_TP_HELP_WM_HELP, 0},
      {HELP_CONTEXTPOPUP, 4711, false, 0, 0},
      {HELP_FINDER, 0, false, 0, 0},
      {0x0105, 0, false, 0, 0},  // HELP_KEY
  };
  for (const Case& c : cases) {
    platform::ClearRecordedRequests();
    LONG_PTR answer = CallHtmlHelp(nullptr, kHelpFile, c.winHelp, c.data);
    std::vector<RecordedRequest> requests = platform::RecordedRequests(RequestKind::HtmlHelp);
    if (!c.called) {
      EXPECT_EQ(answer, 0) << c.winHelp;
      EXPECT_TRUE(requests.empty()) << c.winHelp;
      continue;
    }
    ASSERT_EQ(requests.size(), 1u) << c.winHelp;
    EXPECT_EQ(requests[0].command, c.htmlHelp);
    EXPECT_EQ(requests[0].data, c.recordedData);
    ASSERT_FALSE(requests[0].texts.empty());
    EXPECT_EQ(requests[0].texts[0], kHelpFile);
    EXPECT_EQ(answer, requests[0].answer);
  }
  // The control is kept for the process: one module in the cache however often it is used.
  int registered = RegisteredHandleCount();
  CallHtmlHelp(nullptr, kHelpFile, HELP_CONTEXT, 1);
  EXPECT_EQ(RegisteredHandleCount(), registered);
  DetachUICoreProcess();
  EXPECT_EQ(GetModuleHandleW(u"HHCTRL.OCX"), nullptr);
  ASSERT_TRUE(AttachUICoreProcess(nullptr));
}

TEST_F(HtmlHelpLoader, AMissingControlAnswersZeroAndIsLoadedOnceItIsBack) {
  ASSERT_TRUE(platform::SetRootSetting("RemovedSystemModules", u"HHCTRL.OCX"));
  platform::ClearRecordedRequests();
  EXPECT_FALSE(LoadHtmlHelp());
  EXPECT_EQ(CallHtmlHelp(nullptr, kHelpFile, HELP_CONTENTS, 0), 0);
  EXPECT_TRUE(platform::RecordedRequests(RequestKind::HtmlHelp).empty());
  platform::ResetRootSetting("RemovedSystemModules");
  // The next call tries again and reaches the control.
  EXPECT_NE(CallHtmlHelp(nullptr, kHelpFile, HELP_CONTENTS, 0), 0);
  std::vector<RecordedRequest> requests = platform::RecordedRequests(RequestKind::HtmlHelp);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].command, UINT(HH_DISPLAY_TOPIC));
}

}  // namespace
