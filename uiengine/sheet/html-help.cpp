// The HTML Help loader: HHCTRL.OCX by its full system path, its entry point remembered for the
// process, and WinHelp's commands mapped onto HTML Help's.
#include <windows.h>
#include <htmlhelp.h>

#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/core/system-module-internal.h"
#include "uiengine/sheet/html-help-internal.h"

namespace {

constexpr WCHAR kHtmlHelpModule[] = u"HHCTRL.OCX";

using HtmlHelpEntry = HWND(WINAPI*)(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

// Set once the module is loaded and registered; read by every request.
HtmlHelpEntry htmlHelpEntry = nullptr;

struct CommandPair {
  UINT winHelp;
  UINT htmlHelp;
};
constexpr CommandPair kCommands[] = {
    {HELP_CONTEXT, HH_HELP_CONTEXT},    {HELP_QUIT, HH_CLOSE_ALL},
    {HELP_CONTENTS, HH_DISPLAY_TOPIC},  {HELP_CONTEXTMENU, HH_TP_HELP_CONTEXTMENU},
    {HELP_WM_HELP, HH_TP_HELP_WM_HELP},
};

}  // namespace

bool LoadHtmlHelp() {
  if (htmlHelpEntry) return true;
  HMODULE module = LoadSystemModule(kHtmlHelpModule);
  if (reinterpret_cast<ULONG_PTR>(module) < 32) return false;
  auto entry = reinterpret_cast<HtmlHelpEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "HtmlHelpW")));
  if (!entry) {
    FreeLibrary(module);
    return false;
  }
  // A module registered already (loaded again after a detach that kept it) is freed once here,
  // so that the cache holds one reference.
  if (!RegisterHandle(kHandleTypeLibrary, module)) FreeLibrary(module);
  htmlHelpEntry = entry;
  return true;
}

bool HtmlHelpCommand(UINT command, UINT* mapped) {
  for (const CommandPair& pair : kCommands) {
    if (pair.winHelp == command) {
      *mapped = pair.htmlHelp;
      return true;
    }
  }
  return false;
}

LONG_PTR CallHtmlHelp(HWND window, LPCWSTR helpFile, UINT command, ULONG_PTR data) {
  if (!LoadHtmlHelp()) return 0;
  UINT mapped = 0;
  if (!HtmlHelpCommand(command, &mapped)) return 0;
  return reinterpret_cast<LONG_PTR>(htmlHelpEntry(window, helpFile, mapped, data));
}

void ForgetHtmlHelp() { htmlHelpEntry = nullptr; }
