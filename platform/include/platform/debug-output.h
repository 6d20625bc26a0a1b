// What the process said to the debugger (OutputDebugStringW/A) and the beeps it asked for
// (MessageBeep): recorded in order, for tests to read.
#ifndef VELMAR_PLATFORM_DEBUG_OUTPUT_H
#define VELMAR_PLATFORM_DEBUG_OUTPUT_H

#include <windows.h>

#ifndef RC_INVOKED
#include <string>
#include <vector>

namespace platform {

// The debugger's lines, oldest first, as the program wrote them (OutputDebugStringA's through the
// ANSI code page).
std::vector<std::u16string> RecordedDebugOutput();
// MessageBeep's types, oldest first.
std::vector<UINT> RecordedBeeps();
// Forgets both records.
void ClearDebugOutput();

}  // namespace platform
#endif  // RC_INVOKED

#endif
