// The platform's own system modules: the modules a program loads by name whose code is the
// platform library's own (KERNEL32.DLL, COMCTL32.DLL, ...). Each is a row of kSystemModules, with
// its table of exports by name; a module or an export marked with a version is present only on a
// root whose OS version is that version or later. The root setting "RemovedSystemModules" takes
// modules loaded on demand away, so that the paths a missing module takes can be run.
#include <windows.h>
#include <commctrl.h>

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

#define EXPORT(function) \
  { #function, ExportAddress(&function), kEveryVersion }
#define EXPORT_FROM(version, function) \
  { #function, ExportAddress(&function), version }

const SystemExport kKernel32Exports[] = {
    EXPORT(CloseHandle),
    EXPORT(CompareFileTime),
    EXPORT(CopyFileW),
    EXPORT(CreateDirectoryW),
    EXPORT(CreateEventW),
    EXPORT(CreateFileW),
    EXPORT(CreateMutexW),
    EXPORT(CreateProcessW),
    EXPORT(CreateSemaphoreW),
    EXPORT(CreateThread),
    EXPORT(DeleteCriticalSection),
    EXPORT(DeleteFileW),
    EXPORT(EnterCriticalSection),
    EXPORT(ExitProcess),
    EXPORT(ExitThread),
    EXPORT(FileTimeToLocalFileTime),
    EXPORT(FileTimeToSystemTime),
    EXPORT(FindClose),
    EXPORT(FindFirstFileW),
    EXPORT(FindNextFileW),
    EXPORT(FindResourceExW),
    EXPORT(FindResourceW),
    EXPORT(FlushFileBuffers),
    EXPORT(FormatMessageW),
    EXPORT(FreeLibrary),
    EXPORT(FreeResource),
    EXPORT(GetACP),
    EXPORT(GetCommandLineW),
    EXPORT(GetComputerNameW),
    EXPORT(GetCPInfo),
    EXPORT(GetCurrentDirectoryW),
    EXPORT(GetCurrentProcess),
    EXPORT(GetCurrentProcessId),
    EXPORT(GetCurrentThread),
    EXPORT(GetCurrentThreadId),
    EXPORT(GetExitCodeProcess),
    EXPORT(GetExitCodeThread),
    EXPORT(GetFileAttributesW),
    EXPORT(GetFileSize),
    EXPORT(GetFileTime),
    EXPORT(GetFullPathNameW),
    EXPORT(GetLastError),
    EXPORT(GetLocaleInfoW),
    EXPORT(GetLocalTime),
    EXPORT(GetModuleFileNameW),
    EXPORT(GetModuleHandleW),
    EXPORT(GetOEMCP),
    EXPORT(GetPrivateProfileIntW),
    EXPORT(GetPrivateProfileSectionW),
    EXPORT(GetPrivateProfileStringW),
    EXPORT(GetProcAddress),
    EXPORT(GetProcessHeap),
    EXPORT(GetProfileIntW),
    EXPORT(GetProfileStringW),
    EXPORT(GetShortPathNameW),
    EXPORT(GetSystemDefaultLangID),
    EXPORT(GetSystemDefaultLCID),
    EXPORT(GetSystemDirectoryW),
    EXPORT(GetSystemInfo),
    EXPORT(GetSystemTime),
    EXPORT(GetSystemTimeAsFileTime),
    EXPORT(GetTempFileNameW),
    EXPORT(GetTempPathW),
    EXPORT(GetThreadLocale),
    EXPORT(GetTickCount),
    EXPORT(GetUserDefaultLangID),
    EXPORT(GetUserDefaultLCID),
    EXPORT(GetVersion),
    EXPORT(GetVersionExW),
    EXPORT(GetWindowsDirectoryW),
    EXPORT(GlobalAlloc),
    EXPORT(GlobalFlags),
    EXPORT(GlobalFree),
    EXPORT(GlobalHandle),
    EXPORT(GlobalLock),
    EXPORT(GlobalReAlloc),
    EXPORT(GlobalSize),
    EXPORT(GlobalUnlock),
    EXPORT(HeapAlloc),
    EXPORT(HeapCreate),
    EXPORT(HeapDestroy),
    EXPORT(HeapFree),
    EXPORT(HeapReAlloc),
    EXPORT(HeapSize),
    EXPORT(InitializeCriticalSection),
    EXPORT(InitializeCriticalSectionAndSpinCount),
    EXPORT(InterlockedCompareExchange),
    EXPORT(InterlockedCompareExchangePointer),
    EXPORT(InterlockedDecrement),
    EXPORT(InterlockedExchange),
    EXPORT(InterlockedExchangeAdd),
    EXPORT(InterlockedExchangePointer),
    EXPORT(InterlockedIncrement),
    EXPORT(IsDBCSLeadByte),
    EXPORT(IsDBCSLeadByteEx),
    EXPORT(IsValidCodePage),
    EXPORT(IsValidLocale),
    EXPORT(LeaveCriticalSection),
    EXPORT(LoadLibraryA),
    EXPORT(LoadLibraryExW),
    EXPORT(LoadLibraryW),
    EXPORT(LoadResource),
    EXPORT(LocalAlloc),
    EXPORT(LocalFileTimeToFileTime),
    EXPORT(LocalFlags),
    EXPORT(LocalFree),
    EXPORT(LocalHandle),
    EXPORT(LocalLock),
    EXPORT(LocalReAlloc),
    EXPORT(LocalSize),
    EXPORT(LocalUnlock),
    EXPORT(LockResource),
    EXPORT(lstrcatW),
    EXPORT(lstrcmpiW),
    EXPORT(lstrcmpW),
    EXPORT(lstrcpynW),
    EXPORT(lstrcpyW),
    EXPORT(lstrlenW),
    EXPORT(MoveFileW),
    EXPORT(MulDiv),
    EXPORT(MultiByteToWideChar),
    EXPORT(OpenEventW),
    EXPORT(OpenMutexW),
    EXPORT(OpenSemaphoreW),
    EXPORT(OutputDebugStringA),
    EXPORT(OutputDebugStringW),
    EXPORT(PulseEvent),
    EXPORT(ReadFile),
    EXPORT(ReleaseMutex),
    EXPORT(ReleaseSemaphore),
    EXPORT(RemoveDirectoryW),
    EXPORT(ResetEvent),
    EXPORT(ResumeThread),
    EXPORT(SetCurrentDirectoryW),
    EXPORT(SetEndOfFile),
    EXPORT(SetErrorMode),
    EXPORT(SetEvent),
    EXPORT(SetFileAttributesW),
    EXPORT(SetFilePointer),
    EXPORT(SetFileTime),
    EXPORT(SetLastError),
    EXPORT(SetThreadLocale),
    EXPORT(SizeofResource),
    EXPORT(Sleep),
    EXPORT(SystemTimeToFileTime),
    EXPORT(TlsAlloc),
    EXPORT(TlsFree),
    EXPORT(TlsGetValue),
    EXPORT(TlsSetValue),
    EXPORT(TryEnterCriticalSection),
    EXPORT(VirtualAlloc),
    EXPORT(VirtualFree),
    EXPORT(WaitForMultipleObjects),
    EXPORT(WaitForSingleObject),
    EXPORT(WideCharToMultiByte),
    EXPORT(WriteFile),
    EXPORT(WritePrivateProfileSectionW),
    EXPORT(WritePrivateProfileStringW),
    EXPORT(WriteProfileStringW),
    // Activation contexts came with XP.
    EXPORT_FROM(kWindowsXP, ActivateActCtx),
    EXPORT_FROM(kWindowsXP, AddRefActCtx),
    EXPORT_FROM(kWindowsXP, CreateActCtxW),
    EXPORT_FROM(kWindowsXP, DeactivateActCtx),
    EXPORT_FROM(kWindowsXP, GetCurrentActCtx),
    EXPORT_FROM(kWindowsXP, ReleaseActCtx),
};

const SystemExport kComctl32Exports[] = {
    // ---- Common: initialisation ----
    EXPORT(InitCommonControls), EXPORT(InitCommonControlsEx),
    // ---- Property sheets and the tab control ----
    // ---- The up-down control, the trackbar, the tree view and image lists ----
};

#undef EXPORT
#undef EXPORT_FROM

template <size_t count>
constexpr SystemModule Module(const char16_t* fileName, WORD fromVersion, bool inEveryProcess,
                              const SystemExport (&exports)[count]) {
  return {fileName, fromVersion, inEveryProcess, exports, count};
}

const SystemModule kSystemModules[] = {
    Module(u"KERNEL32.DLL", kEveryVersion, true, kKernel32Exports),
    Module(u"COMCTL32.DLL", kEveryVersion, false, kComctl32Exports),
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
