// Places, sizes and states: SetWindowPos's messages, frames and client areas, deferred
// positions, mapping of points (mirrored parents too), hit testing, minimised windows and
// default positions.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/user/tests/message-log.h"
#include "user/user-private.h"

// Rectangles compare and print in the tests' expectations.
bool operator==(const RECT& a, const RECT& b) {
  // All four edges have to match. Both operators stand outside the unnamed namespace, beside RECT,
  // because gtest's templates find them by argument-dependent lookup in the namespace where RECT
  // is declared.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

using user_test::LoggedMessage;
using user_test::MessageLog;

// The result is in screen coordinates, for child windows too. The call's own result is not
// checked, so r starts zeroed rather than indeterminate.
RECT WindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}
RECT ClientRect(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return r;
}

TEST(WindowPosition, SetWindowPosAnnouncesTheChangeAndSendsMoveAndSize) {
  MessageLog log;
  HWND window = log.Create(WS_POPUP, nullptr, 10, 20, 100, 50);
  log.Clear();
  ASSERT_TRUE(SetWindowPos(window, nullptr, 30, 40, 120, 60, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_EQ(log.Messages(window), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE,
                                                     WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  // WM_MOVE carries the client area's origin and WM_SIZE the client area's size. This pop-up has
  // no frame, so both equal the window's own numbers.
  EXPECT_EQ(log.Of(WM_MOVE)[0].lParam, MAKELPARAM(30, 40));
  EXPECT_EQ(log.Of(WM_SIZE)[0].lParam, MAKELPARAM(120, 60));
  EXPECT_EQ(WindowRect(window), (RECT{30, 40, 150, 100}));
  // A move alone: no WM_NCCALCSIZE and no WM_SIZE.
  log.Clear();
  // The size repeats the 120 x 60 the window already has, so only the position counts as changed.
  MoveWindow(window, 0, 0, 120, 60, FALSE);
  EXPECT_EQ(log.Messages(window),
            (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}));
  // WM_WINDOWPOSCHANGING may change where the window goes.
  log.Answer(WM_WINDOWPOSCHANGING, [](HWND, WPARAM, LPARAM lParam) -> LRESULT {
    // The lParam points at the WINDOWPOS that is about to be applied, so writing to it replaces
    // the 200 asked for below. The right edge becomes 5 + 77 = 82, while the untouched height
    // gives 5 + 60 = 65.
    reinterpret_cast<WINDOWPOS*>(lParam)->cx = 77;
    return 0;
  });
  MoveWindow(window, 5, 5, 200, 60, FALSE);
  EXPECT_EQ(WindowRect(window), (RECT{5, 5, 82, 65}));
}

TEST(WindowPosition, ClientAreaIsInsideTheFrameCaptionAndScrollBars) {
  MessageLog log;
  struct Case {
    DWORD style, exStyle;
    RECT client;  // for a 200 x 100 window
  };
  // Each client size is 200 x 100 less what surrounds it. A thin border takes 1 on each side; the
  // sizing frame leaves 200 - 2*4 = 192 by 100 - 2*4 - 19 = 73; the fixed frame with a small
  // caption leaves 100 - 2*3 - 16 = 78 in height; a client edge takes 2 on each side; a scroll bar
  // takes 16 from one dimension.
  const Case cases[] = {
      {WS_POPUP, 0, {0, 0, 200, 100}},
      {WS_POPUP | WS_BORDER, 0, {0, 0, 198, 98}},
      {WS_OVERLAPPEDWINDOW, 0, {0, 0, 192, 73}},  // sizing frame 4, caption 19
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, {0, 0, 194, 75}},  // frame 3
      {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {0, 0, 194, 78}},  // small caption 16
      {WS_POPUP, WS_EX_CLIENTEDGE, {0, 0, 196, 96}},
      {WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, {0, 0, 184, 84}},
  };
  for (const Case& c : cases) {
    HWND window = log.Create(c.style, nullptr, 0, 0, 200, 100, 0, c.exStyle);
    EXPECT_EQ(ClientRect(window), c.client) << std::hex << c.style << " " << c.exStyle;
    // AdjustWindowRectEx gives back the window for the client area.
    RECT adjusted = c.client;
    DWORD style = c.style;
    AdjustWindowRectEx(&adjusted, style, FALSE, c.exStyle);
    // The rectangle grows outwards from a client origin of 0,0, so its left and top turn negative:
    // {0,0,192,73} becomes {-4,-23,196,77}. That is why widths and heights are compared, not
    // edges.
    EXPECT_EQ(adjusted.right - adjusted.left, 200);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 100);
    DestroyWindow(window);
  }
}

TEST(WindowPosition, DeferredPositionsTakeEffectAtTheEnd) {
  MessageLog log;
  // The parent sits at 0,0 without a frame, so the children's parent coordinates and screen
  // coordinates are the same numbers in this test.
  HWND parent = log.Create(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 300, 300);
  HWND a = log.Create(WS_CHILD | WS_VISIBLE, parent, 0, 0, 10, 10);
  HWND b = log.Create(WS_CHILD | WS_VISIBLE, parent, 20, 0, 10, 10);
  HDWP positions = BeginDeferWindowPos(2);
  // Each call returns the handle to use next, which may differ from the one passed in, so it has
  // to be assigned back. SWP_NOSIZE and SWP_NOMOVE make the zeros in these two calls ignored
  // rather than applied.
  positions = DeferWindowPos(positions, a, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  positions = DeferWindowPos(positions, b, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_NE(positions, nullptr);
  // Queueing alone moves nothing: both windows are still where they were created.
  EXPECT_EQ(WindowRect(a), (RECT{0, 0, 10, 10}));
  EXPECT_EQ(WindowRect(b), (RECT{20, 0, 30, 10}));
  log.Clear();
  EXPECT_TRUE(EndDeferWindowPos(positions));
  EXPECT_EQ(WindowRect(a), (RECT{100, 100, 110, 110}));
  EXPECT_EQ(WindowRect(b), (RECT{20, 0, 70, 50}));
  EXPECT_EQ(log.Of(WM_WINDOWPOSCHANGED).size(), 2u);
  EXPECT_FALSE(EndDeferWindowPos(positions));  // ended once
  // A window that is not there ends the set.
  positions = BeginDeferWindowPos(1);
  // The result is compared but not assigned, so positions still holds the old handle. The check
  // after it shows that the failed call made that handle unusable too.
  EXPECT_EQ(DeferWindowPos(positions, reinterpret_cast<HWND>(0x7777), nullptr, 0, 0, 0, 0, 0),
            nullptr);
  EXPECT_FALSE(EndDeferWindowPos(positions));
}

TEST(WindowPosition, PointsMapThroughParentsAndMirroredParentsPlaceFromTheRight) {
  MessageLog log;
  HWND top = log.Create(WS_POPUP | WS_BORDER, nullptr, 100, 50, 202, 102);  // client at 101, 51
  HWND child = log.Create(WS_CHILD, top, 10, 20, 50, 30);
  // The child's client origin on the screen is 101 + 10 = 111 and 51 + 20 = 71, so {1, 2} lands at
  // 112, 73. Going back through the top window subtracts only 101 and 51, which leaves 11, 22.
  POINT p{1, 2};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 112);
  EXPECT_EQ(p.y, 73);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 22);
  POINT points[2] = {{0, 0}, {5, 5}};
  // The return value packs the shift that was added to each point, horizontal in the low word and
  // vertical in the high word.
  EXPECT_EQ(MapWindowPoints(child, top, points, 2), MAKELONG(10, 20));
  EXPECT_EQ(points[1].x, 15);

  HWND mirrored = log.Create(WS_POPUP, nullptr, 100, 50, 200, 100, 0, WS_EX_LAYOUTRTL);
  // The mirrored parent covers x 100 to 300, so the child's right edge is 300 - 10 = 290 and its
  // left edge 290 - 50 = 240. No extended style is passed here; the child takes WS_EX_LAYOUTRTL
  // from its parent.
  HWND inside = log.Create(WS_CHILD, mirrored, 10, 20, 50, 30);
  EXPECT_EQ(GetWindowLongPtrW(inside, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, WS_EX_LAYOUTRTL);
  // x = 10 from the parent's right edge.
  EXPECT_EQ(WindowRect(inside), (RECT{240, 70, 290, 100}));
  RECT r{0, 0, 5, 5};
  // A count of 2 makes the call treat the points as one rectangle. In the mirrored child, x 0 maps
  // to 290 and x 5 to 285, and the two are swapped so that left stays below right.
  MapWindowPoints(inside, nullptr, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r, (RECT{285, 70, 290, 75}));
  // Changing the layout later moves the children with it.
  SetWindowLongPtrW(mirrored, GWL_EXSTYLE, 0);
  // The same stored x of 10 now counts from the parent's left edge: 100 + 10 = 110.
  EXPECT_EQ(WindowRect(inside), (RECT{110, 70, 160, 100}));
}

TEST(WindowHitTest, FindsTheDeepestEnabledWindowThatIsNotTransparent) {
  MessageLog log;
  HWND top = log.Create(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 300, 200);
  HWND panel = log.Create(WS_CHILD | WS_VISIBLE, top, 10, 10, 100, 100);
  HWND button = log.Create(WS_CHILD | WS_VISIBLE, panel, 10, 10, 20, 20);
  HWND label = log.Create(WS_CHILD | WS_VISIBLE, top, 150, 10, 50, 20);
  HWND disabled = log.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, top, 150, 50, 50, 20);
  // The answer serves every window of the log, so all but the label have to be passed on to
  // DefWindowProcW to get their normal hit test.
  log.Answer(WM_NCHITTEST, [label](HWND window, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (window == label) return HTTRANSPARENT;
    return DefWindowProcW(window, WM_NCHITTEST, wParam, lParam);
  });
  // On the screen the panel covers 10 to 110 and the button 20 to 40 in both directions, so 25,25
  // reaches the button and 15,15 stops at the panel.
  EXPECT_EQ(WindowFromPoint(POINT{25, 25}), button);
  EXPECT_EQ(WindowFromPoint(POINT{15, 15}), panel);
  EXPECT_EQ(WindowFromPoint(POINT{160, 15}), top);  // the label lets the click through
  EXPECT_EQ(WindowFromPoint(POINT{160, 55}), top);  // a disabled control's parent takes it
  EXPECT_EQ(WindowFromPoint(POINT{400, 400}), nullptr);
  // This call looks at direct children alone, so it gives the panel where WindowFromPoint went
  // down to the button.
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{25, 25}), panel);
  // With the disabled child skipped, the point is still inside the parent's client area, so the
  // parent itself is returned. Null is for points outside that area, as with -5 below.
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{160, 55}, CWP_SKIPDISABLED), top);
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{160, 55}, CWP_ALL), disabled);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{-5, 5}), nullptr);
}

TEST(WindowHitTest, TheFrameAnswersWithItsParts) {
  MessageLog log;
  // The window stands at 0,0, so the screen coordinates that WM_NCHITTEST carries equal offsets
  // within the window. The close button ends at 200 - 3 - 2 = 195 and starts at 179; x 190 falls
  // in it, while x 172 falls in the help button to its left.
  HWND window = log.Create(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, nullptr, 0, 0, 200, 100,
                           0, WS_EX_DLGMODALFRAME | WS_EX_CONTEXTHELP);
  struct Case {
    POINT point;
    LRESULT answer;
  };
  // A fixed frame of 3, a caption from y 3 to 21, buttons 16 x 14 two pixels in.
  const Case cases[] = {
      {{1, 50}, HTBORDER}, {{100, 10}, HTCAPTION}, {{190, 10}, HTCLOSE},
      {{172, 10}, HTHELP}, {{100, 60}, HTCLIENT},  {{300, 10}, HTNOWHERE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(c.point.x, c.point.y)), c.answer)
        << c.point.x << "," << c.point.y;
}

TEST(WindowState, RestoringAMinimisedWindowAsksItFirst) {
  MessageLog log;
  HWND window = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 10, 10, 300, 200);
  ShowWindow(window, SW_SHOWMINNOACTIVE);
  EXPECT_TRUE(IsIconic(window));
  // The log has not been cleared since creation, so the newest WM_SIZE is the one to look at.
  EXPECT_EQ(log.Of(WM_SIZE).back().wParam, WPARAM(SIZE_MINIMIZED));
  // Answering 0 to WM_QUERYOPEN refuses the restore, and the window stays minimised. The later
  // answer of 1 replaces this one and lets it through.
  log.Answer(WM_QUERYOPEN, [](HWND, WPARAM, LPARAM) -> LRESULT { return 0; });
  ShowWindow(window, SW_RESTORE);
  EXPECT_TRUE(IsIconic(window));
  EXPECT_EQ(log.Of(WM_QUERYOPEN).size(), 1u);
  log.Answer(WM_QUERYOPEN, [](HWND, WPARAM, LPARAM) -> LRESULT { return 1; });
  ShowWindow(window, SW_RESTORE);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(WindowRect(window), (RECT{10, 10, 310, 210}));
  EXPECT_EQ(log.Of(WM_SIZE).back().wParam, WPARAM(SIZE_RESTORED));
  // Showing a window that is not minimised asks nothing.
  ShowWindow(window, SW_RESTORE);
  // The count is still the two from before, one refused and one granted.
  EXPECT_EQ(log.Of(WM_QUERYOPEN).size(), 2u);
}

TEST(WindowState, ShowWindowSaysWhetherTheWindowWasVisible) {
  MessageLog log;
  HWND window = log.Create(WS_POPUP);
  // The return value tells the earlier visibility, not success, so a first successful show gives
  // FALSE.
  EXPECT_FALSE(ShowWindow(window, SW_SHOWNA));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(log.Of(WM_SHOWWINDOW).at(0).wParam, WPARAM(TRUE));
  EXPECT_TRUE(ShowWindow(window, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_FALSE(ShowWindow(window, SW_HIDE));
  HWND child = log.Create(WS_CHILD | WS_VISIBLE, window);
  // The child has WS_VISIBLE itself, but IsWindowVisible also requires every ancestor to be
  // visible.
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  // Showing a child keeps its place among its siblings.
  HWND second = log.Create(WS_CHILD, window);
  ShowWindow(second, SW_SHOW);
  ShowWindow(second, SW_SHOWNORMAL);
  // Children are listed in creation order here, so an unchanged order means that neither show
  // command raised the second one.
  EXPECT_EQ(GetWindow(window, GW_CHILD), child);
  EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), second);
}

TEST(WindowPosition, OverlappedWindowsAtTheDefaultPositionCascade) {
  MessageLog log;
  HWND first = CreateWindowExW(0, MessageLog::kClassName, u"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               nullptr, nullptr);
  // CW_USEDEFAULT in x is enough to ask for the default place. The explicit 300 x 200 is kept, and
  // the window still takes the next step of the cascade.
  HWND second = CreateWindowExW(0, MessageLog::kClassName, u"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  // The default applies to overlapped windows; for a pop-up the same values come out as zero
  // position and zero size.
  HWND popup = CreateWindowExW(0, MessageLog::kClassName, u"", WS_POPUP, CW_USEDEFAULT, 0,
                               CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
  RECT a = WindowRect(first), b = WindowRect(second);
  EXPECT_EQ(a.right - a.left, 768);
  EXPECT_EQ(a.bottom - a.top, 576);
  // Comparing the two windows with each other keeps the test independent of where the cascade
  // currently stands.
  EXPECT_EQ(b.left - a.left, 26);
  EXPECT_EQ(b.top - a.top, 26);
  EXPECT_EQ(b.right - b.left, 300);
  EXPECT_EQ(WindowRect(popup), (RECT{0, 0, 0, 0}));
  // These windows were made directly with CreateWindowExW, not through log.Create, so the test
  // destroys them itself.
  for (HWND window : {first, second, popup}) DestroyWindow(window);
}

TEST(WindowFocus, SetFocusActivatesTheTopLevelWindowAndMovesTheFocus) {
  MessageLog log;
  HWND top = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND a = log.Create(WS_CHILD | WS_VISIBLE, top);
  HWND b = log.Create(WS_CHILD | WS_VISIBLE, top);
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(GetForegroundWindow(), top);
  EXPECT_EQ(GetFocus(), top);
  log.Clear();
  // SetFocus returns the window that had the focus before.
  EXPECT_EQ(SetFocus(a), top);
  EXPECT_EQ(SetFocus(b), a);
  std::vector<LoggedMessage> changes;
  for (const auto& entry : log.Entries())
    if (entry.message == WM_KILLFOCUS || entry.message == WM_SETFOCUS) changes.push_back(entry);
  // Two focus changes give two messages each: WM_KILLFOCUS to the loser, naming the gainer in
  // wParam, then WM_SETFOCUS to the gainer, naming the loser.
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[0].window, top);
  EXPECT_EQ(changes[0].wParam, reinterpret_cast<WPARAM>(a));
  EXPECT_EQ(changes[1].window, a);
  EXPECT_EQ(changes[1].wParam, reinterpret_cast<WPARAM>(top));
  EXPECT_EQ(changes[2].window, a);
  EXPECT_EQ(changes[3].window, b);
  EXPECT_EQ(GetFocus(), b);

  // A second top-level window takes the activation, and gives it back when it goes.
  HWND other = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, top);
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(GetFocus(), other);
  auto deactivations = log.Of(WM_ACTIVATE);
  // The newest WM_ACTIVATE is the new window's activation, so the one before it is the old window
  // being told that it is inactive.
  EXPECT_EQ(LOWORD(deactivations[deactivations.size() - 2].wParam), WA_INACTIVE);
  DestroyWindow(other);
  EXPECT_EQ(GetActiveWindow(), top);
  // After the other window goes, the focus is on the top-level window itself, not on b, which held
  // it earlier. Passing null then leaves no window with the focus.
  EXPECT_EQ(SetFocus(nullptr), top);
  EXPECT_EQ(GetFocus(), nullptr);
}

}  // namespace

namespace {

using user_test::MessageLog;

TEST(WindowHitTest, AMirroredWindowsChildrenAreFoundFromItsRightEdge) {
  MessageLog log;
  HWND top = log.Create(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 300, 200, 0, WS_EX_LAYOUTRTL);
  // Counted from the right edge at 300, the child covers x 240 to 290. Screen x 20, where an
  // unmirrored child would be, therefore belongs to the parent.
  HWND child = log.Create(WS_CHILD | WS_VISIBLE, top, 10, 10, 50, 20);
  EXPECT_EQ(WindowFromPoint(POINT{280, 15}), child);
  EXPECT_EQ(WindowFromPoint(POINT{20, 15}), top);
  // A click at client x 5 from the right arrives as x 5.
  POINT p{294, 15};
  ScreenToClient(top, &p);
  // The mirrored client x is the distance from the right edge: 300 - 294 = 6.
  EXPECT_EQ(p.x, 6);
  // This point is already in mirrored client coordinates, so 15 lies within the child's 10 to 60.
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 15}), child);
}

}  // namespace

namespace {

using user_test::MessageLog;

TEST(WindowPosition, AMenuBarTakesItsHeightFromTheClientArea) {
  MessageLog log;
  HWND window = log.Create(WS_OVERLAPPEDWINDOW, nullptr, 0, 0, 200, 100);
  HWND child = log.Create(WS_CHILD, window);
  // An invented handle is enough, as the test compares the value it gets back and measures the
  // bar's fixed height.
  HMENU menu = reinterpret_cast<HMENU>(0x1234);
  EXPECT_EQ(ClientRect(window), (RECT{0, 0, 192, 73}));
  log.Clear();
  EXPECT_TRUE(platform::user::SetWindowMenuBar(window, menu));
  EXPECT_EQ(platform::user::WindowMenuBar(window), menu);
  // The bar takes 19 from the height: 73 - 19 = 54. The resulting WM_SIZE reports this new client
  // size.
  EXPECT_EQ(ClientRect(window), (RECT{0, 0, 192, 54}));
  EXPECT_EQ(log.Of(WM_SIZE).at(0).lParam, MAKELPARAM(192, 54));
  EXPECT_FALSE(platform::user::SetWindowMenuBar(child, menu));
  EXPECT_EQ(platform::user::WindowMenuBar(child), nullptr);
  RECT adjusted{0, 0, 192, 54};
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, TRUE, 0);
  // The top is frame, caption and bar together, 4 + 19 + 19 = 42, and the bottom is 54 + 4 = 58,
  // so the height is 100 again.
  EXPECT_EQ(adjusted, (RECT{-4, -42, 196, 58}));
}

TEST(WindowPosition, AWindowWithAFrameIsAskedForItsSizesAndKeptWithinThem) {
  MessageLog log;
  // The answer has to be in place before the window is created, because creation already sends
  // this message. The expectations inside run again at each later query.
  log.Answer(WM_GETMINMAXINFO, [](HWND, WPARAM, LPARAM lParam) -> LRESULT {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    // The defaults: the desktop and the frame beyond it, the system's tracking sizes.
    EXPECT_EQ(info->ptMaxPosition.x, -4);
    EXPECT_EQ(info->ptMaxSize.x, 1024 + 8);
    EXPECT_EQ(info->ptMinTrackSize.x, GetSystemMetrics(SM_CXMINTRACK));
    EXPECT_EQ(info->ptMaxTrackSize.y, GetSystemMetrics(SM_CYMAXTRACK));
    info->ptMinTrackSize = POINT{150, 80};
    info->ptMaxTrackSize = POINT{300, 200};
    info->ptMaxPosition = POINT{5, 6};
    info->ptMaxSize = POINT{250, 150};
    return 0;
  });
  HWND window = log.Create(WS_OVERLAPPEDWINDOW, nullptr, 10, 20, 100, 50);
  // Asked first of all, before WM_NCCREATE.
  ASSERT_FALSE(log.Entries().empty());
  EXPECT_EQ(log.Entries()[0].message, UINT(WM_GETMINMAXINFO));
  EXPECT_EQ(log.Entries()[1].message, UINT(WM_NCCREATE));
  // The 100 x 50 asked for is below the minimum, so the window is created at 150 x 80: 10 + 150 =
  // 160 and 20 + 80 = 100.
  EXPECT_EQ(WindowRect(window), (RECT{10, 20, 160, 100}));

  struct Case {
    int width, height;
    RECT expected;
  };
  const Case cases[] = {
      {1000, 1000, {10, 20, 310, 220}},  // the largest tracking size
      {10, 10, {10, 20, 160, 100}},      // the smallest
      {200, 120, {10, 20, 210, 140}},    // within: as asked
  };
  for (const Case& c : cases) {
    // Clearing on each round makes index 1 below mean the second message of this one SetWindowPos
    // call.
    log.Clear();
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, c.width, c.height,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(WindowRect(window), c.expected) << c.width << "x" << c.height;
    EXPECT_EQ(log.Messages(window).at(1), UINT(WM_GETMINMAXINFO));  // from WM_WINDOWPOSCHANGING
  }
  // Each dimension is limited on its own: 5000 comes down to 300 while 5 goes up to 80.
  ASSERT_TRUE(MoveWindow(window, 30, 40, 5000, 5, FALSE));
  EXPECT_EQ(WindowRect(window), (RECT{30, 40, 330, 120}));
  // A move alone asks nothing.
  log.Clear();
  SetWindowPos(window, nullptr, 1, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(log.Of(WM_GETMINMAXINFO).empty());
  // Maximised: where and how large the window said.
  ShowWindow(window, SW_SHOWMAXIMIZED);
  // The answered position and size are used instead of the desktop defaults: 5 + 250 = 255 and 6 +
  // 150 = 156.
  EXPECT_EQ(WindowRect(window), (RECT{5, 6, 255, 156}));

  // A pop-up without a sizing frame is not asked and takes any size.
  log.Clear();
  // The log was cleared before the creation, so the final check covers both creating and resizing
  // the pop-up.
  HWND popup = log.Create(WS_POPUP, nullptr, 0, 0, 20, 10);
  SetWindowPos(popup, nullptr, 0, 0, 5000, 3, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(WindowRect(popup), (RECT{0, 0, 5000, 3}));
  EXPECT_TRUE(log.Of(WM_GETMINMAXINFO).empty());
}

}  // namespace
