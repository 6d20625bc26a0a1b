// The image list window class in a parent of the test's own: the picture messages, the drawing
// order, frames and the transparent colour, hit masks and clicks, the notifications with and
// without IMGS_NOTIFY, the palette mode's DIBs and the mirrored geometry.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <platform/testing.h>
#include <platform/user.h>

#include "uiengine/classes/class-image-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

// Drives a child window of the image class through messages and checks return values, pixels and
// the WM_NOTIFY traffic that ParentProc stores in the global parentLog. The ImageTest fixture
// opens the parent and supplies helpers that create the window, send it pictures and read back its
// lists and pixels. MakeBitmap and Strip build pictures for the ordinary mode; PackedDib, CoreDib
// and OneColourDib build raw DIB bytes for the palette mode and for ImageDibPalette. Because
// parentLog is shared, the tests that check notes over several windows in a loop reset it on every
// round.
constexpr int kImageId = 91;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

struct ParentLog {
  std::vector<ImageNotify> notes;
  std::map<UINT, LRESULT> answers;  // by code; 1 unless set
} parentLog;

// Stores a copy of every notification, because lParam points at the sender's structure, which need
// not outlive the call. The answer is looked up by code, so a test steers the control by putting 0
// into parentLog.answers before the action that sends the note.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* note = reinterpret_cast<ImageNotify*>(lParam);
    parentLog.notes.push_back(*note);
    auto found = parentLog.answers.find(note->header.code);
    return found == parentLog.answers.end() ? 1 : found->second;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A 32-bit bitmap of rows of colour letters: 'g' the transparent green, 'k' black, 'w' white,
// 'r' red, 'b' blue.
HBITMAP MakeBitmap(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row and the others must be no
  // shorter than it.
  int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so rows[0] is the top line and pixel (x, y) sits at
  // y * width + x.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<DWORD*>(bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      COLORREF colour = 0;
      switch (rows[y][x]) {
        case 'g':
          colour = kImageTransparent;
          break;
        case 'w':
          colour = kWhite;
          break;
        case 'r':
          colour = kRed;
          break;
        case 'b':
          colour = kBlue;
          break;
        // Any letter without a case of its own, 'k' included, comes out black.
        default:
          colour = kBlack;
          break;
      }
      // A COLORREF keeps red in its low byte, while a 32-bit DIB pixel keeps blue there, so the
      // channels are swapped: kRed is 0x0000FF and is stored as 0xFF0000.
      pixels[y * width + x] = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
    }
  return bitmap;
}

// A strip of frames of one colour each, every frame `width` x `height`; the last is the mask.
HBITMAP Strip(const std::string& frames, int width, int height) {
  // Builds each row by repeating every frame letter `width` times. Strip("rw", 4, 4) gives four
  // rows of "rrrrwwww", an 8 x 4 bitmap holding a red frame and a white mask.
  std::vector<std::string> rows(height);
  for (auto& row : rows)
    for (char frame : frames) row += std::string(width, frame);
  return MakeBitmap(rows);
}

// Fills one enabled picture record, everything not named here being zero. The bitmap travels as an
// integer because the palette mode tests put a global memory handle into the same field.
ImagePictureDesc Picture(LONG_PTR value, LONG_PTR group, HBITMAP bitmap, LONG_PTR x = 0,
                         LONG_PTR y = 0, bool three = false, LONG_PTR zOrder = 0) {
  ImagePictureDesc desc{};
  desc.x = x;
  desc.y = y;
  desc.value = value;
  desc.group = group;
  desc.threeFrames = three;
  desc.bitmap = reinterpret_cast<ULONG_PTR>(bitmap);
  desc.enabled = 1;
  desc.zOrder = zOrder;
  return desc;
}

class ImageTest : public SheetTest {
 protected:
  // Empties the log left by the previous test before the parent exists, so that what the new
  // windows send lands in a fresh one. The class name is put together at run time from the prefix
  // held in the process state.
  void SetUp() override {
    SheetTest::SetUp();
    parentLog = {};
    OpenParent({u"Images", WS_POPUP | WS_VISIBLE, 300, 200, COLOR_WINDOW, &ParentProc});
    className_ = std::u16string(uiCoreProcess.classPrefix) + kImageSuffix;
  }
  // Places the image at (10, 10) in the parent. A point in the parent is therefore the image's own
  // point plus 10, which is where sums such as 10 + 8 in the tests come from.
  HWND Make(LONG style = 0, int width = 100, int height = 60) {
    HWND image = CreateWindowExW(0, className_.c_str(), u"", WS_CHILD | WS_VISIBLE | style, 10, 10,
                                 width, height, parent_, reinterpret_cast<HMENU>(kImageId), nullptr,
                                 nullptr);
    EXPECT_NE(image, nullptr);
    return image;
  }
  // Reads the state pointer the control keeps in its extra window bytes at offset 0, so tests can
  // look at fields that no message reports, such as capacity and hoverCursor.
  static ImageState* StateOf(HWND image) {
    return reinterpret_cast<ImageState*>(GetWindowLongPtrW(image, 0));
  }
  // Sends one record, hence the 1 in wParam; the tests that set a background send -1 there
  // instead. The record is taken by value so that its address stays valid until the send returns.
  static LRESULT Add(HWND image, ImagePictureDesc desc, UINT message = IMGM_ADDPICTURES) {
    return SendMessageW(image, message, 1, reinterpret_cast<LPARAM>(&desc));
  }
  // Reads a list of value and group numbers. `max` counts INTs and not pairs, so the default 64
  // has room for 32 pictures. The control answers how many INTs it wrote, and the buffer is cut to
  // that; the answer must lie between 0 and `max`.
  static std::vector<INT> Pairs(HWND image, UINT message, WPARAM max = 64) {
    std::vector<INT> out(max);
    LRESULT written = SendMessageW(image, message, max, reinterpret_cast<LPARAM>(out.data()));
    out.resize(static_cast<size_t>(written));
    return out;
  }
  static COLORREF PixelAt(HWND image, int x, int y) {
    // Carries out a pending paint first, since otherwise the pixel read would be from before the
    // last change. In a window with IMGS_NOTIFY this paint also adds notes to the log.
    UpdateWindow(image);
    HDC dc = GetDC(image);
    COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(image, dc);
    return pixel;
  }
  // Sends both halves of the click straight to the window in its client coordinates, so the
  // selection is settled when this returns.
  static void Click(HWND image, int x, int y) {
    SendMessageW(image, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(image, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const auto& note : parentLog.notes) codes.push_back(note.header.code);
    return codes;
  }

  std::u16string className_;
};

// The lists read back as value, group, value, group: {7, 0, 5, 0, 3, 0} is three pictures, all of
// group 0. Adding 3, 7 and 5 in that order shows that the position comes from the value and not
// from the time of adding.
TEST_F(ImageTest, InsertingKeepsDescendingValuesWithAnEqualValueBeforeItsEquals) {
  HWND image = Make();
  for (LONG_PTR value : {3, 7, 5})
    Add(image, Picture(value, 0, Strip("rw", 4, 4)), IMGM_INSERTPICTURES);
  EXPECT_EQ(Pairs(image, IMGM_GETPICTURES), (std::vector<INT>{7, 0, 5, 0, 3, 0}));
  // Group 1 tells the new 5 from the old one: it lands after 7 and before the old 5.
  EXPECT_EQ(Add(image, Picture(5, 1, Strip("rw", 4, 4)), IMGM_INSERTPICTURES), 1);
  EXPECT_EQ(Pairs(image, IMGM_GETPICTURES), (std::vector<INT>{7, 0, 5, 1, 5, 0, 3, 0}));
}

// The array is enlarged by the add that would use its last slot, so one slot is still free after
// every add: the fifth picture takes the capacity to 10 and the tenth takes it to 15.
TEST_F(ImageTest, TheArrayGrowsByFiveBeforeItFillsAndResetGoesBackToFive) {
  HWND image = Make();
  EXPECT_EQ(StateOf(image)->capacity, 5);
  std::vector<LONG_PTR> capacities;
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(Add(image, Picture(i, 0, Strip("rw", 2, 2))), i);
    capacities.push_back(StateOf(image)->capacity);
  }
  EXPECT_EQ(capacities, (std::vector<LONG_PTR>{5, 5, 5, 5, 10, 10, 10, 10, 10, 15, 15}));
  // The count is in INTs, two for each picture, so 11 pictures answer 22.
  EXPECT_EQ(SendMessageW(image, IMGM_GETCOUNT, 0, 0), 22);
  EXPECT_EQ(SendMessageW(image, IMGM_RESETCONTENT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(image, IMGM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(StateOf(image)->capacity, 5);
}

TEST_F(ImageTest, RemovingAnswersTheIndexAndZeroForTheFirstAsForNoMatch) {
  HWND image = Make();
  for (LONG_PTR value : {1, 2, 3}) Add(image, Picture(value, 0, Strip("rw", 2, 2)));
  // Paints what the adds left invalid, so that the update region found below stems from the
  // removals.
  UpdateWindow(image);
  EXPECT_EQ(SendMessageW(image, IMGM_REMOVEPICTURE, 9, 0), 0);
  EXPECT_EQ(SendMessageW(image, IMGM_REMOVEPICTURE, 1, 0), 0);
  RECT dirty{};
  EXPECT_TRUE(GetUpdateRect(image, &dirty, FALSE));  // removing repaints
  // With 1 gone the list is {2, 3}, so 3 is found at index 1 and not at its old index 2.
  EXPECT_EQ(SendMessageW(image, IMGM_REMOVEPICTURE, 3, 0), 1);
  EXPECT_EQ(Pairs(image, IMGM_GETPICTURES), (std::vector<INT>{2, 0}));
}

// Sorting by the keys 300, 5, 300 puts picture 2 first; pictures 1 and 3 share a key and stay in
// the order they were added.
TEST_F(ImageTest, AppendedPicturesAreDrawnByZOrderKeepingEqualKeysInOrder) {
  HWND image = Make();
  Add(image, Picture(1, 0, Strip("rw", 2, 2), 0, 0, false, 300));
  Add(image, Picture(2, 0, Strip("rw", 2, 2), 0, 0, false, 5));
  Add(image, Picture(3, 0, Strip("rw", 2, 2), 0, 0, false, 300));
  EXPECT_EQ(Pairs(image, IMGM_GETPICTURES), (std::vector<INT>{2, 0, 1, 0, 3, 0}));
}

// The three pictures share value 4 and differ by group, so all three can be selected together:
// three pairs, six INTs. Room for 5 INTs yields two whole pairs and room for 3 yields one; a half
// pair is not written.
TEST_F(ImageTest, SelectionPairsAreWholeAndNeverMoreThanAsked) {
  HWND image = Make();
  for (LONG_PTR group : {0, 1, 2}) Add(image, Picture(4, group, Strip("rw", 2, 2)));
  for (LONG_PTR group : {0, 1, 2}) SendMessageW(image, IMGM_SELECTPICTURE, 4, group);
  EXPECT_EQ(SendMessageW(image, IMGM_GETSELCOUNT, 0, 0), 6);
  EXPECT_EQ(Pairs(image, IMGM_GETSELECTION, 5), (std::vector<INT>{4, 0, 4, 1}));
  EXPECT_EQ(Pairs(image, IMGM_GETPICTURES, 3), (std::vector<INT>{4, 0}));
  SendMessageW(image, IMGM_CLEARGROUP, 1, 0);
  EXPECT_EQ(Pairs(image, IMGM_GETSELECTION), (std::vector<INT>{4, 0, 4, 2}));
}

// In "rw" the red frame is the selected look and the white one the mask; in "rbw" red is the
// unselected look, blue the selected one and white the mask. The frames are 10 wide and start at x
// = 5, 25 and 45, so the points at x = 8, 28 and 48 each fall inside one picture.
TEST_F(ImageTest, ATwoFramePictureShowsOnlyWhileSelectedAndThreeFramesShowTheirSelectedFrame) {
  HWND image = Make(0, 100, 60);
  Add(image, Picture(0, 0, Strip("rw", 10, 10), 5, 5));
  Add(image, Picture(1, 0, Strip("rw", 10, 10), 25, 5));
  Add(image, Picture(0, 1, Strip("rbw", 10, 10), 45, 5, true));
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Nothing is selected yet, so the two-frame picture leaves the plain face colour while the
  // three-frame one already shows its first frame.
  EXPECT_EQ(PixelAt(image, 8, 8), face);
  EXPECT_EQ(PixelAt(image, 48, 8), kRed);
  SendMessageW(image, IMGM_SELECTPICTURE, 0, 0);
  SendMessageW(image, IMGM_SELECTPICTURE, 0, 1);
  EXPECT_EQ(PixelAt(image, 8, 8), kRed);
  EXPECT_EQ(PixelAt(image, 48, 8), kBlue);
  // Selecting the other picture of the group hides the first again.
  SendMessageW(image, IMGM_SELECTPICTURE, 1, 0);
  EXPECT_EQ(PixelAt(image, 8, 8), face);
  EXPECT_EQ(PixelAt(image, 28, 8), kRed);
}

TEST_F(ImageTest, TheTransparentColourLeavesWhatLiesBeneath) {
  HWND image = Make(0, 40, 20);
  // The background: blue with a white square; the picture: red with a green hole.
  SendMessageW(image, IMGM_ADDPICTURES, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(&(const ImagePictureDesc&)Picture(
                   0, 0, MakeBitmap({"bbbbbbbb", "bwwbbbbb", "bwwbbbbb", "bbbbbbbb"}))));
  // The picture is placed at (0, 0) but appears at (16, 8): with a background present, positions
  // count from the background's corner. Its frame is the left half of the strip, 4 x 4, and the
  // right half is the mask.
  Add(image, Picture(0, 0, MakeBitmap({"rrrrwwww", "rggrwwww", "rggrwwww", "rrrrwwww"}), 0, 0));
  SendMessageW(image, IMGM_SELECTPICTURE, 0, 0);
  // The 8 x 4 background is centred in 40 x 20: its corner at (16, 8).
  EXPECT_EQ(PixelAt(image, 16, 8), kRed);
  // Point (17, 9) is column 1, row 1 of both bitmaps: 'g' in the picture and 'w' in the
  // background.
  EXPECT_EQ(PixelAt(image, 17, 9), kWhite);  // the background shows through the hole
  // Column 4 lies just right of the 4-wide frame, so the background's 'b' is seen.
  EXPECT_EQ(PixelAt(image, 20, 8), kBlue);   // past the picture's frame
  EXPECT_EQ(PixelAt(image, 2, 2), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ImageTest, TwoClicksOnThreeOverlappingPicturesOfAGroupStepThroughThemAndWrap) {
  HWND image = Make();
  // All three cover the same 10 x 10 area and belong to group 0, so every click below hits all of
  // them and the one already selected decides which comes next: 0, 1, 2, then 0 again.
  for (LONG_PTR value : {0, 1, 2}) Add(image, Picture(value, 0, Strip("rw", 10, 10), 5, 5));
  auto selected = [&] { return Pairs(image, IMGM_GETSELECTION); };
  Click(image, 8, 8);
  EXPECT_EQ(selected(), (std::vector<INT>{0, 0}));
  Click(image, 8, 8);
  EXPECT_EQ(selected(), (std::vector<INT>{1, 0}));
  Click(image, 8, 8);
  EXPECT_EQ(selected(), (std::vector<INT>{2, 0}));
  Click(image, 8, 8);
  EXPECT_EQ(selected(), (std::vector<INT>{0, 0}));
}

TEST_F(ImageTest, AnAllBlackMaskIsNeverHitAndNeverShowsTheHand) {
  HWND image = Make();
  // A white mask pixel can be hit and a black one cannot. This picture's mask is wholly black, so
  // a click inside its frame at (8, 8) selects nothing.
  Add(image, Picture(0, 0, Strip("rk", 10, 10), 5, 5));
  Add(image,
      Picture(1, 0, MakeBitmap({"rrrwwk", "rrrwwk"}), 40, 5));  // the mask's last column black
  Click(image, 8, 8);
  EXPECT_EQ(SendMessageW(image, IMGM_GETSELCOUNT, 0, 0), 0);
  // The hit test takes a screen point, so the image's (8, 8) is first written as the parent's (18,
  // 18) and then converted.
  POINT point = {10 + 8, 10 + 8};
  ClientToScreen(parent_, &point);
  EXPECT_EQ(SendMessageW(image, IMGM_HITTEST, 0, reinterpret_cast<LPARAM>(&point)), -1);
  EXPECT_EQ(point.x, 8);  // converted to client coordinates in place
  // WM_SETCURSOR carries no coordinates, so the pointer has to be moved before the message is
  // sent. An answer of 0 means the control did not set the hand.
  platform::user::MoveMouse(POINT{10 + 8, 10 + 8});
  EXPECT_EQ(SendMessageW(image, WM_SETCURSOR, reinterpret_cast<WPARAM>(image), HTCLIENT), 0);
  // The second picture has frames 3 wide at x = 40, with the mask columns white, white, black.
  // Column 42 is therefore a miss and column 41 a hit, answered as value 1 in group 0.
  POINT masked = {10 + 42, 10 + 5};
  ClientToScreen(parent_, &masked);
  EXPECT_EQ(SendMessageW(image, IMGM_HITTEST, 0, reinterpret_cast<LPARAM>(&masked)), -1);
  POINT inked = {10 + 41, 10 + 5};
  ClientToScreen(parent_, &inked);
  EXPECT_EQ(SendMessageW(image, IMGM_HITTEST, 0, reinterpret_cast<LPARAM>(&inked)), 1);
}

TEST_F(ImageTest, AHitAnswersTheGroupInTheHighWordAndTheHandFollowsThePointer) {
  HWND image = Make();
  Add(image, Picture(7, 3, Strip("rw", 10, 10), 5, 5));
  POINT point = {10 + 6, 10 + 6};
  ClientToScreen(parent_, &point);
  // Group 3 and value 7 give 3 * 65536 + 7 = 196615.
  EXPECT_EQ(SendMessageW(image, IMGM_HITTEST, 0, reinterpret_cast<LPARAM>(&point)), (3 << 16) | 7);
  platform::user::MoveMouse(POINT{10 + 6, 10 + 6});
  EXPECT_EQ(SendMessageW(image, WM_SETCURSOR, reinterpret_cast<WPARAM>(image), HTCLIENT), 1);
  EXPECT_EQ(GetCursor(), StateOf(image)->hoverCursor);
  // A disabled picture is not hit.
  ImagePictureDesc off = Picture(7, 3, nullptr);
  // This record only has to name the picture by value and group and give the new enabled flag; its
  // bitmap is null. The message answers 1 when a picture matches and 0 when none does, as with
  // value 8 below.
  off.enabled = 0;
  EXPECT_EQ(SendMessageW(image, IMGM_SETENABLED, 0, reinterpret_cast<LPARAM>(&off)), 1);
  EXPECT_EQ(SendMessageW(image, WM_SETCURSOR, reinterpret_cast<WPARAM>(image), HTCLIENT), 0);
  off.value = 8;
  EXPECT_EQ(SendMessageW(image, IMGM_SETENABLED, 0, reinterpret_cast<LPARAM>(&off)), 0);
}

// What reaches the parent with and without IMGS_NOTIFY, and what its answers do.
TEST_F(ImageTest, NotificationsWithAndWithoutNotifyStyle) {
  struct Case {
    LONG style;
    UINT zeroAnswer;  // the code the parent answers 0 (0: none)
    std::vector<INT> selection;
    // Whether the picture is expected to be drawn in the repaint after the click.
    bool firstDrawn;
    // The codes expected from the click, after the repeated hover notes have been dropped.
    std::vector<UINT> clickCodes;
  } cases[] = {
      {0, 0, {0, 0}, true, {IMGN_SELCHANGE}},
      {IMGS_NOTIFY, 0, {0, 0}, true, {IMGN_HOVER, IMGN_SELECTING, IMGN_SELCHANGE}},
      {IMGS_NOTIFY, IMGN_SELECTING, {}, true, {IMGN_HOVER, IMGN_SELECTING}},
      {IMGS_NOTIFY, IMGN_PREPAINTITEM, {0, 0}, false, {IMGN_HOVER, IMGN_SELECTING, IMGN_SELCHANGE}},
      // The selection change goes out whatever the parent answers.
      {IMGS_NOTIFY, IMGN_SELCHANGE, {0, 0}, true, {IMGN_HOVER, IMGN_SELECTING, IMGN_SELCHANGE}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "style " << test.style << ", 0 for " << test.zeroAnswer);
    parentLog = {};
    // Set before the window is created, so the refusal already holds for its first paint.
    if (test.zeroAnswer) parentLog.answers[test.zeroAnswer] = 0;
    HWND image = Make(test.style);
    Add(image, Picture(0, 0, Strip("rw", 10, 10), 5, 5));
    // Gets the first paint over with, so that after the clear the log holds just what the click
    // causes.
    UpdateWindow(image);
    parentLog.notes.clear();
    Click(image, 8, 8);
    std::vector<UINT> codes = Codes();
    // The cursor updates of the click ask about hovering; only the first is kept.
    std::vector<UINT> kept;
    // A hover note is kept if it is the very first code and dropped anywhere later; all other
    // codes are kept in order. For example, hover, selecting, hover, selchange becomes hover,
    // selecting, selchange.
    for (UINT code : codes)
      if (code != IMGN_HOVER || kept.empty()) kept.push_back(code);
    EXPECT_EQ(kept, test.clickCodes);
    EXPECT_EQ(Pairs(image, IMGM_GETSELECTION), test.selection);
    parentLog.notes.clear();
    // Forces a full repaint into the emptied log; PixelAt then carries it out and samples the
    // picture.
    InvalidateRect(image, nullptr, FALSE);
    bool drawn = PixelAt(image, 8, 8) == kRed;
    // When the parent refused the selection, the two-frame picture is hidden anyway, so its pixel
    // says nothing about the paint answer.
    if (!test.selection.empty()) {
      EXPECT_EQ(drawn, test.firstDrawn);
    }
    std::vector<UINT> paintCodes = Codes();
    std::vector<UINT> expected;
    // The item notes are expected even in the case where the picture is unselected. Answering 0 to
    // IMGN_PREPAINTITEM drops the drawing and the matching IMGN_POSTPAINTITEM, but the closing
    // IMGN_POSTPAINT still comes.
    if (test.style & IMGS_NOTIFY) {
      expected.push_back(IMGN_PREPAINTITEM);
      if (test.firstDrawn) expected.push_back(IMGN_POSTPAINTITEM);
      expected.push_back(IMGN_POSTPAINT);
    }
    EXPECT_EQ(paintCodes, expected);
    DestroyWindow(image);
  }
}

TEST_F(ImageTest, HoverOverNothingIsToldOnlyWithNotifyStyle) {
  for (LONG style : {LONG{0}, IMGS_NOTIFY}) {
    parentLog = {};
    HWND image = Make(style);
    Add(image, Picture(0, 0, Strip("rw", 10, 10), 5, 5));
    // Point (60, 30) of the image is well outside the picture, which covers 5 to 14 both ways.
    platform::user::MoveMouse(POINT{10 + 60, 10 + 30});
    EXPECT_EQ(SendMessageW(image, WM_SETCURSOR, reinterpret_cast<WPARAM>(image), HTCLIENT), 0);
    if (style) {
      // Stops the test on a wrong count, because the lines below index the first note.
      ASSERT_EQ(parentLog.notes.size(), 1u);
      EXPECT_EQ(parentLog.notes[0].header.code, IMGN_HOVER);
      EXPECT_EQ(parentLog.notes[0].value, -1);
      EXPECT_EQ(parentLog.notes[0].group, -1);
    } else {
      EXPECT_TRUE(parentLog.notes.empty());
    }
    // With the style, a hover the parent refuses keeps the class cursor.
    if (style) {
      // The pointer is now over the picture, which would show the hand if the parent did not
      // answer 0. The reset at the top of the loop clears this answer again.
      parentLog.answers[IMGN_HOVER] = 0;
      platform::user::MoveMouse(POINT{10 + 8, 10 + 8});
      EXPECT_EQ(SendMessageW(image, WM_SETCURSOR, reinterpret_cast<WPARAM>(image), HTCLIENT), 0);
    }
    DestroyWindow(image);
  }
}

TEST_F(ImageTest, PaintNotificationsCarryPositionFrameSizeAndTheBufferContext) {
  HWND image = Make(IMGS_NOTIFY, 100, 60);
  Add(image, Picture(4, 2, Strip("rw", 10, 8), 5, 6));
  parentLog.notes.clear();
  InvalidateRect(image, nullptr, FALSE);
  UpdateWindow(image);
  ASSERT_EQ(Codes(), (std::vector<UINT>{IMGN_PREPAINTITEM, IMGN_POSTPAINTITEM, IMGN_POSTPAINT}));
  // Refers into the log itself, so nothing that sends a notification may run while it is in use: a
  // push_back could move the elements.
  const ImageNotify& before = parentLog.notes[0];
  EXPECT_EQ(before.value, 4);
  EXPECT_EQ(before.group, 2);
  EXPECT_EQ(before.x, 5);
  EXPECT_EQ(before.y, 6);
  // The width is that of one frame, 10, and not of the 20-wide strip.
  EXPECT_EQ(before.width, 10);
  EXPECT_EQ(before.height, 8);
  EXPECT_NE(before.dc, nullptr);
  // The closing note stands for the whole paint and no single picture, so value and group are both
  // -1.
  EXPECT_EQ(parentLog.notes[2].value, -1);
  EXPECT_EQ(parentLog.notes[2].group, -1);
}

TEST_F(ImageTest, TheTextIsThePrivateCopy) {
  HWND image = CreateWindowExW(0, className_.c_str(), u"1011", WS_CHILD, 0, 0, 10, 10, parent_,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  WCHAR text[8] = {};
  EXPECT_EQ(GetWindowTextLengthW(image), 4);
  // The size of 3 includes the terminating null, so two characters of "1011" are copied and 2 is
  // answered.
  EXPECT_EQ(SendMessageW(image, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(text)), 2);
  EXPECT_EQ(std::u16string(text), u"10");
  SetWindowTextW(image, u"7");
  EXPECT_EQ(SendMessageW(image, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text)), 1);
  EXPECT_EQ(std::u16string(text), u"7");
  DestroyWindow(image);
}

// A packed DIB: header, colours and bits, in one buffer.
std::vector<BYTE> PackedDib(WORD bits, DWORD clrUsed, size_t colours, LONG width = 4,
                            LONG height = 2) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bits;
  // Set apart from `colours`, the number of table entries really written, so a test can make a
  // header that disagrees with its table.
  header.biClrUsed = clrUsed;
  std::vector<BYTE> dib(sizeof header);
  memcpy(dib.data(), &header, sizeof header);
  for (size_t i = 0; i < colours; ++i) {
    // RGBQUAD lists blue, green, red. Entry i gets i, 2i and 3i cut to a byte, so entry 255 is
    // 255, 254, 253; the palette test works out the same values.
    RGBQUAD colour = {BYTE(i), BYTE(2 * i), BYTE(3 * i), 0};
    dib.insert(dib.end(), reinterpret_cast<BYTE*>(&colour), reinterpret_cast<BYTE*>(&colour + 1));
  }
  // Rows are padded to whole 32-bit units: 4 pixels of 24 bits are 96 bits, so (96 + 31) / 32 * 4
  // = 12 bytes a row. The bits are left zero.
  dib.resize(dib.size() + (size_t(width) * bits + 31) / 32 * 4 * size_t(height));
  return dib;
}

// A core DIB: the 12-byte header {size, width, height, planes, bit count} and 3-byte colours.
std::vector<BYTE> CoreDib(WORD bits) {
  // The header fields are little-endian, with width 4 and height 2 as 16-bit numbers, matching the
  // default size in PackedDib so that one set of checks serves both.
  std::vector<BYTE> dib = {12, 0, 0, 0, 4, 0, 2, 0, 1, 0, BYTE(bits), 0};
  for (size_t i = 0; i < (size_t{1} << bits); ++i)
    dib.insert(dib.end(), {BYTE(i), BYTE(2 * i), BYTE(3 * i)});
  dib.resize(dib.size() + (4 * size_t(bits) + 31) / 32 * 4 * 2);
  return dib;
}

TEST(ImageDibPaletteTest, ColourCountsAndRefusedDibs) {
  struct Case {
    const char* name;
    std::vector<BYTE> dib;
    bool accepted;
    UINT entries;  // 0: no palette
  } cases[] = {
      {"1 bit", PackedDib(1, 0, 2), true, 2},
      {"4 bits", PackedDib(4, 0, 16), true, 16},
      {"8 bits", PackedDib(8, 0, 256), true, 256},
      {"biClrUsed", PackedDib(8, 5, 5), true, 5},
      {"24 bits", PackedDib(24, 0, 0), true, 0},
      {"core header", CoreDib(4), true, 16},
      {"biClrUsed above 256", PackedDib(8, 70000, 256), true, 256},
      {"truncated bits",
       [] {
         auto dib = PackedDib(4, 0, 16);
         // One byte short of the full 40 + 64 + 8 = 112, so the last row is incomplete.
         dib.pop_back();
         return dib;
       }(),
       false, 0},
      {"colours past the end",
       [] {
         // The header claims 300 colours but none are written: the buffer is 48 bytes, while even
         // a table held to 256 entries would need 1024 after the header.
         auto dib = PackedDib(8, 300, 0, 4, 2);
         return dib;
       }(),
       false, 0},
      {"header of 20 bytes",
       [] {
         auto dib = PackedDib(4, 0, 16);
         // Changes the low byte of biSize from 40 to 20, which fits neither header form used here.
         dib[0] = 20;
         return dib;
       }(),
       false, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    HPALETTE palette = nullptr;
    LONG width = 0, height = 0;
    EXPECT_EQ(ImageDibPalette(test.dib.data(), test.dib.size(), &palette, &width, &height),
              test.accepted);
    if (!test.accepted) {
      EXPECT_EQ(palette, nullptr);
      continue;
    }
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    if (!test.entries) {
      EXPECT_EQ(palette, nullptr);
      continue;
    }
    ASSERT_NE(palette, nullptr);
    // Without an output buffer this call answers the number of entries in the palette.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), test.entries);
    // Checks the last entry because it comes out right only if the table's start and entry size
    // were read correctly. For five colours i is 4, giving blue 4, green 8, red 12.
    PALETTEENTRY last{};
    EXPECT_EQ(GetPaletteEntries(palette, test.entries - 1, 1, &last), 1u);
    BYTE i = BYTE(test.entries - 1);
    EXPECT_EQ(last.peBlue, i);
    EXPECT_EQ(last.peGreen, BYTE(2 * i));
    EXPECT_EQ(last.peRed, BYTE(3 * i));
    EXPECT_EQ(last.peFlags, 0);
    // The palette handed out belongs to the caller.
    DeleteObject(palette);
  }
}

// A movable DIB of one colour: every pixel index `index`, whose table entry is `colour`; with the
// 12-byte core header and three-byte colours when `core`.
HGLOBAL OneColourDib(WORD bits, bool core, LONG width, LONG height, BYTE index, RGBQUAD colour) {
  std::vector<BYTE> dib;
  size_t colours = size_t{1} << bits;
  if (core) {
    BITMAPCOREHEADER header{sizeof header, WORD(width), WORD(height), 1, bits};
    dib.assign(reinterpret_cast<BYTE*>(&header), reinterpret_cast<BYTE*>(&header + 1));
    for (size_t i = 0; i < colours; ++i) {
      RGBQUAD entry = i == index ? colour : RGBQUAD{};
      dib.insert(dib.end(), {entry.rgbBlue, entry.rgbGreen, entry.rgbRed});
    }
  } else {
    dib = PackedDib(bits, 0, colours, width, height);
    reinterpret_cast<RGBQUAD*>(dib.data() + sizeof(BITMAPINFOHEADER))[index] = colour;
    // Cuts off the zero bits PackedDib added, since the resize below fills only the bytes it
    // appends.
    dib.resize(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD));
  }
  // Repeats the index through a whole byte: index 1 at one bit is 0xFF, index 2 at four bits is
  // 0x22, and at eight bits the byte is the index.
  BYTE pattern = bits == 1 ? (index ? 0xFF : 0) : bits == 4 ? BYTE(index << 4 | index) : index;
  dib.resize(dib.size() + (size_t(width) * bits + 31) / 32 * 4 * size_t(height), pattern);
  // A movable block is known by its handle and has to be locked to get a pointer for the copy.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, dib.size());
  memcpy(GlobalLock(memory), dib.data(), dib.size());
  GlobalUnlock(memory);
  return memory;
}

TEST_F(ImageTest, PaletteModeDrawsTheBackgroundOfEveryDepthAndHeaderCentred) {
  struct Form {
    const char* name;
    WORD bits;
    bool core;
  };
  for (const Form& form :
       {Form{"1 bit", 1, false}, Form{"4 bits", 4, false}, Form{"8 bits", 8, false},
        Form{"4 bits, core header", 4, true}, Form{"8 bits, core header", 8, true}}) {
    SCOPED_TRACE(form.name);
    HWND image = Make(IMGS_DIB, 40, 20);
    // An 8 x 4 background of colour 1 (red), centred in 40 x 20: its corner at (16, 8).
    ImagePictureDesc background = Picture(0, 0, nullptr);
    background.bitmap = reinterpret_cast<ULONG_PTR>(
        OneColourDib(form.bits, form.core, 8, 4, 1, RGBQUAD{0, 0, 255, 0}));
    EXPECT_EQ(SendMessageW(image, IMGM_ADDPICTURES, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(&background)),
              static_cast<LRESULT>(background.bitmap));
    EXPECT_EQ(PixelAt(image, 16, 8), kRed);
    // The background covers x 16 to 23 and y 8 to 11, so this is its last pixel; the two points
    // after it lie just outside.
    EXPECT_EQ(PixelAt(image, 23, 11), kRed);
    EXPECT_NE(PixelAt(image, 15, 8), kRed);
    EXPECT_NE(PixelAt(image, 24, 12), kRed);
    DestroyWindow(image);
  }
}

TEST_F(ImageTest, PaletteModeDrawsSelectedPicturesCentredAndTakesNoClicks) {
  HWND image = Make(IMGS_DIB, 40, 20);
  // A 4-bit background, 8 x 4, of colour 1 (red); a picture 2 x 2 of colour 2 (blue).
  ImagePictureDesc background = Picture(0, 0, nullptr);
  background.bitmap =
      reinterpret_cast<ULONG_PTR>(OneColourDib(4, false, 8, 4, 1, RGBQUAD{0, 0, 255, 0}));
  EXPECT_EQ(SendMessageW(image, IMGM_ADDPICTURES, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(&background)),
            static_cast<LRESULT>(background.bitmap));
  ImagePictureDesc picture = Picture(3, 0, nullptr);
  picture.bitmap =
      reinterpret_cast<ULONG_PTR>(OneColourDib(4, false, 2, 2, 2, RGBQUAD{255, 0, 0, 0}));
  EXPECT_EQ(Add(image, picture), 0);
  EXPECT_EQ(PixelAt(image, 16, 8), kRed);
  // The 2 x 2 picture is centred at ((40 - 2) / 2, (20 - 2) / 2) = (19, 9), so this is its first
  // pixel, still showing the background.
  EXPECT_EQ(PixelAt(image, 19, 9), kRed);  // not selected: not drawn
  SendMessageW(image, IMGM_SELECTPICTURE, 3, 0);
  InvalidateRect(image, nullptr, FALSE);
  EXPECT_EQ(PixelAt(image, 19, 9), kBlue);
  // Clicks select nothing in the palette mode.
  SendMessageW(image, IMGM_CLEARGROUP, 0, 0);
  // The group was cleared just before, so a selection counted below could come only from this
  // click.
  Click(image, 19, 9);
  EXPECT_EQ(SendMessageW(image, IMGM_GETSELCOUNT, 0, 0), 0);
}

TEST_F(ImageTest, ATruncatedDibAddsNothing) {
  HWND image = Make(IMGS_DIB);
  std::vector<BYTE> dib = PackedDib(8, 0, 256);
  // One byte less than the header, table and rows need: 1071 of 1072.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, dib.size() - 1);
  memcpy(GlobalLock(memory), dib.data(), dib.size() - 1);
  GlobalUnlock(memory);
  ImagePictureDesc picture = Picture(0, 0, nullptr);
  picture.bitmap = reinterpret_cast<ULONG_PTR>(memory);
  EXPECT_EQ(Add(image, picture), -1);
  EXPECT_EQ(SendMessageW(image, IMGM_GETCOUNT, 0, 0), 0);
  // The add was refused, and the test frees the block itself.
  GlobalFree(memory);
}

}  // namespace
