// The window system's platform-only services, for tests and tools: the virtual keyboard, mouse
// and clock, screenshots, scripts and what the system recorded.
#ifndef VELMAR_PLATFORM_USER_H
#define VELMAR_PLATFORM_USER_H

#include <windows.h>

#ifndef RC_INVOKED
#include <string>
#include <string_view>
#include <vector>

namespace platform::user {

// ---- The virtual keyboard, mouse and clock ----

// Input as a user gives it: a key goes to the focus window's thread (through its WH_KEYBOARD
// hooks), a mouse event to the window under the cursor or the capture.
void KeyDown(UINT virtualKey);
void KeyUp(UINT virtualKey);
void TypeCharacter(char16_t character);
void MoveMouse(POINT screenPoint);
void MouseButtonDown(UINT button);  // VK_LBUTTON, VK_RBUTTON or VK_MBUTTON
void MouseButtonUp(UINT button);

// The clock that timers, message times and double clicks run on; it moves only when told to.
DWORD ClockNow();
void AdvanceClock(DWORD milliseconds);

// ---- Screenshots ----

// Repaints the window and its children and writes the window's rectangle as a PNG file.
bool SavePng(HWND window, const std::string& path);
// Composes the visible top-level windows on the desktop and writes it as a PNG file.
bool SaveDesktopPng(const std::string& path);

// ---- Scripts ----

// ---- end of scripts ----

// ---- Message boxes ----

// A message box as MessageBoxW was asked to show it, and how it was answered.
struct RecordedMessageBox {
  std::u16string caption;
  std::u16string text;
  UINT style = 0;
  int answer = 0;           // the button's id (IDOK ...); 0 while it shows or when it could not
  bool unscripted = false;  // answered as Enter would, with no answer given for it
};

// The message boxes this process has shown, oldest first.
std::vector<RecordedMessageBox> RecordedMessageBoxes();

// An answer for a message box to come: a box takes the first answer whose caption and text
// match its own (an empty one matches any) and whose button it has, as a click on that button.
// A box that finds none when its loop is idle leaves the script its turn, then is answered with
// its default button, as Enter would, and recorded as unscripted.
struct MessageBoxAnswer {
  std::u16string caption;
  std::u16string text;
  int answer = IDOK;
};
void AddMessageBoxAnswer(const MessageBoxAnswer& answer);
// The answers no box has taken yet, in order.
std::vector<MessageBoxAnswer> PendingMessageBoxAnswers();
void ClearMessageBoxAnswers();
// The answer of a button by its name as a box shows it, without the mnemonic's "&" ("OK",
// "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "Try Again", "Continue"; any case), or 0.
int MessageBoxAnswerOfName(std::u16string_view name);

// ---- end of message boxes ----

}  // namespace platform::user
#endif  // RC_INVOKED

#endif
