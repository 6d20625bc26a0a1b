// The caret: drawn by inverting the window's pixels, blinking only as the virtual clock moves,
// hidden and shown in counts, moved, kept right over a repaint, and refused without a caret.
#include <gtest/gtest.h>
#include <windows.h>

#include <platform/user.h>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class Caret : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW white{};
    white.cbSize = sizeof white;
    white.lpfnWndProc = DefWindowProcW;
    white.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    white.lpszClassName = u"CaretTestWhite";
    RegisterClassExW(&white);
    window = CreateWindowExW(0, u"CaretTestWhite", u"", WS_POPUP | WS_VISIBLE, 20, 20, 100, 60,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    UpdateWindow(window);
    blink = GetCaretBlinkTime();
  }
  void TearDown() override {
    DestroyCaret();
    SetCaretBlinkTime(blink);
    DestroyWindow(window);
    UnregisterClassW(u"CaretTestWhite", nullptr);
  }
  // The clock moves and the thread looks at its queue.
  void Advance(DWORD milliseconds) {
    platform::user::AdvanceClock(milliseconds);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  COLORREF At(int x, int y) {
    HDC dc = GetDC(window);
    COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return color;
  }
  // Whether the 2 x 10 caret at (x, y) is on the window: its corners inverted, its sides not.
  bool ShownAt(int x, int y) {
    bool inverted = At(x, y) == kBlack && At(x + 1, y + 9) == kBlack;
    EXPECT_EQ(At(x + 2, y), kWhite);
    EXPECT_EQ(At(x, y + 10), kWhite);
    return inverted;
  }
  HWND window = nullptr;
  UINT blink = 0;
};

TEST_F(Caret, BlinksOnlyAsTheVirtualClockMoves) {
  ASSERT_TRUE(CreateCaret(window, nullptr, 2, 10));
  ASSERT_TRUE(SetCaretPos(5, 6));
  EXPECT_FALSE(ShownAt(5, 6));  // made hidden
  ASSERT_TRUE(ShowCaret(window));
  EXPECT_TRUE(ShownAt(5, 6));
  UINT period = GetCaretBlinkTime();
  ASSERT_GT(period, 0u);
  Advance(period - 1);
  EXPECT_TRUE(ShownAt(5, 6));
  Advance(1);
  EXPECT_FALSE(ShownAt(5, 6));
  Advance(period);
  EXPECT_TRUE(ShownAt(5, 6));
  // A long step lands in the half it reaches, whatever it passed.
  Advance(period * 3);
  EXPECT_FALSE(ShownAt(5, 6));
  // A move shows it at once at its new place and starts its blink again.
  ASSERT_TRUE(SetCaretPos(40, 20));
  EXPECT_TRUE(ShownAt(40, 20));
  EXPECT_FALSE(ShownAt(5, 6));
  POINT place{};
  ASSERT_TRUE(GetCaretPos(&place));
  EXPECT_EQ(place.x, 40);
  EXPECT_EQ(place.y, 20);
  Advance(period - 1);
  EXPECT_TRUE(ShownAt(40, 20));
  // SetCaretBlinkTime changes the rhythm.
  ASSERT_TRUE(SetCaretBlinkTime(100));
  EXPECT_EQ(GetCaretBlinkTime(), 100u);
  ASSERT_TRUE(SetCaretPos(41, 20));
  Advance(100);
  EXPECT_FALSE(ShownAt(41, 20));
  ASSERT_TRUE(DestroyCaret());
  EXPECT_FALSE(ShownAt(41, 20));
  EXPECT_FALSE(GetCaretPos(&place));
}

TEST_F(Caret, HidesAndShowsInCountsAndSurvivesARepaint) {
  ASSERT_TRUE(CreateCaret(window, nullptr, 2, 10));
  ASSERT_TRUE(SetCaretPos(10, 10));
  ASSERT_TRUE(ShowCaret(window));
  ASSERT_TRUE(HideCaret(window));
  ASSERT_TRUE(HideCaret(nullptr));  // null: the thread's caret, whichever window has it
  EXPECT_FALSE(ShownAt(10, 10));
  ASSERT_TRUE(ShowCaret(window));
  EXPECT_FALSE(ShownAt(10, 10));  // hidden twice, shown once
  ASSERT_TRUE(ShowCaret(window));
  EXPECT_TRUE(ShownAt(10, 10));
  // The window repainted under it: the caret is taken off, painted over and put back.
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  EXPECT_TRUE(ShownAt(10, 10));
  RECT part{0, 0, 11, 30};  // half the caret
  InvalidateRect(window, &part, TRUE);
  UpdateWindow(window);
  EXPECT_TRUE(ShownAt(10, 10));
}

TEST_F(Caret, ABitmapCaretInvertsWithItsBitsAndTakesItsSize) {
  // 8 x 4, its left half set: only those pixels invert.
  static const WORD kBits[4] = {0x00F0, 0x00F0, 0x00F0, 0x00F0};  // rows of one byte, padded
  HBITMAP shape = CreateBitmap(8, 4, 1, 1, kBits);
  ASSERT_TRUE(CreateCaret(window, shape, 50, 50));
  ASSERT_TRUE(SetCaretPos(20, 30));
  ASSERT_TRUE(ShowCaret(window));
  EXPECT_EQ(At(20, 30), kBlack);
  EXPECT_EQ(At(23, 33), kBlack);
  EXPECT_EQ(At(24, 30), kWhite);
  EXPECT_EQ(At(20, 34), kWhite);
  ASSERT_TRUE(DestroyCaret());
  EXPECT_EQ(At(20, 30), kWhite);
  DeleteObject(shape);
}

TEST_F(Caret, CallsWithoutTheCaretFail) {
  POINT place{};
  EXPECT_FALSE(ShowCaret(window));
  EXPECT_FALSE(HideCaret(nullptr));
  EXPECT_FALSE(SetCaretPos(1, 1));
  EXPECT_FALSE(GetCaretPos(&place));
  EXPECT_FALSE(DestroyCaret());
  EXPECT_FALSE(CreateCaret(nullptr, nullptr, 1, 1));
  // Another window cannot show or hide this window's caret.
  HWND other = CreateWindowExW(0, u"CaretTestWhite", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(CreateCaret(window, nullptr, 1, 1));
  EXPECT_FALSE(ShowCaret(other));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(HideCaret(other));
  // A window of another thread cannot take it.
  DWORD taken = TRUE;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        auto* target = static_cast<HWND*>(parameter);
        return CreateCaret(*target, nullptr, 1, 1);
      },
      &window, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  GetExitCodeThread(thread, &taken);
  CloseHandle(thread);
  EXPECT_EQ(taken, static_cast<DWORD>(FALSE));
  DestroyWindow(other);
}

}  // namespace
