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
#include "uiengine/core/look-internal.h"
#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/sheet/sheet-frame-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"
#include "uiengine/testing/control-records.h"
#include "uiengine/testing/fixtures/ui-test-resources.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/testing/sheet-run-fixture.h"

namespace {

using platform::comctl::GetSheetStatus;
using platform::comctl::SheetStatus;

constexpr char16_t kNumbersLanguagePath[] = u"C:\\WINDOWS\\system32\\UITestLanguage.DLL";
constexpr char16_t kVelmarLPath[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL";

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
  POINT cell{};  // the duplex box's check-mark cell in the frame's pictures
  AtSheetEnd([&](HWND frame) {
    GetSheetStatus(frame, &status);
    HWND paper = status.pages.empty() ? nullptr : status.pages[0].window;
    stapleShown = IsWindowVisible(GetDlgItem(paper, kStapleBox));
    RECT frameRect{}, box{};
    GetWindowRect(frame, &frameRect);
    GetWindowRect(GetDlgItem(paper, kDuplexBox), &box);
    cell = {box.left - frameRect.left, (box.top + box.bottom - 13) / 2 - frameRect.top};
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
  // The look draws the box from its check marks: framed in the window-frame colour, white
  // inside, and the mark once it is checked.
  EXPECT_EQ(before.At(cell.x, cell.y), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(before.At(cell.x + 3, cell.y + 5), RGB(255, 255, 255));
  EXPECT_EQ(after.At(cell.x, cell.y), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(after.At(cell.x + 3, cell.y + 5), RGB(0, 0, 0));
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

// In the own-look mode the change warning, a message box the system makes, takes the look through
// the thread's hook: the left half of the close bitmap and its black line at the caption's left
// end, where the system's caption has only its colour and title, and the black outer lines of
// the frame on the right and at the bottom. The box's use of the hook ends with it; the sheet's
// goes on until the sheet ends.
TEST_F(SheetRunTest, AnOwnLookMessageBoxHasTheLooksCaptionAndFrame) {
  host_.changeMessages = &kChangeList;
  UsePages();
  std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(Screenshots());
  ASSERT_EQ(system(mkdir.c_str()), 0);
  std::string path = Screenshots() + "/own-look-message-box.png";
  HHOOK sheetHook = nullptr;
  AtSheetEnd([&](HWND) { sheetHook = LookThreadHook(); });
  RunSheet("click 1001\npng " + path + "\nanswer OK\nsheet ok\n");
  ASSERT_EQ(NewMessageBoxes().size(), 1u);
  platform::testing::PngImage box;
  ASSERT_TRUE(platform::testing::ReadPng(path, &box));
  ASSERT_GT(box.width, 40);
  const RECT captionStart = {4, 4, 30, 17};
  EXPECT_GT(box.Count(captionStart, GetSysColor(COLOR_BTNFACE)), 20);
  EXPECT_GT(box.Count(captionStart, RGB(0, 0, 0)), 10);
  EXPECT_EQ(box.At(box.width - 1, box.height / 2), RGB(0, 0, 0));
  EXPECT_EQ(box.At(box.width / 2, box.height - 1), RGB(0, 0, 0));
  EXPECT_NE(sheetHook, nullptr);
  EXPECT_EQ(LookThreadHook(), nullptr);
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
  PageDescriptor dialog = DependentDialog(kStaplesDialog, kDuplexOnRule, dialogRecords.data(), 1);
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
// flag stays as it was, set or clear, and the stored id is the build's, whose group alone shows:
// none once every option fails and -1 is stored.
TEST_F(SheetRunTest, AnOptionListsBuildLeavesTheChangedFlagAsItWas) {
  constexpr LONG kSwitch = 0x8100;
  constexpr LONG kStaple = 0x8170;
  constexpr LONG kCopies = 0x8174;
  constexpr LONG kChosen = 0x8178;
  static const ModelRuleStream kSwitchOff[] = {kSwitch, 0, kRuleEqual, kRuleEnd};
  static const ModelRuleStream kSwitchNotTwo[] = {kSwitch, 2, kRuleEqual, 0, kRuleEqual, kRuleEnd};
  static const UIListEntry kGroups[] = {{kOptionGroupsItem, 0}, {kOptionGroupsLabel, 0}};
  static const UIListEntry kStapleStrings[] = {{kOptionStapleItem, 0},
                                               {kOptionStapleLabel, 0},
                                               {kOptionOffText, 0},
                                               {kOptionOnText, 0}};
  static const UIListEntry kCopiesStrings[] = {{kOptionCopiesItem, 0}, {kOptionCopiesLabel, 0}};
  // Finishing (id 10) over staple (11, there while the switch is off, its group the staple box)
  // and copies (12, its group the copies field); finishing and copies go while the switch is 2.
  const LONG_PTR notTwo = reinterpret_cast<LONG_PTR>(kSwitchNotTwo);
  const OptionEntry options[] = {
      {2, kGroups, kChosen, notTwo, nullptr, 0, 0, nullptr, 0, 0, 0},
      {4, kStapleStrings, kStaple, reinterpret_cast<LONG_PTR>(kSwitchOff), nullptr, 0, 0, nullptr,
       0, 0, 0},
      {2, kCopiesStrings, kCopies, notTwo, nullptr, 0, 0, nullptr, 0, 0, 0},
  };
  UIControlRecord list = SizedValueRecord(35, kOptionsTree, kChosen, 1);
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
    LONG stored;            // the chosen id after it
    int shownGroupControl;  // 0: no group shows
  };
  const Step steps[] = {
      {"the build selects the stored id", 11, 0, 11, kGroupStapleCopiesBox},
      {"the selected item is removed", -1, 1, 10, 0},
      {"another option with a group", 12, 1, 12, kGroupCopiesEdit},
      {"every option fails", -1, 2, -1, 0},
  };
  // A group's control, a grandchild of the page.
  auto control = [](HWND page, int id) {
    struct Find {
      int id;
      HWND found;
    } find{id, nullptr};
    EnumChildWindows(
        page,
        [](HWND child, LPARAM data) -> BOOL {
          auto* wanted = reinterpret_cast<Find*>(data);
          if (GetDlgCtrlID(child) != wanted->id) return TRUE;
          wanted->found = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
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
        for (int id : {kGroupStapleCopiesBox, kGroupCopiesEdit})
          if ((IsWindowVisible(control(page, id)) != FALSE) != (id == step.shownGroupControl))
            failures.push_back(std::string(step.what) + ": group of control " + std::to_string(id) +
                               (id == step.shownGroupControl ? " hidden" : " shown"));
        ReleaseSheetState(page);
      }
    }
  });
  RunSheet("sheet cancel\n");
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  // Nothing reached the change handling: no confirmation was asked.
  EXPECT_TRUE(NewMessageBoxes().empty());
}

// A number field's up-down partner (the edit's id + 2) on a running page: its click reaches the
// field's record and stores one step, unless the next record owns the partner's id, which then
// takes the notification.
TEST_F(SheetRunTest, APartnersClickReachesItsFieldUnlessTheNextRecordHasItsId) {
  constexpr LONG kSetsValue = 0x8140;
  HMODULE numbers = LoadLibraryW(kNumbersLanguagePath);
  ASSERT_NE(numbers, nullptr);
  host_.languageModule = numbers;
  UIControlRecord sets = CheckBoxRecord(kPartneredEdit, kSetsValue);
  sets.iType = 9;
  const struct {
    const char* what;
    std::vector<UIControlRecord> records;
    LONG stored;
  } cases[] = {
      // Shown at 1, the range's minimum, then one step up.
      {"the field's partner", {sets}, 2},
      {"a record of the partner's id", {sets, CheckBoxRecord(kPartnerUpDown, 0x8144)}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::user::ClearScriptRecords();
    paperRecords_ = c.records;
    UsePages();
    pages_.resize(1);
    pages_[0].page.templateId = kNumbersPage;
    host_.pageList.count = 1;
    SetSessionValue(kSetsValue, 0);
    std::u16string shown;
    AtSheetEnd([&](HWND frame) {
      SheetStatus status;
      GetSheetStatus(frame, &status);
      WCHAR text[32] = {};
      if (!status.pages.empty()) GetDlgItemTextW(status.pages[0].window, kPartneredEdit, text, 32);
      shown = text;
    });
    EXPECT_EQ(RunSheet("step 1222 up\nsheet ok\n"), 1);
    EXPECT_EQ(SessionValue(kSetsValue), c.stored);
    EXPECT_EQ(shown, c.stored == 2 ? u"2" : u"1");
  }
  host_.languageModule = language_;
  FreeLibrary(numbers);
}

// The model's settings page as VelmarL has it: the zoom spinner (2010, 25 to 400, the digit
// editor over edit 2009) steps from its default 1, below the minimum, to 25, then to 26.
TEST_F(SheetRunTest, VelmarLsZoomSpinnerStepsFromItsMinimum) {
  HMODULE velmarL = LoadLibraryW(kVelmarLPath);
  ASSERT_NE(velmarL, nullptr);
  host_.languageModule = velmarL;
  paperRecords_.clear();
  for (const auto& [clicks, text] : {std::pair{1, u"25"}, std::pair{2, u"26"}}) {
    SCOPED_TRACE(clicks);
    UsePages();
    pages_.resize(1);
    pages_[0].page.templateId = 2000;
    pages_[0].page.controlCount = 0;
    pages_[0].page.controls = nullptr;
    host_.pageList.count = 1;
    std::u16string shown;
    AtSheetEnd([&](HWND frame) {
      SheetStatus status;
      GetSheetStatus(frame, &status);
      WCHAR edit[32] = {};
      if (!status.pages.empty()) GetDlgItemTextW(status.pages[0].window, 2009, edit, 32);
      shown = edit;
    });
    std::string script;
    for (int i = 0; i < clicks; ++i) script += "click 2010\n";
    RunSheet(script + "sheet cancel\n");
    EXPECT_EQ(shown, text);
  }
  host_.languageModule = language_;
  FreeLibrary(velmarL);
}

}  // namespace
