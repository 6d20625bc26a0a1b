// The UI core's process attach and detach, and the operating-system mode and kind.
#include <windows.h>

#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/core/look-internal.h"
#include "uiengine/sheet/html-help-internal.h"

// Builds the process-wide record that the UI core works from and takes it down again. Attaching
// creates the locks and the heap, then fills in the class prefix, the messages, the control
// classes and the shell mode; a failed step shows only in the result and does not stop the others.
// Detaching does its work only after an attach. The system kind is not settled at attach but
// derived from the stored version when it is asked for.
UICoreProcess uiCoreProcess;

namespace {

constexpr UINT kClassPrefixStringId = 1000;
constexpr WCHAR kDefaultClassPrefix[] = u"CONFIG";

// Major and minor must match exactly, and the first matching row wins. Version 4.0 appears twice,
// so those two rows also name their platform.
struct OsKindRow {
  DWORD platformId;  // VER_PLATFORM_*, or ~0u for any
  DWORD major;
  DWORD minor;
  UIOsKind kind;
};

constexpr DWORD kAnyPlatform = ~0u;
constexpr OsKindRow kOsKinds[] = {
    {VER_PLATFORM_WIN32_WINDOWS, 4, 0, kOsKindWindows95},
    {VER_PLATFORM_WIN32_NT, 4, 0, kOsKindNt4},
    {kAnyPlatform, 4, 10, kOsKindWindows98},
    {kAnyPlatform, 4, 90, kOsKindWindowsMe},
    {kAnyPlatform, 5, 0, kOsKindWindows2000},
    {kAnyPlatform, 5, 1, kOsKindWindowsXp},
};

void ReadClassPrefix(HINSTANCE module) {
  WCHAR* prefix = uiCoreProcess.classPrefix;
  constexpr int kCapacity = sizeof uiCoreProcess.classPrefix / sizeof(WCHAR);
  if (LoadStringW(module, kClassPrefixStringId, prefix, kCapacity) > 0) return;
  // Copies up to and including the terminating zero, which ends the loop long before the capacity.
  for (int i = 0; i < kCapacity; ++i)
    if ((prefix[i] = kDefaultClassPrefix[i]) == 0) break;
}

// The Unicode shell is there when GetVersionExW works, or on a 3.95 system and later of the
// version-3 line.
void ReadShellMode() {
  DWORD version = GetVersion();
  uiCoreProcess.version = {};
  // GetVersionExW fails unless the structure's size is filled in first.
  uiCoreProcess.version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  bool versionKnown = GetVersionExW(&uiCoreProcess.version) != FALSE;
  // GetVersion packs the major number in the low byte and the minor in the next: a low word of
  // 0x5F03 reads as 3 and 95, which passes the test for minor above 94.
  BYTE major = LOBYTE(LOWORD(version));
  BYTE minor = HIBYTE(LOWORD(version));
  uiCoreProcess.unicodeShell = versionKnown || (major == 3 && minor > 94);
  uiCoreProcess.own3DLook = !uiCoreProcess.unicodeShell;
}

}  // namespace

// There is no early return, and the state counts as attached even when the answer is FALSE, so a
// detach can still undo what was done.
BOOL AttachUICoreProcess(HINSTANCE module) {
  BOOL result = TRUE;
  uiCoreProcess.module = module;
  uiCoreProcess.processEnding = false;
  InitializeCriticalSection(&uiCoreProcess.controlTypesLock);
  InitializeCriticalSection(&uiCoreProcess.handleCacheLock);
  InitializeCriticalSection(&uiCoreProcess.lookLock);
  InitCoreHeap(&uiCoreHeap);
  ReadClassPrefix(module);
  uiCoreProcess.commonDialogHelpMessage = RegisterWindowMessageW(u"commdlg_help");
  uiCoreProcess.popupMessage = RegisterWindowMessageW(u"Popup_Message");
  if (!uiCoreProcess.commonDialogHelpMessage || !uiCoreProcess.popupMessage) result = FALSE;
  // The built-in types register their classes in the own-look mode.
  uiCoreProcess.own3DLook = true;
  if (!RegisterControlTypeClasses(kBuiltInControlTypes, kBuiltInControlTypeCount, module,
                                  uiCoreProcess.classPrefix))
    result = FALSE;
  // Must follow the class registration, because it replaces the own-look value set for that step
  // with the real one.
  ReadShellMode();
  // Drops a kind cached during an earlier attach.
  uiCoreProcess.osKind = kOsKindUnknown;
  uiCoreProcess.attached = true;
  return result;
}

void DetachUICoreProcess() {
  // Without an attach the locks were never initialised, and after a detach they are already
  // deleted.
  if (!uiCoreProcess.attached) return;
  FreeAllHandles();
  // The loader fetches the module again only when this is null, so a stale handle would be handed
  // out after another attach.
  uiCoreProcess.printerUiResources = nullptr;
  ForgetHtmlHelp();
  UnregisterControlTypeClasses(kBuiltInControlTypes, kBuiltInControlTypeCount, uiCoreProcess.module,
                               uiCoreProcess.classPrefix);
  // Types registered at run time keep their classes (their owners remove them), but their records
  // lived in the heap.
  ForgetRegisteredControlTypes();
  EndCoreHeap(&uiCoreHeap);
  ForgetLook();
  // The locks go last, once the cleanup steps above have finished.
  DeleteCriticalSection(&uiCoreProcess.lookLock);
  DeleteCriticalSection(&uiCoreProcess.handleCacheLock);
  DeleteCriticalSection(&uiCoreProcess.controlTypesLock);
  uiCoreProcess.attached = false;
}

UIOsKind OsKindFromVersion(bool unicodeShell, const OSVERSIONINFOW& version) {
  if (!unicodeShell) return kOsKindOwnLook;
  for (const OsKindRow& row : kOsKinds) {
    if ((row.platformId == kAnyPlatform || row.platformId == version.dwPlatformId) &&
        row.major == version.dwMajorVersion && row.minor == version.dwMinorVersion)
      return row.kind;
  }
  // A version without a row, such as 5.2, ends here.
  return kOsKindUnknown;
}

UIOsKind CurrentOsKind() {
  // An unknown result looks the same as an empty cache, so for an unlisted version the table is
  // searched again on each call, with the same outcome.
  if (uiCoreProcess.osKind == kOsKindUnknown)
    uiCoreProcess.osKind = OsKindFromVersion(uiCoreProcess.unicodeShell, uiCoreProcess.version);
  return uiCoreProcess.osKind;
}
