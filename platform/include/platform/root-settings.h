// The settings of the machine a platform root holds: the answers that the platform's services give
// about the system (version, locale, user, current directory, who may administer which printer,
// the graphics engine's version) and the answers that tests script. Each setting has a name and a
// text value; numbers are kept as decimal text.
#ifndef VELMAR_PLATFORM_ROOT_SETTINGS_H
#define VELMAR_PLATFORM_ROOT_SETTINGS_H

#include <windows.h>

#ifndef RC_INVOKED
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The names of the settings the platform reads, and their values on a new root.
struct RootSettingDefault {
  const char* name;
  const char16_t* value;
};

inline constexpr RootSettingDefault kRootSettingDefaults[] = {
    {"OsMajorVersion", u"5"},
    {"OsMinorVersion", u"1"},
    {"OsBuildNumber", u"2600"},
    {"OsPlatformId", u"2"},  // VER_PLATFORM_WIN32_NT
    {"OsServicePack", u"Service Pack 2"},
    {"OsVersionQueryFails", u"0"},  // tests: 1 makes GetVersionExW fail
    {"LocaleId", u"1033"},
    {"LocaleCountry", u"1"},
    {"AnsiCodePage", u"1252"},
    {"OemCodePage", u"437"},
    {"UserName", u"User"},
    {"ComputerName", u"WORKSTATION"},
    {"CurrentDirectory", u"C:\\Documents and Settings\\User"},
    {"TempDirectory", u"C:\\Documents and Settings\\User\\Local Settings\\Temp"},
    {"EngineVersion", u"196864"},    // 0x30100, the XP graphics engine
    {"AdministeredPrinters", u"*"},  // printers the user may administer: * or names split by ;
    {"RemovedSystemModules", u""},   // tests: system modules taken away, file names split by ;
    {"VisualStyles", u"0"},          // UxTheme.dll's mode: 0 classic, 1 visual styles active
    {"PersonalFolder", u"C:\\Documents and Settings\\User\\My Documents"},  // CSIDL_PERSONAL
    {"ShellAllocatorNeedsCom", u"0"},  // tests: 1 makes SHGetMalloc fail before CoInitialize
    {"CoInitializeFailure", u"0"},     // tests: an HRESULT CoInitialize answers instead, 0 for none
    {"ShellExecuteAnswer", u"31"},     // SE_ERR_NOASSOC (platform/request-journal.h)
    {"WinExecAnswer", u"2"},           // ERROR_FILE_NOT_FOUND
    {"WinHelpAnswer", u"1"},           // TRUE
};

// A setting's value: the one stored on the root, else its default, else empty.
std::u16string GetRootSetting(std::string_view name);
// A setting read as a number (decimal, or hexadecimal with 0x); `fallback` when it is no number.
DWORD GetRootSettingNumber(std::string_view name, DWORD fallback = 0);
// Stores a setting on the root, for this process and every other process on the root.
bool SetRootSetting(std::string_view name, std::u16string_view value);
bool SetRootSettingNumber(std::string_view name, DWORD value);
// Removes a stored setting, so that its default applies again.
bool ResetRootSetting(std::string_view name);

// The settings stored on the root (defaults that were never set are not among them), by name.
struct StoredRootSetting {
  std::string name;
  std::u16string value;
};
std::vector<StoredRootSetting> StoredRootSettings();

}  // namespace platform
#endif  // RC_INVOKED

#endif
