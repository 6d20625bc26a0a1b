// A window class for tests that records every message its windows receive (window, message and
// parameters, in order, from any thread) and answers as DefWindowProcW does, unless a test gives
// an answer for a message.
#ifndef VELMAR_PLATFORM_USER_TESTS_MESSAGE_LOG_H
#define VELMAR_PLATFORM_USER_TESTS_MESSAGE_LOG_H

#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace user_test {

struct LoggedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Hands out and dispatches, with translation, every message the calling thread's queue has.
inline void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

class MessageLog {
 public:
  // The class every logging window is of.
  static constexpr const char16_t* kClassName = u"VelmarTestLogWindow";

  MessageLog() {
    Current() = this;
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.style = CS_DBLCLKS;
    description.lpfnWndProc = Procedure;
    description.cbWndExtra = 2 * sizeof(LONG_PTR);
    description.lpszClassName = kClassName;
    RegisterClassExW(&description);
  }
  ~MessageLog() {
    for (HWND window : Windows()) DestroyWindow(window);
    UnregisterClassW(kClassName, nullptr);
    Current() = nullptr;
  }

  // A top-level (or, with a parent, child) logging window.
  HWND Create(DWORD style, HWND parent = nullptr, int x = 10, int y = 10, int width = 200,
              int height = 100, UINT_PTR id = 0, DWORD exStyle = 0) {
    HWND window = CreateWindowExW(exStyle, kClassName, u"log", style, x, y, width, height, parent,
                                  reinterpret_cast<HMENU>(id), nullptr, nullptr);
    std::lock_guard<std::mutex> guard(lock_);
    created_.push_back(window);
    return window;
  }

  // What the procedure answers a message with instead of DefWindowProcW.
  void Answer(UINT message, std::function<LRESULT(HWND, WPARAM, LPARAM)> answer) {
    std::lock_guard<std::mutex> guard(lock_);
    answers_[message] = std::move(answer);
  }

  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
  }

  std::vector<LoggedMessage> Entries() {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_;
  }

  // The messages received, by all windows or by one, leaving out those in `ignored`.
  std::vector<UINT> Messages(HWND window = nullptr, std::vector<UINT> ignored = {}) {
    std::vector<UINT> messages;
    for (const LoggedMessage& entry : Entries()) {
      if (window && entry.window != window) continue;
      bool skip = false;
      for (UINT i : ignored) skip |= i == entry.message;
      if (!skip) messages.push_back(entry.message);
    }
    return messages;
  }

  // The entries of one message, in order.
  std::vector<LoggedMessage> Of(UINT message) {
    std::vector<LoggedMessage> found;
    for (const LoggedMessage& entry : Entries())
      if (entry.message == message) found.push_back(entry);
    return found;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageLog* log = Current();
    std::function<LRESULT(HWND, WPARAM, LPARAM)> answer;
    if (log) {
      std::lock_guard<std::mutex> guard(log->lock_);
      log->entries_.push_back(LoggedMessage{window, message, wParam, lParam});
      auto it = log->answers_.find(message);
      if (it != log->answers_.end()) answer = it->second;
    }
    if (answer) return answer(window, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
  }

 private:
  static MessageLog*& Current() {
    static MessageLog* current = nullptr;
    return current;
  }
  std::vector<HWND> Windows() {
    std::lock_guard<std::mutex> guard(lock_);
    return created_;
  }

  std::mutex lock_;
  std::vector<LoggedMessage> entries_;
  std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> answers_;
  std::vector<HWND> created_;
};

}  // namespace user_test

#endif
