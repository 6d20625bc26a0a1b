// Scripting's part in message loops.
#include "user/user-private.h"

namespace platform::user {

// placeholder: scripted steps run when a loop is idle, and idle modal loops end as the user would
bool ScriptRunIdle(DWORD) { return false; }
void ScriptModalLoopEntered(HWND, ModalLoop) {}
void ScriptModalLoopLeft(HWND) {}

}  // namespace platform::user
