// Scripting's own declarations: the names of keys and buttons as scripts write them, and the
// modal loops a script ends.
#ifndef VELMAR_PLATFORM_USER_SCRIPT_PRIVATE_H
#define VELMAR_PLATFORM_USER_SCRIPT_PRIVATE_H

#include <windows.h>

#include <string>
#include <string_view>

#include <platform/user.h>

#include "user/user-private.h"

namespace platform::user {

// The virtual key a script's name gives (F1, TAB, ctrl, A, 7 ...; any case), or 0.
UINT ScriptKeyCode(std::string_view name);

// A window's text, class name and control id (0 for a window that is no child).
std::u16string WindowTextOf(HWND window);
std::u16string ClassNameOf(HWND window);
int GetDlgCtrlIdOf(HWND window);

// Runs one step on the calling thread; the script's target window is `target`.
void RunScriptStep(const ScriptStep& step, HWND target);
// Whether the step acts on a window (and so runs on the thread of the script's target window).
bool StepNeedsWindow(const ScriptStep& step);

// The innermost modal loop of a kind on the calling thread (its window), or null.
HWND InnermostModalLoop(ModalLoop kind);

// A step that could not be done, said as "line N: what went wrong", kept for the script's runner.
void ReportScriptProblem(const ScriptStep& step, const std::string& problem);

}  // namespace platform::user

#endif
