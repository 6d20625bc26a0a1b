// Embedded control groups on an open page: created at their first showing from their
// sub-templates, shown only while active and wanted, their controls' state kept across hiding,
// their records walked after the page's own while shown, refused sub-templates retried, a
// dependent dialog's groups made and ended with it, pages without definitions untouched, and
// read-only sheets' group controls disabled.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <platform/testing.h>

#include "uiengine/core/core-heap-internal.h"
#include "uiengine/sheet/page-groups-internal.h"
#include "uiengine/sheet/page-procedure-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/testing/control-records.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/testing/sheet-run-fixture.h"

namespace {

constexpr LONG kStapleGroupValue = 0x8170;
constexpr LONG kBookletGroupValue = 0x8174;
constexpr LONG kNameGroupValue = 0x8180;

std::u16string TextOf(HWND window) {
  WCHAR text[128] = {};
  GetWindowTextW(window, text, 128);
  return text;
}

class PageGroupsTest : public SheetRunTest {
 protected:
  void SetUp() override {
    SheetRunTest::SetUp();
    finishingGroup_ = {SizedValueRecord(7, kGroupStapleBox, kStapleGroupValue, 1)};
    nameGroup_ = {SizedValueRecord(8, kGroupNameEdit, kNameGroupValue, 8)};
    layoutGroup_ = {SizedValueRecord(7, kGroupBookletBox, kBookletGroupValue, 1)};
    groups_ = {
        {kFinishingGroupTemplate, 0, 0, 0, 0, 0, 1, finishingGroup_.data()},
        {kNameGroupTemplate, 0, 0, 0, 0, 0, 1, nameGroup_.data()},
        {kLayoutGroupTemplate, 0, 0, 0, 0, 0, 1, layoutGroup_.data()},
        {kExtendedTemplate, 0, 0, 0, 0, 0, 0, nullptr},
        {kVersionTwoTemplate, 0, 0, 0, 0, 0, 0, nullptr},
        {kTruncatedItemTemplate, 0, 0, 0, 0, 0, 0, nullptr},
    };
    host_.dialogList.groupCount = groups_.size();
    host_.dialogList.groups = groups_.data();
  }
  // Runs the sheet and, while its first page shows, `look` with the page and its state.
  void OnPage(std::function<void(HWND page, UISheetState* state)> look) {
    UsePages();
    AtSheetEnd([&](HWND frame) {
      HWND page = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
      UISheetState* state = GetSheetState(page, nullptr);
      ASSERT_NE(state, nullptr);
      look(page, state);
      ReleaseSheetState(page);
    });
    RunSheet("sheet cancel\n");
  }
  static void Show(HWND page, UISheetState* state, LONG_PTR index, bool wanted) {
    SetGroupActive(page, state, index, TRUE);
    SetGroupWanted(page, state, index, wanted);
    ApplyGroups(page, state);
  }
  static std::vector<LONG_PTR> WalkedIds(HWND page, UISheetState* state) {
    std::vector<LONG_PTR> ids;
    ForEachRecord(page, state, PageDefinitionOf(page),
                  [&](const UIControlRecord* record) { ids.push_back(record->iCtrlId); });
    return ids;
  }

  std::vector<UIControlRecord> finishingGroup_, nameGroup_, layoutGroup_;
  std::vector<EmbeddedGroupDef> groups_;
};

TEST_F(PageGroupsTest, OnlyActiveWantedGroupsShowAndTheirRecordsJoinTheWalks) {
  OnPage([&](HWND page, UISheetState* state) {
    EXPECT_NE(GetPropW(page, kPageGroupsProperty), nullptr);
    EXPECT_EQ(SetGroupWanted(page, state, 6, TRUE), 0);
    EXPECT_EQ(SetGroupActive(page, state, -1, TRUE), 0);
    // Wanted but not active: nothing is made.
    SetGroupWanted(page, state, 0, TRUE);
    ApplyGroups(page, state);
    EXPECT_EQ(GetDlgItem(page, kGroupStapleBox), nullptr);
    EXPECT_EQ(WalkedIds(page, state), (std::vector<LONG_PTR>{kDuplexBox, kStapleBox}));
    Show(page, state, 0, true);
    HWND staple = GetDlgItem(page, kGroupStapleBox);
    ASSERT_NE(staple, nullptr);
    EXPECT_TRUE(IsWindowVisible(staple));
    EXPECT_EQ(WalkedIds(page, state),
              (std::vector<LONG_PTR>{kDuplexBox, kStapleBox, kGroupStapleBox}));
    Show(page, state, 0, false);
    EXPECT_FALSE(IsWindowVisible(staple));
    EXPECT_EQ(WalkedIds(page, state), (std::vector<LONG_PTR>{kDuplexBox, kStapleBox}));
    // The sub-template's own origin places the group: 16, 52 dialog units.
    RECT place{16, 52, 16, 54};
    MapDialogRect(page, &place);
    RECT box{};
    GetWindowRect(staple, &box);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(box.left, place.left);
    EXPECT_EQ(box.top, place.bottom);
  });
}

TEST_F(PageGroupsTest, HidingKeepsTheControlsStateAndTakesTheirMnemonicsAway) {
  OnPage([&](HWND page, UISheetState* state) {
    Show(page, state, 1, true);
    HWND edit = GetDlgItem(page, kGroupNameEdit);
    HWND label = GetDlgItem(page, kGroupNameLabel);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(label, nullptr);
    // The WS_POPUP item became a child with a sunken edge.
    EXPECT_FALSE(GetWindowLongW(edit, GWL_STYLE) & WS_POPUP);
    EXPECT_TRUE(GetWindowLongW(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(GetWindowLongW(edit, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY);
    // Typed: the edit's change reaches its record in the group.
    SetWindowTextW(edit, u"Q3 report");
    SendMessageW(edit, EM_SETMODIFY, TRUE, 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kGroupNameEdit, EN_UPDATE),
                 reinterpret_cast<LPARAM>(edit));
    Show(page, state, 1, false);
    EXPECT_EQ(TextOf(edit), u"Q3 report");
    EXPECT_EQ(TextOf(label), u"");
    EXPECT_FALSE(IsWindowEnabled(edit));
    Show(page, state, 1, true);
    EXPECT_EQ(TextOf(edit), u"Q3 report");
    EXPECT_EQ(TextOf(label), u"&Job name:");
    EXPECT_TRUE(IsWindowEnabled(edit));
    EXPECT_TRUE(IsWindowVisible(label));

    Show(page, state, 0, true);
    HWND options = GetDlgItem(page, kGroupOptionsButton);
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(IsWindowEnabled(options));
    Show(page, state, 0, false);
    EXPECT_EQ(TextOf(options), u"");
    Show(page, state, 0, true);
    EXPECT_EQ(TextOf(options), u"&Options");
    EXPECT_FALSE(IsWindowEnabled(options));
    // The right-aligned static keeps no mnemonic guard: SS_NOPREFIX is not set, so it is saved.
    EXPECT_EQ(TextOf(GetDlgItem(page, kGroupRightText)), u"Darker");

    Show(page, state, 2, true);
    EXPECT_EQ(TextOf(GetDlgItem(page, kGroupBookletBox)), u"Print as a booklet");
  });
}

TEST_F(PageGroupsTest, SwappingTwoGroupsOfOneSizeWalksTheShownOnesRecords) {
  OnPage([&](HWND page, UISheetState* state) {
    Show(page, state, 0, true);
    EXPECT_EQ(WalkedIds(page, state).back(), kGroupStapleBox);
    Show(page, state, 0, false);
    Show(page, state, 2, true);
    EXPECT_EQ(WalkedIds(page, state),
              (std::vector<LONG_PTR>{kDuplexBox, kStapleBox, kGroupBookletBox}));
    Show(page, state, 2, false);
    Show(page, state, 0, true);
    EXPECT_EQ(WalkedIds(page, state),
              (std::vector<LONG_PTR>{kDuplexBox, kStapleBox, kGroupStapleBox}));
    // A walk that hides its own group as it goes keeps the list it walks.
    std::vector<LONG_PTR> walked;
    ForEachRecord(page, state, PageDefinitionOf(page), [&](const UIControlRecord* record) {
      walked.push_back(record->iCtrlId);
      Show(page, state, 0, false);
      Show(page, state, 2, true);
    });
    EXPECT_EQ(walked, (std::vector<LONG_PTR>{kDuplexBox, kStapleBox, kGroupStapleBox}));
  });
}

// The group entry of `index`, read from the page's block.
ControlGroupEntry EntryOf(HWND page, LONG_PTR index) {
  auto memory = static_cast<HGLOBAL>(GetPropW(page, kPageGroupsProperty));
  auto* entries = static_cast<ControlGroupEntry*>(GlobalLock(memory));
  ControlGroupEntry entry = entries ? entries[index] : ControlGroupEntry{};
  if (entries) GlobalUnlock(memory);
  return entry;
}

// A sub-template the reader refuses (an extended one of version 2, one cut inside its last item)
// leaves its group uncreated, with no control of its items made, at every showing; each showing
// reads the template again, while the group is still wanted and after it was hidden.
TEST_F(PageGroupsTest, RefusedSubTemplatesLeaveTheirGroupUncreatedAndAreTriedAgain) {
  OnPage([&](HWND page, UISheetState* state) {
    Show(page, state, 3, true);  // an extended template of version 1
    EXPECT_NE(GetDlgItem(page, 41), nullptr);
    EXPECT_TRUE(EntryOf(page, 3).created);
    for (LONG_PTR refused : {4, 5}) {
      SCOPED_TRACE(refused);
      platform::testing::ScopedFailNth reads(platform::testing::FaultSite::ResourceLoad, 0);
      auto expectUncreated = [&] {
        ControlGroupEntry entry = EntryOf(page, refused);
        EXPECT_FALSE(entry.created);
        EXPECT_FALSE(entry.shown);
        EXPECT_EQ(entry.controls, nullptr);
        EXPECT_EQ(entry.controlCount, 0);
        // The items before the cut are not made either.
        EXPECT_EQ(GetDlgItem(page, 11), nullptr);
        EXPECT_EQ(GetDlgItem(page, 12), nullptr);
      };
      Show(page, state, refused, true);
      EXPECT_EQ(reads.Calls(), 1);
      expectUncreated();
      ApplyGroups(page, state);  // still wanted and not shown: tried again
      EXPECT_EQ(reads.Calls(), 2);
      expectUncreated();
      Show(page, state, refused, false);  // nothing made, nothing to hide or read
      EXPECT_EQ(reads.Calls(), 2);
      Show(page, state, refused, true);
      EXPECT_EQ(reads.Calls(), 3);
      expectUncreated();
      Show(page, state, refused, false);
    }
    EXPECT_EQ(WalkedIds(page, state), (std::vector<LONG_PTR>{kDuplexBox, kStapleBox}));
  });
}

// A sub-template the system could not load leaves its group uncreated; the next showing reads it
// and makes the group.
TEST_F(PageGroupsTest, ASubTemplateThatCouldNotBeLoadedIsReadAtTheNextShowing) {
  OnPage([&](HWND page, UISheetState* state) {
    {
      platform::testing::ScopedFailNth refused(platform::testing::FaultSite::ResourceLoad, 1);
      Show(page, state, 0, true);
      EXPECT_EQ(refused.Calls(), 1);
    }
    ControlGroupEntry unread = EntryOf(page, 0);
    EXPECT_FALSE(unread.created);
    EXPECT_FALSE(unread.shown);
    EXPECT_EQ(GetDlgItem(page, kGroupStapleBox), nullptr);
    EXPECT_EQ(WalkedIds(page, state), (std::vector<LONG_PTR>{kDuplexBox, kStapleBox}));
    ApplyGroups(page, state);
    EXPECT_TRUE(EntryOf(page, 0).created);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, kGroupStapleBox)));
    EXPECT_EQ(WalkedIds(page, state),
              (std::vector<LONG_PTR>{kDuplexBox, kStapleBox, kGroupStapleBox}));
  });
}

// A showing whose control array finds no memory makes nothing and marks nothing; the next
// showing makes the group's controls and shows them.
TEST_F(PageGroupsTest, AGroupLeftUncreatedForWantOfMemoryIsMadeAtTheNextShowing) {
  OnPage([&](HWND page, UISheetState* state) {
    // The UI core's heap used up to its last block, so that the next allocation must grow it.
    std::vector<void*> filler;
    {
      platform::testing::ScopedFailNth full(platform::testing::FaultSite::UICoreHeapGrowth, 1);
      while (void* block = CoreAlloc(1)) filler.push_back(block);
      ASSERT_EQ(full.Calls(), 1);
    }
    {
      platform::testing::ScopedFailNth refused(platform::testing::FaultSite::UICoreHeapGrowth, 1);
      Show(page, state, 0, true);
      EXPECT_EQ(refused.Calls(), 1);
    }
    for (void* block : filler) CoreFree(block);
    ControlGroupEntry refused = EntryOf(page, 0);
    EXPECT_FALSE(refused.created);
    EXPECT_FALSE(refused.shown);
    EXPECT_EQ(refused.controls, nullptr);
    EXPECT_EQ(GetDlgItem(page, kGroupStapleBox), nullptr);
    EXPECT_EQ(WalkedIds(page, state), (std::vector<LONG_PTR>{kDuplexBox, kStapleBox}));

    ApplyGroups(page, state);
    ControlGroupEntry made = EntryOf(page, 0);
    EXPECT_TRUE(made.created);
    EXPECT_TRUE(made.shown);
    EXPECT_EQ(made.controlCount, 4);
    HWND staple = GetDlgItem(page, kGroupStapleBox);
    ASSERT_NE(staple, nullptr);
    EXPECT_TRUE(IsWindowVisible(staple));
    EXPECT_EQ(WalkedIds(page, state),
              (std::vector<LONG_PTR>{kDuplexBox, kStapleBox, kGroupStapleBox}));
  });
}

// A dependent dialog's groups are made with it and end with it: when it closes, the controls of
// its groups get their destroy events (those of the shown group in the dialog's own walk, those
// of the hidden one from the groups' end), every group its own, the block goes before the
// dialog's destroy event, and the UI core's heap has every block of the groups back. Opened
// again, the dialog makes its groups anew.
TEST_F(PageGroupsTest, ADependentDialogsGroupsComeAndGoWithIt) {
  constexpr LONG_PTR kDialogEvent = 60;
  constexpr LONG_PTR kOptionsEvent = 77, kBookletEvent = 79;
  constexpr LONG_PTR kFinishingGroupEvent = 91, kNameGroupEvent = 92, kLayoutGroupEvent = 93;
  // A button of each group has a push button's record, whose end the host hears of.
  finishingGroup_.push_back(MakeRecord(19, kGroupOptionsButton, kOptionsEvent));
  layoutGroup_ = {MakeRecord(19, kGroupBookletBox, kBookletEvent)};
  groups_ = {
      {kFinishingGroupTemplate, 0, 0, kFinishingGroupEvent, 0, 0, 2, finishingGroup_.data()},
      {kNameGroupTemplate, 0, 0, kNameGroupEvent, 0, 0, 1, nameGroup_.data()},
      {kLayoutGroupTemplate, 0, 0, kLayoutGroupEvent, 0, 0, 1, layoutGroup_.data()},
  };
  host_.dialogList.groupCount = groups_.size();
  host_.dialogList.groups = groups_.data();
  // The dialog's tab control names the finishing and layout groups, not the name group.
  const UIListEntry tabEntries[] = {{kTabSizeText, -1},
                                    {kTabFinishingText, -1},
                                    {kTabLayoutText, -1}};
  UIControlRecord tabs{};
  tabs.iType = 36;
  tabs.iCtrlId = kTabsControl;
  tabs.iDisabledValue = tabs.iHiddenValue = -1;
  tabs.fHasValue = 1;
  tabs.iLength = 1;
  tabs.iValueOffset = 0x8150;
  tabs.nEntries = 3;
  tabs.pEntries = tabEntries;
  PageDescriptor dialog = DependentDialog(kTabsPage, kDuplexOnRule, &tabs, 1, kDialogEvent);
  host_.dialogList.count = 1;
  host_.dialogList.dialogs = &dialog;

  // Each opening of the dialog: the groups made at it, the destroy events at its end (event id
  // and control id), and what was there as the dialog's own destroy event went out.
  struct Opening {
    HWND dialog = nullptr;
    bool ended = false;
    std::vector<LONG_PTR> groupsMade;
    std::vector<std::pair<LONG_PTR, LONG_PTR>> destroyed;
    HGLOBAL block = nullptr;  // the groups' block, as their last destroy event saw it
    int usedBlocksAtLastGroup = 0;
    bool blockThereAtEnd = true;
    SIZE_T blockSizeAtEnd = 1;
    int usedBlocksAtEnd = 0;
  };
  std::vector<Opening> openings;
  host_.onEvent = [&](UIHostEvent* event) -> LONG_PTR {
    if (event->eventId == kDialogEvent && event->code == UIEV_INIT) {
      openings.emplace_back();
      openings.back().dialog = event->window;
    }
    if (openings.empty()) return 0;
    Opening& now = openings.back();
    // Only the dialog's events count, until its own destroy event (the sheet's pages have
    // groups of the same definitions).
    if (now.ended || (event->window != now.dialog && !IsChild(now.dialog, event->window))) return 0;
    if (event->code == UIEV_INIT && event->eventId >= kFinishingGroupEvent) {
      EXPECT_NE(GetPropW(event->window, kPageGroupsProperty), nullptr);
      now.groupsMade.push_back(event->controlId);
    }
    if (event->code != UIEV_DESTROY) return 0;
    now.destroyed.emplace_back(event->eventId, event->controlId);
    if (event->eventId == kLayoutGroupEvent) {
      now.block = static_cast<HGLOBAL>(GetPropW(event->window, kPageGroupsProperty));
      now.usedBlocksAtLastGroup = CountCoreHeap(&uiCoreHeap).usedBlocks;
    } else if (event->eventId == kDialogEvent) {
      now.blockThereAtEnd = GetPropW(event->window, kPageGroupsProperty) != nullptr;
      now.blockSizeAtEnd = GlobalSize(now.block);
      now.usedBlocksAtEnd = CountCoreHeap(&uiCoreHeap).usedBlocks;
      now.ended = true;
    }
    return 0;
  };
  UsePages();
  // Opened by the duplex box, the layout tab chosen, cancelled; then the duplex box off and on
  // again opens it a second time.
  RunSheet(
      "click 1001\ntab 3100 1\nkey ESCAPE\n"
      "click 1001\nclick 1001\ntab 3100 1\nkey ESCAPE\nsheet cancel\n");
  ASSERT_EQ(openings.size(), 2u);
  for (const Opening& opening : openings) {
    SCOPED_TRACE(&opening - openings.data());
    EXPECT_FALSE(IsWindow(opening.dialog));
    // The finishing group shows with the first tab, the layout group with the second.
    EXPECT_EQ(opening.groupsMade,
              (std::vector<LONG_PTR>{kFinishingGroupTemplate, kLayoutGroupTemplate}));
    EXPECT_EQ(opening.destroyed, (std::vector<std::pair<LONG_PTR, LONG_PTR>>{
                                     {kBookletEvent, kGroupBookletBox},
                                     {kOptionsEvent, kGroupOptionsButton},
                                     {kFinishingGroupEvent, kFinishingGroupTemplate},
                                     {kNameGroupEvent, kNameGroupTemplate},
                                     {kLayoutGroupEvent, kLayoutGroupTemplate},
                                     {kDialogEvent, 0}}));
    EXPECT_NE(opening.block, nullptr);
    EXPECT_FALSE(opening.blockThereAtEnd);
    EXPECT_EQ(opening.blockSizeAtEnd, 0u);
    // The control arrays, the hidden group's saved texts and the walks' record lists went back.
    EXPECT_LT(opening.usedBlocksAtEnd, opening.usedBlocksAtLastGroup);
  }
  // Nothing of the first opening's groups stayed behind.
  EXPECT_EQ(openings[1].usedBlocksAtEnd, openings[0].usedBlocksAtEnd);
}

TEST_F(PageGroupsTest, APageWithoutDefinitionsHasNoGroups) {
  host_.dialogList.groupCount = 0;
  host_.dialogList.groups = nullptr;
  OnPage([&](HWND page, UISheetState* state) {
    EXPECT_EQ(GetPropW(page, kPageGroupsProperty), nullptr);
    EXPECT_EQ(SetGroupActive(page, state, 0, TRUE), 0);
    EXPECT_EQ(SetGroupWanted(page, state, 0, TRUE), 0);
    ApplyGroups(page, state);
    ReshowGroupControls(page, state, false);
    const UIControlRecord* records = nullptr;
    EXPECT_EQ(ExtendPageRecords(page, state, 2, &records), 2);
    EXPECT_EQ(GetDlgItem(page, kGroupStapleBox), nullptr);
  });
}

TEST_F(PageGroupsTest, AReadOnlySheetsGroupControlsStayDisabled) {
  host_.answers[94] = 1;
  OnPage([&](HWND page, UISheetState* state) {
    Show(page, state, 1, true);
    HWND edit = GetDlgItem(page, kGroupNameEdit);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(IsWindowEnabled(edit));
    Show(page, state, 1, false);
    Show(page, state, 1, true);
    EXPECT_FALSE(IsWindowEnabled(edit));
  });
}

}  // namespace
