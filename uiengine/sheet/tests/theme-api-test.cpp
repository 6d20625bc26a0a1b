// The visual-style wrapper of a sheet frame: its answers on systems with and without UxTheme.dll
// and with visual styles on and off, the module loaded at most once per object, and the wrapper
// freed with the frame.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <platform/root-settings.h>
#include <platform/system-info.h>

#include "uiengine/core/core-heap-internal.h"
#include "uiengine/testing/sheet-run-fixture.h"
#include "uiengine/sheet/theme-api-internal.h"

namespace {

HWND FirstControlOfActivePage(HWND frame) {
  auto page = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
  return page ? GetWindow(page, GW_CHILD) : nullptr;
}

struct ThemeCase {
  DWORD major, minor;
  const char16_t* visualStyles;
  LONG_PTR themed;
};

TEST_F(SheetRunTest, FrameWrapperAnswersBySystemAndVisualStyles) {
  // In this order: once loaded, UxTheme.dll stays in the process whatever system it then plays.
  const ThemeCase cases[] = {
      {4, 0, u"1", 0},  // no UxTheme.dll
      {5, 0, u"1", 0},  // no UxTheme.dll
      {5, 1, u"0", 0},  // classic look
      {5, 1, u"1", 1},
  };
  for (const ThemeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " styles " << c.themed);
    ASSERT_TRUE(platform::SelectWindowsVersion(c.major, c.minor));
    ASSERT_TRUE(platform::SetRootSetting("VisualStyles", c.visualStyles));
    LONG_PTR drawnBefore = -1, themed = -1, drawn = -1, themeSet = -1;
    UsePages();
    AtSheetEnd([&](HWND frame) {
      HWND control = FirstControlOfActivePage(frame);
      ASSERT_NE(control, nullptr);
      HDC dc = GetDC(control);
      RECT area{0, 0, 4, 4};
      drawnBefore = DrawPageThemeBackground(control, dc, &area);  // no wrapper yet
      themed = IsPageThemed(control);
      drawn = DrawPageThemeBackground(control, dc, &area);
      ReleaseDC(control, dc);
      themeSet = SetPageWindowTheme(control, nullptr, nullptr);
    });
    RunSheet("sheet cancel\n");
    EXPECT_EQ(drawnBefore, 0);
    EXPECT_EQ(themed, c.themed);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(themeSet, 1);
  }
}

TEST_F(SheetRunTest, FrameWrapperIsFreedWithTheFrame) {
  ASSERT_TRUE(platform::SetRootSetting("VisualStyles", u"1"));
  auto runThemedSheet = [&] {
    LONG_PTR themed = 0;
    UsePages();
    AtSheetEnd([&](HWND frame) { themed = IsPageThemed(FirstControlOfActivePage(frame)); });
    RunSheet("sheet cancel\n");
    EXPECT_EQ(themed, 1);
  };
  runThemedSheet();  // what the first themed sheet of a process keeps for the next ones
  int usedBefore = CountCoreHeap(&uiCoreHeap).usedBlocks;
  runThemedSheet();
  EXPECT_EQ(CountCoreHeap(&uiCoreHeap).usedBlocks, usedBefore);
}

TEST_F(SheetRunTest, FrameWrapperTriesTheModuleOnceAndForwardsWindowThemes) {
  ASSERT_TRUE(platform::SelectWindowsVersion(5, 0));
  ASSERT_TRUE(platform::SetRootSetting("VisualStyles", u"1"));
  LONG_PTR onWindows2000 = -1, afterUpgrade = -1, freshWrapper = -1, switchedOff = -1;
  UsePages();
  AtSheetEnd([&](HWND frame) {
    HWND control = FirstControlOfActivePage(frame);
    onWindows2000 = IsPageThemed(control);
    // The system now has the module, but the frame's wrapper does not look for it again.
    ASSERT_TRUE(platform::SelectWindowsVersion(5, 1));
    afterUpgrade = IsPageThemed(control);
    ThemeApi* fresh = CreateThemeApi(control, kThemeClassList);
    freshWrapper = ThemeApiThemed(fresh);
    DestroyThemeApi(fresh);
  });
  RunSheet("sheet cancel\n");
  EXPECT_EQ(onWindows2000, 0);
  EXPECT_EQ(afterUpgrade, 0);
  EXPECT_EQ(freshWrapper, 1);

  // On XP the frame's wrapper switches visual styles off for a control.
  UsePages();
  AtSheetEnd([&](HWND frame) {
    HWND control = FirstControlOfActivePage(frame);
    ASSERT_EQ(IsPageThemed(control), 1);
    SetPageWindowTheme(control, u"", u"");
    ThemeApi* fresh = CreateThemeApi(control, kThemeClassList);
    switchedOff = ThemeApiThemed(fresh);
    DestroyThemeApi(fresh);
  });
  RunSheet("sheet cancel\n");
  EXPECT_EQ(switchedOff, 0);
}

TEST(ThemeApi, WindowsOutsideASheetGetNoAnswers) {
  ASSERT_TRUE(platform::SetRootSetting("VisualStyles", u"1"));
  HWND window = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  HDC dc = GetDC(window);
  EXPECT_EQ(IsPageThemed(window), 0);
  EXPECT_EQ(DrawPageThemeBackground(window, dc, nullptr), 0);
  EXPECT_EQ(SetPageWindowTheme(window, u"", u""), 0);
  EXPECT_EQ(IsPageThemed(nullptr), 0);
  ReleaseDC(window, dc);
  DestroyWindow(window);
  // A null object answers as the classic look does.
  EXPECT_EQ(ThemeApiThemed(nullptr), 0);
  DestroyThemeApi(nullptr);
}

}  // namespace
