// Platform-only queries of the window system, for tests.
#ifndef VELMAR_PLATFORM_USER_H
#define VELMAR_PLATFORM_USER_H

#include <windows.h>

#ifndef RC_INVOKED
#include <string>
#include <vector>

namespace platform::user {

// A message box as MessageBoxW was asked to show it.
struct RecordedMessageBox {
  std::u16string caption;
  std::u16string text;
  UINT style = 0;
};

// The message boxes this process has shown, oldest first.
std::vector<RecordedMessageBox> RecordedMessageBoxes();

}  // namespace platform::user
#endif  // RC_INVOKED

#endif
