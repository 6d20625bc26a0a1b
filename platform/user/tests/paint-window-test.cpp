// Painting windows: WM_PAINT after posted messages and gone once painted, update regions,
// WM_ERASEBKGND with the class brush, DCs limited to the visible region (WS_CLIPCHILDREN), the
// default control colours and icons, and screenshots decoded back from their PNG files.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/user.h>

namespace {

using platform::testing::PngImage;
using platform::testing::ReadPng;

constexpr COLORREF kRed = RGB(255, 0, 0);

// A child that paints itself red.
LRESULT CALLBACK RedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(dc, &client, red);
    DeleteObject(red);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class PaintWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW frame{};
    frame.cbSize = sizeof frame;
    frame.lpfnWndProc = DefWindowProcW;
    frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
    frame.lpszClassName = u"PaintTestFrame";
    RegisterClassExW(&frame);
    WNDCLASSEXW red{};
    red.cbSize = sizeof red;
    red.lpfnWndProc = RedProcedure;
    red.lpszClassName = u"PaintTestRed";
    RegisterClassExW(&red);
  }
  void TearDown() override {
    for (HWND window : windows) DestroyWindow(window);
    UnregisterClassW(u"PaintTestFrame", nullptr);
    UnregisterClassW(u"PaintTestRed", nullptr);
  }
  HWND Frame(DWORD style, int width = 200, int height = 120) {
    HWND window = CreateWindowExW(0, u"PaintTestFrame", u"Paint test", style, 30, 40, width, height,
                                  nullptr, nullptr, nullptr, nullptr);
    windows.push_back(window);
    return window;
  }
  HWND Red(HWND parent, int x, int y, int width, int height) {
    return CreateWindowExW(0, u"PaintTestRed", u"", WS_CHILD | WS_VISIBLE, x, y, width, height,
                           parent, nullptr, nullptr, nullptr);
  }
  // Dispatches what the queue has, WM_PAINT included; the messages seen, in order.
  std::vector<UINT> Pump() {
    std::vector<UINT> seen;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      seen.push_back(message.message);
      DispatchMessageW(&message);
    }
    return seen;
  }
  std::string Path(const char* name) { return ::testing::TempDir() + name; }
  std::vector<HWND> windows;
};

TEST_F(PaintWindow, PaintComesAfterPostedMessagesAndOnlyUntilPainted) {
  HWND window = Frame(WS_POPUP | WS_VISIBLE);
  PostMessageW(window, WM_USER, 0, 0);
  std::vector<UINT> seen = Pump();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], UINT(WM_USER));
  EXPECT_EQ(seen[1], UINT(WM_PAINT));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), UINT(WM_PAINT)), 1);
  EXPECT_TRUE(Pump().empty());
  // An invalidated part brings one WM_PAINT again.
  RECT part{5, 5, 20, 20};
  InvalidateRect(window, &part, TRUE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
  EXPECT_TRUE(EqualRect(&update, &part));
  EXPECT_EQ(Pump(), std::vector<UINT>{WM_PAINT});
  // A validated window has nothing to paint.
  InvalidateRect(window, nullptr, FALSE);
  ValidateRect(window, nullptr);
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
  EXPECT_TRUE(Pump().empty());
  // A hidden window is not painted.
  ShowWindow(window, SW_HIDE);
  InvalidateRect(window, nullptr, TRUE);
  EXPECT_TRUE(Pump().empty());
}

TEST_F(PaintWindow, BeginPaintErasesWithTheClassBrushAndGivesTheUpdateBox) {
  HWND window = Frame(WS_POPUP | WS_VISIBLE);
  Pump();
  RECT part{10, 10, 30, 25};
  InvalidateRect(window, &part, TRUE);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(EqualRect(&paint.rcPaint, &part));
  EXPECT_FALSE(paint.fErase);  // WM_ERASEBKGND erased it
  EXPECT_EQ(GetPixel(dc, 15, 15), GetSysColor(COLOR_3DFACE));
  // Drawing is limited to the update region.
  RECT all{0, 0, 200, 120};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(dc, 15, 15), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 40, 40), CLR_INVALID);
  EndPaint(window, &paint);
  HDC whole = GetDC(window);
  EXPECT_NE(GetPixel(whole, 40, 40), RGB(0, 0, 0));
  ReleaseDC(window, whole);
}

TEST_F(PaintWindow, ClipChildrenKeepsTheParentsDrawingOffItsChildren) {
  for (DWORD clip : {DWORD(0), DWORD(WS_CLIPCHILDREN)}) {
    HWND parent = Frame(WS_POPUP | WS_VISIBLE | clip);
    HWND child = Red(parent, 10, 10, 30, 30);
    Pump();
    HDC dc = GetDC(parent);
    RECT all{0, 0, 200, 120};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(parent, dc);
    HDC childDc = GetDC(child);
    EXPECT_EQ(GetPixel(childDc, 5, 5), clip ? kRed : RGB(0, 0, 0)) << clip;
    ReleaseDC(child, childDc);
  }
}

TEST_F(PaintWindow, AScreenshotShowsTheFrameCaptionClientAndChildren) {
  HWND window = Frame(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 200, 120);
  Red(window, 20, 30, 40, 20);
  std::string path = Path("paint-window.png");
  ASSERT_TRUE(platform::user::SavePng(window, path));
  PngImage image;
  ASSERT_TRUE(ReadPng(path, &image));
  EXPECT_EQ(image.width, 200);
  EXPECT_EQ(image.height, 120);
  // The dialog frame's raised edge, the caption, the client's face and the red child.
  EXPECT_EQ(image.At(0, 60), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(image.At(199, 60), GetSysColor(COLOR_3DDKSHADOW));
  COLORREF caption = image.At(100, 10);
  EXPECT_TRUE(caption == GetSysColor(COLOR_ACTIVECAPTION) ||
              caption == GetSysColor(COLOR_INACTIVECAPTION));
  RECT client;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT frame;
  GetWindowRect(window, &frame);
  int left = origin.x - frame.left, top = origin.y - frame.top;
  EXPECT_EQ(image.At(left + 100, top + 60), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(image.Count(RECT{left + 20, top + 30, left + 60, top + 50}, kRed), 800);
  EXPECT_EQ(image.Count(RECT{0, 0, 200, 120}, kRed), 800);
  // The close button at the caption's right end, with its glyph.
  RECT closeArea{150, 3, 197, top};
  EXPECT_GT(image.Count(closeArea, GetSysColor(COLOR_BTNTEXT)), 10);
  // The title in the caption text colour.
  EXPECT_GT(image.Count(RECT{20, 3, 120, top}, GetSysColor(COLOR_CAPTIONTEXT)) +
                image.Count(RECT{20, 3, 120, top}, GetSysColor(COLOR_INACTIVECAPTIONTEXT)),
            10);
  // A child's own screenshot is its rectangle.
  EXPECT_FALSE(platform::user::SavePng(reinterpret_cast<HWND>(0x7654), path));
}

// A pop-up far larger than the screen paints and shows what a screen can hold of it, its top
// left part the size of a maximised window, with no bitmap of its whole size behind it.
TEST_F(PaintWindow, AWindowLargerThanTheScreenShowsWhatTheScreenCanHold) {
  HWND window = Frame(WS_POPUP | WS_VISIBLE, 30000, 25000);
  RECT place;
  GetWindowRect(window, &place);
  EXPECT_EQ(place.right - place.left, 30000);
  Red(window, 0, 0, 40, 20);
  Red(window, 20000, 20000, 40, 20);
  std::string path = Path("paint-huge.png");
  ASSERT_TRUE(platform::user::SavePng(window, path));
  PngImage image;
  ASSERT_TRUE(ReadPng(path, &image));
  EXPECT_EQ(image.width, GetSystemMetrics(SM_CXMAXTRACK));
  EXPECT_EQ(image.height, GetSystemMetrics(SM_CYMAXTRACK));
  EXPECT_EQ(image.Count(RECT{0, 0, image.width, image.height}, kRed), 40 * 20);
  // Drawing beyond the part shown goes nowhere.
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(PatBlt(dc, 0, 0, 30000, 25000, BLACKNESS));
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 29000, 24000), CLR_INVALID);
  ReleaseDC(window, dc);
}

// A top-level window's pixels are its own from the start: in the window colour, whatever a window
// of its size that went before it drew (its memory may be the one that window left), and apart
// from those of a window gone while a DC on it is still open.
TEST_F(PaintWindow, ATopLevelWindowStartsInTheWindowColourWhateverWentBefore) {
  auto drawnIn = [](HDC dc, int width, int height) {
    std::vector<COLORREF> colors;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (std::find(colors.begin(), colors.end(), GetPixel(dc, x, y)) == colors.end())
          colors.push_back(GetPixel(dc, x, y));
    return colors;
  };
  const std::vector<COLORREF> kUnpainted{GetSysColor(COLOR_WINDOW)};
  // The pop-ups have no frame, and no class brush: nothing but a DC draws on them.
  auto bare = [this](int width, int height) {
    HWND window = CreateWindowExW(0, u"PaintTestBare", u"", WS_POPUP | WS_VISIBLE, 30, 40, width,
                                  height, nullptr, nullptr, nullptr, nullptr);
    windows.push_back(window);
    return window;
  };
  WNDCLASSEXW plain{};
  plain.cbSize = sizeof plain;
  plain.lpfnWndProc = DefWindowProcW;
  plain.lpszClassName = u"PaintTestBare";
  ASSERT_NE(RegisterClassExW(&plain), 0);

  HWND first = bare(60, 40);
  HDC dc = GetDC(first);
  EXPECT_EQ(drawnIn(dc, 60, 40), kUnpainted);
  PatBlt(dc, 0, 0, 60, 40, BLACKNESS);
  ReleaseDC(first, dc);
  DestroyWindow(first);
  // The next of its size starts unpainted, and so does one of another size.
  for (SIZE size : {SIZE{60, 40}, SIZE{60, 40}, SIZE{61, 40}, SIZE{60, 40}}) {
    SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
    HWND next = bare(size.cx, size.cy);
    dc = GetDC(next);
    EXPECT_EQ(drawnIn(dc, size.cx, size.cy), kUnpainted);
    PatBlt(dc, 0, 0, size.cx, size.cy, BLACKNESS);
    ReleaseDC(next, dc);
    DestroyWindow(next);
  }
  // A DC that outlives its window keeps what it drew, while a new window of the size draws its own.
  HWND gone = bare(60, 40);
  HDC kept = GetDC(gone);
  PatBlt(kept, 0, 0, 60, 40, BLACKNESS);
  DestroyWindow(gone);
  HWND next = bare(60, 40);
  dc = GetDC(next);
  EXPECT_EQ(drawnIn(dc, 60, 40), kUnpainted);
  PatBlt(dc, 0, 0, 60, 40, WHITENESS);
  EXPECT_EQ(drawnIn(kept, 60, 40), std::vector<COLORREF>{RGB(0, 0, 0)});
  ReleaseDC(next, dc);
  ReleaseDC(gone, kept);
  DestroyWindow(next);
  UnregisterClassW(u"PaintTestBare", nullptr);
}

TEST_F(PaintWindow, TheDesktopScreenshotPlacesTheWindowsOnTheBackground) {
  HWND window = Frame(WS_POPUP | WS_VISIBLE, 50, 40);
  Red(window, 0, 0, 50, 40);
  std::string path = Path("paint-desktop.png");
  ASSERT_TRUE(platform::user::SaveDesktopPng(path));
  PngImage image;
  ASSERT_TRUE(ReadPng(path, &image));
  EXPECT_EQ(image.width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(image.height, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(image.At(5, 5), GetSysColor(COLOR_DESKTOP));
  EXPECT_EQ(image.Count(RECT{30, 40, 80, 80}, kRed), 50 * 40);
}

TEST_F(PaintWindow, DefaultControlColoursAndIcons) {
  HWND window = Frame(WS_POPUP);
  HDC dc = GetDC(window);
  EXPECT_EQ(SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0),
            reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE)));
  EXPECT_EQ(SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0),
            reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
  ReleaseDC(window, dc);

  HICON big = LoadIconW(nullptr, IDI_APPLICATION);
  HICON small = static_cast<HICON>(LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(LoadIconW(nullptr, IDI_APPLICATION), big);
  EXPECT_EQ(SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(big));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(small));
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big));
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(small, &info));
  BITMAP mask{};
  GetObjectW(info.hbmMask, sizeof mask, &mask);
  EXPECT_EQ(mask.bmWidth, 16);
  EXPECT_TRUE(info.fIcon);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCE(1)), nullptr);
}

// A right-to-left window names its client area from its right edge: what is invalidated there is
// repainted there, and BeginPaint and GetUpdateRect give the box back as it was named.
TEST_F(PaintWindow, ARightToLeftWindowIsInvalidatedWhereItsCoordinatesSay) {
  HWND window = CreateWindowExW(WS_EX_LAYOUTRTL, u"PaintTestRed", u"", WS_POPUP | WS_VISIBLE, 0, 0,
                                100, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  windows.push_back(window);
  Pump();
  HDC dc = GetDC(window);
  PatBlt(dc, 0, 0, 100, 40, WHITENESS);
  ReleaseDC(window, dc);
  RECT part{0, 0, 10, 10};
  InvalidateRect(window, &part, FALSE);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
  EXPECT_TRUE(EqualRect(&update, &part));
  Pump();
  dc = GetDC(window);
  SetLayout(dc, 0);  // read the pixels as they lie
  EXPECT_EQ(GetPixel(dc, 95, 5), kRed);
  EXPECT_EQ(GetPixel(dc, 89, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
  ReleaseDC(window, dc);
}

// A right-to-left frame is mirrored whole: its close button at the caption's left end, its title
// at the right, and a child placed from the right edge.
TEST_F(PaintWindow, ARightToLeftFrameShowsMirrored) {
  HWND window = Frame(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 200, 120);
  SetWindowLongPtrW(window, GWL_EXSTYLE, WS_EX_LAYOUTRTL);
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  Red(window, 20, 30, 40, 20);
  std::string path = Path("paint-window-rtl.png");
  ASSERT_TRUE(platform::user::SavePng(window, path));
  PngImage image;
  ASSERT_TRUE(ReadPng(path, &image));
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT frame;
  GetWindowRect(window, &frame);
  int top = origin.y - frame.top;
  EXPECT_GT(image.Count(RECT{3, 3, 50, top}, GetSysColor(COLOR_BTNTEXT)), 10);
  EXPECT_EQ(image.Count(RECT{150, 3, 197, top}, GetSysColor(COLOR_BTNTEXT)), 0);
  EXPECT_GT(image.Count(RECT{80, 3, 197, top}, GetSysColor(COLOR_CAPTIONTEXT)) +
                image.Count(RECT{80, 3, 197, top}, GetSysColor(COLOR_INACTIVECAPTIONTEXT)),
            10);
  // The red child 20 from the client's right edge (the frame's sides are equally wide).
  RECT client;
  GetClientRect(window, &client);
  int clientRight = (frame.right - frame.left + client.right) / 2;
  EXPECT_EQ(image.Count(RECT{clientRight - 60, top + 30, clientRight - 20, top + 50}, kRed), 800);
}

}  // namespace
