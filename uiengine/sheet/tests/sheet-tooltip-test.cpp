// The sheet's hover help on the virtual clock: the tip shown at the second resting tick below the
// cursor and kept on the screen, keys that suppress it and keys that do not, the frame's tooltips
// option, and a disabled control's tip found among the page's records.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "uiengine/classes/class-tooltip-internal.h"
#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/sheet/page-groups-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/testing/sheet-run-fixture.h"

namespace {

constexpr LONG_PTR kHelpEvent = 88;
constexpr char16_t kDuplexTip[] = u"Prints on both sides of the paper.";
constexpr char16_t kStapleTip[] = u"Staples each copy.";

struct TipSeen {
  bool visible = false;
  RECT rect{};
  POINT cursor{};  // where the script's last move put it: the centre of the control it named
  std::u16string text;
};

class SheetTooltipTest : public SheetRunTest {
 protected:
  void SetUp() override {
    SheetRunTest::SetUp();
    paperRecords_[0].iEventId = kHelpEvent;
    paperRecords_[1].iEventId = kHelpEvent;
    host_.onEvent = [](UIHostEvent* event) -> LONG_PTR {
      if (event->code != UIEV_HELPTEXT) return 0;
      auto* help = reinterpret_cast<UIHostHelpTextEvent*>(event);
      help->text =
          reinterpret_cast<LONG_PTR>(event->controlId == kDuplexBox ? kDuplexTip : kStapleTip);
      return 1;
    };
  }
  // The tip after the script, as a picture of the desktop shows it, with the text it kept.
  TipSeen RunAndLook(const std::string& script, int movedTo = kDuplexBox) {
    TipSeen seen;
    AtSheetEnd([&](HWND frame) {
      HWND page = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
      UISheetState* state = GetSheetState(page, nullptr);
      ASSERT_NE(state, nullptr);
      ASSERT_NE(state->tooltipWindow, nullptr);
      GetWindowRect(state->tooltipWindow, &seen.rect);
      if (state->tooltipText) seen.text = state->tooltipText;
      RECT control{};
      GetWindowRect(GetDlgItem(page, movedTo), &control);
      seen.cursor = {(control.left + control.right) / 2, (control.top + control.bottom) / 2};
      ReleaseSheetState(page);
    });
    std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_UIENGINE_SCREENSHOTS);
    EXPECT_EQ(system(mkdir.c_str()), 0);
    std::string path = std::string(VELMAR_UIENGINE_SCREENSHOTS) + "/tooltip-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
    RunSheet(script + "png-desktop " + path + "\nsheet cancel\n");
    platform::testing::PngImage desktop;
    EXPECT_TRUE(platform::testing::ReadPng(path, &desktop));
    // The box's corner in the frame colour, its inside in the tip's colour.
    COLORREF inside = desktop.At(seen.rect.left + 2, seen.rect.top + 2);
    seen.visible = desktop.At(seen.rect.left, seen.rect.top) == GetSysColor(COLOR_WINDOWFRAME) &&
                   (inside == GetSysColor(COLOR_INFOBK) || inside == RGB(255, 255, 128));
    return seen;
  }
};

TEST_F(SheetTooltipTest, TheTipShowsAtTheSecondRestingTickBelowTheCursor) {
  UsePages();
  TipSeen first = RunAndLook("move 1001\nwait 750\n");
  EXPECT_FALSE(first.visible);
  TipSeen second = RunAndLook("move 1001\nwait 750\nwait 750\n");
  ASSERT_TRUE(second.visible);
  EXPECT_EQ(second.text, kDuplexTip);
  // With the 32-pixel cursor: 12 right of and 15 below its hot spot.
  EXPECT_EQ(second.rect.left, second.cursor.x + 12);
  EXPECT_EQ(second.rect.top, second.cursor.y + 15);
  EXPECT_GT(second.rect.right - second.rect.left, 6);
  // Moving to the next box by more than the double-click rectangle hides it at the next tick,
  // and the tip comes back with the new text two ticks later.
  TipSeen moved = RunAndLook("move 1001\nwait 750\nwait 750\nmove 1002\nwait 750\n");
  EXPECT_FALSE(moved.visible);
  TipSeen again =
      RunAndLook("move 1001\nwait 750\nwait 750\nmove 1002\nwait 750\nwait 750\n", kStapleBox);
  EXPECT_TRUE(again.visible);
  EXPECT_EQ(again.text, kStapleTip);
}

TEST_F(SheetTooltipTest, KeysHeldAtOpeningDoNotCountButKeysPressedLaterDo) {
  UsePages();
  platform::user::KeyDown(VK_SHIFT);
  TipSeen held = RunAndLook("move 1001\nwait 750\nwait 750\n");
  platform::user::KeyUp(VK_SHIFT);
  EXPECT_TRUE(held.visible);
  TipSeen pressed = RunAndLook("move 1001\nwait 750\nkey down SHIFT\nwait 750\nwait 750\n");
  EXPECT_FALSE(pressed.visible);
  platform::user::KeyUp(VK_SHIFT);
}

TEST_F(SheetTooltipTest, ClearingTheTooltipsOptionHidesTheTip) {
  UsePages();
  TipSeen off = RunAndLook("move 1001\nwait 750\nwait 750\nsysmenu 301\nwait 750\nwait 750\n");
  EXPECT_FALSE(off.visible);
}

TEST_F(SheetTooltipTest, ADisabledControlsTipComesFromThePagesRecords) {
  paperRecords_[1].iDisableCond = -1;
  UsePages();
  TipSeen seen = RunAndLook("move 1002\nwait 750\nwait 750\n");
  ASSERT_TRUE(seen.visible);
  EXPECT_EQ(seen.text, kStapleTip);
}

// Near the screen's right and bottom edges the tip moves left and up to fit.
TEST_F(SheetTooltipTest, TheTipStaysOnTheScreen) {
  UsePages();
  TipSeen seen;
  AtSheetEnd([&](HWND frame) {
    HWND page = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
    UISheetState* state = GetSheetState(page, nullptr);
    ASSERT_NE(state, nullptr);
    // Resting at the screen's corner, as the tick finds the cursor there.
    HWND box = GetDlgItem(page, kDuplexBox);
    RECT rect, frameRect;
    GetWindowRect(box, &rect);
    GetWindowRect(frame, &frameRect);
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(frame, nullptr, frameRect.left + (width - 20 - rect.left),
                 frameRect.top + (height - 12 - rect.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(box, &rect);
    POINT corner = {rect.left + 4, rect.top + 4};
    platform::user::MoveMouse(corner);
    state->tooltipMouse = corner;
    TooltipTick(state->tooltipWindow, state);
    seen.visible = IsWindowVisible(state->tooltipWindow) != FALSE;
    GetWindowRect(state->tooltipWindow, &seen.rect);
    ReleaseSheetState(page);
  });
  RunSheet("sheet cancel\n");
  ASSERT_TRUE(seen.visible);
  EXPECT_EQ(seen.rect.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(seen.rect.bottom, GetSystemMetrics(SM_CYSCREEN));
}

// With the cursor beyond the screen's left and top edges the tip starts at 0, 0.
TEST_F(SheetTooltipTest, TheTipStartsAtTheScreensLeftAndTopEdges) {
  UsePages();
  TipSeen seen;
  POINT cursor{};
  AtSheetEnd([&](HWND frame) {
    HWND page = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
    UISheetState* state = GetSheetState(page, nullptr);
    ASSERT_NE(state, nullptr);
    // The box moved to 40 pixels left of and above the screen, the cursor resting inside it.
    HWND box = GetDlgItem(page, kDuplexBox);
    RECT rect, frameRect;
    GetWindowRect(box, &rect);
    GetWindowRect(frame, &frameRect);
    SetWindowPos(frame, nullptr, frameRect.left - rect.left - 40, frameRect.top - rect.top - 40, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(box, &rect);
    cursor = {rect.left + 4, rect.top + 4};
    ASSERT_EQ(WindowFromPoint(cursor), box);
    platform::user::MoveMouse(cursor);
    state->tooltipMouse = cursor;
    TooltipTick(state->tooltipWindow, state);
    seen.visible = IsWindowVisible(state->tooltipWindow) != FALSE;
    GetWindowRect(state->tooltipWindow, &seen.rect);
    ReleaseSheetState(page);
  });
  RunSheet("sheet cancel\n");
  ASSERT_TRUE(seen.visible);
  // Unclamped, the tip would start at the cursor + (12, 15), still off the screen.
  EXPECT_LT(cursor.x + 12, 0);
  EXPECT_LT(cursor.y + 15, 0);
  EXPECT_EQ(seen.rect.left, 0);
  EXPECT_EQ(seen.rect.top, 0);
  EXPECT_GT(seen.rect.right, 6);
}

// With a dependent dialog open, the tip comes from the dialog's records, those of the group its
// tab control shows among them; the page beneath has no record of that id.
TEST_F(SheetTooltipTest, ADependentDialogsRecordsAndItsGroupsRecordsGiveTheTip) {
  std::vector<UIControlRecord> stapleGroup = {CheckBoxRecord(kGroupStapleBox, 0x8158, kHelpEvent)};
  std::vector<EmbeddedGroupDef> groups = {
      {kFinishingGroupTemplate, 0, 0, 0, 0, 0, 1, stapleGroup.data()}};
  host_.dialogList.groupCount = groups.size();
  host_.dialogList.groups = groups.data();
  const UIListEntry tabEntries[] = {{kTabSizeText, -1}, {kTabFinishingText, -1}};
  UIControlRecord tabs{};
  tabs.iType = 36;
  tabs.iCtrlId = kTabsControl;
  tabs.iDisabledValue = tabs.iHiddenValue = -1;
  tabs.fHasValue = 1;
  tabs.iLength = 1;
  tabs.iValueOffset = 0x8150;
  tabs.nEntries = 2;
  tabs.pEntries = tabEntries;
  PageDescriptor dialog{};
  dialog.condition = reinterpret_cast<LONG_PTR>(kDuplexOnRule);
  dialog.page.templateId = kTabsPage;
  dialog.page.flags = kShowModeDialog;
  dialog.page.helpContext = -1;
  dialog.page.controlCount = 1;
  dialog.page.controls = &tabs;
  host_.dialogList.count = 1;
  host_.dialogList.dialogs = &dialog;
  struct Asked {
    HWND window = nullptr;
    bool groupsThere = false;
    POINT cursor{};
  } asked;
  static const char16_t kGroupTip[] = u"Staples the copies in the dialog.";
  host_.onEvent = [&](UIHostEvent* event) -> LONG_PTR {
    if (event->code != UIEV_HELPTEXT || event->controlId != kGroupStapleBox) return 0;
    asked.window = event->window;
    asked.groupsThere = GetPropW(event->window, kPageGroupsProperty) != nullptr &&
                        IsWindowVisible(GetDlgItem(event->window, kGroupStapleBox));
    GetCursorPos(&asked.cursor);
    reinterpret_cast<UIHostHelpTextEvent*>(event)->text = reinterpret_cast<LONG_PTR>(kGroupTip);
    return 1;
  };
  UsePages();
  std::string path = std::string(VELMAR_UIENGINE_SCREENSHOTS) + "/tooltip-dependent-dialog.png";
  std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_UIENGINE_SCREENSHOTS);
  ASSERT_EQ(system(mkdir.c_str()), 0);
  std::u16string kept;
  AtSheetEnd([&](HWND frame) {
    HWND page = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
    UISheetState* state = GetSheetState(page, nullptr);
    ASSERT_NE(state, nullptr);
    if (state->tooltipText) kept = state->tooltipText;
    // The dialog's groups went with it.
    EXPECT_FALSE(IsWindow(asked.window));
    EXPECT_EQ(state->dependentDialog, nullptr);
    ReleaseSheetState(page);
  });
  RunSheet("click 1001\nmove 3221\nwait 750\nwait 750\npng-desktop " + path +
           "\nkey ESCAPE\nsheet cancel\n");
  ASSERT_NE(asked.window, nullptr);
  EXPECT_TRUE(asked.groupsThere);
  EXPECT_EQ(kept, kGroupTip);
  platform::testing::PngImage desktop;
  ASSERT_TRUE(platform::testing::ReadPng(path, &desktop));
  // The tip's frame below the cursor, in the look of the box.
  EXPECT_EQ(desktop.At(asked.cursor.x + 12, asked.cursor.y + 15), GetSysColor(COLOR_WINDOWFRAME));
}

}  // namespace
