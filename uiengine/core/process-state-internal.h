// The UI core's process-wide state: made when VelmarC is attached to a process, undone when it is
// detached.
#ifndef VELMAR_UIENGINE_CORE_PROCESS_STATE_INTERNAL_H
#define VELMAR_UIENGINE_CORE_PROCESS_STATE_INTERNAL_H

#include <windows.h>

// The operating-system kinds the sheets tell apart. Kinds 2 and 5 mark right-to-left pages with
// the reading-order flag; kinds 3, 4, 6 and 7 mirror windows themselves.
enum UIOsKind : int {
  kOsKindUnknown = 0,  // not cached: worked out again at the next use
  kOsKindOwnLook = 1,  // no Unicode shell
  kOsKindWindows95 = 2,
  kOsKindWindows98 = 3,
  kOsKindWindowsMe = 4,
  kOsKindNt4 = 5,
  kOsKindWindows2000 = 6,
  kOsKindWindowsXp = 7,
};

struct UICoreProcess {
  HINSTANCE module = nullptr;
  bool attached = false;
  // Detached because the process ends (DllMain's reserved argument not null), not by FreeLibrary:
  // libraries it loaded are left to the system then.
  bool processEnding = false;
  // Every window class of the UI core is this prefix followed by a suffix: string 1000 of
  // VelmarC, "CONFIG" when the string is missing.
  WCHAR classPrefix[256] = {};
  CRITICAL_SECTION controlTypesLock;  // the control types registered at run time
  CRITICAL_SECTION handleCacheLock;   // global memory and libraries freed at detach at the latest
  CRITICAL_SECTION lookLock;  // the own look's shared colours, their use count, its hook table
  // (the private heap has its lock of its own)
  // Registered messages; 0 when not registered, and then never matched.
  UINT commonDialogHelpMessage = 0;  // "commdlg_help"
  UINT popupMessage = 0;             // "Popup_Message"
  // With a Unicode shell the sheets go through the common printer UI and the system's look;
  // without one the UI core draws its own 3-D look and pumps messages itself.
  bool unicodeShell = false;
  bool own3DLook = false;
  OSVERSIONINFOW version = {};  // as GetVersionExW gave it at attach
  UIOsKind osKind = kOsKindUnknown;
  // The common printer UI module as a data file, its icons' source (in the handle cache).
  HMODULE printerUiResources = nullptr;
};

extern UICoreProcess uiCoreProcess;

// The attach steps; FALSE when one of them failed (all of them run all the same).
BOOL AttachUICoreProcess(HINSTANCE module);
void DetachUICoreProcess();

// The kind of the system VelmarC runs on, computed at the first use and cached.
UIOsKind CurrentOsKind();
UIOsKind OsKindFromVersion(bool unicodeShell, const OSVERSIONINFOW& version);

#endif
