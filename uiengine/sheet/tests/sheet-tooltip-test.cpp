// The sheet's hover help on the virtual clock: the tip shown at the second resting tick below the
// cursor and kept on the screen, keys that suppress it and keys that do not, the frame's tooltips
// option, and a disabled control's tip found among the page's records.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <cstdlib>
#include <string>

#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "uiengine/classes/class-tooltip-internal.h"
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

}  // namespace
