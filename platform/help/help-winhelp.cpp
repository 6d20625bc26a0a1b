// WinHelpW: no help program runs. Each request is recorded with its help file, command and
// context; for HELP_CONTEXTMENU and HELP_WM_HELP the context is the one the help map pairs with
// the window's control id, as the help program would show.
#include <windows.h>

#include <platform/request-journal.h>
#include <platform/root-settings.h>

#include "help/help-private.h"

namespace platform::help {
namespace {

bool KnownCommand(UINT command) {
  switch (command) {
    case HELP_CONTEXT:
    case HELP_QUIT:
    case HELP_CONTENTS:
    case HELP_CONTEXTPOPUP:
    case HELP_CONTEXTMENU:
    case HELP_FINDER:
    case HELP_WM_HELP:
      return true;
  }
  return false;
}

// The request's context: the command's own, or the one of the window's pair; false for a
// request the help program would refuse.
bool RequestContext(HWND window, LPCWSTR file, UINT command, ULONG_PTR data, ULONG_PTR* context) {
  *context = 0;
  if (!KnownCommand(command) || (!file && command != HELP_QUIT)) return false;
  switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
      *context = data;
      return true;
    case HELP_CONTEXTMENU:
    case HELP_WM_HELP: {
      if (!data) return false;
      bool found;
      *context = ContextOfWindow(window, reinterpret_cast<const DWORD*>(data), &found);
      return true;
    }
  }
  return true;
}

}  // namespace
}  // namespace platform::help

extern "C" BOOL WINAPI WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
  platform::RecordedRequest request;
  request.kind = platform::RequestKind::WinHelp;
  request.window = hWndMain;
  request.texts = {platform::RequestText(lpszHelp)};
  request.command = uCommand;
  bool valid = platform::help::RequestContext(hWndMain, lpszHelp, uCommand, dwData, &request.data);
  BOOL answer = valid ? static_cast<BOOL>(platform::GetRootSettingNumber("WinHelpAnswer", TRUE))
                      : FALSE;
  request.answer = answer;
  platform::RecordRequest(std::move(request));
  if (!valid) SetLastError(ERROR_INVALID_PARAMETER);
  return answer;
}
