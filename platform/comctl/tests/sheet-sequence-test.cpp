// Property sheets driven as a user drives them (tabs, buttons, keys, the close box) and by their
// pages' messages: the notifications each page gets, in order, with its answers, and the
// sheet's result.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <platform/comctl.h>
#include <platform/user.h>

#include "comctl/tests/sheet-test-support.h"

namespace {

using namespace sheet_test;

// One row of the table below: how the pages answer, the script that drives the sheet, and the
// exact log and return value expected. Page numbers in the map start at 1, and a page without an
// entry answers as a default PageBehaviour. The flags come last with a default so that a row can
// leave them out.
struct SequenceCase {
  const char* name;
  std::map<int, PageBehaviour> behaviours;
  const char* script;
  std::vector<std::string> log;
  INT_PTR result;
  DWORD pageFlags = 0;
};

// The log, the behaviours and the script records outlive a single test, so each test starts by
// emptying them. All three pages share one layout and caption; only the number given to each in
// Run tells them apart.
class SheetSequence : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    Behaviours().clear();
    platform::comctl::ClearSheetNotifications();
    platform::user::ClearScriptRecords();
    for (int i = 0; i < 3; ++i) templates_.push_back(PageTemplate(u"Page", 120, 100));
  }

  // A sheet of three pages run through the script.
  INT_PTR Run(const char* script, DWORD pageFlags = 0, DWORD headerFlags = 0) {
    std::string error;
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void. A script that fails to load is therefore reported and the run still goes on.
    EXPECT_TRUE(platform::user::LoadScript(script, &error)) << error;
    std::vector<HPROPSHEETPAGE> pages;
    for (int i = 0; i < 3; ++i) {
      // Numbers start at 1 because the page procedure takes 0 to mean a window that has not yet
      // had its WM_INITDIALOG.
      PROPSHEETPAGEW record = PageRecord(i + 1, templates_[static_cast<size_t>(i)], pageFlags);
      pages.push_back(CreatePropertySheetPageW(&record));
    }
    handles_ = pages;
    // The behaviours are written before any page handle exists, so they carry a marker, replaced
    // here by the real third handle. This has to happen before the sheet runs, since the pages
    // read their behaviour while it is open.
    for (auto& [number, behaviour] : Behaviours())
      if (behaviour.selectHandle == reinterpret_cast<HPROPSHEETPAGE>(1))
        behaviour.selectHandle = pages[2];
    // PSH_PROPSHEETPAGE is not set, so the sheet reads its pages as handles from phpage.
    // nStartPage stays 0, which opens page 1 first. Without PSH_MODELESS the call returns only
    // when the sheet has closed, so a script must end with a step that closes it.
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = headerFlags;
    header.pszCaption = u"Sheet";
    header.nPages = 3;
    header.phpage = pages.data();
    return PropertySheetW(&header);
  }

  // The page records point into these vectors and do not copy them, so they must stay unchanged
  // until the sheet has closed.
  std::vector<std::vector<DWORD>> templates_;
  std::vector<HPROPSHEETPAGE> handles_;
};

// A marker for PageBehaviour.selectHandle: the third page's handle, once it exists.
const auto kThirdPage = reinterpret_cast<HPROPSHEETPAGE>(1);

TEST_F(SheetSequence, EachUserActionSendsItsNotificationsInOrder) {
  // The inner braces fill PageBehaviour in its field order: killactive refusals, querycancel
  // refusals, apply answer, siblings answer, button to press, handle to select. Script tabs count
  // from 0 and logged pages from 1. With {{1, {1}}}, page 1 refuses once, so the first "sheet-tab
  // 1" logs only "1 killactive" and the second logs it again, followed by "2 init" and "2
  // setactive". A page is created when first shown, which is why page 3 is missing from the resets
  // unless a script opened it.
  const SequenceCase cases[] = {
      {"open and OK", {}, "sheet ok", {"1 init", "1 setactive", "1 killactive", "1 apply 1"}, 1},
      {"a switch refused, then accepted",
       {{1, {1}}},
       "sheet-tab 1\nsheet-tab 1\nsheet cancel",
       {"1 init", "1 setactive", "1 killactive", "1 killactive", "2 init", "2 setactive",
        "2 querycancel", "1 reset 0", "2 reset 0"},
       0},
      {"OK refused by a page with PSNRET_INVALID: that page becomes active",
       {{2, {0, 0, PSNRET_INVALID}}},
       "sheet-tab 1\nsheet-tab 0\nsheet ok\nsheet cancel",
       {"1 init", "1 setactive", "1 killactive", "2 init", "2 setactive", "2 killactive",
        "1 setactive", "1 killactive", "1 apply 1", "2 apply 1", "2 setactive", "2 querycancel",
        "1 reset 0", "2 reset 0"},
       0},
      {"OK refused with PSNRET_INVALID_NOCHANGEPAGE: the active page stays",
       {{2, {0, 0, PSNRET_INVALID_NOCHANGEPAGE}}},
       "sheet-tab 1\nsheet-tab 0\nsheet ok\nsheet cancel",
       {"1 init", "1 setactive", "1 killactive", "2 init", "2 setactive", "2 killactive",
        "1 setactive", "1 killactive", "1 apply 1", "2 apply 1", "1 querycancel", "1 reset 0",
        "2 reset 0"},
       0},
      {"Apply: the same round with lParam FALSE, then PSN_SETACTIVE again",
       {},
       "click 101\nclick 103\nsheet apply\nclick 103\nsheet cancel",
       {"1 init", "1 setactive", "1 status active=0 apply=1 changed=100", "1 killactive",
        "1 apply 0", "1 setactive", "1 status active=0 apply=0 changed=000", "1 querycancel",
        "1 reset 0"},
       1},
      {"Cancel refused once by PSN_QUERYCANCEL",
       {{1, {0, 1}}},
       "sheet cancel\nsheet cancel",
       {"1 init", "1 setactive", "1 querycancel", "1 querycancel", "1 reset 0"},
       0},
      {"Escape is Cancel",
       {},
       "key ESCAPE",
       {"1 init", "1 setactive", "1 querycancel", "1 reset 0"},
       0},
      {"the close box resets with lParam TRUE",
       {},
       "sysmenu 61536",
       {"1 init", "1 setactive", "1 querycancel", "1 reset 1"},
       0},
      {"Enter is OK", {}, "key ENTER", {"1 init", "1 setactive", "1 killactive", "1 apply 1"}, 1},
      {"Help",
       {},
       "sheet help\nsheet cancel",
       {"1 init", "1 setactive", "1 help", "1 querycancel", "1 reset 0"},
       0,
       PSP_HASHELP},
      {"PSM_CHANGED and PSM_UNCHANGED over two pages",
       {},
       "click 101\nsheet-tab 1\nclick 101\nclick 103\nclick 102\nclick 103\nsheet-tab 0\n"
       "click 102\nclick 103\nsheet cancel",
       {"1 init", "1 setactive", "1 killactive", "2 init", "2 setactive",
        "2 status active=1 apply=1 changed=110", "2 status active=1 apply=1 changed=100",
        "2 killactive", "1 setactive", "1 status active=0 apply=0 changed=000", "1 querycancel",
        "1 reset 0", "2 reset 0"},
       0},
      {"PSM_PRESSBUTTON from WM_COMMAND ends the sheet after the message returns",
       {},
       "click 100",
       {"1 init", "1 setactive", "1 killactive", "1 apply 1", "1 pressed, frame still there"},
       1},
      {"PSM_PRESSBUTTON on the disabled Apply does nothing",
       {{1, {0, 0, 0, 0, PSBTN_APPLYNOW}}},
       "click 100\nsheet cancel",
       {"1 init", "1 setactive", "1 pressed, frame still there", "1 querycancel", "1 reset 0"},
       0},
      {"PSM_QUERYSIBLINGS goes to the pages made until one answers",
       {{2, {0, 0, 0, 5}}},
       "sheet-tab 1\nsheet-tab 0\nclick 104\nsheet cancel",
       {"1 init", "1 setactive", "1 killactive", "2 init", "2 setactive", "2 killactive",
        "1 setactive", "1 querysiblings", "2 querysiblings", "1 siblings answered 5",
        "1 querycancel", "1 reset 0", "2 reset 0"},
       0},
      {"PSM_CANCELTOCLOSE: Escape then closes the sheet as the close box does",
       {},
       "click 105\nkey ESCAPE",
       {"1 init", "1 setactive", "1 ok reads Close, cancel disabled", "1 querycancel", "1 reset 1"},
       0},
      {"PSM_SETCURSEL by index and by handle",
       {{2, {0, 0, 0, 0, PSBTN_OK, kThirdPage}}},
       "click 106\nclick 107\nsheet cancel",
       {"1 init", "1 setactive", "1 killactive", "2 init", "2 setactive", "2 killactive", "3 init",
        "3 setactive", "3 querycancel", "1 reset 0", "2 reset 0", "3 reset 0"},
       0},
      {"Ctrl+Tab and Ctrl+PgUp switch pages",
       {},
       "key ctrl+TAB\nkey ctrl+PAGEUP\nsheet cancel",
       {"1 init", "1 setactive", "1 killactive", "2 init", "2 setactive", "2 killactive",
        "1 setactive", "1 querycancel", "1 reset 0", "2 reset 0"},
       0},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    // A copy, because the refusals count down and the handle marker is overwritten during the run;
    // the table row itself stays as written.
    Behaviours() = c.behaviours;
    platform::user::ClearScriptRecords();
    EXPECT_EQ(Run(c.script, c.pageFlags), c.result);
    EXPECT_EQ(Log(), c.log);
    // A step that could not be carried out would leave a shorter log, so the script's own
    // complaints are checked as well as the notifications.
    EXPECT_TRUE(platform::user::ScriptProblems().empty());
    EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());
  }
}

// The refused switch means page 2 is never created, so the transcript holds page 1 alone: a
// killactive answered 1 for the tab, then one answered 0 and the apply for OK.
TEST_F(SheetSequence, TheTranscriptRecordsEveryNotificationWithItsAnswer) {
  Behaviours()[1].killActiveRefusals = 1;
  Run("sheet-tab 1\nsheet ok");
  std::vector<std::string> lines;
  for (const auto& notification : platform::comctl::SheetNotifications())
    lines.push_back(platform::comctl::DescribeSheetNotification(notification));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "page 1 \"Page\": PSN_SETACTIVE lParam=0 -> 0",
                       "page 1 \"Page\": PSN_KILLACTIVE lParam=0 -> 1",
                       "page 1 \"Page\": PSN_KILLACTIVE lParam=0 -> 0",
                       "page 1 \"Page\": PSN_APPLY lParam=1 -> 0",
                   }));
}

// No page has sent PSM_CHANGED, so Apply is still disabled. The failed step leaves the sheet open,
// and the second line is there to close it.
TEST_F(SheetSequence, ADisabledSheetButtonIsAProblemOfTheScript) {
  Run("sheet apply\nsheet cancel");
  EXPECT_EQ(platform::user::ScriptProblems(),
            std::vector<std::string>{"line 1: the sheet's button \"&Apply\" is disabled"});
}

// The two runs differ only in the header flag: with PSH_HASHELP the button exists but no page has
// PSP_HASHELP to enable it, and without the flag it is not shown at all.
TEST_F(SheetSequence, HelpIsDisabledWithoutAPageWithHelpAndHiddenWithoutTheFlag) {
  Run("sheet help\nsheet cancel", 0, PSH_HASHELP);
  EXPECT_EQ(platform::user::ScriptProblems(),
            std::vector<std::string>{"line 1: the sheet's button \"Help\" is disabled"});
  // SetUp runs once per test, so the first run's problem has to be cleared by hand before the
  // second.
  platform::user::ClearScriptRecords();
  Run("sheet help\nsheet cancel");
  EXPECT_EQ(platform::user::ScriptProblems(),
            std::vector<std::string>{"line 1: the sheet's button \"Help\" is hidden"});
}

// PSM_REBOOTSYSTEM leaves the sheet open; it is the later OK that returns, with the reboot value
// in place of the usual 1.
TEST_F(SheetSequence, RebootAfterOkIsTheResult) {
  EXPECT_EQ(Run("click 108\nsheet ok"), ID_PSREBOOTSYSTEM);
}

}  // namespace
