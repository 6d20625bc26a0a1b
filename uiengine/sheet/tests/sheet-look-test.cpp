// Own sheets in the system-look mode: the single-tab layout measured against the usual one, the
// banner bitmap beside the buttons, and right-to-left sheets on NT 4.0 (the UI core flips the
// controls' styles and places) and on Windows 2000 (the system mirrors the windows), where an
// image list places its pictures from the right.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <initializer_list>
#include <string>
#include <utility>

#include <platform/comctl.h>
#include <platform/system-info.h>
#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "shared/ui-picture-classes.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/sheet-frame-internal.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/testing/sheet-run-fixture.h"

namespace {

// Sheets in the system-look mode, which takes the common printer UI module and the system's
// look, on the system the test chooses (XP unless it chooses another).
class SystemLookSheetTest : public SheetRunTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void UseSystem(DWORD major, DWORD minor);
};

void SystemLookSheetTest::SetUp() {
  // The fixture's set-up comes first, because UseSystem then overwrites fields of uiCoreProcess.
  SheetRunTest::SetUp();
  UseSystem(5, 1);
}

void SystemLookSheetTest::TearDown() {
  // The chosen version is not part of the fixture's own state, so it is put back to 5.1 here,
  // whichever system the test ended on.
  platform::SelectWindowsVersion(5, 1);
  SheetRunTest::TearDown();
}

void SystemLookSheetTest::UseSystem(DWORD major, DWORD minor) {
  ASSERT_TRUE(platform::SelectWindowsVersion(major, minor));
  uiCoreProcess.unicodeShell = true;
  uiCoreProcess.own3DLook = false;
  // GetVersionExW fails unless the structure's size is filled in first.
  uiCoreProcess.version.dwOSVersionInfoSize = sizeof uiCoreProcess.version;
  ASSERT_TRUE(GetVersionExW(&uiCoreProcess.version));
  uiCoreProcess.osKind = kOsKindUnknown;  // worked out again for the system chosen
}

using platform::comctl::GetSheetStatus;
using platform::comctl::SheetStatus;

const SheetMessageEntry kAlwaysWarn[] = {{-1, kSettingsCaption, kStapleWarning, MB_ICONWARNING}};
// The leading 1 is the number of entries in kAlwaysWarn and has to change with it.
const SheetMessageList kChangeList = {1, kAlwaysWarn};

RECT ScreenRect(HWND window) {
  RECT rect{};
  // For a null or destroyed window the call fails and the rectangle stays all zeros.
  GetWindowRect(window, &rect);
  return rect;
}

// The static without an id on the paper page.
HWND UnnamedStatic(HWND page) {
  for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if ((GetDlgCtrlID(child) & 0xFFFF) == 0xFFFF) return child;
  return nullptr;
}

// The rectangles are in screen coordinates and are copied while the sheet is open, since its
// windows are gone when the two looks are compared.
struct FrameLook {
  RECT frame{}, ok{}, tabs{}, page{};
  bool tabsVisible = true;
};

TEST_F(SystemLookSheetTest, ASingleTabSheetGivesThePageTheTabRowsPlace) {
  auto look = [&](bool singleTab) {
    UsePages();
    // Both runs show a single page, so that singleTab is the only difference between them. These
    // settings follow UsePages, which sets up the page list.
    host_.pageList.count = 1;
    host_.pageList.singleTab = singleTab;
    FrameLook seen;
    AtSheetEnd([&](HWND frame) {
      HWND tabs = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETTABCONTROL, 0, 0));
      seen.frame = ScreenRect(frame);
      seen.ok = ScreenRect(GetDlgItem(frame, IDOK));
      seen.tabs = ScreenRect(tabs);
      seen.tabsVisible = IsWindowVisible(tabs);
      seen.page =
          ScreenRect(reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0)));
    });
    RunSheet("sheet cancel\n");
    return seen;
  };
  FrameLook usual = look(false);
  FrameLook single = look(true);
  EXPECT_TRUE(usual.tabsVisible);
  EXPECT_FALSE(single.tabsVisible);
  int rowHeight = usual.page.top - usual.tabs.top;
  // With a height of zero the comparisons below would also hold for a layout that had not changed
  // at all.
  ASSERT_GT(rowHeight, 0);
  // Distances are taken from each frame's own top, so it does not matter where the sheets open. If
  // the usual tabs start 10 pixels down and the page 32, the row is 22 high: the single page must
  // start at 10, and the OK button's distance and the frame's height must each be 22 less.
  EXPECT_EQ(single.page.top - single.frame.top, usual.tabs.top - usual.frame.top);
  EXPECT_EQ(single.ok.top - single.frame.top, usual.ok.top - usual.frame.top - rowHeight);
  EXPECT_EQ(single.frame.bottom - single.frame.top,
            usual.frame.bottom - usual.frame.top - rowHeight);
}

TEST_F(SystemLookSheetTest, TheBannerBitmapStandsLeftOfTheButtons) {
  UsePages();
  host_.pageList.bannerBitmapId = kBannerBitmap;
  RECT banner{}, ok{};
  bool shown = false;
  AtSheetEnd([&](HWND frame) {
    HWND bitmap = GetDlgItem(frame, kBannerControlId);
    shown = bitmap && IsWindowVisible(bitmap);
    banner = ScreenRect(bitmap);
    ok = ScreenRect(GetDlgItem(frame, IDOK));
    std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_UIENGINE_SCREENSHOTS);
    EXPECT_EQ(system(mkdir.c_str()), 0);
    platform::user::SavePng(frame, std::string(VELMAR_UIENGINE_SCREENSHOTS) + "/banner-sheet.png");
  });
  RunSheet("sheet cancel\n");
  // Without the control its rectangle would be all zeros and the checks below would mean nothing,
  // so the test stops here.
  ASSERT_TRUE(shown);
  EXPECT_EQ(banner.right - banner.left, 40);
  EXPECT_EQ(banner.bottom - banner.top, 24);
  // A rectangle's right edge is exclusive, so equality means that the banner touches the button
  // without covering it.
  EXPECT_LE(banner.right, ok.left);
  EXPECT_GE(banner.top, ok.top);
}

TEST_F(SystemLookSheetTest, RightToLeftSheetsFlipOnNt4AndMirrorOn2000) {
  struct Case {
    const char* system;
    DWORD major, minor;
    bool native;
  };
  for (const Case& c : {Case{"NT 4.0", 4, 0, false}, Case{"Windows 2000", 5, 0, true}}) {
    UseSystem(c.major, c.minor);
    // Both systems get the same answers, which leaves the chosen version as the only cause of the
    // differences checked below.
    host_.answers[111] = host_.answers[112] = 1;
    host_.changeMessages = &kChangeList;
    UsePages();
    // Neither 0 nor 1, so the checks also fail if the callback never ran.
    LONG_PTR rightToLeft = -1, native = -1;
    DWORD frameStyle = 0, pageStyle = 0, staticStyle = 0, staticExStyle = 0;
    int staticLeft = 0, mirroredLeft = -1;
    AtSheetEnd([&](HWND frame) {
      SheetStatus status;
      GetSheetStatus(frame, &status);
      HWND page = status.pages[0].window;
      rightToLeft = IsRightToLeft(page);
      native = HasNativeMirroring(page);
      frameStyle = static_cast<DWORD>(GetWindowLongW(frame, GWL_EXSTYLE));
      pageStyle = static_cast<DWORD>(GetWindowLongW(page, GWL_EXSTYLE));
      HWND label = UnnamedStatic(page);
      staticStyle = static_cast<DWORD>(GetWindowLongW(label, GWL_STYLE));
      staticExStyle = static_cast<DWORD>(GetWindowLongW(label, GWL_EXSTYLE));
      RECT labelRect = ScreenRect(label), pageRect{};
      GetClientRect(page, &pageRect);
      // Passing two points makes the system treat them as a rectangle: on a mirrored page it swaps
      // the sides so that left stays the smaller.
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&labelRect), 2);
      staticLeft = labelRect.left;
      // The template places it at x 76, 40 wide: mirrored, it stands as far from the right edge.
      RECT place = {76, 0, 116, 0};
      // Turns the template's dialog units into pixels for the page's font.
      MapDialogRect(page, &place);
      // If the place came to pixels 114 to 174 on a page 400 wide, the left edge would be 400 - 60
      // - 114 = 226; the right edge, 286, is then 114 from the page's right side.
      mirroredLeft = pageRect.right - (place.right - place.left) - place.left;
      std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_UIENGINE_SCREENSHOTS);
      EXPECT_EQ(system(mkdir.c_str()), 0);
      platform::user::SavePng(frame, std::string(VELMAR_UIENGINE_SCREENSHOTS) + "/rtl-" +
                                         std::to_string(c.major) + std::to_string(c.minor) +
                                         ".png");
    });
    // The record of message boxes carries over from the first system to the second, so only the
    // growth during this run is checked.
    size_t boxes = platform::user::RecordedMessageBoxes().size();
    // The click brings up the warning from kChangeList; the script answers it before it cancels
    // the sheet.
    RunSheet("click 1001\nanswer OK\nsheet cancel\n");
    EXPECT_EQ(rightToLeft, 1) << c.system;
    EXPECT_EQ(native, c.native ? 1 : 0) << c.system;
    auto recorded = platform::user::RecordedMessageBoxes();
    ASSERT_EQ(recorded.size(), boxes + 1) << c.system;
    EXPECT_TRUE(recorded.back().style & MB_RTLREADING) << c.system;
    // On the mirroring system the box must not ask for right alignment as well.
    EXPECT_EQ((recorded.back().style & MB_RIGHT) != 0, !c.native) << c.system;
    if (c.native) {
      EXPECT_TRUE(frameStyle & WS_EX_LAYOUTRTL);
      EXPECT_TRUE(pageStyle & WS_EX_LAYOUTRTL);
      // SS_LEFT is zero and cannot be tested as a flag, so the whole type field is compared.
      EXPECT_EQ(staticStyle & SS_TYPEMASK, DWORD(SS_LEFT));  // the system mirrors it
    } else {
      EXPECT_TRUE(frameStyle & WS_EX_RTLREADING);
      EXPECT_TRUE(frameStyle & WS_EX_RIGHT);
      EXPECT_TRUE(pageStyle & WS_EX_RTLREADING);
      EXPECT_EQ(staticStyle & SS_TYPEMASK, DWORD(SS_RIGHT));
      EXPECT_TRUE(staticExStyle & WS_EX_RTLREADING);
      EXPECT_EQ(staticLeft, mirroredLeft);
    }
  }
}

// A 32-bit bitmap of `width` x `height` whose columns take the colours given, a run each:
// {20, red}, {20, white} is a 20-pixel red frame and its white hit mask.
HBITMAP ColumnBitmap(std::initializer_list<std::pair<int, COLORREF>> runs, int height) {
  int width = 0;
  for (const auto& run : runs) width += run.first;
  BITMAPINFO info{};
  // The negative height puts the top row first in memory, and 32-bit rows need no padding, so the
  // pixel at x, y is at y * width + x.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<DWORD*>(bits);
  for (int y = 0; y < height; ++y) {
    int x = 0;
    // x runs on from one run to the next. A COLORREF has red in its low byte while the bitmap has
    // blue there, so the bytes are swapped: RGB(255, 0, 0), 0x0000FF, is stored as 0xFF0000.
    for (const auto& [columns, colour] : runs)
      for (int n = 0; n < columns; ++n, ++x)
        pixels[y * width + x] = DWORD(GetRValue(colour)) << 16 | DWORD(GetGValue(colour)) << 8 |
                                GetBValue(colour);
  }
  return bitmap;
}

// A natively mirrored image list measures its pictures from its background's right edge: x 10 of
// a 20-pixel frame over a 120-pixel background is drawn at the background's offset + 90, and a
// click there finds it, as one on the left side does not.
TEST_F(SystemLookSheetTest, AMirroredImageListDrawsAndHitsItsPicturesFromTheRight) {
  UseSystem(5, 0);
  host_.answers[111] = host_.answers[112] = 1;
  pages_.assign(1, PageDescriptor{});
  pages_[0].page.templateId = kPicturesPage;
  pages_[0].page.helpContext = -1;
  pages_[0].page.pageNumber = 1;
  host_.pageList.count = 1;
  // The list points into pages_, so the vector must not grow or be reassigned until the sheet has
  // closed.
  host_.pageList.pages = pages_.data();
  constexpr COLORREF kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255);
  // A failed ASSERT in the callback only leaves the callback; this flag shows that it ran to its
  // end.
  bool looked = false;
  AtSheetEnd([&](HWND frame) {
    SheetStatus status;
    GetSheetStatus(frame, &status);
    HWND image = GetDlgItem(status.pages[0].window, kPicturesImage);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(GetWindowLongW(image, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    // Emptied first, so that the picture added below gets index 0, the one selected afterwards.
    SendMessageW(image, IMGM_RESETCONTENT, 0, 0);
    ImagePictureDesc background{};
    background.bitmap = reinterpret_cast<ULONG_PTR>(ColumnBitmap({{120, kWhite}}, 20));
    SendMessageW(image, IMGM_ADDPICTURES, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&background));
    ImagePictureDesc picture{};
    picture.x = 10;
    picture.bitmap = reinterpret_cast<ULONG_PTR>(ColumnBitmap({{20, kRed}, {20, kWhite}}, 20));
    picture.enabled = 1;
    ASSERT_EQ(SendMessageW(image, IMGM_ADDPICTURES, 1, reinterpret_cast<LPARAM>(&picture)), 0);
    SendMessageW(image, IMGM_SELECTPICTURE, 0, 0);
    RECT client;
    GetClientRect(image, &client);
    // The background is centred in the control: a client width of 150 gives an offset of (150 -
    // 120) / 2 = 15.
    LONG offsetX = (client.right - 120) >> 1, offsetY = (client.bottom - 20) >> 1;
    InvalidateRect(image, nullptr, FALSE);
    // Paints at once instead of waiting for the message loop, so that the pixels read next are the
    // new ones.
    UpdateWindow(image);
    HDC dc = GetDC(image);
    // The picture's left edge is 120 - 10 - 20 = 90, so it covers columns 90 to 109; 89 and 110
    // are the background on either side. Measured from the left it would cover 10 to 29, which is
    // why column 15 must be white.
    EXPECT_EQ(GetPixel(dc, offsetX + 89, offsetY + 5), kWhite);
    EXPECT_EQ(GetPixel(dc, offsetX + 90, offsetY + 5), kRed);
    EXPECT_EQ(GetPixel(dc, offsetX + 109, offsetY + 5), kRed);
    EXPECT_EQ(GetPixel(dc, offsetX + 110, offsetY + 5), kWhite);
    EXPECT_EQ(GetPixel(dc, offsetX + 15, offsetY + 5), kWhite);
    ReleaseDC(image, dc);
    auto click = [&](LONG x) {
      // Clears the selection, including the one made by IMGM_SELECTPICTURE, so that the count
      // reflects this click alone.
      SendMessageW(image, IMGM_CLEARGROUP, 0, 0);
      SendMessageW(image, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, offsetY + 5));
      SendMessageW(image, WM_LBUTTONUP, 0, MAKELPARAM(x, offsetY + 5));
      return SendMessageW(image, IMGM_GETSELCOUNT, 0, 0);  // integers: two a selection
    };
    EXPECT_EQ(click(offsetX + 95), 2);
    EXPECT_EQ(click(offsetX + 15), 0);
    looked = true;
  });
  RunSheet("sheet cancel\n");
  EXPECT_TRUE(looked);
}

}  // namespace
