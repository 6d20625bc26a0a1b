// UxTheme.dll in its two modes, the windows' styles, the parent background's pixels, and the
// module's absence before Windows XP.
#include <gtest/gtest.h>
#include <windows.h>
#include <uxtheme.h>

#include <platform/root-settings.h>
#include <platform/system-info.h>

#include "uxtheme/uxtheme-private.h"

namespace {

// Checks the theme calls against tables of cases, using two fixtures: a parent and child window
// pair, and a white bitmap to paint on. The visual-style mode is a root setting shared by the
// tests, so those that depend on it set it before opening theme data. The pixel test needs no
// mode, since painting the parent's background does not consult it. The last test switches the
// Windows version and looks at the module through the loader.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Window, the first name, is already a class the style draws, so this list gets theme data
// whenever styles are on and the window is not switched off.
constexpr char16_t kClassList[] = u"Window,Dialog,TabCtrl";

// FillRect leaves out the right and bottom edges, so {50, 50, 60, 60} colours pixels 50 to 59.
void Fill(HDC dc, RECT area, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

// A parent whose background is red and whose client drawing is a green square at (50, 50) to
// (60, 60).
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Both drawing messages carry the device context in wParam; for other messages the value is not
  // used.
  auto dc = reinterpret_cast<HDC>(wParam);
  if (message == WM_ERASEBKGND) {
    // These are the parent's own client coordinates. DrawThemeParentBackground moves the viewport
    // origin so that they land in the right place in the child's context.
    Fill(dc, {0, 0, 200, 200}, kRed);
    return 1;
  }
  if (message == WM_PRINTCLIENT) {
    Fill(dc, {50, 50, 60, 60}, kGreen);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The child covers 40 to 79 of the parent in both directions, so the green square at 50 to 59
// appears at 10 to 19 in the child.
struct Windows {
  Windows() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ParentProc;
    windowClass.lpszClassName = u"ThemeTestParent";
    // The class outlives the fixture, so a later registration in the same process fails; the
    // result is ignored because the class is still usable.
    RegisterClassW(&windowClass);
    // A plain WS_POPUP has no frame, so its client area is the full 200 x 200. It has no owner
    // either, so GetParent gives null for it.
    parent = CreateWindowExW(0, u"ThemeTestParent", u"parent", WS_POPUP, 10, 10, 200, 200, nullptr,
                             nullptr, nullptr, nullptr);
    child = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 40, 40, 40, 40, parent,
                            nullptr, nullptr, nullptr);
  }
  // Destroying the parent destroys its children too, so the child needs no call of its own.
  ~Windows() { DestroyWindow(parent); }
  HWND parent;
  HWND child;
};

struct ModeCase {
  const char16_t* setting;
  BOOL active;
};

TEST(UxTheme, EachModeAgainstEachCall) {
  const ModeCase cases[] = {{u"0", FALSE}, {u"1", TRUE}};
  Windows windows;
  for (const ModeCase& test : cases) {
    ASSERT_TRUE(platform::SetRootSetting("VisualStyles", test.setting));
    EXPECT_EQ(IsThemeActive(), test.active);
    EXPECT_EQ(IsAppThemed(), test.active);
    HTHEME theme = OpenThemeData(windows.child, kClassList);
    EXPECT_EQ(theme != nullptr, test.active != FALSE);
    if (theme) {
      EXPECT_EQ(CloseThemeData(theme), S_OK);
      // The first close removed the handle from the table, so closing it again is refused.
      EXPECT_EQ(CloseThemeData(theme), E_HANDLE);
    }
    EXPECT_EQ(CloseThemeData(nullptr), E_HANDLE);
    // Setting a window's theme and painting the parent's background give the same results in both
    // modes.
    EXPECT_EQ(SetWindowTheme(windows.child, u"Explorer", nullptr), S_OK);
    EXPECT_EQ(SetWindowTheme(windows.child, nullptr, nullptr), S_OK);
    EXPECT_EQ(SetWindowTheme(reinterpret_cast<HWND>(0x7654), u"", u""), E_HANDLE);
    EXPECT_EQ(DrawThemeParentBackground(windows.child, GetDC(windows.child), nullptr), S_OK);
  }
}

struct ClassListCase {
  const char16_t* list;
  bool themed;
};

TEST(UxTheme, ActiveStylesThemeTheirClassesUnlessTheWindowIsSwitchedOff) {
  ASSERT_TRUE(platform::SetRootSetting("VisualStyles", u"1"));
  Windows windows;
  // The third list is themed by its second name: edit is not drawn by the style, and tabctrl
  // matches once its leading space is trimmed and case is ignored. Windows fails because whole
  // names are compared, not beginnings.
  const ClassListCase cases[] = {
      {kClassList, true},        {u"Button", true}, {u"edit; tabctrl", true},
      {u"Edit;ListView", false}, {u"", false},      {u"Windows", false},
  };
  for (const ClassListCase& test : cases) {
    HTHEME theme = OpenThemeData(windows.child, test.list);
    EXPECT_EQ(theme != nullptr, test.themed) << testing::PrintToString(std::u16string(test.list));
    // For the unthemed rows this closes null, which just returns E_HANDLE.
    CloseThemeData(theme);
  }
  EXPECT_EQ(OpenThemeData(windows.child, nullptr), nullptr);
  HTHEME unowned = OpenThemeData(nullptr, u"Dialog");  // no window: the style's own data
  EXPECT_NE(unowned, nullptr);
  CloseThemeData(unowned);

  // Two empty strings switch the window off, and only that window; two nulls switch it back.
  ASSERT_EQ(SetWindowTheme(windows.child, u"", u""), S_OK);
  EXPECT_TRUE(platform::uxtheme::WindowThemeOf(windows.child).SwitchedOff());
  EXPECT_EQ(OpenThemeData(windows.child, kClassList), nullptr);
  HTHEME parentTheme = OpenThemeData(windows.parent, kClassList);
  EXPECT_NE(parentTheme, nullptr);
  CloseThemeData(parentTheme);
  ASSERT_EQ(SetWindowTheme(windows.child, nullptr, nullptr), S_OK);
  HTHEME again = OpenThemeData(windows.child, kClassList);
  EXPECT_NE(again, nullptr);
  CloseThemeData(again);
  ASSERT_EQ(SetWindowTheme(windows.child, u"Explorer", u""), S_OK);
  // One empty string beside a real name is an ordinary setting and does not switch the window off.
  EXPECT_EQ(platform::uxtheme::WindowThemeOf(windows.child).subAppName, u"Explorer");
  EXPECT_FALSE(platform::uxtheme::WindowThemeOf(windows.child).SwitchedOff());

  // What a window was given goes with it.
  ASSERT_EQ(SetWindowTheme(windows.child, u"", u""), S_OK);
  DestroyWindow(windows.child);
  HWND next = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 10, 10, windows.parent, nullptr,
                              nullptr, nullptr);
  // Should the new window receive the destroyed one's handle value, a leftover entry would switch
  // it off. The next check asks about the old handle itself.
  EXPECT_FALSE(platform::uxtheme::WindowThemeOf(next).SwitchedOff());
  EXPECT_FALSE(platform::uxtheme::WindowThemeOf(windows.child).SwitchedOff());
}

// A 40 x 40 white bitmap in a memory DC.
struct Canvas {
  Canvas() {
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 40, -40, 1, 32, BI_RGB};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    previous = SelectObject(dc, bitmap);
    RECT all = {0, 0, 40, 40};
    // White differs from both parent colours, so a pixel the parent did not paint can be told
    // apart.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ previous;
};

struct PixelCase {
  int x, y;  // in the child's client area, at (40, 40) of the parent's
  COLORREF color;
};

TEST(UxTheme, ParentBackgroundPixels) {
  Windows windows;
  Canvas canvas;
  RECT area = {0, 0, 20, 20};
  ASSERT_EQ(DrawThemeParentBackground(windows.child, canvas.dc, &area), S_OK);
  // Child (9, 9) is parent (49, 49), just outside the square, and child (10, 10) is parent (50,
  // 50), its first pixel. The white pixels lie where the parent would paint red if the clip did
  // not stop it at 20.
  const PixelCase cases[] = {
      {0, 0, kRed}, {5, 5, kRed},     {10, 10, kGreen}, {19, 19, kGreen},  // parent 50..59
      {9, 9, kRed}, {20, 20, kWhite}, {30, 5, kWhite},  {5, 30, kWhite},   // outside the area
  };
  for (const PixelCase& test : cases)
    EXPECT_EQ(GetPixel(canvas.dc, test.x, test.y), test.color) << test.x << "," << test.y;

  // The context is as it was: origin and clip.
  POINT origin = {-1, -1};
  GetViewportOrgEx(canvas.dc, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  RECT corner = {30, 30, 40, 40};
  // This corner is outside the 20 x 20 area, so black shows up only if the clip has been lifted.
  FillRect(canvas.dc, &corner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(canvas.dc, 35, 35), RGB(0, 0, 0));

  // Without a rectangle, the whole client area.
  ASSERT_EQ(DrawThemeParentBackground(windows.child, canvas.dc, nullptr), S_OK);
  // The black corner is painted over: (35, 35) is parent (75, 75), in the red, and (15, 15) is
  // parent (55, 55), in the green.
  EXPECT_EQ(GetPixel(canvas.dc, 35, 35), kRed);
  EXPECT_EQ(GetPixel(canvas.dc, 15, 15), kGreen);

  // A window without a parent has nothing behind it.
  EXPECT_EQ(DrawThemeParentBackground(windows.parent, canvas.dc, nullptr), E_FAIL);
  EXPECT_EQ(DrawThemeParentBackground(nullptr, canvas.dc, nullptr), E_HANDLE);
  // Each of these calls has one bad argument, so the result code shows which check refused it.
  EXPECT_EQ(DrawThemeParentBackground(windows.child, nullptr, nullptr), E_INVALIDARG);
}

struct VersionCase {
  DWORD major, minor;
  bool present;
};

TEST(UxTheme, TheModuleIsAbsentBeforeWindowsXP) {
  // Versions 5.0 and 5.1 are Windows 2000 and Windows XP, the two sides of the boundary.
  const VersionCase cases[] = {{4, 0, false}, {5, 0, false}, {5, 1, true}};
  const char* const exports[] = {"OpenThemeData", "CloseThemeData", "IsThemeActive",
                                 "IsAppThemed",   "SetWindowTheme", "DrawThemeParentBackground"};
  for (const VersionCase& test : cases) {
    ASSERT_TRUE(platform::SelectWindowsVersion(test.major, test.minor));
    HMODULE module = LoadLibraryW(u"UxTheme.dll");
    EXPECT_EQ(module != nullptr, test.present) << test.major << "." << test.minor;
    // Where the module is absent, the failed load is the whole check.
    if (!module) continue;
    for (const char* name : exports) EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    WCHAR path[MAX_PATH];
    GetModuleFileNameW(module, path, MAX_PATH);
    // The module was loaded by its bare name, so the full path shows that it resolved to the
    // system directory.
    EXPECT_EQ(std::u16string(path), u"C:\\WINDOWS\\system32\\UxTheme.dll");
    FreeLibrary(module);
  }
}

}  // namespace
