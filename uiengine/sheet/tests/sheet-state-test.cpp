// The sheet state: made from a page entry with both value copies equal to the session's
// settings, found from any window of the sheet, destroyed with everything it holds.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include <platform/testing.h>

#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

using SheetStateTest = SheetTest;

// Opening makes the state from the sheet's page entry; one handle is registered for it and the
// window property leads back to it.
TEST_F(SheetStateTest, TheStateIsMadeFromThePageEntry) {
  HostDouble::SetValueAt(host_.settings(), 0x100, 42);
  host_.answers[94] = 1;  // read-only
  OpenSheet();
  EXPECT_NE(GetPropW(dialog_, u"KR_UI_PS"), nullptr);
  EXPECT_EQ(RegisteredHandleCount(), 1);
  UISheetState* state = Lock();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->magic, 277);
  EXPECT_EQ(state->size, LONG_PTR(sizeof(UISheetState)));
  EXPECT_EQ(state->session, host_.session());
  EXPECT_EQ(state->languageModule, language_);
  EXPECT_EQ(state->driverModule, driver_);
  EXPECT_EQ(state->ownerWindow, dialog_);
  EXPECT_EQ(state->valueLength, host_.settingsSize());
  EXPECT_TRUE(state->flags & kSheetReadOnly);
  EXPECT_EQ(memcmp(ReferenceValues(state), host_.settings(), host_.settingsSize()), 0);
  EXPECT_EQ(memcmp(WorkingValues(state), host_.settings(), host_.settingsSize()), 0);
  // Any window of the sheet finds the same state.
  EXPECT_EQ(GetSheetState(Control(kSampleStapleBox), nullptr), state);
  // Each successful GetSheetState is paired with a ReleaseSheetState, here through the same child
  // control, so Unlock then gives back only what Lock took.
  ReleaseSheetState(Control(kSampleStapleBox));
  Unlock();
  EXPECT_EQ(host_.busyCount, 1);
  EXPECT_EQ(host_.sheetResult, 0);
}

// Three ways to get no state: a settings size of 0, an entry without a session, and no entry for a
// window that has no state yet. None may leave the property on the window.
TEST_F(SheetStateTest, NoValueLengthMeansNoState) {
  host_.pageList = {};
  HWND window = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  UIPageDefinition page{};
  UIPageEntry entry = host_.PageEntryFor(&page);
  // Only a copy of the table gets the zero size, so the host's own table still works for the next
  // case.
  DriverCallbackTable table = *host_.table();
  table.getSheetSettingsSize = [](SheetSession*) -> LONG { return 0; };
  entry.hostTable = &table;
  EXPECT_EQ(GetSheetState(window, &entry), nullptr);
  // With the working table back, the null session is the one reason left for the refusal.
  entry.hostTable = host_.table();
  entry.session = nullptr;
  EXPECT_EQ(GetSheetState(window, &entry), nullptr);
  EXPECT_EQ(GetSheetState(window, nullptr), nullptr);
  EXPECT_EQ(GetPropW(window, u"KR_UI_PS"), nullptr);
  DestroyWindow(window);
}

TEST_F(SheetStateTest, DestructionEndsTheSessionOfACommonUISheetAndFreesTheState) {
  host_.answers[88] = 1;  // under the common printer UI
  host_.answers[89] = 1;  // with an end function
  OpenSheet();
  UISheetState* state = Lock();
  // Gives the state a locked-control set, so destruction has more than the bare state to free.
  ASSERT_TRUE(AddLockedControl(state, 3000));
  Unlock();
  DestroySheetState(dialog_);
  EXPECT_EQ(host_.busyCount, 0);
  EXPECT_EQ(host_.endCalls, 1);
  EXPECT_EQ(GetPropW(dialog_, u"KR_UI_PS"), nullptr);
  EXPECT_EQ(RegisteredHandleCount(), 0);
  EXPECT_EQ(GetSheetState(dialog_, nullptr), nullptr);
}

TEST_F(SheetStateTest, AnOwnSheetsDestructionLeavesTheSessionAlone) {
  OpenSheet();
  DestroySheetState(dialog_);
  EXPECT_EQ(host_.endCalls, 0);
  EXPECT_EQ(host_.busyCount, 1);
}

// The set is a bitmap with one bit per control id, grown 256 bytes at a time: id 5 lies in byte 0,
// and 256 bytes cover ids 0 to 2047.
TEST_F(SheetStateTest, TheLockedControlSetGrowsInSteps) {
  OpenSheet();
  UISheetState* state = Lock();
  EXPECT_FALSE(IsControlLocked(state, 5));
  EXPECT_TRUE(AddLockedControl(state, 5));
  EXPECT_EQ(state->lockedControlsSize, 256);
  EXPECT_TRUE(AddLockedControl(state, 2048));  // byte 256: the next step
  EXPECT_EQ(state->lockedControlsSize, 512);
  EXPECT_FALSE(AddLockedControl(state, -1));
  for (LONG_PTR id : {5, 2048}) EXPECT_TRUE(IsControlLocked(state, id)) << id;
  // Neighbours of the set bits stay clear. Id 4096 would be in byte 512, just past the block, and
  // like -1 it must read as not locked.
  for (LONG_PTR id : {4, 6, 2047, 4096, -1}) EXPECT_FALSE(IsControlLocked(state, id)) << id;
  Unlock();
}

TEST_F(SheetStateTest, AFailedAllocationMakesNoStateAndLeavesNothingBehind) {
  using platform::testing::FaultSite;
  using platform::testing::FaultSweep;
  using platform::testing::ScopedFailNth;
  using platform::testing::SweepFaultSite;
  // Opened for its window and entry only; the state goes at once so that every job starts without
  // one.
  OpenSheet();
  DestroySheetState(dialog_);
  for (FaultSite site : {FaultSite::GlobalAllocation, FaultSite::HeapAllocation}) {
    UISheetState* state;
    FaultSweep sweep;
    sweep.job = [&] { state = GetSheetState(dialog_, &entry_); };
    sweep.counted = [&](int) {
      ASSERT_NE(state, nullptr);
      ReleaseSheetState(dialog_);
      DestroySheetState(dialog_);
    };
    sweep.check = [&](int) {
      // Creation may survive a failed allocation; such a state is released and destroyed like any
      // other, or the next job would find it.
      if (state) {
        ReleaseSheetState(dialog_);
        DestroySheetState(dialog_);
        return;
      }
      EXPECT_EQ(GetPropW(dialog_, u"KR_UI_PS"), nullptr);
      EXPECT_EQ(RegisteredHandleCount(), 0);
    };
    SweepFaultSite(site, sweep);
  }
  // Growing the locked-control set fails without losing what it held.
  ASSERT_NE(GetSheetState(dialog_, &entry_), nullptr);
  ReleaseSheetState(dialog_);
  UISheetState* state = Lock();
  ASSERT_TRUE(AddLockedControl(state, 7));
  {
    // Id 5000 needs byte 625, beyond the 256 held, so this call has to allocate and meets the
    // fault.
    ScopedFailNth fault(FaultSite::GlobalAllocation, 1);
    EXPECT_FALSE(AddLockedControl(state, 5000));
  }
  EXPECT_TRUE(IsControlLocked(state, 7));
  EXPECT_FALSE(IsControlLocked(state, 5000));
  // The size must still describe the old block, since lookups are bounded by it.
  EXPECT_EQ(state->lockedControlsSize, 256);
  Unlock();
}

}  // namespace
