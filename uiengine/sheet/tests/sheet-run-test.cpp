// Own sheets run through UI slot 10 with scripted users: pages in order with their titles, values
// applied to the session, the change, leave and apply lists and their answers, the options of
// the system menu and the "Popup" value, restore defaults, the refresh loop's end, dependent
// dialogs with their save points.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <string>
#include <vector>

#include <platform/comctl.h>
#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "shared/rule-stream.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/sheet/sheet-frame-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/testing/sheet-run-fixture.h"

namespace {

using platform::comctl::GetSheetStatus;
using platform::comctl::SheetStatus;

const SheetMessageEntry kAlwaysWarn[] = {{-1, kSettingsCaption, kStapleWarning, MB_ICONWARNING}};
const SheetMessageEntry kLeaveWarn[] = {{-1, kSettingsCaption, kLeaveWarning, MB_OKCANCEL}};
const SheetMessageEntry kApplyWarn[] = {{-1, kSettingsCaption, kApplyWarning, MB_OKCANCEL}};
const SheetMessageList kChangeList = {1, kAlwaysWarn};
const SheetMessageList kLeaveList = {1, kLeaveWarn};
const SheetMessageList kApplyList = {1, kApplyWarn};

std::string Screenshots() { return VELMAR_UIENGINE_SCREENSHOTS; }

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

TEST_F(SheetRunTest, AnOwnSheetShowsItsPagesAndAppliesTheWorkingCopy) {
  UsePages();
  SheetStatus status;
  bool stapleShown = true;
  AtSheetEnd([&](HWND frame) {
    GetSheetStatus(frame, &status);
    HWND paper = status.pages.empty() ? nullptr : status.pages[0].window;
    stapleShown = IsWindowVisible(GetDlgItem(paper, kStapleBox));
  });
  std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(Screenshots());
  ASSERT_EQ(system(mkdir.c_str()), 0);
  std::string script = "png " + Screenshots() + "/own-sheet-before.png\n" + "click 1001\n" +
                       "png " + Screenshots() + "/own-sheet-after.png\n" + "sheet-tab 1\npng " +
                       Screenshots() + "/own-sheet-finishing.png\nsheet ok\n";
  EXPECT_EQ(RunSheet(script), 1);
  ASSERT_EQ(status.pages.size(), 2u);
  EXPECT_EQ(status.pages[0].title, u"Paper");  // the "#7100" caption by its string
  EXPECT_EQ(status.pages[1].title, u"Finishing");
  EXPECT_FALSE(stapleShown);  // hidden while printing on both sides
  EXPECT_EQ(SessionValue(kDuplexValue), 1);
  EXPECT_EQ(host_.sheetResult, 1);
  EXPECT_EQ(host_.EventCount(10, UIEV_INIT), 1);
  EXPECT_EQ(host_.EventCount(10, UIEV_DESTROY), 1);
  EXPECT_EQ(host_.createdPageCount, 2);
  platform::testing::PngImage before, after;
  ASSERT_TRUE(platform::testing::ReadPng(Screenshots() + "/own-sheet-before.png", &before));
  ASSERT_TRUE(platform::testing::ReadPng(Screenshots() + "/own-sheet-after.png", &after));
  EXPECT_EQ(before.width, after.width);
}

TEST_F(SheetRunTest, TheChangeConfirmationKeepsOrRevertsTheChange) {
  struct Case {
    const char* answer;
    LONG duplex;
  };
  for (const Case& c : {Case{"OK", 1}, Case{"Cancel", 0}}) {
    SetSessionValue(kDuplexValue, 0);
    platform::user::ClearScriptRecords();
    checkBoxBehaviour = {};
    host_.changeMessages = &kChangeList;
    UsePages();
    bool checked = !c.duplex;
    AtSheetEnd([&](HWND frame) {
      SheetStatus status;
      GetSheetStatus(frame, &status);
      checked = Checked(status.pages[0].window, kDuplexBox);
    });
    RunSheet(std::string("click 1001\nanswer ") + c.answer + "\nsheet ok\n");
    EXPECT_EQ(SessionValue(kDuplexValue), c.duplex) << c.answer;
    EXPECT_EQ(checked, c.duplex == 1) << c.answer;
    auto boxes = NewMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.answer;
    EXPECT_EQ(boxes[0].caption, u"Print Settings");
    EXPECT_EQ(boxes[0].text, u"Stapling needs a single-sided job. Keep the change?");
    EXPECT_EQ(boxes[0].style & MB_TYPEMASK, UINT(MB_OKCANCEL));
    // Cancel re-initialises every control from the reverted values.
    EXPECT_EQ(checkBoxBehaviour.inits > 0, c.duplex == 0) << c.answer;
  }
}

TEST_F(SheetRunTest, ACommandAnsweringMinusOneReinitialisesBeforeTheConfirmation) {
  checkBoxBehaviour.commandAnswer = -1;
  host_.changeMessages = &kChangeList;
  UsePages();
  RunSheet("click 1001\nanswer Cancel\nsheet cancel\n");
  // Every control is re-initialised before the box, and again after Cancel reverted.
  ASSERT_EQ(checkBoxBehaviour.boxesAtReinit.size(), 4u);
  EXPECT_EQ(checkBoxBehaviour.boxesAtReinit.front(), 0u);
  EXPECT_EQ(checkBoxBehaviour.boxesAtReinit.back(), 1u);
}

TEST_F(SheetRunTest, TheLeaveAndApplyListsKeepTheUserOnThePage) {
  host_.leaveMessages = &kLeaveList;
  host_.applyMessages = &kApplyList;
  UsePages();
  SheetStatus status;
  AtSheetEnd([&](HWND frame) { GetSheetStatus(frame, &status); });
  // OK on the leave message keeps the paper page; Cancel lets the user go. OK on the apply
  // message refuses the apply: the sheet stays open and the session keeps its values.
  RunSheet(
      "click 1001\nsheet-tab 1\nanswer OK\nsheet-tab 1\nanswer Cancel\n"
      "sheet ok\nanswer Cancel\nanswer OK\nsheet cancel\n");
  EXPECT_EQ(status.activePage, 1);
  EXPECT_EQ(SessionValue(kDuplexValue), 0);
  auto boxes = NewMessageBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, u"Some settings on this page conflict.");
  EXPECT_EQ(boxes[3].text, u"Apply these settings?");
}

TEST_F(SheetRunTest, WithoutTheWarningsOptionNoListIsAsked) {
  host_.changeMessages = &kChangeList;
  host_.applyMessages = &kApplyList;
  host_.printerData[u"Popup"] = kOptionTooltips | kOptionPrintTime;
  UsePages();
  RunSheet("click 1001\nsheet ok\n");
  EXPECT_TRUE(NewMessageBoxes().empty());
  EXPECT_EQ(SessionValue(kDuplexValue), 1);
}

TEST_F(SheetRunTest, TheOptionsStartFromPopupAndAreWrittenBackWhenTheSheetCloses) {
  UsePages();
  UINT tooltips = 0, warnings = 0, printTime = 0;
  AtSheetEnd([&](HWND frame) {
    HMENU menu = GetSystemMenu(frame, FALSE);
    tooltips = GetMenuState(menu, kTooltipsItem, MF_BYCOMMAND);
    warnings = GetMenuState(menu, kMessagesItem, MF_BYCOMMAND);
    printTime = GetMenuState(menu, kPrintTimeItem, MF_BYCOMMAND);
  });
  RunSheet("sysmenu 301\nsheet cancel\n");
  EXPECT_FALSE(tooltips & MF_CHECKED);
  EXPECT_TRUE(warnings & MF_CHECKED);
  EXPECT_TRUE(warnings & MF_GRAYED);   // no message list has an entry
  EXPECT_TRUE(printTime & MF_GRAYED);  // no page of the alternate set
  EXPECT_EQ(host_.printerData[u"Popup"], 6);
  EXPECT_EQ(IsPopupSheet(host_.table(), host_.deviceName.c_str()), 4);
  host_.printerData[u"Popup"] = 3;
  EXPECT_EQ(IsPopupSheet(host_.table(), host_.deviceName.c_str()), 0);
}

TEST_F(SheetRunTest, RestoreDefaultsTakesTheDefaultsOrTheReloadedPrinterSettings) {
  for (LONG_PTR canReload : {0, 1}) {
    SetSessionValue(kDuplexValue, 0);
    HostDouble::SetValueAt(host_.defaults(), ByteOf(kDuplexValue), 1);
    host_.answers[12] = canReload;
    host_.calls.clear();
    UsePages();
    RunSheet("click 300\nsheet ok\n");
    EXPECT_EQ(SessionValue(kDuplexValue), 1) << canReload;
    EXPECT_EQ(host_.CallCount(11), canReload) << canReload;
  }
}

TEST_F(SheetRunTest, ControlsThatFlipEachOtherStopAfterSixtyFourPasses) {
  UIControlRecord inverting = CheckBoxRecord(kBookletBox, kBookletValue);
  inverting.iType = kInvertingType;
  const LONG_PTR invertingDependents[] = {kCoverValue, kDuplexValue, -1};
  inverting.pDependOffsets = invertingDependents;
  UIControlRecord copying = CheckBoxRecord(kCoverBox, kCoverValue);
  copying.iType = kCopyingType;
  const LONG_PTR copyingDependents[] = {kBookletValue, -1};
  copying.pDependOffsets = copyingDependents;
  paperRecords_.push_back(inverting);
  paperRecords_.push_back(copying);
  UsePages();
  RunSheet("click 1001\nsheet cancel\n");
  // The page's first refresh walk, then two refreshes in each of the 64 passes.
  EXPECT_EQ(checkBoxBehaviour.refreshes, 2 + 2 * 64);
}

TEST_F(SheetRunTest, ADependentDialogsCancelGoesBackToItsSavePoint) {
  struct Case {
    const char* what;
    const char* script;
    LONG cover;
  };
  const Case cases[] = {
      {"Cancel restores the values it opened with", "click 1001\nclick 3001\nclick 2\nsheet ok\n",
       0},
      {"304 moves the save point",
       "click 1001\nclick 3001\nclick 304\nclick 3001\nclick 2\nsheet ok\n", 1},
      {"OK keeps the values", "click 1001\nclick 3001\nclick 1\nsheet ok\n", 1},
  };
  std::vector<UIControlRecord> dialogRecords = {CheckBoxRecord(kStapleCountBox, kCoverValue)};
  PageDescriptor dialog{};
  dialog.condition = reinterpret_cast<LONG_PTR>(kDuplexOnRule);
  dialog.page.templateId = kStaplesDialog;
  dialog.page.flags = kShowModeDialog;
  dialog.page.helpContext = -1;
  dialog.page.controlCount = 1;
  dialog.page.controls = dialogRecords.data();
  for (const Case& c : cases) {
    SetSessionValue(kDuplexValue, 0);
    SetSessionValue(kCoverValue, 0);
    platform::user::ClearScriptRecords();
    host_.dialogList = {1, &dialog, 0, nullptr};
    UsePages();
    RunSheet(c.script);
    EXPECT_EQ(SessionValue(kDuplexValue), 1) << c.what;
    EXPECT_EQ(SessionValue(kCoverValue), c.cover) << c.what;
    bool shown = false;
    for (const auto& window : platform::user::ShownModalWindows())
      if (window.caption == u"Staples") shown = true;  // the "#7300" caption by its string
    EXPECT_TRUE(shown) << c.what;
  }
}

// The numbers page's width field shows the stored width within the model's limits as the page
// opens: the edit's notification of that first text is no user's change, so nothing asks for a
// confirmation, and a width below the minimum is kept as the minimum.
TEST_F(SheetRunTest, TheNumbersPageOpensWithoutAChangeToConfirm) {
  constexpr LONG kWidthValue = 0x8140;
  const struct {
    LONG stored;
    LONG kept;
  } cases[] = {{0, 1182}, {2480, 2480}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    platform::user::ClearScriptRecords();
    host_.changeMessages = &kChangeList;
    UseModulePages({kSheetNumbersPage});
    SetSessionValue(kWidthValue, c.stored);
    EXPECT_EQ(RunSheet("sheet ok\n"), 1);
    EXPECT_TRUE(NewMessageBoxes().empty());
    EXPECT_EQ(SessionValue(kWidthValue), c.kept);
  }
}

// An option list's build on a page: the tree tells the page of the build's own selection and of
// the items it removes, and the page leaves those to the list, so the refresh loop's changed
// flag stays as it was, set or clear, and the stored id is the build's.
TEST_F(SheetRunTest, AnOptionListsBuildLeavesTheChangedFlagAsItWas) {
  constexpr LONG kSwitch = 0x8100;
  constexpr LONG kStaple = 0x8170;
  constexpr LONG kCopies = 0x8174;
  constexpr LONG kChosen = 0x8178;
  static const ModelRuleStream kSwitchOff[] = {kSwitch, 0, kRuleEqual, kRuleEnd};
  static const UIListEntry kGroups[] = {{kOptionGroupsItem, 0}, {kOptionGroupsLabel, 0}};
  static const UIListEntry kStapleStrings[] = {{kOptionStapleItem, 0},
                                               {kOptionStapleLabel, 0},
                                               {kOptionOffText, 0},
                                               {kOptionOnText, 0}};
  static const UIListEntry kCopiesStrings[] = {{kOptionCopiesItem, 0}, {kOptionCopiesLabel, 0}};
  // Finishing (id 10) over staple (11, there while the switch is off) and copies (12).
  const OptionEntry options[] = {
      {2, kGroups, kChosen, -1, nullptr, 0, 0, nullptr, 0, 0, 0},
      {4, kStapleStrings, kStaple, reinterpret_cast<LONG_PTR>(kSwitchOff), nullptr, 0, 0, nullptr,
       0, 0, 0},
      {2, kCopiesStrings, kCopies, -1, nullptr, 0, 0, nullptr, 0, 0, 0},
  };
  UIControlRecord list{};
  list.iType = 35;
  list.iCtrlId = kOptionsTree;
  list.iDisabledValue = -1;
  list.iHiddenValue = -1;
  list.fHasValue = 1;
  list.iLength = 1;
  list.iValueOffset = kChosen;
  list.nEntries = 3;
  list.pEntries = options;
  UseModulePages({kOptionsPage});
  pages_[0].page.controls = &list;
  pages_[0].page.controlCount = 1;
  host_.driverModule = language_;  // the item strings are the sheet module's
  struct Step {
    const char* what;
    LONG chosen;  // written before the build, -1 none
    LONG switchValue;
    LONG stored;  // the chosen id after it
  };
  const Step steps[] = {
      {"the build selects the stored id", 11, 0, 11},
      {"the selected item is removed", -1, 1, 10},
  };
  std::vector<std::string> failures;
  AtSheetEnd([&](HWND frame) {
    SheetStatus status;
    GetSheetStatus(frame, &status);
    ASSERT_EQ(status.pages.size(), 1u);
    HWND page = status.pages[0].window;
    for (const Step& step : steps) {
      for (bool changed : {true, false}) {
        UISheetState* state = GetSheetState(page, nullptr);
        ASSERT_NE(state, nullptr);
        if (step.chosen != -1) WriteValue(state, kChosen, step.chosen);
        WriteValue(state, kSwitch, step.switchValue);
        if (changed)
          state->flags |= kSheetChanged;
        else
          state->flags &= ~kSheetChanged;
        ControlRefresh(page, &list, state);
        if (((state->flags & kSheetChanged) != 0) != changed)
          failures.push_back(std::string(step.what) + (changed ? ": flag cleared" : ": flag set"));
        if (ReadValue(state, kChosen) != step.stored)
          failures.push_back(std::string(step.what) + ": stored " +
                             std::to_string(ReadValue(state, kChosen)));
        ReleaseSheetState(page);
      }
    }
  });
  RunSheet("sheet cancel\n");
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  // Nothing reached the change handling: no confirmation was asked.
  EXPECT_TRUE(NewMessageBoxes().empty());
}

}  // namespace
