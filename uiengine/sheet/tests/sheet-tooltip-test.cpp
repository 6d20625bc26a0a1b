// The sheet's hover help on the virtual clock: the tip shown at the second resting tick below the
// cursor and kept on the screen, keys that suppress it and keys that do not, the frame's tooltips
// option, a disabled control's tip found among the page's records, a dependent dialog's records,
// an image list's tip for the picture under the cursor, and an add-on page's own tip.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <platform/comctl.h>
#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "shared/ui-picture-classes.h"
#include "uiengine/classes/class-tooltip-internal.h"
#include "uiengine/sheet/add-on-internal.h"
#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/sheet/page-groups-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/testing/control-records.h"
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
  // The tip after the script, as a picture of the desktop shows it, with the text it kept;
  // `look` sees the page as the sheet ends.
  TipSeen RunAndLook(const std::string& script, int movedTo = kDuplexBox,
                     std::function<void(HWND page)> look = nullptr) {
    TipSeen seen;
    AtSheetEnd([&](HWND frame) {
      HWND page = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
      if (look) look(page);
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
  // One wait over both ticks gives the loop each of them, as an idle loop gets them.
  EXPECT_FALSE(RunAndLook("move 1001\nwait 1499\n").visible);
  TipSeen second = RunAndLook("move 1001\nwait 1500\n");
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

// A shown tip stays while the mouse rests, and goes at the first tick after the option is off.
TEST_F(SheetTooltipTest, ClearingTheTooltipsOptionHidesTheTipAtTheNextTick) {
  UsePages();
  TipSeen kept = RunAndLook("move 1001\nwait 750\nwait 750\nwait 750\n");
  EXPECT_TRUE(kept.visible);
  TipSeen off = RunAndLook("move 1001\nwait 750\nwait 750\nsysmenu 301\nwait 750\n");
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
  UIControlRecord tabs = SizedValueRecord(36, kTabsControl, 0x8150, 1);
  tabs.nEntries = 2;
  tabs.pEntries = tabEntries;
  PageDescriptor dialog = DependentDialog(kTabsPage, kDuplexOnRule, &tabs, 1);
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

// The pictures page answers the image list's help request itself, with a text of its own: the
// picture and group it was asked about, and how often.
struct PictureHelpAsked {
  int times = 0;
  LONG_PTR value = -1;
  LONG_PTR group = -1;
};
PictureHelpAsked pictureHelpAsked;
WNDPROC picturesPageProcedure = nullptr;
constexpr char16_t kPictureTip[] = u"Told by the pictures page";

LRESULT CALLBACK AnsweringPicturesPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == IMGN_GETHELP) {
    auto* help = reinterpret_cast<ImageHelpNotify*>(lParam);
    ++pictureHelpAsked.times;
    pictureHelpAsked.value = help->value;
    pictureHelpAsked.group = help->group;
    help->result = reinterpret_cast<LONG_PTR>(kPictureTip);
    return 0;
  }
  return CallWindowProcW(picturesPageProcedure, page, message, wParam, lParam);
}

// Over an image list the tip is the text its type's help gives: the page's answer for the
// picture under the cursor, a pointer, is shown as the text itself.
TEST_F(SheetTooltipTest, AnImageListsTipIsThePagesTextForThePictureUnderTheCursor) {
  UseModulePages({kPicturesPage});
  pages_[0].page.pageEventId = 10;
  pictureHelpAsked = {};
  host_.onEvent = [](UIHostEvent* event) -> LONG_PTR {
    if (event->code == UIEV_INIT && event->eventId == 10 && !picturesPageProcedure)
      picturesPageProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
          event->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnsweringPicturesPage)));
    return 0;
  };
  // A first sheet finds a point over a picture (on the screen, and in the frame's client area,
  // where the script's steps place the mouse); the second rests the mouse there.
  POINT over{}, inFrame{};
  LRESULT hit = -1;
  auto findPicture = [&](HWND page) {
    HWND image = GetDlgItem(page, kPicturesImage);
    RECT client{};
    GetClientRect(image, &client);
    for (LONG y = 0; y < client.bottom && hit == -1; ++y)
      for (LONG x = 0; x < client.right && hit == -1; ++x) {
        POINT at = {x, y};
        ClientToScreen(image, &at);
        over = at;
        hit = SendMessageW(image, IMGM_HITTEST, 0, reinterpret_cast<LPARAM>(&at));
      }
    inFrame = over;
    ScreenToClient(GetAncestor(page, GA_ROOT), &inFrame);
  };
  RunAndLook("", kPicturesImage, findPicture);
  ASSERT_NE(hit, -1);
  picturesPageProcedure = nullptr;
  pictureHelpAsked = {};
  LRESULT hitThen = -1;
  auto hitTest = [&](HWND page) {
    POINT at = over;
    hitThen = SendMessageW(GetDlgItem(page, kPicturesImage), IMGM_HITTEST, 0,
                           reinterpret_cast<LPARAM>(&at));
  };
  TipSeen seen = RunAndLook("move " + std::to_string(inFrame.x) + " " + std::to_string(inFrame.y) +
                                "\nwait 750\nwait 750\n",
                            kPicturesImage, hitTest);
  EXPECT_EQ(hitThen, hit);
  ASSERT_NE(picturesPageProcedure, nullptr);
  picturesPageProcedure = nullptr;
  ASSERT_TRUE(seen.visible);
  EXPECT_EQ(seen.text, kPictureTip);
  // Asked about the picture under the cursor.
  ASSERT_GE(pictureHelpAsked.times, 1);
  EXPECT_EQ(pictureHelpAsked.value, LOWORD(hit));
  EXPECT_EQ(pictureHelpAsked.group, HIWORD(hit));
}

// An add-on page's state has a tip window of its own, which shows the help of the add-on's
// controls while the add-on has it enabled for its page; the sheet's own tip stays hidden.
struct AddOnTips {
  void* state = nullptr;
  HWND page = nullptr;
};
AddOnTips addOnTips;
constexpr char16_t kAddOnTip[] = u"Names the add-on's setting.";
constexpr LONG_PTR kAddOnBox = 41;  // the check box of the add-on's template

INT_PTR CALLBACK TippedAddOnPage(HWND page, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      addOnTips.page = page;
      addOnTips.state =
          CreateAddOnPageState(HostDouble::current->table(), page, 8, nullptr, nullptr);
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->code == PSN_SETACTIVE)
        EnableAddOnWindow(addOnTips.state, page, TRUE);
      if (reinterpret_cast<NMHDR*>(lParam)->code == PSN_KILLACTIVE)
        EnableAddOnWindow(addOnTips.state, page, FALSE);
      return FALSE;
    case WM_DESTROY:
      DestroyAddOnState(addOnTips.state);
      addOnTips.state = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

TEST_F(SheetTooltipTest, AnAddOnPageShowsItsOwnTip) {
  UsePages();
  std::vector<UIControlRecord> addOnRecords = {CheckBoxRecord(kAddOnBox, -1, kHelpEvent)};
  PageDescriptor addOnPage{};
  addOnPage.page.templateId = kExtendedTemplate;
  addOnPage.page.helpContext = -1;
  addOnPage.page.pageNumber = 3;
  addOnPage.page.controlCount = static_cast<LONG_PTR>(addOnRecords.size());
  addOnPage.page.controls = addOnRecords.data();
  PageList list{1, &addOnPage};
  ASSERT_EQ(AddPageDescriptors(
                host_.table(), host_.session(), &list, 0, reinterpret_cast<LONG_PTR>(driver_),
                reinterpret_cast<LONG_PTR>(language_), reinterpret_cast<LONG_PTR>(&TippedAddOnPage),
                0, reinterpret_cast<LONG_PTR>(host_.settings()),
                reinterpret_cast<LONG_PTR>(host_.defaults())),
            1);
  addOnTips = {};
  host_.onEvent = [](UIHostEvent* event) -> LONG_PTR {
    if (event->code != UIEV_HELPTEXT || event->controlId != kAddOnBox) return 0;
    reinterpret_cast<UIHostHelpTextEvent*>(event)->text = reinterpret_cast<LONG_PTR>(kAddOnTip);
    return 1;
  };
  std::string path = std::string(VELMAR_UIENGINE_SCREENSHOTS) + "/tooltip-add-on-page.png";
  std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_UIENGINE_SCREENSHOTS);
  ASSERT_EQ(system(mkdir.c_str()), 0);
  struct Seen {
    bool own = false, sheets = true;
    RECT rect{};
    POINT cursor{};
    std::u16string text;
  } seen;
  AtSheetEnd([&](HWND frame) {
    ASSERT_NE(addOnTips.state, nullptr);
    auto* header =
        reinterpret_cast<UISheetState*>(static_cast<BYTE*>(addOnTips.state) - kAddOnPrivateOffset);
    ASSERT_NE(header->tooltipWindow, nullptr);
    seen.own = IsWindowVisible(header->tooltipWindow) != FALSE;
    GetWindowRect(header->tooltipWindow, &seen.rect);
    if (header->tooltipText) seen.text = header->tooltipText;
    // Where the script moved the mouse: the box's centre.
    RECT box{};
    GetWindowRect(GetDlgItem(addOnTips.page, kAddOnBox), &box);
    seen.cursor = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    platform::comctl::SheetStatus status;
    ASSERT_TRUE(platform::comctl::GetSheetStatus(frame, &status));
    HWND paper = status.pages[0].window;
    UISheetState* state = GetSheetState(paper, nullptr);
    ASSERT_NE(state, nullptr);
    seen.sheets = IsWindowVisible(state->tooltipWindow) != FALSE;
    ReleaseSheetState(paper);
  });
  RunSheet("sheet-tab 2\nmove 41\nwait 750\nwait 750\npng-desktop " + path + "\nsheet cancel\n");
  EXPECT_TRUE(seen.own);
  EXPECT_FALSE(seen.sheets);
  EXPECT_EQ(seen.text, kAddOnTip);
  EXPECT_EQ(seen.rect.left, seen.cursor.x + 12);
  EXPECT_EQ(seen.rect.top, seen.cursor.y + 15);
  platform::testing::PngImage desktop;
  ASSERT_TRUE(platform::testing::ReadPng(path, &desktop));
  EXPECT_EQ(desktop.At(seen.rect.left, seen.rect.top), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(desktop.At(seen.rect.left + 2, seen.rect.top + 2), RGB(255, 255, 128));
}

}  // namespace
