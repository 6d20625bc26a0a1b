// The platform's own system modules: the modules a program loads by name whose code is the
// platform library's own (KERNEL32.DLL, COMCTL32.DLL, ...). Each is a row of kSystemModules, with
// its table of exports by name; a module or an export marked with a version is present only on a
// root whose OS version is that version or later. The root setting "RemovedSystemModules" takes
// modules loaded on demand away, so that the paths a missing module takes can be run.
#include <windows.h>
#include <commctrl.h>
#include <htmlhelp.h>
#include <mmsystem.h>
#include <uxtheme.h>
#include <commdlg.h>
#include <compstui.h>
#include <winsplp.h>

#include <cstring>

#include <platform/module.h>
#include <platform/root-settings.h>
#include <platform/text.h>

#include "loader/loader-private.h"

namespace platform {
namespace {

// OS versions as the rows mark them: the major version in the high byte, the minor in the low.
constexpr WORD kEveryVersion = 0;
constexpr WORD kWindowsXP = 0x0501;

// A row: the function's name and address, and the version it is present from.
#define SYSTEM_EXPORT(function) SYSTEM_EXPORT_FROM(kEveryVersion, function)
#define SYSTEM_EXPORT_FROM(version, function) \
  SystemExport { #function, ExportAddress(&function), version }

// One row a line, so that adding one touches one line.
// clang-format off
const SystemExport kKernel32Exports[] = {
    SYSTEM_EXPORT(CloseHandle),
    SYSTEM_EXPORT(CompareFileTime),
    SYSTEM_EXPORT(CopyFileW),
    SYSTEM_EXPORT(CreateDirectoryW),
    SYSTEM_EXPORT(CreateEventW),
    SYSTEM_EXPORT(CreateFileA),
    SYSTEM_EXPORT(CreateFileW),
    SYSTEM_EXPORT(CreateMutexW),
    SYSTEM_EXPORT(CreateProcessW),
    SYSTEM_EXPORT(CreateSemaphoreW),
    SYSTEM_EXPORT(CreateThread),
    SYSTEM_EXPORT(DeleteCriticalSection),
    SYSTEM_EXPORT(DeleteFileA),
    SYSTEM_EXPORT(DeleteFileW),
    SYSTEM_EXPORT(EnterCriticalSection),
    SYSTEM_EXPORT(ExitProcess),
    SYSTEM_EXPORT(ExitThread),
    SYSTEM_EXPORT(FileTimeToLocalFileTime),
    SYSTEM_EXPORT(FileTimeToSystemTime),
    SYSTEM_EXPORT(FindClose),
    SYSTEM_EXPORT(FindFirstFileW),
    SYSTEM_EXPORT(FindNextFileW),
    SYSTEM_EXPORT(FindResourceExW),
    SYSTEM_EXPORT(FindResourceW),
    SYSTEM_EXPORT(FlushFileBuffers),
    SYSTEM_EXPORT(FormatMessageW),
    SYSTEM_EXPORT(FreeLibrary),
    SYSTEM_EXPORT(FreeResource),
    SYSTEM_EXPORT(GetACP),
    SYSTEM_EXPORT(GetCommandLineA),
    SYSTEM_EXPORT(GetCommandLineW),
    SYSTEM_EXPORT(GetComputerNameW),
    SYSTEM_EXPORT(GetCPInfo),
    SYSTEM_EXPORT(GetCurrentDirectoryW),
    SYSTEM_EXPORT(GetCurrentProcess),
    SYSTEM_EXPORT(GetCurrentProcessId),
    SYSTEM_EXPORT(GetCurrentThread),
    SYSTEM_EXPORT(GetCurrentThreadId),
    SYSTEM_EXPORT(GetExitCodeProcess),
    SYSTEM_EXPORT(GetExitCodeThread),
    SYSTEM_EXPORT(GetFileAttributesW),
    SYSTEM_EXPORT(GetFileSize),
    SYSTEM_EXPORT(GetFileTime),
    SYSTEM_EXPORT(GetFullPathNameW),
    SYSTEM_EXPORT(GetLastError),
    SYSTEM_EXPORT(GetLocaleInfoW),
    SYSTEM_EXPORT(GetLocalTime),
    SYSTEM_EXPORT(GetModuleFileNameW),
    SYSTEM_EXPORT(GetModuleHandleW),
    SYSTEM_EXPORT(GetOEMCP),
    SYSTEM_EXPORT(GetPrivateProfileIntW),
    SYSTEM_EXPORT(GetPrivateProfileSectionW),
    SYSTEM_EXPORT(GetPrivateProfileStringW),
    SYSTEM_EXPORT(GetProcAddress),
    SYSTEM_EXPORT(GetProcessHeap),
    SYSTEM_EXPORT(GetProfileIntW),
    SYSTEM_EXPORT(GetProfileStringW),
    SYSTEM_EXPORT(GetShortPathNameW),
    SYSTEM_EXPORT(GetSystemDefaultLangID),
    SYSTEM_EXPORT(GetSystemDefaultLCID),
    SYSTEM_EXPORT(GetSystemDirectoryW),
    SYSTEM_EXPORT(GetSystemInfo),
    SYSTEM_EXPORT(GetSystemTime),
    SYSTEM_EXPORT(GetSystemTimeAsFileTime),
    SYSTEM_EXPORT(GetTempFileNameA),
    SYSTEM_EXPORT(GetTempFileNameW),
    SYSTEM_EXPORT(GetTempPathA),
    SYSTEM_EXPORT(GetTempPathW),
    SYSTEM_EXPORT(GetThreadLocale),
    SYSTEM_EXPORT(GetTickCount),
    SYSTEM_EXPORT(GetUserDefaultLangID),
    SYSTEM_EXPORT(GetUserDefaultLCID),
    SYSTEM_EXPORT(GetVersion),
    SYSTEM_EXPORT(GetVersionExW),
    SYSTEM_EXPORT(GetWindowsDirectoryW),
    SYSTEM_EXPORT(GlobalAlloc),
    SYSTEM_EXPORT(GlobalFlags),
    SYSTEM_EXPORT(GlobalFree),
    SYSTEM_EXPORT(GlobalHandle),
    SYSTEM_EXPORT(GlobalLock),
    SYSTEM_EXPORT(GlobalReAlloc),
    SYSTEM_EXPORT(GlobalSize),
    SYSTEM_EXPORT(GlobalUnlock),
    SYSTEM_EXPORT(HeapAlloc),
    SYSTEM_EXPORT(HeapCreate),
    SYSTEM_EXPORT(HeapDestroy),
    SYSTEM_EXPORT(HeapFree),
    SYSTEM_EXPORT(HeapReAlloc),
    SYSTEM_EXPORT(HeapSize),
    SYSTEM_EXPORT(InitializeCriticalSection),
    SYSTEM_EXPORT(InitializeCriticalSectionAndSpinCount),
    SYSTEM_EXPORT(InterlockedCompareExchange),
    SYSTEM_EXPORT(InterlockedCompareExchangePointer),
    SYSTEM_EXPORT(InterlockedDecrement),
    SYSTEM_EXPORT(InterlockedExchange),
    SYSTEM_EXPORT(InterlockedExchangeAdd),
    SYSTEM_EXPORT(InterlockedExchangePointer),
    SYSTEM_EXPORT(InterlockedIncrement),
    SYSTEM_EXPORT(IsDBCSLeadByte),
    SYSTEM_EXPORT(IsDBCSLeadByteEx),
    SYSTEM_EXPORT(IsValidCodePage),
    SYSTEM_EXPORT(IsValidLocale),
    SYSTEM_EXPORT(LeaveCriticalSection),
    SYSTEM_EXPORT(LoadLibraryA),
    SYSTEM_EXPORT(LoadLibraryExW),
    SYSTEM_EXPORT(LoadLibraryW),
    SYSTEM_EXPORT(LoadResource),
    SYSTEM_EXPORT(LocalAlloc),
    SYSTEM_EXPORT(LocalFileTimeToFileTime),
    SYSTEM_EXPORT(LocalFlags),
    SYSTEM_EXPORT(LocalFree),
    SYSTEM_EXPORT(LocalHandle),
    SYSTEM_EXPORT(LocalLock),
    SYSTEM_EXPORT(LocalReAlloc),
    SYSTEM_EXPORT(LocalSize),
    SYSTEM_EXPORT(LocalUnlock),
    SYSTEM_EXPORT(LockResource),
    SYSTEM_EXPORT(lstrcatW),
    SYSTEM_EXPORT(lstrcmpiW),
    SYSTEM_EXPORT(lstrcmpW),
    SYSTEM_EXPORT(lstrcpynW),
    SYSTEM_EXPORT(lstrcpyW),
    SYSTEM_EXPORT(lstrlenW),
    SYSTEM_EXPORT(MoveFileW),
    SYSTEM_EXPORT(MulDiv),
    SYSTEM_EXPORT(MultiByteToWideChar),
    SYSTEM_EXPORT(OpenEventW),
    SYSTEM_EXPORT(OpenMutexW),
    SYSTEM_EXPORT(OpenSemaphoreW),
    SYSTEM_EXPORT(OutputDebugStringA),
    SYSTEM_EXPORT(OutputDebugStringW),
    SYSTEM_EXPORT(PulseEvent),
    SYSTEM_EXPORT(ReadFile),
    SYSTEM_EXPORT(ReleaseMutex),
    SYSTEM_EXPORT(ReleaseSemaphore),
    SYSTEM_EXPORT(RemoveDirectoryW),
    SYSTEM_EXPORT(ResetEvent),
    SYSTEM_EXPORT(ResumeThread),
    SYSTEM_EXPORT(SetCurrentDirectoryW),
    SYSTEM_EXPORT(SetEndOfFile),
    SYSTEM_EXPORT(SetErrorMode),
    SYSTEM_EXPORT(SetEvent),
    SYSTEM_EXPORT(SetFileAttributesW),
    SYSTEM_EXPORT(SetFilePointer),
    SYSTEM_EXPORT(SetFileTime),
    SYSTEM_EXPORT(SetLastError),
    SYSTEM_EXPORT(SetThreadLocale),
    SYSTEM_EXPORT(SizeofResource),
    SYSTEM_EXPORT(Sleep),
    SYSTEM_EXPORT(SystemTimeToFileTime),
    SYSTEM_EXPORT(TlsAlloc),
    SYSTEM_EXPORT(TlsFree),
    SYSTEM_EXPORT(TlsGetValue),
    SYSTEM_EXPORT(TlsSetValue),
    SYSTEM_EXPORT(TryEnterCriticalSection),
    SYSTEM_EXPORT(VirtualAlloc),
    SYSTEM_EXPORT(VirtualFree),
    SYSTEM_EXPORT(WaitForMultipleObjects),
    SYSTEM_EXPORT(WaitForSingleObject),
    SYSTEM_EXPORT(WideCharToMultiByte),
    SYSTEM_EXPORT(WriteFile),
    SYSTEM_EXPORT(WritePrivateProfileSectionW),
    SYSTEM_EXPORT(WritePrivateProfileStringW),
    SYSTEM_EXPORT(WriteProfileStringW),
    // Activation contexts came with XP.
    SYSTEM_EXPORT_FROM(kWindowsXP, ActivateActCtx),
    SYSTEM_EXPORT_FROM(kWindowsXP, AddRefActCtx),
    SYSTEM_EXPORT_FROM(kWindowsXP, CreateActCtxW),
    SYSTEM_EXPORT_FROM(kWindowsXP, DeactivateActCtx),
    SYSTEM_EXPORT_FROM(kWindowsXP, GetCurrentActCtx),
    SYSTEM_EXPORT_FROM(kWindowsXP, ReleaseActCtx),
};

const SystemExport kComctl32Exports[] = {
    // ---- Common: initialisation ----
    SYSTEM_EXPORT(InitCommonControls),
    SYSTEM_EXPORT(InitCommonControlsEx),
    // ---- end of common: initialisation ----

    // ---- Property sheets and the tab control ----
    SYSTEM_EXPORT(CreatePropertySheetPageW),
    SYSTEM_EXPORT(DestroyPropertySheetPage),
    SYSTEM_EXPORT(PropertySheetW),
    // ---- end of property sheets and the tab control ----

    // ---- The up-down control, the trackbar, the tree view and image lists ----
    // ---- end of the up-down control, the trackbar, the tree view and image lists ----
};

// Visual styles came with XP: the module is absent before (its row).
const SystemExport kUxThemeExports[] = {
    SYSTEM_EXPORT(CloseThemeData),
    SYSTEM_EXPORT(DrawThemeParentBackground),
    SYSTEM_EXPORT(IsAppThemed),
    SYSTEM_EXPORT(IsThemeActive),
    SYSTEM_EXPORT(OpenThemeData),
    SYSTEM_EXPORT(SetWindowTheme),
};

const SystemExport kHhctrlExports[] = {
    SYSTEM_EXPORT(HtmlHelpW),
};

const SystemExport kWinmmExports[] = {
    SYSTEM_EXPORT(mciGetDeviceIDW),
    SYSTEM_EXPORT(mciSendCommandW),
};

const SystemExport kComdlg32Exports[] = {
    SYSTEM_EXPORT(ChooseColorW),
    SYSTEM_EXPORT(ChooseFontW),
    SYSTEM_EXPORT(CommDlgExtendedError),
    SYSTEM_EXPORT(GetOpenFileNameW),
    SYSTEM_EXPORT(GetSaveFileNameW),
};

const SystemExport kCompstuiExports[] = {
    SYSTEM_EXPORT(CommonPropertySheetUIW),
};

const SystemExport kSpoolssExports[] = {
    SYSTEM_EXPORT(ImpersonatePrinterClient),
    SYSTEM_EXPORT(RevertToPrinterSelf),
};

// clang-format on

#undef SYSTEM_EXPORT
#undef SYSTEM_EXPORT_FROM

template <size_t count>
constexpr SystemModule Row(const char16_t* fileName, WORD fromVersion, bool inEveryProcess,
                           const SystemExport (&exports)[count], const BYTE* resources = nullptr,
                           const BYTE* resourcesEnd = nullptr) {
  return {fileName, fromVersion, inEveryProcess, exports, count, resources, resourcesEnd};
}

}  // namespace
}  // namespace platform

// The resources the platform library carries for its system modules (velmar_add_resources with
// SYMBOL).
extern "C" const BYTE velmar_compstui_resources[];
extern "C" const BYTE velmar_compstui_resources_end[];

namespace platform {
namespace {

const SystemModule kSystemModules[] = {
    Row(u"KERNEL32.DLL", kEveryVersion, true, kKernel32Exports),
    Row(u"COMCTL32.DLL", kEveryVersion, false, kComctl32Exports),
    Row(u"UxTheme.dll", kWindowsXP, false, kUxThemeExports),
    Row(u"HHCTRL.OCX", kEveryVersion, false, kHhctrlExports),
    Row(u"WINMM.DLL", kEveryVersion, false, kWinmmExports),
    Row(u"COMDLG32.DLL", kEveryVersion, false, kComdlg32Exports),
    Row(u"COMPSTUI.DLL", kEveryVersion, false, kCompstuiExports, velmar_compstui_resources,
        velmar_compstui_resources_end),
    Row(u"SPOOLSS.DLL", kEveryVersion, false, kSpoolssExports),
};

WORD RootOsVersion() {
  DWORD major = GetRootSettingNumber("OsMajorVersion", 5);
  DWORD minor = GetRootSettingNumber("OsMinorVersion", 1);
  return static_cast<WORD>(((major & 0xff) << 8) | (minor & 0xff));
}

bool PresentOnRoot(WORD fromVersion) {
  return fromVersion == kEveryVersion || RootOsVersion() >= fromVersion;
}

// Whether the root setting names the module among its removed ones (names split by ';').
bool RemovedOnRoot(const SystemModule& module) {
  std::u16string removed = GetRootSetting("RemovedSystemModules");
  size_t start = 0;
  while (start <= removed.size()) {
    size_t end = removed.find(u';', start);
    if (end == std::u16string::npos) end = removed.size();
    if (EqualNoCase(std::u16string_view(removed).substr(start, end - start), module.fileName))
      return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

const SystemModule* FindSystemModule(std::u16string_view fileName) {
  for (const SystemModule& module : kSystemModules)
    if (EqualNoCase(fileName, module.fileName)) return &module;
  return nullptr;
}

std::vector<const SystemModule*> SystemModulesInEveryProcess() {
  std::vector<const SystemModule*> modules;
  for (const SystemModule& module : kSystemModules)
    if (module.inEveryProcess) modules.push_back(&module);
  return modules;
}

bool SystemModulePresent(const SystemModule& module) {
  return module.inEveryProcess || (PresentOnRoot(module.fromVersion) && !RemovedOnRoot(module));
}

FARPROC FindSystemExport(const SystemModule& module, const char* name) {
  for (size_t i = 0; i < module.exportCount; ++i) {
    const SystemExport& entry = module.exports[i];
    if (strcmp(entry.name, name) == 0 && PresentOnRoot(entry.fromVersion)) return entry.address;
  }
  return nullptr;
}

}  // namespace platform
