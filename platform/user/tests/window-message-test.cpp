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
  // InSendMessage is false here because a send on the window's own thread calls the procedure
  // directly instead of passing between threads.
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
  // A thread message has no window, so the loop sees it but DispatchMessageW has nobody to give it
  // to. That is why it is in seen and not in the log.
  PostThreadMessageW(GetCurrentThreadId(), WM_USER + 2, 2, 0);
  PostMessageW(window, WM_USER + 3, 3, 0);
  // GetMessageW returns 0 for WM_QUIT, which ends the loop, but it still fills the structure, so
  // the exit code 7 can be read from wParam afterwards.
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
  // The message for b is still waiting, but b is neither a nor one of its children.
  EXPECT_FALSE(PeekMessageW(&message, a, 0, 0, PM_REMOVE));
  // -1: thread messages alone.
  ASSERT_TRUE(PeekMessageW(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, UINT(WM_USER + 6));
  // The waiting WM_USER lies just below this range, so nothing matches and it stays queued for the
  // next call.
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_USER + 1, WM_USER + 10, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(message.hwnd, b);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  // A bad window gives -1, not 0. A loop that tests only for nonzero would take this for a
  // message, which is why UiThread compares with > 0.
  EXPECT_EQ(GetMessageW(&message, reinterpret_cast<HWND>(0x4444), 0, 0), -1);
}

}  // namespace

namespace {

using user_test::MessageLog;
using user_test::Pump;

// A thread with a window of its own and a message loop, until WM_QUIT.
class UiThread {
 public:
  explicit UiThread(WNDPROC procedure) {
    // The thread starts in the constructor's body, not in an initializer: it uses members declared
    // after thread_, and these have to exist before it runs.
    thread_ = std::thread([this, procedure] {
      WNDCLASSEXW description{};
      description.cbSize = sizeof description;
      description.lpfnWndProc = procedure;
      description.lpszClassName = u"VelmarTestThreadWindow";
      RegisterClassExW(&description);
      HWND created = CreateWindowExW(0, u"VelmarTestThreadWindow", u"thread", WS_POPUP, 0, 0, 10,
                                     10, nullptr, nullptr, nullptr, nullptr);
      // Stored before window_, since the constructor waits for window_ alone. Once that is set,
      // Id() is valid too.
      threadId_ = GetCurrentThreadId();
      window_ = created;
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Only messages handed out by the loop are noted. One sent from another thread is handled
        // inside GetMessageW and never shows up here.
        received_.push_back(message.message);
        DispatchMessageW(&message);
      }
    });
    while (!window_) std::this_thread::yield();
  }
  // Joins the thread, so a procedure that is still waiting for the test must be released before
  // the object goes out of scope.
  ~UiThread() { Stop(); }
  void Stop() {
    // Makes a second call do nothing, so a test may stop the thread itself and leave the
    // destructor to call this again.
    if (!thread_.joinable()) return;
    // WM_QUIT is posted first, so the loop ends before it reaches the two messages after it and
    // they stay out of received_.
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    PostMessageW(window_, WM_NULL, 0, 0);
    PostThreadMessageW(threadId_, WM_USER + 99, 0, 0);
    thread_.join();
  }
  HWND Window() const { return window_; }
  DWORD Id() const { return threadId_; }
  // The posted messages the loop handed out, after the thread ended.
  const std::vector<UINT>& Received() const { return received_; }

 private:
  std::thread thread_;
  std::atomic<HWND> window_{nullptr};
  std::atomic<DWORD> threadId_{0};
  std::vector<UINT> received_;
};

// A plain global is enough because the test sets it before it starts the thread that reads it.
HWND mainWindow;
std::atomic<bool> sawSentFromOtherThread;

LRESULT CALLBACK ThreadProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_USER:
      // Asks the sender's window while the sender waits: the sender answers meanwhile.
      sawSentFromOtherThread = InSendMessage();
      // The test's thread is blocked in its own SendMessageW at this point and must handle this
      // nested message while it waits, or both threads would wait for each other forever. Its
      // answer of 2 makes the result 42.
      return 40 + SendMessageW(mainWindow, WM_USER + 1, 0, 0);
    case WM_USER + 2:
      PostQuitMessage(0);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WindowMessageThreads, ASenderAnswersWhatIsSentToItWhileItWaits) {
  MessageLog log;
  log.Answer(WM_USER + 1, [](HWND, WPARAM, LPARAM) -> LRESULT { return 2; });
  mainWindow = log.Create(WS_POPUP);
  UiThread thread(ThreadProcedure);
  EXPECT_EQ(GetWindowThreadProcessId(thread.Window(), nullptr), thread.Id());
  EXPECT_EQ(SendMessageW(thread.Window(), WM_USER, 0, 0), 42);
  EXPECT_TRUE(sawSentFromOtherThread);
  // Checked before the next send, which would add a second one.
  EXPECT_EQ(log.Of(WM_USER + 1).size(), 1u);
  DWORD_PTR answer = 0;
  // The return value tells only whether the send succeeded; the procedure's result comes back
  // through the pointer.
  EXPECT_EQ(SendMessageTimeoutW(thread.Window(), WM_USER, 0, 0, SMTO_NORMAL, 60000, &answer), 1);
  EXPECT_EQ(answer, 42u);
  // Another thread's text is read without asking it.
  char16_t text[16];
  EXPECT_EQ(GetWindowTextW(thread.Window(), text, 16), 6);
}

// busy tells the test that the handler has been entered, releaseBusy lets it leave, and pings
// counts the deliveries. They are atomic because two threads share them.
std::atomic<bool> busy;
std::atomic<bool> releaseBusy;
std::atomic<int> pings;

LRESULT CALLBACK BusyProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_USER + 5:
      // Work that does not look at the queue, until the test lets it go.
      busy = true;
      while (!releaseBusy) std::this_thread::yield();
      busy = false;
      return 0;
    case WM_USER + 6:
      // Returns the new count, so each answer shows how many pings were really delivered up to
      // then.
      return ++pings;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WindowMessageThreads, AbortIfHungFailsAtOnceForAThreadThatStoppedLookingAtItsQueue) {
  // Reset before the thread starts, because its procedure reads them.
  busy = releaseBusy = false;
  pings = 0;
  UiThread thread(BusyProcedure);
  DWORD_PTR answer = 0;
  // A thread waiting for messages answers however long it waited.
  platform::user::AdvanceClock(3 * 5000);
  EXPECT_EQ(
      SendMessageTimeoutW(thread.Window(), WM_USER + 6, 0, 0, SMTO_ABORTIFHUNG, 60000, &answer), 1);
  EXPECT_EQ(answer, 1u);
  // Busy for the hung interval: the call fails at once, and the message is never delivered.
  PostMessageW(thread.Window(), WM_USER + 5, 0, 0);
  while (!busy) std::this_thread::yield();
  // Advanced only after busy was seen, so the whole hung interval passes while the thread is
  // inside its handler.
  platform::user::AdvanceClock(5000);
  // A value other than 0, so the check below proves that a failed send clears the answer.
  answer = 7;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutW(thread.Window(), WM_USER + 6, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                60000, &answer),
            0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
  EXPECT_EQ(answer, 0u);
  // Broadcasting skips it and succeeds.
  EXPECT_EQ(
      SendMessageTimeoutW(HWND_BROADCAST, WM_USER + 6, 0, 0, SMTO_ABORTIFHUNG, 60000, &answer), 1);
  // Has to be set before the thread object is destroyed, because its destructor joins a thread
  // that otherwise never leaves the handler.
  releaseBusy = true;
  // Back at its queue it answers again; the refused messages never came.
  EXPECT_EQ(SendMessageW(thread.Window(), WM_USER + 6, 0, 0), 2);
  EXPECT_EQ(
      SendMessageTimeoutW(thread.Window(), WM_USER + 6, 0, 0, SMTO_ABORTIFHUNG, 60000, &answer), 1);
  EXPECT_EQ(answer, 3u);
  // A window that is not there.
  EXPECT_EQ(SendMessageTimeoutW(reinterpret_cast<HWND>(0x4321), WM_USER, 0, 0, SMTO_ABORTIFHUNG, 10,
                                &answer),
            0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(WindowMessageThreads, APostedMessageWakesGetMessage) {
  UiThread thread(ThreadProcedure);
  PostMessageW(thread.Window(), WM_USER + 3, 0, 0);
  // The posts keep their order: WM_USER + 3 is handed out first, then this one, whose handler
  // calls PostQuitMessage.
  PostMessageW(thread.Window(), WM_USER + 2, 0, 0);  // ends the loop
  thread.Stop();
  EXPECT_EQ(thread.Received(), (std::vector<UINT>{WM_USER + 3, WM_USER + 2}));
}

TEST(WindowMessageThreads, AThreadThatEndsTakesItsWindowsAndItsQueueWithIt) {
  HWND window = nullptr;
  DWORD id = 0;
  // The thread is joined before window and id are read, so by then it has ended and both values
  // are final.
  std::thread([&] {
    MessageLog log;
    window = CreateWindowExW(0, MessageLog::kClassName, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             nullptr, nullptr);
    id = GetCurrentThreadId();
    // The log's class goes with it; the window is left for the thread's end.
    log.Answer(WM_DESTROY, [](HWND, WPARAM, LPARAM) -> LRESULT { return 0; });
  }).join();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 0);
  // The queue went with the thread, so its old id is refused.
  EXPECT_FALSE(PostThreadMessageW(id, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_THREAD_ID));
}

TEST(WindowMessageThreads, ASendThatTimesOutLeavesTheMessageToBeHandledLater) {
  // Manual reset and not yet signalled: the thread stays in its wait until the test sets it.
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> window{nullptr};
  std::atomic<int> handled{0};
  // A lambda used as a window procedure cannot capture, so it reaches the local count through this
  // static pointer, set before the thread starts.
  static std::atomic<int>* counter;
  counter = &handled;
  std::thread thread([&] {
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_USER) ++*counter;
      return DefWindowProcW(w, m, wp, lp);
    };
    description.lpszClassName = u"VelmarTestBusyWindow";
    RegisterClassExW(&description);
    // Storing the handle lets the test go on. The thread then goes straight to waiting, so it
    // cannot answer in time.
    window = CreateWindowExW(0, u"VelmarTestBusyWindow", u"", WS_POPUP, 0, 0, 1, 1, nullptr,
                             nullptr, nullptr, nullptr);
    WaitForSingleObject(go, INFINITE);  // busy, not reading its queue
    // The send has long since returned to its caller, yet the message is still queued and is
    // handled here, which brings the count to 1.
    Pump();
    // A window can be destroyed only by the thread that created it, so this happens here and not
    // in the test.
    DestroyWindow(window);
  });
  while (!window) std::this_thread::yield();
  DWORD_PTR answer = 5;
  // A limit of 0 gives up at once. The answer goes from 5 to 0, and the message itself is not
  // withdrawn.
  EXPECT_EQ(SendMessageTimeoutW(window, WM_USER, 0, 0, SMTO_NORMAL, 0, &answer), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
  EXPECT_EQ(answer, 0u);
  SetEvent(go);
  thread.join();
  EXPECT_EQ(handled, 1);
  CloseHandle(go);
}

TEST(WindowMessage, BroadcastsReachEveryTopLevelWindow) {
  MessageLog log;
  HWND a = log.Create(WS_POPUP);
  HWND b = log.Create(WS_OVERLAPPEDWINDOW);
  HWND child = log.Create(WS_CHILD, a);
  log.Clear();
  SendMessageW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, 0);
  DWORD_PTR answer;
  EXPECT_TRUE(
      SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer));
  // Unlike the two sends, the posted broadcast reaches the windows only when Pump runs.
  EXPECT_TRUE(PostMessageW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, 0));
  Pump();
  auto reached = log.Of(WM_DEVMODECHANGE);
  // Three broadcasts to two top-level windows make six; the child gets none.
  EXPECT_EQ(reached.size(), 6u);
  for (const auto& entry : reached) EXPECT_TRUE(entry.window == a || entry.window == b);
  (void)child;
}

TEST(WindowMessage, TheQueueHandsOutPostedThenInputThenPaintingThenTimers) {
  MessageLog log;
  HWND window = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetFocus(window);
  Pump();
  // The four sources are set up in the reverse of the expected order, so the result shows the
  // queue's priority and not the order of arrival.
  SetTimer(window, 1, 10, nullptr);
  platform::user::AdvanceClock(10);
  InvalidateRect(window, nullptr, TRUE);
  platform::user::KeyDown('A');
  PostMessageW(window, WM_USER, 0, 0);
  std::vector<UINT> order;
  MSG message;
  // An invalid window gives WM_PAINT again and again, so without dispatching it this loop would
  // not end. The timer gives one message because the clock stands still, and no WM_CHAR appears
  // because nothing translates the key.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(message.message);
    if (message.message == WM_PAINT) DispatchMessageW(&message);  // validates the window
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
  // Releases the key so that it does not stay down for later tests.
  platform::user::KeyUp('A');
  Pump();
}

int timerCalls;
void CALLBACK CountTimer(HWND, UINT message, UINT_PTR, DWORD) {
  EXPECT_EQ(message, UINT(WM_TIMER));
  ++timerCalls;
}

TEST(WindowTimer, FiresOnlyWhenTheClockIsAdvancedAndOncePerLook) {
  MessageLog log;
  HWND window = log.Create(WS_POPUP);
  EXPECT_EQ(SetTimer(window, 5, 100, nullptr), 5u);
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  platform::user::AdvanceClock(99);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  // 99 + 1 reaches the period of 100 exactly, which is enough for the timer to fire.
  platform::user::AdvanceClock(1);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(message.hwnd, window);
  EXPECT_EQ(message.wParam, 5u);
  EXPECT_EQ(message.time, platform::user::ClockNow());
  // The timer has been taken for this period and is not due again until another 100 pass.
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  // A long wait still gives one WM_TIMER.
  platform::user::AdvanceClock(1000);
  Pump();
  // The earlier WM_TIMER was taken with PeekMessageW and never dispatched, so the log holds only
  // the one from Pump.
  EXPECT_EQ(log.Of(WM_TIMER).size(), 1u);
  EXPECT_TRUE(KillTimer(window, 5));
  EXPECT_FALSE(KillTimer(window, 5));
  platform::user::AdvanceClock(1000);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));

  // A thread timer's procedure is called by DispatchMessageW; a posted WM_TIMER naming some
  // address is handed to the window procedure instead of calling it.
  timerCalls = 0;
  // Without a window the id passed in is ignored and a new one is returned, which is needed to
  // stop the timer later.
  UINT_PTR id = SetTimer(nullptr, 0, 50, CountTimer);
  EXPECT_NE(id, 0u);
  platform::user::AdvanceClock(50);
  Pump();
  EXPECT_EQ(timerCalls, 1);
  // No timer of this window has that id and procedure, so the address in lParam is not called:
  // timerCalls stays at 1 and the log's count rises to 2.
  PostMessageW(window, WM_TIMER, id, reinterpret_cast<LPARAM>(CountTimer));
  Pump();
  EXPECT_EQ(timerCalls, 1);
  EXPECT_EQ(log.Of(WM_TIMER).size(), 2u);
  EXPECT_TRUE(KillTimer(nullptr, id));
  // A window's timers go with it.
  SetTimer(window, 6, 10, nullptr);
  // Timer 6 is never killed by hand; it must be gone although its 10 milliseconds pass afterwards.
  DestroyWindow(window);
  platform::user::AdvanceClock(10);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

}  // namespace

namespace {

using user_test::MessageLog;
using user_test::Pump;

TEST(WindowMessageThreads, WaitMessageReturnsWhenAnotherThreadPosts) {
  MessageLog log;
  HWND window = log.Create(WS_POPUP);
  // The post may come before or after the wait begins. Either way WaitMessage returns, since a
  // message not yet looked at counts as new.
  std::thread poster([window] { PostMessageW(window, WM_USER, 0, 0); });
  EXPECT_TRUE(WaitMessage());
  poster.join();
  MSG message;
  EXPECT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, UINT(WM_USER));
}

TEST(WindowMessageThreads, MessagesSentFromAnotherThreadAreHandledBeforePostedOnes) {
  MessageLog log;
  HWND window = log.Create(WS_POPUP);
  PostMessageW(window, WM_USER + 1, 0, 0);
  // SendNotifyMessageW does not wait for a window of another thread, so the join ends although
  // this thread is handling no messages. A plain SendMessageW would wait here forever.
  std::thread([window] { SendNotifyMessageW(window, WM_USER + 2, 0, 0); }).join();
  // The high word tells what is in the queue now, the low word what has come since the last look.
  // Both kinds are in both words, and asking delivers nothing.
  EXPECT_EQ(GetQueueStatus(QS_SENDMESSAGE | QS_POSTMESSAGE),
            DWORD((QS_SENDMESSAGE | QS_POSTMESSAGE) << 16 | QS_SENDMESSAGE | QS_POSTMESSAGE));
  log.Clear();
  Pump();
  // The sent message comes first although it arrived after the posted one.
  EXPECT_EQ(log.Messages(window), (std::vector<UINT>{WM_USER + 2, WM_USER + 1}));
}

}  // namespace
