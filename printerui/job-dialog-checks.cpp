// The entry checks of the print-time job dialogs that other parts of the driver share.
#include "printerui/printerui-private.h"

BOOL IsValidNetworkKey(LPCWSTR text) {
  constexpr int kMaxNetworkKeyChars = 32;
  for (int length = 0; text[length] != 0; ++length) {
    if (length == kMaxNetworkKeyChars) return FALSE;
    if (text[length] < 32 || text[length] > 126) return FALSE;
  }
  return TRUE;
}
