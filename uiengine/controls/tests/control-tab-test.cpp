// The tab type on both kinds of tab control, on the tab pages of the sheet tests' module: tabs
// inserted and removed as their conditions change, a removed tab that held the value giving way
// to the first remaining one, a group named by two tabs showing for both, the commit of a user's
// choice, and the system tab control's subclass with its repaint request and its removal.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "uiengine/classes/class-tab-internal.h"
#include "uiengine/controls/control-tab-private.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"
#include "uiengine/testing/control-records.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/testing/sheet-run-fixture.h"

namespace {

constexpr LONG kTabValue = 0x8150;
constexpr LONG kStapleGroupValue = 0x8158;
constexpr LONG kBookletGroupValue = 0x815C;
constexpr LONG kNameGroupValue = 0x8160;

// Which kind of tab control a case runs on: its page and its control.
struct TabKind {
  const char* name;
  int templateId;
  int controlId;
};
const TabKind kKinds[] = {{"Own", kTabsPage, kTabsControl},
                          {"System", kSystemTabsPage, kSystemTabsControl}};
void PrintTo(const TabKind& kind, std::ostream* out) { *out << kind.name; }

class TabTypeTest : public SheetRunTest, public ::testing::WithParamInterface<TabKind> {
 protected:
  void SetUp() override {
    SheetRunTest::SetUp();
    finishingGroup_ = {SizedValueRecord(7, kGroupStapleBox, kStapleGroupValue, 1)};
    nameGroup_ = {SizedValueRecord(7, kGroupNameEdit, kNameGroupValue, 8)};
    nameGroup_[0].iType = 8;
    layoutGroup_ = {SizedValueRecord(7, kGroupBookletBox, kBookletGroupValue, 1)};
    groups_ = {
        {kFinishingGroupTemplate, 0, 0, 0, 0, 0, 1, finishingGroup_.data()},
        {kNameGroupTemplate, 0, 0, 0, 0, 0, 1, nameGroup_.data()},
        {kLayoutGroupTemplate, 0, 0, 0, 0, 0, 1, layoutGroup_.data()},
    };
    host_.dialogList.groupCount = groups_.size();
    host_.dialogList.groups = groups_.data();
    // Finishing (group 1), job name (group 2) while printing on both sides, page layout (group 3).
    entries_ = {{kTabSizeText, -1},
                {kTabFinishingText, -1},
                {kTabNameText, reinterpret_cast<LONG_PTR>(kDuplexOnRule)},
                {kTabLayoutText, -1}};
  }

  // Runs a sheet of the case's tab page alone and, while it shows, `look` with the page, its
  // state, the tab control and its record.
  void OnPage(
      std::function<void(HWND page, UISheetState* state, HWND tabs, const UIControlRecord* record)>
          look) {
    tabRecords_ = {SizedValueRecord(36, GetParam().controlId, kTabValue, 1)};
    tabRecords_[0].nEntries = static_cast<LONG_PTR>(entries_.size());
    tabRecords_[0].pEntries = entries_.data();
    pages_.assign(1, PageDescriptor{});
    UIPageDefinition& page = pages_[0].page;
    page.templateId = GetParam().templateId;
    page.helpContext = -1;
    page.pageNumber = 1;
    page.controlCount = 1;
    page.controls = tabRecords_.data();
    host_.pageList.count = pages_.size();
    host_.pageList.pages = pages_.data();
    AtSheetEnd([&](HWND frame) {
      HWND window = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
      UISheetState* state = GetSheetState(window, nullptr);
      ASSERT_NE(state, nullptr);
      HWND tabs = GetDlgItem(window, GetParam().controlId);
      ASSERT_NE(tabs, nullptr);
      look(window, state, tabs, &tabRecords_[0]);
      ReleaseSheetState(window);
    });
    RunSheet("sheet cancel\n");
  }

  bool Own() const { return GetParam().templateId == kTabsPage; }
  // The tabs' data in their order.
  std::vector<LONG_PTR> TabData(HWND tabs) const {
    std::vector<LONG_PTR> data;
    int count = static_cast<int>(
        SendMessageW(tabs, Own() ? UINT(TABM_GETCOUNT) : UINT(TCM_GETITEMCOUNT), 0, 0));
    for (int i = 0; i < count; ++i) {
      if (Own()) {
        data.push_back(SendMessageW(tabs, TABM_GETTABDATA, static_cast<WPARAM>(i), 0));
        continue;
      }
      TCITEMW item{};
      item.mask = TCIF_PARAM;
      SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      data.push_back(item.lParam);
    }
    return data;
  }
  int Selected(HWND tabs) const {
    return static_cast<int>(
        SendMessageW(tabs, Own() ? UINT(TABM_GETCURSEL) : UINT(TCM_GETCURSEL), 0, 0));
  }
  // The user's choice of tab `index`, as the control tells its page.
  void Choose(HWND page, HWND tabs, int index) const {
    SendMessageW(tabs, Own() ? UINT(TABM_SETCURSEL) : UINT(TCM_SETCURSEL),
                 static_cast<WPARAM>(index), 0);
    if (Own()) {
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(GetParam().controlId, TABN_SELCHANGE),
                   reinterpret_cast<LPARAM>(tabs));
      return;
    }
    NMHDR header{tabs, static_cast<UINT_PTR>(GetParam().controlId), TCN_SELCHANGE};
    SendMessageW(page, WM_NOTIFY, static_cast<WPARAM>(GetParam().controlId),
                 reinterpret_cast<LPARAM>(&header));
  }
  static bool Shows(HWND page, int id) {
    HWND control = GetDlgItem(page, id);
    return control && IsWindowVisible(control);
  }
  static void Refresh(HWND page, UISheetState* state, const UIControlRecord* record) {
    state->flags &= ~kSheetChanged;
    ControlRefresh(page, record, state);
  }

  std::vector<UIControlRecord> finishingGroup_, nameGroup_, layoutGroup_, tabRecords_;
  std::vector<EmbeddedGroupDef> groups_;
  std::vector<UIListEntry> entries_;
};

TEST_P(TabTypeTest, ConditionsInsertAndRemoveTabsInTheirEntriesOrder) {
  OnPage([&](HWND page, UISheetState* state, HWND tabs, const UIControlRecord* record) {
    EXPECT_EQ(TabData(tabs), (std::vector<LONG_PTR>{0, 2}));
    EXPECT_TRUE(Shows(page, kGroupStapleBox));
    WriteValue(state, kDuplexValue, 1);
    Refresh(page, state, record);
    // The job name's tab goes between the two, and the selection stays on the first.
    EXPECT_EQ(TabData(tabs), (std::vector<LONG_PTR>{0, 1, 2}));
    EXPECT_EQ(Selected(tabs), 0);
    EXPECT_EQ(ReadValue(state, kTabValue), 0);
    EXPECT_FALSE(state->flags & kSheetChanged);
    Choose(page, tabs, 2);
    EXPECT_EQ(ReadValue(state, kTabValue), 2);
    EXPECT_TRUE(Shows(page, kGroupBookletBox));
    EXPECT_FALSE(Shows(page, kGroupStapleBox));
    WriteValue(state, kDuplexValue, 0);
    Refresh(page, state, record);
    // The layout tab, still chosen, is now the second.
    EXPECT_EQ(TabData(tabs), (std::vector<LONG_PTR>{0, 2}));
    EXPECT_EQ(Selected(tabs), 1);
    EXPECT_EQ(ReadValue(state, kTabValue), 2);
    EXPECT_TRUE(Shows(page, kGroupBookletBox));
  });
}

TEST_P(TabTypeTest, ARemovedTabThatHeldTheValueGivesItToTheFirstRemainingOne) {
  SetSessionValue(kDuplexValue, 1);
  SetSessionValue(kTabValue, 1);
  OnPage([&](HWND page, UISheetState* state, HWND tabs, const UIControlRecord* record) {
    EXPECT_EQ(TabData(tabs), (std::vector<LONG_PTR>{0, 1, 2}));
    EXPECT_EQ(Selected(tabs), 1);
    EXPECT_TRUE(Shows(page, kGroupNameEdit));
    WriteValue(state, kDuplexValue, 0);
    Refresh(page, state, record);
    EXPECT_EQ(TabData(tabs), (std::vector<LONG_PTR>{0, 2}));
    EXPECT_EQ(Selected(tabs), 0);
    EXPECT_EQ(ReadValue(state, kTabValue), 0);
    EXPECT_TRUE(state->flags & kSheetChanged);
    EXPECT_FALSE(Shows(page, kGroupNameEdit));
    EXPECT_TRUE(Shows(page, kGroupStapleBox));
  });
}

// Tabs 1 and 3 both name the finishing group: it shows for either and hides only for tab 2.
TEST_P(TabTypeTest, AGroupNamedByTwoTabsShowsForBoth) {
  entries_[2].condition = -1;
  entries_[3] = {kTabFinishingText, -1};
  OnPage([&](HWND page, UISheetState* state, HWND tabs, const UIControlRecord*) {
    EXPECT_TRUE(Shows(page, kGroupStapleBox));
    Choose(page, tabs, 2);
    EXPECT_EQ(ReadValue(state, kTabValue), 2);
    EXPECT_TRUE(Shows(page, kGroupStapleBox));
    EXPECT_FALSE(Shows(page, kGroupNameEdit));
    Choose(page, tabs, 1);
    EXPECT_FALSE(Shows(page, kGroupStapleBox));
    EXPECT_TRUE(Shows(page, kGroupNameEdit));
    Choose(page, tabs, 0);
    EXPECT_EQ(ReadValue(state, kTabValue), 0);
    EXPECT_TRUE(Shows(page, kGroupStapleBox));
    EXPECT_FALSE(Shows(page, kGroupNameEdit));
  });
}

// Only the selection's own notification commits: the own control's "changing" and the system
// control's other codes store nothing.
TEST_P(TabTypeTest, OnlyTheSelectionsChangeCommits) {
  OnPage([&](HWND page, UISheetState* state, HWND tabs, const UIControlRecord* record) {
    SendMessageW(tabs, Own() ? UINT(TABM_SETCURSEL) : UINT(TCM_SETCURSEL), 1, 0);
    if (Own()) {
      EXPECT_EQ(TabCommand(page, record, state, GetParam().controlId, TABN_SELCHANGING, 0), 0);
    } else {
      NMHDR header{tabs, static_cast<UINT_PTR>(GetParam().controlId), TCN_SELCHANGING};
      EXPECT_EQ(TabNotify(page, record, state, &header), 0);
    }
    EXPECT_EQ(ReadValue(state, kTabValue), 0);
    EXPECT_TRUE(Shows(page, kGroupStapleBox));
    state->flags &= ~kSheetChanged;
    if (Own()) {
      EXPECT_EQ(TabCommand(page, record, state, GetParam().controlId, TABN_SELCHANGE, 0), 1);
    } else {
      NMHDR header{tabs, static_cast<UINT_PTR>(GetParam().controlId), TCN_SELCHANGE};
      EXPECT_EQ(TabNotify(page, record, state, &header), 1);
    }
    EXPECT_EQ(ReadValue(state, kTabValue), 2);
    EXPECT_TRUE(state->flags & kSheetChanged);
    EXPECT_TRUE(Shows(page, kGroupBookletBox));
    // The other kind's messages are not this control's.
    NMHDR foreign{tabs, static_cast<UINT_PTR>(GetParam().controlId), TCN_SELCHANGE};
    if (Own()) EXPECT_EQ(TabNotify(page, record, state, &foreign), 0);
    if (!Own())
      EXPECT_EQ(TabCommand(page, record, state, GetParam().controlId, TABN_SELCHANGE, 0), 0);
  });
}

INSTANTIATE_TEST_SUITE_P(Kinds, TabTypeTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<TabKind>& info) {
                           return std::string(info.param.name);
                         });

using SystemTabTest = TabTypeTest;

// The system tab control is subclassed at Set-up: each paint asks its page to repaint its
// regions (WM_USER + 1, posted), and Destroy puts the control's own procedure back.
TEST_P(SystemTabTest, TheSubclassAsksForTheRegionsAtEachPaintAndDestroyRemovesIt) {
  OnPage([&](HWND page, UISheetState* state, HWND tabs, const UIControlRecord* record) {
    ASSERT_NE(GetPropW(tabs, u"KrelOLDTABPROC"), nullptr);
    auto own = reinterpret_cast<LONG_PTR>(GetPropW(tabs, u"KrelOLDTABPROC"));
    EXPECT_NE(GetWindowLongPtrW(tabs, GWLP_WNDPROC), own);
    MSG message{};
    while (PeekMessageW(&message, page, WM_USER + 1, WM_USER + 1, PM_REMOVE)) {
    }
    InvalidateRect(tabs, nullptr, TRUE);
    UpdateWindow(tabs);
    EXPECT_TRUE(PeekMessageW(&message, page, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    // A second Set-up keeps the one subclass.
    TabInit(page, record, state, 1);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropW(tabs, u"KrelOLDTABPROC")), own);
    TabDestroy(page, record, state);
    EXPECT_EQ(GetWindowLongPtrW(tabs, GWLP_WNDPROC), own);
    EXPECT_EQ(GetPropW(tabs, u"KrelOLDTABPROC"), nullptr);
    while (PeekMessageW(&message, page, WM_USER + 1, WM_USER + 1, PM_REMOVE)) {
    }
    InvalidateRect(tabs, nullptr, TRUE);
    UpdateWindow(tabs);
    EXPECT_FALSE(PeekMessageW(&message, page, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    // Set up again, so that the page's own Destroy finds the subclass it expects.
    TabInit(page, record, state, 1);
  });
}

INSTANTIATE_TEST_SUITE_P(Kinds, SystemTabTest, ::testing::Values(kKinds[1]),
                         [](const ::testing::TestParamInfo<TabKind>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
