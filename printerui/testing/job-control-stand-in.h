// The tests' stand-in for the job-control module (Brevjc32.dll in the spooler's driver directory
// of the NT 4 layout): where it keeps its values and its record of calls, and how a test makes it
// fail. Value 9 of a printer is kept as text under the machine's key; value 11 sealed for the
// user who stored it, beside it; value 10 sealed, under the current user's own key, so that no
// other user reads it. The password and the network key are never kept in the clear.
#ifndef VELMAR_PRINTERUI_TESTING_JOB_CONTROL_STAND_IN_H
#define VELMAR_PRINTERUI_TESTING_JOB_CONTROL_STAND_IN_H

#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <string>

#include <platform/root.h>
#include <platform/testing.h>

// Under HKEY_LOCAL_MACHINE: "Calls" (REG_SZ), one line per call ("JCGetInterface 260",
// "select NAME", "open NAME", "prepare ID", "read ID", "write ID", "close", "dispose"), and the
// switches "FailGetInterface" and "FailOpen" (REG_DWORD, nonzero fails the call).
inline constexpr char16_t kJobControlStandInKey[] = u"SOFTWARE\\JobControlStandIn";
// Under it, and under HKEY_CURRENT_USER's key + "\\" + the user name: a key per printer, values
// named by their number.
inline constexpr char16_t kJobControlStandInPrinters[] = u"Printers";

namespace job_control_stand_in {

inline constexpr char16_t kModulePath[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\Brevjc32.dll";

// Links the built stand-in (its host path) into the root's driver directory; false when that
// fails.
inline bool Install(const char* builtModule) {
  std::string target = platform::testing::HostPathOf(kModulePath);
  mkdir(target.substr(0, target.rfind('/')).c_str(), 0755);
  unlink(target.c_str());
  return symlink(builtModule, target.c_str()) == 0;
}

// The calls recorded so far, one a line; Forget clears them.
inline std::u16string Calls() {
  WCHAR calls[4096] = {};
  DWORD bytes = sizeof calls - sizeof(WCHAR);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kJobControlStandInKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  if (RegQueryValueExW(key, u"Calls", nullptr, nullptr, reinterpret_cast<BYTE*>(calls), &bytes) !=
      ERROR_SUCCESS)
    calls[0] = 0;
  RegCloseKey(key);
  return calls;
}
inline void Forget() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kJobControlStandInKey, 0, KEY_ALL_ACCESS, &key) !=
      ERROR_SUCCESS)
    return;
  RegDeleteValueW(key, u"Calls");
  RegCloseKey(key);
}

// Removes the printer's values (the current user's value 10 among them), as a printer the
// module never heard of has none.
inline void ForgetValues(const std::u16string& printerName) {
  WCHAR user[256] = {};
  DWORD chars = 256;
  GetUserNameW(user, &chars);
  const std::u16string base = std::u16string(kJobControlStandInKey) + u"\\";
  struct Place {
    HKEY root;
    std::u16string path;
    LPCWSTR value;
  };
  const Place places[] = {
      {HKEY_LOCAL_MACHINE, base + kJobControlStandInPrinters + u"\\" + printerName, u"9"},
      {HKEY_LOCAL_MACHINE, base + kJobControlStandInPrinters + u"\\" + printerName, u"11"},
      {HKEY_CURRENT_USER, base + user + u"\\" + printerName, u"10"},
  };
  for (const Place& place : places) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(place.root, place.path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
      continue;
    RegDeleteValueW(key, place.value);
    RegCloseKey(key);
  }
}

// Sets a switch ("FailGetInterface", "FailOpen") on or off.
inline void SetSwitch(LPCWSTR name, bool on) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kJobControlStandInKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  DWORD value = on ? 1 : 0;
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

}  // namespace job_control_stand_in

#endif
