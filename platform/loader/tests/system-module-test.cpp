// The platform's own system modules: KERNEL32.DLL in every process, COMCTL32.DLL loaded on
// demand from the system directory, their exports by name, exports and modules present from an
// OS version on, and modules a root takes away.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include <platform/module.h>
#include <platform/root-settings.h>
#include <platform/system-info.h>

#include "loader/loader-private.h"

namespace {

// Checks which built-in modules a process sees, under which names, with which exports and for how
// long. KERNEL32 is there from the start and survives extra frees, while COMCTL32 is counted, so
// each test that loads it must free it as often; the on-demand test expects to find it unloaded.
// The version and removal tests change a setting first and then look at what the loader reports,
// since the answer follows the setting in force at the time of the call.
constexpr char16_t kComctl32Path[] = u"C:\\WINDOWS\\system32\\COMCTL32.DLL";

// Built from the returned length, so a failed call, which returns 0, gives an empty string and not
// leftover buffer contents.
std::u16string FileNameOf(HMODULE module) {
  WCHAR buffer[MAX_PATH];
  DWORD length = GetModuleFileNameW(module, buffer, MAX_PATH);
  return std::u16string(buffer, length);
}

// The cast goes through void (*)(), the generic function type that compilers accept without a
// mismatch warning. Nothing checks the signature, so the caller must name the exact one, with its
// calling convention. A null address stays null and can be tested afterwards.
template <class Function>
Function As(FARPROC address) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

TEST(SystemModules, Kernel32IsLoadedInEveryProcess) {
  HMODULE kernel32 = GetModuleHandleW(u"KERNEL32");
  ASSERT_NE(kernel32, nullptr);
  // Letter case, a full path, the \SystemRoot prefix and a missing extension all lead to the same
  // handle.
  for (const char16_t* name : {u"kernel32.dll", u"C:\\WINDOWS\\system32\\kernel32.DLL",
                               u"\\SystemRoot\\system32\\KERNEL32"})
    EXPECT_EQ(GetModuleHandleW(name), kernel32) << testing::PrintToString(std::u16string(name));
  EXPECT_EQ(FileNameOf(kernel32), u"C:\\WINDOWS\\system32\\KERNEL32.DLL");

  // Loading and freeing it changes nothing: it stays for the life of the process.
  EXPECT_EQ(LoadLibraryW(u"KERNEL32.DLL"), kernel32);
  // Three frees against one load: the surplus ones succeed as well.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(FreeLibrary(kernel32));
  EXPECT_EQ(GetModuleHandleW(u"KERNEL32"), kernel32);

  // Its exports are the platform library's own functions.
  EXPECT_EQ(GetProcAddress(kernel32, "GetVersion"), platform::ExportAddress(&GetVersion));
  auto processId = As<DWORD(WINAPI*)()>(GetProcAddress(kernel32, "GetCurrentProcessId"));
  ASSERT_NE(processId, nullptr);
  // Calling through the address shows that it is a working function and not just a non-null value.
  EXPECT_EQ(processId(), GetCurrentProcessId());
}

struct MissingExportCase {
  const char* module;
  // May be an ordinal made by MAKEINTRESOURCEA, a small integer in a pointer. It must not be read
  // as text, which is why the failure messages print only the module.
  LPCSTR name;
};

TEST(SystemModules, ExportByNameOnlyAndOnlyTheirArea) {
  HMODULE comctl32 = LoadLibraryW(u"COMCTL32.DLL");
  ASSERT_NE(comctl32, nullptr);
  HMODULE kernel32 = GetModuleHandleW(u"KERNEL32");
  auto init = As<BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*)>(
      GetProcAddress(comctl32, "InitCommonControlsEx"));
  ASSERT_NE(init, nullptr);
  // The first field is the size of the structure, which the call expects to be filled in.
  INITCOMMONCONTROLSEX request = {sizeof request, ICC_WIN95_CLASSES};
  EXPECT_TRUE(init(&request));

  const MissingExportCase cases[] = {
      {"COMCTL32", "GetVersion"},          // another module's function
      {"KERNEL32", "InitCommonControls"},  // likewise
      {"KERNEL32", "GetVersionEx"},        // names are exact
      {"KERNEL32", "getversion"},         {"KERNEL32", MAKEINTRESOURCEA(1)},  // no ordinals
      {"COMCTL32", MAKEINTRESOURCEA(17)},
  };
  for (const MissingExportCase& test : cases) {
    HMODULE module = std::string(test.module) == "KERNEL32" ? kernel32 : comctl32;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetProcAddress(module, test.name), nullptr) << test.module;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << test.module;
  }
  // Freed only after the loop, whose lookups need the handle to be valid.
  FreeLibrary(comctl32);
}

TEST(SystemModules, Comctl32IsLoadedOnDemandFromTheSystemDirectory) {
  SetLastError(ERROR_SUCCESS);
  // GetModuleHandleW finds loaded modules but loads none, so this confirms the starting state.
  EXPECT_EQ(GetModuleHandleW(u"COMCTL32"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  HMODULE comctl32 = LoadLibraryW(u"comctl32");
  ASSERT_NE(comctl32, nullptr);
  EXPECT_EQ(FileNameOf(comctl32), kComctl32Path);
  // Every name of its file finds the one module; a data-file load shares it.
  EXPECT_EQ(LoadLibraryW(kComctl32Path), comctl32);
  EXPECT_EQ(LoadLibraryW(u"\\SystemRoot\\system32\\comctl32.dll"), comctl32);
  // The fourth load. Each one adds a reference to the same module, so four frees are needed below.
  EXPECT_EQ(LoadLibraryExW(u"COMCTL32.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE), comctl32);
  EXPECT_EQ(GetModuleHandleW(kComctl32Path), comctl32);
  // It is no file anywhere else.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadLibraryW(u"C:\\WINDOWS\\COMCTL32.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // The last FreeLibrary unloads it.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(FreeLibrary(comctl32));
  // Three of the four references are gone, and the last one still keeps the module loaded.
  EXPECT_EQ(GetModuleHandleW(u"COMCTL32"), comctl32);
  EXPECT_TRUE(FreeLibrary(comctl32));
  EXPECT_EQ(GetModuleHandleW(u"COMCTL32"), nullptr);
  // The handle is stale after the unload and is refused.
  EXPECT_FALSE(FreeLibrary(comctl32));
}

struct VersionCase {
  DWORD major;
  DWORD minor;
  bool present;  // the activation-context exports, or the module
};

TEST(SystemModules, ActivationContextExportsFromXPOn) {
  const VersionCase cases[] = {{4, 0, false}, {5, 0, false}, {5, 1, true}};
  const char* const exports[] = {"CreateActCtxW",  "AddRefActCtx",     "ReleaseActCtx",
                                 "ActivateActCtx", "DeactivateActCtx", "GetCurrentActCtx"};
  HMODULE kernel32 = GetModuleHandleW(u"KERNEL32");
  for (const VersionCase& test : cases) {
    // The kernel32 handle was taken before the loop, so the version is applied at each export
    // lookup and not when the module is loaded.
    ASSERT_TRUE(platform::SelectWindowsVersion(test.major, test.minor));
    for (const char* name : exports)
      EXPECT_EQ(GetProcAddress(kernel32, name) != nullptr, test.present)
          << name << " on " << test.major << "." << test.minor;
    // An export without a version limit is there under every version tested.
    EXPECT_NE(GetProcAddress(kernel32, "GetVersion"), nullptr);
  }
}

TEST(SystemModules, ModulesFromAnOsVersionOn) {
  // An entry made up for this test. 0x0501 holds the major version in the high byte and the minor
  // in the low one, so 5.0 falls below it and 5.1 meets it.
  const platform::SystemModule fromXP = {u"FROMXP.DLL", 0x0501, false, nullptr, 0};
  const VersionCase cases[] = {{4, 0, false}, {5, 0, false}, {5, 1, true}};
  for (const VersionCase& test : cases) {
    ASSERT_TRUE(platform::SelectWindowsVersion(test.major, test.minor));
    EXPECT_EQ(platform::SystemModulePresent(fromXP), test.present) << test.major;
    EXPECT_TRUE(platform::SystemModulePresent(*platform::FindSystemModule(u"comctl32.dll")));
  }
}

TEST(SystemModules, ARootCanRemoveAModule) {
  // Entries are separated by semicolons and matched without regard to case: comctl32.dll in the
  // list also blocks COMCTL32.DLL, by bare name and by full path.
  ASSERT_TRUE(
      platform::SetRootSetting("RemovedSystemModules", u"WINMM.DLL;comctl32.dll;KERNEL32.DLL"));
  for (const char16_t* name : {u"COMCTL32.DLL", kComctl32Path}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadLibraryW(name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  }
  // A module every process has stays.
  EXPECT_NE(GetModuleHandleW(u"KERNEL32"), nullptr);

  // Resetting the setting takes effect at the next load in the same process.
  ASSERT_TRUE(platform::ResetRootSetting("RemovedSystemModules"));
  HMODULE comctl32 = LoadLibraryW(u"COMCTL32.DLL");
  EXPECT_NE(comctl32, nullptr);
  FreeLibrary(comctl32);
}

}  // namespace
