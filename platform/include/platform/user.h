// The window system's platform-only services, for tests and tools: the virtual keyboard, mouse
// and clock, screenshots, scripts and what the system recorded.
#ifndef VELMAR_PLATFORM_USER_H
#define VELMAR_PLATFORM_USER_H

#include <windows.h>

#ifndef RC_INVOKED
#include <string>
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

// A message box as MessageBoxW was asked to show it.
struct RecordedMessageBox {
  std::u16string caption;
  std::u16string text;
  UINT style = 0;
};

// The message boxes this process has shown, oldest first.
std::vector<RecordedMessageBox> RecordedMessageBoxes();

// ---- end of message boxes ----

}  // namespace platform::user
#endif  // RC_INVOKED

#endif
