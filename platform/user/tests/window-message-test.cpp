// Queues: sending on the window's thread and from another one, posted and thread messages,
// WM_QUIT, the filters of GetMessageW and PeekMessageW, the order of what a queue hands out, the
// virtual clock's timers and broadcasting.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include <platform/user.h>

#include "platform/user/tests/message-log.h"

namespace {

using user_test::MessageLog;

TEST(WindowMessage, SendingOnTheWindowThreadIsACall) {
  MessageLog log;
  log.Answer(WM_USER, [](HWND, WPARAM wParam, LPARAM lParam) -> LRESULT {
    EXPECT_FALSE(InSendMessage());
    return LRESULT(wParam + lParam);
  });
  HWND window = log.Create(WS_POPUP);
  EXPECT_EQ(SendMessageW(window, WM_USER, 2, 3), 5);
  EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(0x4321), WM_USER, 2, 3), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(WindowMessage, PostedMessagesAreDispatchedInOrderAndQuitEndsTheLoop) {
  MessageLog log;
  HWND window = log.Create(WS_POPUP);
  log.Clear();
  PostMessageW(window, WM_USER + 1, 1, 0);
  PostThreadMessageW(GetCurrentThreadId(), WM_USER + 2, 2, 0);
  PostMessageW(window, WM_USER + 3, 3, 0);
  PostQuitMessage(7);
  std::vector<UINT> seen;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0)) {
    seen.push_back(message.message);
    DispatchMessageW(&message);
  }
  EXPECT_EQ(message.message, UINT(WM_QUIT));
  EXPECT_EQ(message.wParam, WPARAM(7));
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  EXPECT_EQ(log.Messages(window), (std::vector<UINT>{WM_USER + 1, WM_USER + 3}));
}

TEST(WindowMessage, FiltersChooseByWindowAndRangeAndPeekCanLeaveTheMessage) {
  MessageLog log;
  HWND a = log.Create(WS_POPUP);
  HWND child = log.Create(WS_CHILD, a);
  HWND b = log.Create(WS_POPUP);
  PostMessageW(b, WM_USER, 0, 0);
  PostMessageW(child, WM_USER + 5, 0, 0);
  PostThreadMessageW(GetCurrentThreadId(), WM_USER + 6, 0, 0);
  MSG message;
  // A window's filter takes its children's messages too.
  ASSERT_TRUE(PeekMessageW(&message, a, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.hwnd, child);
  ASSERT_TRUE(PeekMessageW(&message, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, UINT(WM_USER + 5));
  EXPECT_FALSE(PeekMessageW(&message, a, 0, 0, PM_REMOVE));
  // -1: thread messages alone.
  ASSERT_TRUE(PeekMessageW(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, UINT(WM_USER + 6));
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_USER + 1, WM_USER + 10, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(message.hwnd, b);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetMessageW(&message, reinterpret_cast<HWND>(0x4444), 0, 0), -1);
}

}  // namespace
