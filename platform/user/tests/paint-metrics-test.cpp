// System metrics, colours and parameters: the classic values on a new root, the desktop size
// from the root's settings, colours changed by SetSysColors with their brushes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include <platform/root-settings.h>

namespace {

// Holds the system queries to fixed numbers through the public Win32 calls alone. The tests that
// only read expect the default state. The two that write, one to the desktop size settings and one
// to a system colour, read the change back through the same calls and then restore what they
// touched, so a new test that writes should do the same.
TEST(SystemMetrics, DescribeTheClassicDesktopOfTheRoot) {
  struct Case {
    int index;
    int value;
  };
  // The last two rows are indices that name no metric. They give 0, which SM_SWAPBUTTON gives too,
  // so a caller can't tell an unknown index from a real zero.
  const Case cases[] = {
      {SM_CXSCREEN, 1024},
      {SM_CYSCREEN, 768},
      {SM_CYCAPTION, 19},
      {SM_CXBORDER, 1},
      {SM_CXDLGFRAME, 3},
      {SM_CXFRAME, 4},
      {SM_CXEDGE, 2},
      {SM_CXVSCROLL, 16},
      {SM_CXICON, 32},
      {SM_CXSMICON, 16},
      {SM_CXCURSOR, 32},
      {SM_CYMENU, 19},
      {SM_CXSIZE, 18},
      {SM_CXMENUCHECK, 13},
      {SM_CXDOUBLECLK, 4},
      {SM_CMONITORS, 1},
      {SM_SWAPBUTTON, 0},
      {SM_CXVIRTUALSCREEN, 1024},
      {-1, 0},
      {9999, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
}

TEST(SystemMetrics, FollowTheDesktopSizeOfTheRootSettings) {
  ASSERT_TRUE(platform::SetRootSettingNumber("DesktopWidth", 800));
  ASSERT_TRUE(platform::SetRootSettingNumber("DesktopHeight", 600));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  RECT work{};
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  // The work area reaches the desktop's right and bottom edges: no strip is held back there, as a
  // taskbar would do.
  EXPECT_EQ(work.right, 800);
  EXPECT_EQ(work.bottom, 600);
  platform::ResetRootSetting("DesktopWidth");
  platform::ResetRootSetting("DesktopHeight");
  // The default returns within the same process, so the metric can't be a value kept from an
  // earlier call.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

TEST(SystemColors, AreTheClassicSchemeWithOneBrushEach) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), RGB(64, 64, 64));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
  // 0 is also the value of black, so only GetSysColorBrush, with its null, tells a bad index
  // apart. 31 is one past COLOR_MENUBAR, the last index.
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(31), 0u);

  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  ASSERT_NE(face, nullptr);
  // COLOR_3DFACE and COLOR_BTNFACE are the same index, so this checks that a second call gives the
  // same handle.
  EXPECT_EQ(GetSysColorBrush(COLOR_3DFACE), face);
  EXPECT_EQ(GetSysColorBrush(99), nullptr);
  LOGBRUSH logical{};
  ASSERT_EQ(GetObjectW(face, sizeof logical, &logical), static_cast<int>(sizeof logical));
  EXPECT_EQ(logical.lbColor, RGB(212, 208, 200));
  // The brush is the system's: deleting it leaves it working.
  DeleteObject(face);
  EXPECT_EQ(GetObjectW(face, sizeof logical, &logical), static_cast<int>(sizeof logical));
}

TEST(SystemColors, SetSysColorsChangesTheColourAndItsBrush) {
  const INT index = COLOR_INFOBK;
  COLORREF before = GetSysColor(index);
  const COLORREF pink = RGB(255, 200, 200);
  ASSERT_TRUE(SetSysColors(1, &index, &pink));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), pink);
  LOGBRUSH logical{};
  // The brush is fetched after the change, so this holds whether the old handle is recoloured or a
  // new one takes its place.
  GetObjectW(GetSysColorBrush(COLOR_INFOBK), sizeof logical, &logical);
  EXPECT_EQ(logical.lbColor, pink);
  EXPECT_FALSE(SetSysColors(1, nullptr, &pink));
  ASSERT_TRUE(SetSysColors(1, &index, &before));
}

TEST(SystemParameters, GiveTheNonClientMetricsToARecordOfTheirSize) {
  NONCLIENTMETRICSW metrics{};
  // One byte short, in the record and in the size argument alike.
  metrics.cbSize = sizeof metrics - 1;
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  // One less than SM_CYCAPTION, 19, which also counts a one-pixel line.
  EXPECT_EQ(metrics.iCaptionHeight, 18);
  EXPECT_EQ(metrics.iScrollWidth, 16);
  EXPECT_EQ(metrics.lfCaptionFont.lfWeight, FW_BOLD);
  // Negative means character height, not cell height: 8 points at 96 dpi is 8 * 96 / 72 = 10.67,
  // rounded to 11.
  EXPECT_EQ(metrics.lfMessageFont.lfHeight, -11);
  EXPECT_EQ(std::u16string(metrics.lfMenuFont.lfFaceName), u"Tahoma");

  // Starts FALSE so that the TRUE expected below can only come from the call.
  BOOL cues = FALSE;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0));
  EXPECT_TRUE(cues);
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoW(0x7777, 0, &cues, 0));
}

}  // namespace
