// The hyperlink type on the test host: its look and target read from the record, the defaults it
// keeps without them, Refresh with and without a Unicode shell, and a click opening the target.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <platform/request-journal.h>

#include "uiengine/classes/class-hyperlink-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

// Drives one link record through ControlInit and ControlNotify on a dialog and checks the
// HyperlinkState behind the control's window. A test calls Open with the entries it wants, then
// Init(1) for the first setup and Init(0) for each later refresh. The process-wide shell flag and
// the list of recorded requests are shared between tests, so SetUp resets both. The entries live
// in the fixture because the record refers to them by address.
class HyperlinkTypeTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    uiCoreProcess.unicodeShell = true;
    platform::ClearRecordedRequests();
  }
  void Open(std::vector<UIListEntry> entries, LONG_PTR disable = 0) {
    // The record gets the address of this vector's storage, so the entries move into the member
    // first and must not be resized while the sheet is open.
    entries_ = std::move(entries);
    UIControlRecord link = MakeRecord(46, kLinkControl);
    link.nEntries = static_cast<LONG_PTR>(entries_.size());
    link.pEntries = entries_.empty() ? nullptr : entries_.data();
    link.iDisableCond = disable;
    OpenSheet({link}, kOutsideDialog);
  }
  LONG_PTR Init(LONG_PTR first, int index = 0) {
    UISheetState* state = Lock();
    LONG_PTR result = ControlInit(dialog_, &records_[index], state, first);
    Unlock();
    return result;
  }
  HyperlinkState* Link() { return HyperlinkStateOf(Control(kLinkControl)); }

  std::vector<UIListEntry> entries_;
};

TEST_F(HyperlinkTypeTest, TheRecordGivesTheLookAndTheTarget) {
  Open({{kLinkLook, 0}, {kLinkTarget, 0}});
  EXPECT_EQ(Init(1), 1);
  HyperlinkState* link = Link();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->normalColor, 140);
  EXPECT_EQ(link->visitedColor, 112);
  EXPECT_EQ(link->hoverColor, 113);
  EXPECT_EQ(link->hoverColorSwitch, 1);
  EXPECT_EQ(link->underlineMode, kUnderlineAlways);
  EXPECT_EQ(std::u16string(link->target.c_str()), u"http://www.example.com/manuals/");
  EXPECT_EQ(std::u16string(link->text.c_str()), u"Our web pages");  // "#7551" replaced
}

TEST_F(HyperlinkTypeTest, WithoutEntriesTheDefaultsStay) {
  // With no entry, look and target both keep their defaults; with one, the look comes from the
  // record and only the target stays at its default.
  for (size_t count : {0u, 1u}) {
    SCOPED_TRACE(count);
    std::vector<UIListEntry> entries = {{kLinkLook, 0}};
    entries.resize(count);
    Open(entries);
    EXPECT_EQ(Init(1), 1);
    HyperlinkState* link = Link();
    EXPECT_EQ(link->normalColor, count ? 140 : kColorBlue);
    EXPECT_EQ(link->underlineMode, count ? kUnderlineAlways : kUnderlineWhileHovering);
    EXPECT_EQ(std::u16string(link->target.c_str()), u"http://www.example.com/");
    // Open runs twice in this test, so the first sheet is taken down by hand, state before window,
    // and dialog_ is cleared so that it does not name a destroyed window.
    DestroySheetState(dialog_);
    DestroyWindow(dialog_);
    dialog_ = nullptr;
  }
}

TEST_F(HyperlinkTypeTest, AControlWithoutALinkStateIsRefused) {
  entries_ = {{kLinkLook, 0}};
  // The record's type is the link type, but its control id names the animation control, whose
  // window carries no link state; ControlInit then answers 0.
  UIControlRecord notALink = MakeRecord(46, kAnimationControl);
  OpenSheet({notALink}, kOutsideDialog);
  EXPECT_EQ(Init(1), 0);
}

TEST_F(HyperlinkTypeTest, RefreshAppliesConditionsOrDisablesWithoutAUnicodeShell) {
  Open({{kLinkLook, 0}}, -1);
  Init(1);
  HWND control = Control(kLinkControl);
  // The disable condition is -1 here, which always holds, so the refresh succeeds and leaves the
  // control disabled. Condition 0 below enables it again.
  EXPECT_EQ(Init(0), 1);
  EXPECT_FALSE(IsWindowEnabled(control));
  records_[0].iDisableCond = 0;
  Init(0);
  EXPECT_TRUE(IsWindowEnabled(control));
  uiCoreProcess.unicodeShell = false;
  // Condition 0 would leave the link enabled, yet without a Unicode shell each refresh disables
  // it, even after it was enabled by hand.
  for (int i = 0; i < 2; ++i) {
    EnableWindow(control, TRUE);
    Init(0);
    EXPECT_FALSE(IsWindowEnabled(control));
  }
}

TEST_F(HyperlinkTypeTest, AClickReportedToThePageOpensTheTarget) {
  Open({{kLinkLook, 0}, {kLinkTarget, 0}});
  Init(1);
  HWND control = Control(kLinkControl);
  // A right click goes first to show that the notification code matters: it opens nothing, so the
  // single request found later comes from the NM_CLICK.
  NMHDR header = {control, kLinkControl, static_cast<UINT>(NM_RCLICK)};
  UISheetState* state = Lock();
  EXPECT_EQ(ControlNotify(dialog_, &records_[0], state, &header), 0);
  EXPECT_TRUE(platform::RecordedRequests().empty());
  header.code = static_cast<UINT>(NM_CLICK);
  // Opened, but no setting changed: the page is not told of a change.
  EXPECT_EQ(ControlNotify(dialog_, &records_[0], state, &header), 0);
  Unlock();
  auto requests = platform::RecordedRequests(platform::RequestKind::ShellExecute);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].texts[1], u"http://www.example.com/manuals/");
  EXPECT_FALSE(Link()->visited);  // the root has no association: the shell answers 31
}

}  // namespace
