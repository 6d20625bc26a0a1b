// The animation type on the test host: the clip chosen by conditions, its strings filtered so
// that segment numbers shift, an unbound clip replayed only when its list changed and a
// value-bound one at every fill, leaving the page stopping it, and a host that fills it itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include <platform/request-journal.h>
#include <platform/testing-avi.h>
#include <platform/testing.h>

#include "shared/rule-stream.h"
#include "shared/ui-picture-classes.h"
#include "uiengine/classes/class-animation-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

constexpr LONG kDuplexValue = 0x8100;
constexpr LONG kClipValue = 0x8110;
// Holds while the value at kDuplexValue equals 1. kNever asks for 5 there, which no test in this
// group stores.
const ModelRuleStream kDuplexOn[] = {kDuplexValue, 1, kRuleEqual, kRuleEnd};
const ModelRuleStream kNever[] = {kDuplexValue, 5, kRuleEqual, kRuleEnd};
// The condition fields are integers that take either a plain number such as 0 or -1 or the address
// of a rule, hence the cast.
LONG_PTR Rule(const ModelRuleStream* rule) { return reinterpret_cast<LONG_PTR>(rule); }

// The file, then three segments of which the second shows only with duplex on.
const UIListEntry kStrings[] = {{kClipFile, 0},
                                {kClipFirstSegment, 0},
                                {kClipSecondSegment, Rule(kDuplexOn)},
                                {kClipThirdSegment, 0}};
const UIListEntry kOtherStrings[] = {{kOtherClipFile, 0}, {kClipFirstSegment, 0}};

// Keeps the trailing backslash, so a file name can be appended directly. Without a backslash,
// rfind gives npos, npos + 1 wraps to 0 and the directory is empty.
std::u16string ClipDirectory() {
  WCHAR module[MAX_PATH];
  DWORD length = GetModuleFileNameW(uiCoreProcess.module, module, MAX_PATH);
  std::u16string path(module, length);
  return path.substr(0, path.rfind(u'\\') + 1);
}

// Opens a page with one animation control and checks it from two sides: the multimedia commands
// that the platform recorded and the strings that the control lists.
class AnimationTypeTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // Twelve frames are numbered 0 to 11, which covers the last segment, 7 to 9.
    for (const char16_t* name : {u"outside-test.avi", u"outside-other.avi"})
      ASSERT_TRUE(
          platform::testing::WriteAviFile(platform::testing::HostPathOf(ClipDirectory() + name),
                                          platform::testing::AviClipOfFrames(12)));
  }
  // Clip 0 never holds; clip 1 holds always, bound to `offset` (-1 none).
  void Open(LONG_PTR offset, LONG_PTR eventId = 0) {
    // The first number is the count of strings and has to match the array: two in kOtherStrings,
    // four in kStrings.
    clips_[0] = {2, kOtherStrings, -1, Rule(kNever), {}};
    clips_[1] = {4, kStrings, offset, -1, {}};
    UIControlRecord clip = MakeRecord(38, kAnimationControl, eventId);
    clip.nEntries = 2;
    clip.pEntries = clips_;
    OpenSheet({clip}, kOutsideDialog);
    // Drops what opening the page recorded, so that the first Commands call reports only what the
    // test itself caused.
    platform::ClearRecordedRequests();
  }
  void SetValue(LONG offset, LONG value) {
    UISheetState* state = Lock();
    WriteValue(state, offset, value);
    Unlock();
  }
  // The state is locked only for the refresh itself. Painting and the queued messages are handled
  // after the unlock and before the test reads any commands.
  void Refresh() {
    UISheetState* state = Lock();
    ControlRefresh(dialog_, &records_[0], state);
    Unlock();
    UpdateWindow(Control(kAnimationControl));
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  // The plays and closes since the last call, without their device ids.
  std::vector<std::string> Commands() {
    std::vector<std::string> lines;
    for (const auto& request : platform::RecordedRequests(platform::RequestKind::Multimedia)) {
      std::string line = platform::testing::Narrow(request.texts[0]);
      if (line.rfind("open", 0) == 0 || line.rfind("window", 0) == 0 ||
          line.rfind("status", 0) == 0) {
        // Set-up commands carry paths and handles that vary, so only their first word is kept.
        lines.push_back(line.substr(0, line.find(' ')));
        continue;
      }
      // Cuts out the second word: "play 1 wait from 0 to 3 -> 0" becomes "play wait from 0 to 3 ->
      // 0". The remaining space is the one that stood after the id.
      size_t id = line.find(' ');
      size_t end = line.find(' ', id + 1);
      lines.push_back(line.substr(0, id) + line.substr(end));
    }
    platform::ClearRecordedRequests();
    return lines;
  }
  // The control answers list box messages, so its strings can be read back like list items.
  std::vector<std::u16string> Items() {
    HWND control = Control(kAnimationControl);
    std::vector<std::u16string> items;
    LRESULT count = SendMessageW(control, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      WCHAR text[64] = {};
      SendMessageW(control, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.push_back(text);
    }
    return items;
  }

  // A member and not a local of Open, because the record points to it for as long as the page is
  // open.
  UIGroupedListEntry clips_[2];
};

// What precedes the first play on a control that has nothing open.
const std::vector<std::string> kOpen = {"open", "open", "window", "status"};

std::vector<std::string> Then(std::vector<std::string> lines, std::vector<std::string> more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

TEST_F(AnimationTypeTest, AnUnboundClipPlaysItsFilteredSegmentsOnlyWhenItsListChanges) {
  Open(-1);
  Refresh();
  // Three of the four strings pass: the second segment is left out while the duplex value is not
  // 1.
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"outside-test.avi", u"[0:3]", u"[7:9]"}));
  EXPECT_EQ(SendMessageW(Control(kAnimationControl), ANIM_GETCLIP, 0, 0), 1);
  EXPECT_EQ(Commands(), Then(kOpen, {"play wait from 0 to 3 -> 0", "play wait from 7 to 9 -> 0"}));
  // Nothing changed between the two refreshes, so the clip is not started again.
  Refresh();
  EXPECT_TRUE(Commands().empty());
  SetValue(kDuplexValue, 1);  // the second segment appears
  Refresh();
  EXPECT_EQ(Items().size(), 4u);
  // No open commands come first: the new segments play on the device that is already open.
  EXPECT_EQ(Commands(),
            (std::vector<std::string>{"play wait from 0 to 3 -> 0", "play wait from 4 to 6 -> 0",
                                      "play wait from 7 to 9 -> 0"}));
  SetValue(kDuplexValue, 0);  // and goes again: the list changed too
  Refresh();
  EXPECT_EQ(Commands().size(), 2u);
}

// The value counts the segments that passed their conditions, from 0 and without the file name.
// With the list of file, [0:3] and [7:9], value 0 plays 0 to 3, value 1 plays 7 to 9 and value 5
// plays nothing.
TEST_F(AnimationTypeTest, AValueBoundClipPlaysTheSegmentOfTheValueAtEveryFill) {
  Open(kClipValue);
  SetValue(kClipValue, 1);  // with duplex off, segment 1 is the third string
  Refresh();
  // The unbound clip answers plain 1; here the high word is 1 as well, while the bound value is 1.
  EXPECT_EQ(SendMessageW(Control(kAnimationControl), ANIM_GETCLIP, 0, 0), 0x10001);
  EXPECT_EQ(Commands(), Then(kOpen, {"play wait from 7 to 9 -> 0"}));
  Refresh();
  EXPECT_EQ(Commands(), (std::vector<std::string>{"play wait from 7 to 9 -> 0"}));
  SetValue(kClipValue, 0);
  Refresh();
  EXPECT_EQ(Commands(), (std::vector<std::string>{"play wait from 0 to 3 -> 0"}));
  SetValue(kClipValue, 5);  // no such segment
  Refresh();
  EXPECT_TRUE(Commands().empty());
}

TEST_F(AnimationTypeTest, LeavingThePageStopsTheClipAndTheNextRefreshPlaysItAgain) {
  Open(-1);
  Refresh();
  Commands();
  UISheetState* state = Lock();
  EXPECT_EQ(ControlKillActive(dialog_, &records_[0], state), 1);
  Unlock();
  // One close for each of the two opens of the set-up.
  EXPECT_EQ(Commands(), (std::vector<std::string>{"close -> 0", "close -> 0"}));
  EXPECT_TRUE(Items().empty());
  // The control was emptied, so the same strings count as a changed list and the whole set-up runs
  // again.
  Refresh();
  EXPECT_EQ(Commands(), Then(kOpen, {"play wait from 0 to 3 -> 0", "play wait from 7 to 9 -> 0"}));
}

TEST_F(AnimationTypeTest, AHostThatFillsTheControlIsLeftToIt) {
  std::vector<LONG_PTR> codes;
  host_.onEvent = [&](UIHostEvent* event) {
    codes.push_back(event->code);
    // Two different answers show whose result comes back: 1 to the query and the default, 7 to
    // everything else.
    event->result = event->code == UIEV_QUERYFILL || event->code == UIEV_DEFAULT ? 1 : 7;
    return LONG_PTR{1};
  };
  Open(-1, 55);
  Refresh();
  // After a nonzero answer to the query, the host gets the fill event and the type adds no strings
  // of its own.
  EXPECT_EQ(codes, (std::vector<LONG_PTR>{UIEV_QUERYFILL, UIEV_FILL}));
  EXPECT_TRUE(Items().empty());
  UISheetState* state = Lock();
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 0, nullptr), 0);
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 1, nullptr), 0);
  // The host's 7 is passed on, whereas both phases of the reset above answer 0 although the host
  // said 1.
  EXPECT_EQ(ControlDestroy(dialog_, &records_[0], state), 7);
  Unlock();
}

}  // namespace
