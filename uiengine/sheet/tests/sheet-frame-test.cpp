// The sheet frame's messages: companion windows added and removed and told of moves, the
// re-initialisation request, the page's controls, and Shift+F10.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <string>
#include <vector>

#include <platform/comctl.h>
#include <platform/user.h>

#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/sheet-frame-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/testing/sheet-run-fixture.h"

namespace {

// A window that counts the frame's messages to its companions.
struct CompanionLog {
  std::vector<WPARAM> moves;
  std::vector<WPARAM> changes;
};
// The log is global because a window procedure gets no pointer to the test's locals; it outlives a
// run, so the test empties it before making its companions.
CompanionLog companionLog;

LRESULT CALLBACK CompanionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFrameMovedMessage) companionLog.moves.push_back(wParam);
  if (message == kValuesChangedMessage) companionLog.changes.push_back(wParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeCompanion() {
  // The class stays registered once a companion has been made, and registering the same name again
  // would fail, so the flag lets later calls go straight to creating a window.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CompanionProc;
    windowClass.lpszClassName = u"SheetFrameTestCompanion";
    RegisterClassW(&windowClass);
    registered = true;
  }
  // The popup has no owner, so it does not go when the frame goes; the caller has to destroy it.
  return CreateWindowExW(0, u"SheetFrameTestCompanion", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         nullptr, nullptr);
}

HWND ActivePage(HWND frame) {
  return reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
}

TEST_F(SheetRunTest, CompanionWindowsJoinLeaveAndHearOfMovesAndChanges) {
  UsePages();
  companionLog = {};
  std::vector<LRESULT> answers;
  // One companion more than there are slots, so that the last request to join must be refused.
  HWND companions[kCompanionSlotCount + 1];
  AtSheetEnd([&](HWND frame) {
    for (HWND& companion : companions) {
      companion = MakeCompanion();
      answers.push_back(
          SendMessageW(frame, kFrameCompanionMessage, 1, reinterpret_cast<LPARAM>(companion)));
    }
    // Moved: each companion hears of it before and after.
    RECT rect{};
    GetWindowRect(frame, &rect);
    // The frame really moves, by 5 pixels; SWP_NOSIZE makes the zero width and height ignored.
    // This comes before any companion is removed, so the slots are still full.
    SetWindowPos(frame, nullptr, rect.left + 5, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    answers.push_back(
        SendMessageW(frame, kFrameCompanionMessage, 0, reinterpret_cast<LPARAM>(companions[0])));
    answers.push_back(
        SendMessageW(frame, kFrameCompanionMessage, 0, reinterpret_cast<LPARAM>(companions[0])));
    // The re-initialisation request of every control of the active page.
    answers.push_back(SendMessageW(frame, kFrameReinitMessage, 0, 0));
    // The companion that was refused a slot is destroyed here too.
    for (HWND companion : companions) DestroyWindow(companion);
  });
  // Taken before the sheet opens, so the difference checked at the end covers the opening as well
  // as the re-initialisation request.
  int initsBefore = checkBoxBehaviour.inits;
  RunSheet("sheet cancel\n");
  // Listed in the order the callback pushed its answers: one for each companion that found a slot,
  // then the refused one, the two removals of the same window and the re-initialisation.
  std::vector<LRESULT> expected(kCompanionSlotCount, 1);
  expected.push_back(0);  // no free slot
  expected.push_back(1);  // removed
  expected.push_back(0);  // not there
  expected.push_back(1);
  EXPECT_EQ(answers, expected);
  // Two messages for each filled slot; a message to the refused companion would make the count too
  // high.
  ASSERT_EQ(companionLog.moves.size(), 2u * kCompanionSlotCount);
  EXPECT_EQ(companionLog.moves.front(), 0u);  // changing
  EXPECT_EQ(companionLog.moves.back(), 1u);   // changed
  EXPECT_EQ(checkBoxBehaviour.inits - initsBefore, 2);
}

TEST_F(SheetRunTest, GetPageControlsNamesEachControlsEventAndWindow) {
  UsePages();
  LONG_PTR count = -1;
  // GetPageControls is given no array size, so the room for the page's two controls must be there
  // before the call; with a null array it only answers the count.
  std::vector<PageControlInfo> controls(2);
  HWND duplex = nullptr;
  AtSheetEnd([&](HWND frame) {
    HWND page = ActivePage(frame);
    count = GetPageControls(page, nullptr);
    GetPageControls(page, controls.data());
    duplex = GetDlgItem(page, kDuplexBox);
  });
  RunSheet("sheet cancel\n");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(controls[0].eventId, 31);
  // The sheet has closed by now, so the handle is only compared as a value and not used as a
  // window.
  EXPECT_EQ(controls[0].window, duplex);
  EXPECT_EQ(controls[1].eventId, 32);
}

TEST_F(SheetRunTest, ShiftF10InTheSystemMenuPostsThePopupMessage) {
  UsePages();
  bool posted = false;
  AtSheetEnd([&](HWND frame) {
    // The keys go down as a user presses them; the thread's key state follows its messages.
    auto pump = [&] {
      MSG message;
      // The null window takes in the messages of every window of this thread, so the popup message
      // is seen whichever of them it was posted to. It is looked for before dispatch because
      // PM_REMOVE has already taken it off the queue.
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == uiCoreProcess.popupMessage) posted = true;
        DispatchMessageW(&message);
      }
    };
    platform::user::KeyDown(VK_SHIFT);
    platform::user::KeyDown(VK_F10);
    pump();
    // When the keys alone did not bring the popup message, the menu command is sent by hand. Shift
    // has not been released yet, so the frame still finds it down.
    if (!posted) SendMessageW(frame, WM_SYSCOMMAND, SC_KEYMENU, 0);
    pump();
    // The keys are released and their messages pumped, so that Shift does not stay down in the
    // thread's key state for the rest of the run.
    platform::user::KeyUp(VK_F10);
    platform::user::KeyUp(VK_SHIFT);
    pump();
  });
  RunSheet("sheet cancel\n");
  EXPECT_TRUE(posted);
}

}  // namespace
