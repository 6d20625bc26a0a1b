// HtmlHelpW, the entry point of HHCTRL.OCX: nothing is shown. Each request is recorded with its
// help file, command and context (for the WM_HELP and WM_CONTEXTMENU commands the one the help
// map pairs with the window's control id); the display commands answer the process's help
// window, a hidden top-level window made at the first of them and destroyed by HH_CLOSE_ALL.
#include <windows.h>
#include <htmlhelp.h>

#include <mutex>

#include <platform/request-journal.h>

#include "help/help-private.h"

namespace platform::help {
namespace {

constexpr char16_t kHelpWindowClass[] = u"HH Parent";

std::mutex helpWindowLock;
HWND helpWindow = nullptr;  // guarded by helpWindowLock

// The process's help window, made when there is none (null when it cannot be).
HWND HelpWindow() {
  std::lock_guard<std::mutex> guard(helpWindowLock);
  if (helpWindow && IsWindow(helpWindow)) return helpWindow;
  WNDCLASSW windowClass{};
  windowClass.style = CS_GLOBALCLASS;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = kHelpWindowClass;
  if (!GetClassInfoW(nullptr, kHelpWindowClass, &windowClass)) RegisterClassW(&windowClass);
  helpWindow = CreateWindowExW(0, kHelpWindowClass, u"HTML Help", WS_OVERLAPPEDWINDOW, 0, 0, 640,
                               480, nullptr, nullptr, nullptr, nullptr);
  return helpWindow;
}

void CloseHelpWindow() {
  std::lock_guard<std::mutex> guard(helpWindowLock);
  if (helpWindow && IsWindow(helpWindow)) DestroyWindow(helpWindow);
  helpWindow = nullptr;
}

// The request's context and the text of a topic; false for a request that shows nothing.
bool DisplayRequest(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data,
                    RecordedRequest* request) {
  if (!file) return false;
  switch (command) {
    case HH_DISPLAY_TOPIC:
      request->texts.push_back(platform::RequestText(reinterpret_cast<LPCWSTR>(data)));
      return true;
    case HH_HELP_CONTEXT:
      request->data = data;
      return true;
    case HH_TP_HELP_CONTEXTMENU:
    case HH_TP_HELP_WM_HELP: {
      if (!data) return false;
      bool found;
      request->data = ContextOfWindow(caller, reinterpret_cast<const DWORD*>(data), &found);
      return true;
    }
  }
  return false;
}

}  // namespace
}  // namespace platform::help

extern "C" HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand,
                                 DWORD_PTR dwData) {
  platform::RecordedRequest request;
  request.kind = platform::RequestKind::HtmlHelp;
  request.window = hwndCaller;
  request.texts = {platform::RequestText(pszFile)};
  request.command = uCommand;
  HWND answer = nullptr;
  if (uCommand == HH_CLOSE_ALL)
    platform::help::CloseHelpWindow();
  else if (platform::help::DisplayRequest(hwndCaller, pszFile, uCommand, dwData, &request))
    answer = platform::help::HelpWindow();
  request.answer = reinterpret_cast<LONG_PTR>(answer);
  platform::RecordRequest(std::move(request));
  return answer;
}
