// Windows of the root's other processes: found by class and title after this process's own, the
// same handle each time, sent messages without pointers that their own thread answers (with a
// time-out that holds), refused messages with pointers, gone when their process ended; and a
// root's processes ended by its teardown.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include <platform/process.h>

namespace {

constexpr char16_t kClass[] = u"VelmarOtherProcess";

class OtherProcessWindows : public ::testing::Test {
 protected:
  void TearDown() override {
    if (process_.hProcess) {
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
  }
  // Starts the program with windows of the titles and waits until the first can be found.
  HWND Start(const std::u16string& titles, const char16_t* first) {
    std::u16string line = u"WindowProgram.EXE " + titles;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process_))
      return nullptr;
    for (int i = 0; i < 3000; ++i) {
      if (HWND window = FindWindowW(kClass, first)) return window;
      Sleep(10);
    }
    return nullptr;
  }
  bool Ended(DWORD milliseconds) {
    return WaitForSingleObject(process_.hProcess, milliseconds) == WAIT_OBJECT_0;
  }

  PROCESS_INFORMATION process_{};
};

TEST_F(OtherProcessWindows, AreFoundByClassAndTitleAndAnswerPlainMessages) {
  HWND first = Start(u"Alpha Beta", u"Alpha");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(FindWindowW(kClass, u"Alpha"), first);
  HWND second = FindWindowW(nullptr, u"Beta");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // Each in turn, in the other process's z-order, then none.
  HWND top = FindWindowExW(nullptr, nullptr, kClass, nullptr);
  ASSERT_TRUE(top == first || top == second);
  HWND next = FindWindowExW(nullptr, top, kClass, nullptr);
  EXPECT_EQ(next, top == first ? second : first);
  EXPECT_EQ(FindWindowExW(nullptr, next, kClass, nullptr), nullptr);
  EXPECT_EQ(FindWindowW(kClass, u"Gamma"), nullptr);
  // This process's own windows come first.
  WNDCLASSW own{};
  own.lpfnWndProc = DefWindowProcW;
  own.lpszClassName = kClass;
  ASSERT_TRUE(RegisterClassW(&own));
  HWND local = CreateWindowExW(0, kClass, u"Alpha", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  EXPECT_EQ(FindWindowW(kClass, u"Alpha"), local);
  EXPECT_EQ(FindWindowExW(nullptr, local, kClass, u"Alpha"), first);
  DestroyWindow(local);

  DWORD_PTR answer = 0;
  EXPECT_EQ(SendMessageTimeoutW(first, WM_USER + 5, 7, 42, SMTO_ABORTIFHUNG, 5000, &answer), 1);
  EXPECT_EQ(answer, DWORD_PTR(7042));
  EXPECT_EQ(SendMessageW(second, WM_USER + 5, 3, 4), LRESULT(3004));
  // The time-out holds for a window that takes longer.
  answer = 99;
  EXPECT_EQ(SendMessageTimeoutW(first, WM_USER + 6, 0, 0, SMTO_NORMAL, 100, &answer), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
  EXPECT_EQ(answer, DWORD_PTR(0));
  EXPECT_EQ(SendMessageTimeoutW(first, WM_USER + 6, 0, 0, SMTO_NORMAL, 5000, &answer), 1);
  EXPECT_EQ(answer, DWORD_PTR(6));
  // A message whose parameters are pointers does not cross.
  EXPECT_EQ(SendMessageTimeoutW(first, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x"), SMTO_NORMAL,
                                1000, &answer),
            0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

  // WM_CLOSE ends the program, and its windows are gone with it.
  EXPECT_EQ(SendMessageTimeoutW(first, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &answer), 1);
  ASSERT_TRUE(Ended(10000));
  EXPECT_EQ(FindWindowW(kClass, u"Alpha"), nullptr);
  EXPECT_EQ(SendMessageTimeoutW(first, WM_USER + 5, 1, 1, SMTO_NORMAL, 1000, &answer), 0);
}

TEST_F(OtherProcessWindows, TheRootsTeardownEndsItsProcesses) {
  ASSERT_NE(Start(u"Lingering", u"Lingering"), nullptr);
  EXPECT_FALSE(Ended(0));
  platform::EndRootProcesses();
  EXPECT_TRUE(Ended(10000));
  EXPECT_EQ(FindWindowW(kClass, u"Lingering"), nullptr);
}

}  // namespace
