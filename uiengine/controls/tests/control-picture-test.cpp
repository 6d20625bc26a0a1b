// The picture types on the test host: the image list's groups filled, enabled and selected from
// the working values, a click committed to its group, its help text and its change test; the
// paper filled from the host's paper queries and stepping sizes and orientations; the page
// preview filled from the layout queries.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "shared/rule-stream.h"
#include "shared/ui-picture-classes.h"
#include "uiengine/classes/class-image-internal.h"
#include "uiengine/classes/class-paper-internal.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/sheet/list-edit-internal.h"
#include "uiengine/sheet/value-store-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

constexpr LONG kRedValue = 0x8110;
constexpr LONG kFiveValue = 0x8114;
constexpr LONG kOrientationValue = 0x8118;
constexpr LONG kPaperSizeValue = 0x811C;
// Holds when the value at 0x8100 is 1; never holds (the value is never 5).
const ModelRuleStream kDuplexOn[] = {0x8100, 1, kRuleEqual, kRuleEnd};
const ModelRuleStream kDuplexOff[] = {0x8100, 0, kRuleEqual, kRuleEnd};
const ModelRuleStream kNever[] = {0x8100, 5, kRuleEqual, kRuleEnd};
const ModelRuleStream kReads8120[] = {0x8120, 1, kRuleEqual, kRuleEnd};
LONG_PTR Rule(const ModelRuleStream* rule) { return reinterpret_cast<LONG_PTR>(rule); }

// Group 0: three overlapping pictures bound to no setting, chosen by their own conditions.
const UIListEntry kOverlap[] = {{kPictureOverlapFirst, Rule(kDuplexOn)},
                                {kPictureOverlapSecond, Rule(kNever)},
                                {kPictureOverlapThird, Rule(kDuplexOff)}};
// Group 1: the red squares and the three-frame picture, bound to 0x8110; one value entry, so
// values 1 and 2 are always enabled.
const UIListEntry kRed[] = {{kPictureRed, 0}, {kPictureRedRight, 0}, {kPictureThreeFrames, 0}};
const UIListEntry kRedValues[] = {{0, -1}};
// Group 2: shown while 0x8100 is 1, bound to 0x8114; value 1 never enabled.
const UIListEntry kFive[] = {{kPictureFiveNumbers, 0}, {kPictureBlackMask, 0}};
const UIListEntry kFiveValues[] = {{0, -1}, {0, Rule(kNever)}};
const LONG_PTR kRedSecond[] = {0x8124, -1};

class PictureTypeTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    groups_[0] = {3, kOverlap, -1, 0, nullptr, 0, nullptr, nullptr, {}};
    groups_[1] = {3, kRed, kRedValue, -1, nullptr, 1, kRedValues, kRedSecond, {}};
    groups_[2] = {2, kFive, kFiveValue, Rule(kDuplexOn), nullptr, 2, kFiveValues, nullptr, {}};
    UIControlRecord image = MakeRecord(12, kImageControl);
    image.nEntries = 3;
    image.pEntries = groups_;
    image.iHelpStringId = kImageHelp;
    UIControlRecord paper = MakeRecord(13, kPaperControl);
    UIControlRecord page = MakeRecord(23, kPageControl);
    OpenSheet({image, paper, page}, kPicturesDialog);
  }
  void SetValue(LONG offset, LONG value) {
    UISheetState* state = Lock();
    WriteValue(state, offset, value);
    Unlock();
  }
  LONG Value(LONG offset) {
    UISheetState* state = Lock();
    LONG value = ReadValue(state, offset);
    Unlock();
    return value;
  }
  void Refresh(int index = 0) {
    UISheetState* state = Lock();
    ControlInit(dialog_, &records_[index], state, 0);
    Unlock();
  }
  HWND Image() { return Control(kImageControl); }
  ImageState* ImageOf() { return reinterpret_cast<ImageState*>(GetWindowLongPtrW(Image(), 0)); }
  const ImageItem* Item(LONG_PTR value, LONG_PTR group) {
    ImageState* state = ImageOf();
    for (LONG_PTR i = 0; i < state->count; ++i)
      if (state->items[i].value == value && state->items[i].group == group) return &state->items[i];
    return nullptr;
  }
  std::vector<INT> Selection() {
    std::vector<INT> pairs(32);
    LRESULT count =
        SendMessageW(Image(), IMGM_GETSELECTION, 32, reinterpret_cast<LPARAM>(pairs.data()));
    pairs.resize(static_cast<size_t>(count));
    return pairs;
  }
  // The client point of a picture's corner plus (dx, dy), by the background's centring.
  LPARAM At(const ImageItem& item, int dx = 3, int dy = 3) {
    RECT client;
    GetClientRect(Image(), &client);
    int x = ((client.right - 48) >> 1) + static_cast<int>(item.x) + dx;
    int y = ((client.bottom - 24) >> 1) + static_cast<int>(item.y) + dy;
    return MAKELPARAM(x, y);
  }

  ImageGroupRecord groups_[3];
};

TEST_F(PictureTypeTest, OpeningFillsNothingAndAGroupWhoseConditionFailsLosesItsPictures) {
  UISheetState* state = Lock();
  ControlInit(dialog_, &records_[0], state, 1);
  Unlock();
  EXPECT_EQ(SendMessageW(Image(), IMGM_GETCOUNT, 0, 0), 0);
  SetValue(0x8100, 1);
  Refresh();
  EXPECT_EQ(ImageOf()->backgroundWidth, 48);  // the template's text names the background
  EXPECT_EQ(SendMessageW(Image(), IMGM_GETCOUNT, 0, 0), 2 * 8);
  EXPECT_NE(Item(1, 2), nullptr);
  SetValue(0x8100, 0);
  Refresh();
  EXPECT_EQ(SendMessageW(Image(), IMGM_GETCOUNT, 0, 0), 2 * 6);
  EXPECT_EQ(Item(0, 2), nullptr);
  EXPECT_EQ(Item(1, 2), nullptr);
  // Drawn group by group: the z-order keeps groups apart whatever order the pictures came in.
  EXPECT_EQ(ImageOf()->items[0].group, 0);
  EXPECT_EQ(ImageOf()->items[5].group, 1);
}

TEST_F(PictureTypeTest, ValuesPastTheValueCountAreEnabledAndFiveNumbersMeanTwoFrames) {
  SetValue(0x8100, 1);
  Refresh();
  EXPECT_TRUE(Item(0, 2)->enabled);
  EXPECT_FALSE(Item(1, 2)->enabled);  // its value entry's condition fails
  EXPECT_TRUE(Item(2, 1)->enabled);   // past group 1's one value entry
  // "0,2,4,14,1411": no frame flag, so two frames of the 16-pixel strip.
  EXPECT_FALSE(Item(0, 2)->threeFrames);
  EXPECT_EQ(Item(0, 2)->hit.right, 8);
  EXPECT_TRUE(Item(2, 1)->threeFrames);
  EXPECT_EQ(Item(2, 1)->hit.right, 8);
  EXPECT_EQ(Item(1, 1)->x, 16);
  EXPECT_EQ(Item(1, 1)->y, 4);
}

TEST_F(PictureTypeTest, TheWorkingValuesSelectAndAGroupWithNoneIsCleared) {
  SetValue(0x8100, 1);
  SetValue(kRedValue, 2);
  SetValue(kFiveValue, 1);  // a disabled value selects nothing
  Refresh();
  EXPECT_EQ(Selection(), (std::vector<INT>{0, 0, 2, 1}));
  SetValue(0x8100, 0);
  SetValue(kRedValue, 1);
  Refresh();
  // Unbound, group 0 takes the picture whose own condition holds last.
  EXPECT_EQ(Selection(), (std::vector<INT>{2, 0, 1, 1}));
}

TEST_F(PictureTypeTest, AClickIsStoredInItsGroupPastAGroupBoundToNoSetting) {
  SetValue(kRedValue, 0);
  Refresh();
  ASSERT_EQ(Selection(), (std::vector<INT>{2, 0, 0, 1}));
  // Group 0, bound to nothing, has picture 2 selected: it reads as differing from 0, and would
  // take the click if it were not passed over.
  SendMessageW(Image(), WM_LBUTTONDOWN, MK_LBUTTON, At(*Item(1, 1)));
  SendMessageW(Image(), WM_LBUTTONUP, 0, At(*Item(1, 1)));
  ASSERT_EQ(Selection(), (std::vector<INT>{2, 0, 1, 1}));
  // The selection change as the page hands it to the type.
  NMHDR header{Image(), kImageControl, IMGN_SELCHANGE};
  UISheetState* state = Lock();
  EXPECT_EQ(ControlNotify(dialog_, &records_[0], state, &header), 1);
  EXPECT_TRUE(state->flags & kSheetChanged);
  Unlock();
  EXPECT_EQ(Value(kRedValue), 1);
  // Other notifications are not the type's to commit.
  header.code = IMGN_HOVER;
  state = Lock();
  EXPECT_EQ(ControlNotify(dialog_, &records_[0], state, &header), 0);
  Unlock();
}

TEST_F(PictureTypeTest, TheChangeTestComparesEachGroupsLists) {
  Refresh();
  UISheetState* state = Lock();
  EXPECT_EQ(ControlIsChanged(&records_[0], state), 0);
  WriteValue(state, 0x8124, 3);  // group 1's second list
  EXPECT_EQ(ControlIsChanged(&records_[0], state), 1);
  WriteValue(state, 0x8124, 0);
  Unlock();
  // A sub-list edit gives the group its own list of dependents, from its items' conditions.
  const UIListEntry added{kPictureRed, Rule(kReads8120)};
  EXPECT_EQ(InsertControlListEntry(dialog_, kPicturesDialog, kImageControl, 0, 0, &added), 0);
  EXPECT_EQ(InsertControlListEntry(dialog_, kPicturesDialog, kImageControl, 1, 3, &added), 1);
  state = Lock();
  const UIControlRecord* records = nullptr;
  GetPageControlRecords(nullptr, state, &page_, &records);
  EXPECT_EQ(ControlIsChanged(&records[0], state), 0);
  WriteValue(state, 0x8120, 1);
  EXPECT_EQ(ControlIsChanged(&records[0], state), 1);
  Unlock();
}

// The page answers the picture's help: a text, a string id, or nothing (the record's text).
LONG_PTR helpAnswer = 0;
WNDPROC dialogProc = nullptr;
LRESULT CALLBACK HelpPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == IMGN_GETHELP) {
    reinterpret_cast<ImageHelpNotify*>(lParam)->result = helpAnswer;
    return 0;
  }
  return CallWindowProcW(dialogProc, window, message, wParam, lParam);
}

TEST_F(PictureTypeTest, HelpTextByPointerByIdAndFromTheRecord) {
  Refresh();
  dialogProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(dialog_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HelpPage)));
  LPARAM at = At(*Item(1, 1));
  POINT point = {LOWORD(at), HIWORD(at)};
  ClientToScreen(Image(), &point);
  static const char16_t kOwnText[] = u"Told by the page";
  struct Case {
    LONG_PTR answer;
    std::u16string text;
  } cases[] = {
      {reinterpret_cast<LONG_PTR>(kOwnText), kOwnText},
      {kPictureHelp, u"The red square"},
      {0, u"The printer and its accessories"},
  };
  for (const Case& test : cases) {
    helpAnswer = test.answer;
    UISheetState* state = Lock();
    POINT asked = point;
    LPCWSTR text = ControlHelpText(dialog_, &records_[0], state, kImageControl, &asked);
    Unlock();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), test.text);
  }
  SetWindowLongPtrW(dialog_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(dialogProc));
}

// The paper's page answers message 1124 with its own grid.
WNDPROC gridPageProc = nullptr;
LRESULT CALLBACK GridPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PAPM_QUERYGRID) {
    auto* grid = reinterpret_cast<INT*>(lParam);
    grid[0] = 3;
    grid[1] = 2;
    return 0;
  }
  return CallWindowProcW(gridPageProc, window, message, wParam, lParam);
}

TEST_F(PictureTypeTest, ThePaperIsFilledFromTheHostsPaperQueries) {
  host_.answers[41] = 2480;  // paper width and height
  host_.answers[42] = 3508;
  host_.answers[37] = 50;  // top, left, bottom, right margins
  host_.answers[38] = 60;
  host_.answers[39] = 70;
  host_.answers[40] = 80;
  host_.answers[22] = 1;  // an envelope
  host_.answers[43] = 1;  // metric
  host_.answers[18] = 0;  // landscape
  host_.answers[34] = 2;  // N-up code
  host_.answers[33] = 0;  // no dimension unit: 300 is taken
  host_.answers[29] = 3000;
  host_.answers[30] = 4000;
  host_.answers[35] = host_.answers[36] = -1;  // no provider grid: the page is asked
  gridPageProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(dialog_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GridPage)));
  Refresh(1);
  SetWindowLongPtrW(dialog_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gridPageProc));
  auto* state = reinterpret_cast<PaperState*>(GetWindowLongPtrW(Control(kPaperControl), 0));
  EXPECT_EQ(state->paperWidth, 2480);
  EXPECT_EQ(state->printableWidth, 2480 - 80 - 60);
  EXPECT_EQ(state->printableHeight, 3508 - 70 - 50);
  EXPECT_EQ(state->leftMargin, 60);
  EXPECT_EQ(state->paperKind, 1);
  EXPECT_EQ(state->landscape, 1);
  EXPECT_EQ(state->dimensionUnit, 300);
  EXPECT_EQ(state->referenceWidth, 3000 + 1200);
  EXPECT_EQ(state->referenceHeight, 4000 + 1200);
  EXPECT_EQ(state->unitMode, 3);
  EXPECT_EQ(state->nUpCode, -1);  // the page's grid
  EXPECT_EQ(state->gridColumns, 3);
  EXPECT_EQ(state->gridRows, 2);
  UpdateWindow(Control(kPaperControl));  // draws with the unit taken as 300
  // A provider grid is taken without asking the page.
  host_.answers[36] = 4;
  host_.answers[35] = 1;
  Refresh(1);
  EXPECT_EQ(state->gridColumns, 4);
  EXPECT_EQ(state->gridRows, 1);
}

TEST_F(PictureTypeTest, ClicksStepTheSizeOverUnavailableOnesAndAround) {
  host_.answers[46] = kPaperSizeValue;
  host_.answers[44] = 5;
  host_.answers[47] = kOrientationValue;
  host_.answers[45] = 2;
  host_.answers[25] = 1;
  host_.paperSizeAvailable = [](LONG index) { return index == 1 || index == 3 ? 1 : 0; };
  struct Case {
    LONG current;
    WORD code;
    LONG expected;
    LONG_PTR result;
  } cases[] = {
      {1, PAPN_NEXTSIZE, 3, 1},         // 2 is not available
      {3, PAPN_NEXTSIZE, 1, 1},         // 4 is not, around to 1
      {0, PAPN_NEXTORIENTATION, 1, 1},  // the orientation
      {1, PAPN_NEXTORIENTATION, 0, 1},
  };
  for (const Case& test : cases) {
    LONG offset = test.code == PAPN_NEXTSIZE ? kPaperSizeValue : kOrientationValue;
    SetValue(offset, test.current);
    UISheetState* state = Lock();
    EXPECT_EQ(ControlCommand(dialog_, &records_[1], state, kPaperControl, test.code, 0),
              test.result);
    Unlock();
    EXPECT_EQ(Value(offset), test.expected);
  }
  // Nothing else available, or no sizes at all: nothing changes, and each index is asked once.
  host_.paperSizeAvailable = [](LONG index) { return index == 3 ? 1 : 0; };
  for (LONG count : {5, 0, -2}) {
    host_.answers[44] = count;
    SetValue(kPaperSizeValue, 3);
    host_.calls.clear();
    UISheetState* state = Lock();
    EXPECT_EQ(ControlCommand(dialog_, &records_[1], state, kPaperControl, PAPN_NEXTSIZE, 0), 0);
    Unlock();
    EXPECT_EQ(Value(kPaperSizeValue), 3);
    EXPECT_EQ(host_.CallCount(24), count > 0 ? count - 1 : 0);
  }
}

TEST_F(PictureTypeTest, ThePreviewIsFilledFromTheLayoutQueries) {
  host_.answers[18] = 0;  // landscape
  host_.answers[19] = 1;
  host_.answers[20] = 1;
  host_.answers[21] = 0;
  host_.answers[31] = 75;
  host_.answers[32] = 3;
  Refresh(2);
  auto* state = reinterpret_cast<PageState*>(GetWindowLongPtrW(Control(kPageControl), 0));
  EXPECT_EQ(state->preview.landscape, 1);
  EXPECT_EQ(state->preview.mirror, 1);
  EXPECT_EQ(state->preview.negative, 1);
  EXPECT_EQ(state->preview.edgeToEdge, 0);
  EXPECT_EQ(state->preview.scale, 75);
  EXPECT_EQ(state->preview.rotation, 3);
}

}  // namespace
