// The animation window class in a parent of the test's own, over the multimedia stand-in: the MCI
// transcripts of its segments, the first request held until the paint, closing by another clip
// and by ANIM_STOP, the list messages passed on, a missing WINMM.DLL and the frame's pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <platform/request-journal.h>
#include <platform/root-settings.h>
#include <platform/testing-avi.h>
#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "shared/ui-picture-classes.h"
#include "uiengine/classes/class-animation-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

using platform::testing::PngImage;

constexpr int kAnimationId = 91;
constexpr char16_t kClipName[] = u"animation-test.avi";
constexpr int kClipFrames = 48;

// Where the control looks for its clips: VelmarC's directory.
std::u16string ClipDirectory() {
  WCHAR module[MAX_PATH];
  DWORD length = GetModuleFileNameW(uiCoreProcess.module, module, MAX_PATH);
  std::u16string path(module, length);
  // The result keeps its trailing backslash, so a file name can be appended directly.
  return path.substr(0, path.rfind(u'\\') + 1);
}

class AnimationTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    clipPath_ = ClipDirectory() + kClipName;
    ASSERT_TRUE(platform::testing::WriteAviFile(platform::testing::HostPathOf(clipPath_),
                                                platform::testing::AviClipOfFrames(kClipFrames)));
    // Drops whatever the set-up has recorded so far, so that it does not show up in the
    // transcripts.
    platform::ClearRecordedRequests();
    OpenParent({u"Clips", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 120, COLOR_BTNFACE, nullptr});
    className_ = std::u16string(uiCoreProcess.classPrefix) + kAnimationSuffix;
  }
  void TearDown() override {
    // Runs after a failed assertion too, so a module removed by one test does not stay removed for
    // the next.
    platform::ResetRootSetting("RemovedSystemModules");
    SheetTest::TearDown();
  }
  // The list order matters: item 0 is the clip's file name and the items after it are its
  // segments.
  HWND MakeAnimation(std::vector<std::u16string> items, LONG style = 0) {
    HWND control = CreateWindowExW(0, className_.c_str(), u"", WS_CHILD | WS_VISIBLE | style, 10,
                                   10, 60, 40, parent_, reinterpret_cast<HMENU>(kAnimationId),
                                   nullptr, nullptr);
    EXPECT_NE(control, nullptr);
    for (const auto& item : items)
      SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    return control;
  }
  // Requests, then the paint that starts the first one.
  void PaintAndPump(HWND control) {
    // UpdateWindow paints at once, but only if part of the control is invalid. The loop then
    // delivers the messages still waiting in the queue.
    UpdateWindow(control);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  // The MCI lines, the device ids of this run replaced by "D" (the device) and "F" (the file).
  std::vector<std::string> Transcript() {
    std::vector<std::string> lines;
    // The ids are kept in the fixture, not in locals. A test that clears the journal after opening
    // can then still have the ids in later play and close lines replaced.
    std::string& device = device_;
    std::string& file = file_;
    for (const auto& request : platform::RecordedRequests(platform::RequestKind::Multimedia)) {
      std::string line = platform::testing::Narrow(request.texts[0]);
      // The searched text is 12 characters long, so the id starts at opened + 12 and runs to the
      // end of the line.
      size_t opened = line.find("-> 0 device ");
      if (opened != std::string::npos) {
        std::string id = line.substr(opened + 12);
        (line.find("type \"avivideo\"") != std::string::npos ? device : file) = id;
        line = line.substr(0, opened + 12) +
               (line.find("element") != std::string::npos ? "F" : "D");
      }
      // The id is looked for just after the first word and must be followed by a space. With id 1,
      // "play 1 wait" becomes "play F wait", while "play 12 wait" stays as it is.
      for (const auto& [id, name] : {std::pair{file, "F"}, std::pair{device, "D"}}) {
        if (id.empty()) continue;
        std::string prefix = line.substr(0, line.find(' ') + 1);
        if (line.compare(prefix.size(), id.size() + 1, id + " ") == 0)
          line = prefix + name + line.substr(prefix.size() + id.size());
      }
      lines.push_back(line);
    }
    return lines;
  }
  // The four lines of a successful opening: the device, the file as its element, the window's
  // state, and the query for the window.
  std::string OpenLines() {
    return "open 0 type \"avivideo\" -> 0 device D\nopen 0 element \"" +
           platform::testing::Narrow(clipPath_) +
           "\" style 0x40000000 parent -> 0 device F\nwindow F state 5 -> 0\n"
           "status F item hwnd -> 0 return window\n";
  }
  // Each line ends in a newline, so an empty transcript gives an empty string, which the cases can
  // compare with "".
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    return all;
  }

  std::u16string className_;
  std::u16string clipPath_;
  std::string device_, file_;  // the ids last opened
};

TEST_F(AnimationTest, SegmentsPlayAsTheirFramesSay) {
  const struct {
    const char* name;
    std::vector<std::u16string> segments;
    // Counts the segments from 0, without the clip name: request 1 plays the item at list index 2.
    LONG request;  // -1 all
    // The brackets are optional, as "5:7" shows. A start above the end plays the range in reverse,
    // so 40:10 becomes 10 to 40 reverse. 65535 as the end drops "to", and as both ends drops the
    // range altogether.
    const char* plays;
  } cases[] = {
      {"all",
       {u"[0:3]", u"[5:7]"},
       -1,
       "play F wait from 0 to 3 -> 0\nplay F wait from 5 to 7 -> 0\n"},
      {"one", {u"[0:3]", u"5:7"}, 1, "play F wait from 5 to 7 -> 0\n"},
      {"reversed", {u"[40:10]"}, 0, "play F wait from 10 to 40 reverse -> 0\n"},
      {"to the end", {u"[0:65535]"}, 0, "play F wait from 0 -> 0\n"},
      {"whole clip", {u"[65535:65535]"}, 0, "play F wait -> 0\n"},
      {"no such segment", {u"[0:3]"}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ClearRecordedRequests();
    std::vector<std::u16string> items = {kClipName};
    items.insert(items.end(), c.segments.begin(), c.segments.end());
    HWND control = MakeAnimation(items);
    if (c.request < 0)
      SendMessageW(control, ANIM_PLAYALL, 0, 0);
    else
      SendMessageW(control, ANIM_PLAY, static_cast<WPARAM>(c.request), 0);
    PaintAndPump(control);
    // The clip is opened in each case, even when the requested segment does not exist and nothing
    // plays.
    EXPECT_EQ(Joined(Transcript()), OpenLines() + c.plays);
    platform::ClearRecordedRequests();
    DestroyWindow(control);
    // Destroying the control closes the file before the device it was opened on.
    EXPECT_EQ(Joined(Transcript()), "close F -> 0\nclose D -> 0\n");
  }
}

TEST_F(AnimationTest, TheFirstRequestWaitsForThePaintAndLaterOnesPlayAtOnce) {
  HWND control = MakeAnimation({kClipName, u"[0:3]"});
  // Takes away the invalid area left from creation. The later paint then depends on something
  // invalidating the control again after this point.
  ValidateRect(control, nullptr);
  SendMessageW(control, ANIM_PLAYALL, 0, 0);
  // The request has been accepted but has not reached the multimedia layer; it is only marked as
  // pending.
  EXPECT_TRUE(Transcript().empty());
  EXPECT_TRUE(AnimationStateOf(control)->pending);
  PaintAndPump(control);
  // Four lines for the opening and one for the single segment.
  EXPECT_EQ(Transcript().size(), 5u);
  EXPECT_TRUE(AnimationStateOf(control)->ready);
  platform::ClearRecordedRequests();
  // No pumping follows: a control that is ready plays within the SendMessage call itself.
  SendMessageW(control, ANIM_PLAY, 0, 0);
  EXPECT_EQ(Joined(Transcript()), "play F wait from 0 to 3 -> 0\n");
}

TEST_F(AnimationTest, AnotherClipOrAStopClosesTheOpenOne) {
  HWND control = MakeAnimation({kClipName, u"[0:3]"});
  EXPECT_EQ(SendMessageW(control, ANIM_GETCLIP, 0, 0), kNoAnimationClip);
  // The test varies the two halves of the value separately: first the high word alone, then the
  // low word.
  SendMessageW(control, ANIM_SETCLIP, 0, 0x30002);
  SendMessageW(control, ANIM_PLAYALL, 0, 0);
  PaintAndPump(control);
  EXPECT_EQ(Transcript().size(), 5u);
  platform::ClearRecordedRequests();
  // The low word is still 2, so the open clip stays open, although ANIM_GETCLIP then returns the
  // new value in full.
  SendMessageW(control, ANIM_SETCLIP, 0, 0x70002);  // the same clip at another value
  EXPECT_TRUE(Transcript().empty());
  EXPECT_EQ(SendMessageW(control, ANIM_GETCLIP, 0, 0), 0x70002);
  // The low word goes from 2 to 3, which counts as another clip and closes the file and the
  // device.
  SendMessageW(control, ANIM_SETCLIP, 0, 0x70003);
  EXPECT_EQ(Joined(Transcript()), "close F -> 0\nclose D -> 0\n");
  EXPECT_EQ(AnimationStateOf(control)->video, nullptr);
  platform::ClearRecordedRequests();
  SendMessageW(control, ANIM_PLAY, 0, 0);  // ready: opens the clip again at once
  // The same path is opened as before: the file comes from the list's first item, which
  // ANIM_SETCLIP has not changed.
  EXPECT_EQ(Joined(Transcript()), OpenLines() + "play F wait from 0 to 3 -> 0\n");
  platform::ClearRecordedRequests();
  SendMessageW(control, ANIM_STOP, 0, 0);
  EXPECT_EQ(Joined(Transcript()), "close F -> 0\nclose D -> 0\n");
  // ANIM_STOP goes further than closing: it also empties the list and takes back the ready state.
  EXPECT_EQ(SendMessageW(control, LB_GETCOUNT, 0, 0), 0);
  EXPECT_FALSE(AnimationStateOf(control)->ready);
}

TEST_F(AnimationTest, ListMessagesReachTheHiddenList) {
  HWND control = MakeAnimation({kClipName, u"[0:3]"});
  EXPECT_EQ(SendMessageW(control, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(control, LB_SETITEMDATA, 1, 77), TRUE);
  EXPECT_EQ(SendMessageW(control, LB_GETITEMDATA, 1, 0), 77);
  // "[0:3]" has five characters; the terminating null is not counted.
  EXPECT_EQ(SendMessageW(control, LB_GETTEXTLEN, 1, 0), 5);
  // The answer is the number of items left.
  EXPECT_EQ(SendMessageW(control, LB_DELETESTRING, 0, 0), 1);
  HWND list = AnimationStateOf(control)->list;
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(IsWindowVisible(list));
  SendMessageW(control, LB_RESETCONTENT, 0, 0);
  // Asks the hidden list directly, which shows that the reset sent to the control took effect
  // there.
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(AnimationTest, NothingPlaysWithoutTheMultimediaModuleOrAClipThatFits) {
  // Set before the control is made, so the module is absent for its whole life.
  platform::SetRootSetting("RemovedSystemModules", u"WINMM.DLL");
  HWND control = MakeAnimation({kClipName, u"[0:3]"});
  SendMessageW(control, ANIM_PLAYALL, 0, 0);
  PaintAndPump(control);
  DestroyWindow(control);
  // Checked after DestroyWindow as well: with nothing opened, no close lines may appear.
  EXPECT_TRUE(Transcript().empty());
  platform::ResetRootSetting("RemovedSystemModules");
  // A name that would make the path longer than MAX_PATH is refused, never cut.
  std::u16string tooLong(MAX_PATH - ClipDirectory().size(), u'a');
  // Directory and name together make exactly MAX_PATH characters, 260, which leaves no room for
  // the terminating null. With a directory of 20 characters the name has 240.
  control = MakeAnimation({tooLong, u"[0:3]"});
  SendMessageW(control, ANIM_PLAYALL, 0, 0);
  PaintAndPump(control);
  EXPECT_TRUE(Transcript().empty());
  // A missing file opens the device but plays nothing.
  control = MakeAnimation({u"missing.avi", u"[0:3]"});
  SendMessageW(control, ANIM_PLAYALL, 0, 0);
  PaintAndPump(control);
  auto lines = Transcript();
  // The device opens and the element fails with 275. No window, status or play line follows.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, 13), "open 0 elemen");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 6), "-> 275");
}

TEST_F(AnimationTest, ASunkenFrameLiesAboutTheVideo) {
  HWND control = MakeAnimation({kClipName, u"[0:5]"}, ANIS_SUNKEN);
  SendMessageW(control, ANIM_PLAYALL, 0, 0);
  PaintAndPump(control);
  AnimationState* state = AnimationStateOf(control);
  // The frame takes two pixels on each side, so the 16 by 12 clip runs from 2 to 18 across and
  // from 2 to 14 down.
  EXPECT_EQ(state->videoRect.left, 2);
  EXPECT_EQ(state->videoRect.top, 2);
  EXPECT_EQ(state->videoRect.right, 18);  // the clip is 16 x 12
  EXPECT_EQ(state->videoRect.bottom, 14);
  std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_UIENGINE_SCREENSHOTS);
  ASSERT_EQ(system(mkdir.c_str()), 0);
  std::string path = std::string(VELMAR_UIENGINE_SCREENSHOTS) + "/animation-sunken.png";
  ASSERT_TRUE(platform::user::SavePng(control, path));
  PngImage image;
  ASSERT_TRUE(platform::testing::ReadPng(path, &image));
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  EXPECT_EQ(image.At(0, 8), shadow);                               // left
  EXPECT_EQ(image.At(8, 0), shadow);                               // top
  // Two more pixels after 18 and 14 make 20 by 16, so the frame's last column is 19 and its last
  // row 15, although the control was created 60 by 40.
  EXPECT_EQ(image.At(19, 8), highlight);                           // right
  EXPECT_EQ(image.At(8, 15), highlight);                           // bottom
  // The segment ended at frame 5, and that picture stays on show after playing.
  EXPECT_EQ(image.At(8, 8), platform::testing::AviFrameColor(5));  // the last frame played
}

}  // namespace
