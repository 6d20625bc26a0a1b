// The tests' stand-ins for the outside device tools of the driver package, and how a test sets
// them up: each is a module (or program) of the project's own that a test links into its root
// where the driver package would have put the real one; each takes its behaviour from a registry
// key of its own under HKEY_LOCAL_MACHINE and keeps there, in "Calls" (REG_SZ), one line per call
// in the order they came.
//   Halvapi.dll (system directory): "QuenlorMetaSetPrinterConfig NAME MODE CONNECTION".
//   Yarcomsv.dll (system directory): a print server that serves the stored settings of another
//     printer of the root ("ServerPrinter", REG_SZ) as its own, of server type "ServerType"
//     (REG_DWORD, 17 when missing); "FailStep" (REG_SZ) names the one entry that fails; the
//     client record gets "ClientKind" (REG_DWORD, 2 when missing). Lines: the entry's name and
//     its text arguments.
//   VelmarPI.DLL (printer driver directory): "Version" (REG_SZ "MAJOR.MINOR.BUILD", 0.3.7 when
//     missing; "none" fails the version entry), "Manufacturer" and "Model" (REG_SZ, the supported
//     models' first row when missing), "TrayMedia" (REG_BINARY, one 32-bit media code per tray
//     record from record 0; the rest stay 0), "FailInfo" (REG_DWORD: the information entries fail).
//   Tursapi.dll (printer driver directory): "Trays" (REG_SZ, one tray a line: "NAME|WIDTH|HEIGHT|
//     FLAGS"; a line "-" is a null tray pointer, a line "|W|H|F" a tray without a name), "Count"
//     (REG_DWORD: the count the tray list claims, the lines' number when missing; never more than
//     the lines), "FailStep" (REG_SZ).
//   QuorinX.EXE (the spooler's 2 directory, run as a program): "Option Input", "Option Output",
//     "Option Others", "Additional Memory" (REG_DWORD, each copied into the printer's results when
//     present), "NeverClear" (REG_DWORD: it never clears "InCreateWindow"), "Starts" (REG_DWORD,
//     counted up at each start), "CommandLine" (REG_SZ, its last command line). Lines: "start",
//     "collect", "close".
#ifndef VELMAR_PRINTERUI_TESTING_DEVICE_TOOL_STAND_INS_H
#define VELMAR_PRINTERUI_TESTING_DEVICE_TOOL_STAND_INS_H

#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

namespace device_tool_stand_ins {

inline constexpr char16_t kHalvapiKey[] = u"SOFTWARE\\HalvapiStandIn";
inline constexpr char16_t kYarcomsvKey[] = u"SOFTWARE\\YarcomsvStandIn";
inline constexpr char16_t kVelmarPIKey[] = u"SOFTWARE\\VelmarPIStandIn";
inline constexpr char16_t kTursapiKey[] = u"SOFTWARE\\TursapiStandIn";
inline constexpr char16_t kQuorinXKey[] = u"SOFTWARE\\QuorinXStandIn";

inline constexpr char16_t kHalvapiPath[] = u"C:\\WINDOWS\\system32\\Halvapi.dll";
inline constexpr char16_t kYarcomsvPath[] = u"C:\\WINDOWS\\system32\\Yarcomsv.dll";
inline constexpr char16_t kVelmarPIPath[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarPI.DLL";
inline constexpr char16_t kTursapiPath[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\Tursapi.dll";
inline constexpr char16_t kQuorinXPath[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\QuorinX.EXE";

// The print server's name the Yarcomsv stand-in reports, and the second name.
inline constexpr char16_t kServerName[] = u"\\\\QSERVER";
inline constexpr char16_t kServerSecondName[] = u"QSERVER-CONFIG";
// The token and the connection it hands out.
constexpr ULONG_PTR kServerToken = 0x5151;
constexpr ULONG_PTR kServerConnection = 0x7171;
// What the VelmarPI stand-in reports by default: the supported models' first row.
inline constexpr char kDefaultManufacturer[] = "VELMAR";
inline constexpr char kDefaultModel[] = "Tavelle 40";

// Links a built file (its host path) to a Windows path of the root; false when that fails.
inline bool Install(const char* builtFile, const char16_t* windowsPath) {
  std::string target = platform::testing::HostPathOf(windowsPath);
  mkdir(target.substr(0, target.rfind('/')).c_str(), 0755);
  unlink(target.c_str());
  return symlink(builtFile, target.c_str()) == 0;
}

// ---- A stand-in's key ----

inline HKEY OpenKey(const char16_t* key, bool create) {
  HKEY opened = nullptr;
  LONG result = create ? RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS,
                                         nullptr, &opened, nullptr)
                       : RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &opened);
  return result == ERROR_SUCCESS ? opened : nullptr;
}

inline bool ReadNumber(const char16_t* key, const char16_t* name, DWORD* value) {
  HKEY opened = OpenKey(key, false);
  if (!opened) return false;
  DWORD bytes = sizeof *value, type = 0;
  bool read = RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(value),
                               &bytes) == ERROR_SUCCESS &&
              type == REG_DWORD && bytes == sizeof *value;
  RegCloseKey(opened);
  return read;
}
inline DWORD Number(const char16_t* key, const char16_t* name, DWORD fallback) {
  DWORD value = 0;
  return ReadNumber(key, name, &value) ? value : fallback;
}
inline bool ReadBytes(const char16_t* key, const char16_t* name, std::vector<BYTE>* bytes) {
  HKEY opened = OpenKey(key, false);
  if (!opened) return false;
  DWORD size = 0, type = 0;
  bool read = false;
  if (RegQueryValueExW(opened, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    bytes->assign(size, 0);
    read = RegQueryValueExW(opened, name, nullptr, &type, bytes->data(), &size) == ERROR_SUCCESS;
    bytes->resize(size);
  }
  RegCloseKey(opened);
  return read;
}
inline bool ReadText(const char16_t* key, const char16_t* name, std::u16string* text) {
  std::vector<BYTE> bytes;
  if (!ReadBytes(key, name, &bytes)) return false;
  text->assign(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
  while (!text->empty() && text->back() == 0) text->pop_back();
  return true;
}
inline std::u16string Text(const char16_t* key, const char16_t* name) {
  std::u16string text;
  return ReadText(key, name, &text) ? text : std::u16string();
}

inline void SetNumber(const char16_t* key, const char16_t* name, DWORD value) {
  if (HKEY opened = OpenKey(key, true)) {
    RegSetValueExW(opened, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(opened);
  }
}
inline void SetBytes(const char16_t* key, const char16_t* name, const void* data, DWORD bytes) {
  if (HKEY opened = OpenKey(key, true)) {
    RegSetValueExW(opened, name, 0, REG_BINARY, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(opened);
  }
}
inline void SetText(const char16_t* key, const char16_t* name, const std::u16string& text) {
  if (HKEY opened = OpenKey(key, true)) {
    RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(opened);
  }
}
inline void Remove(const char16_t* key, const char16_t* name) {
  if (HKEY opened = OpenKey(key, false)) {
    RegDeleteValueW(opened, name);
    RegCloseKey(opened);
  }
}

// Adds one line to the stand-in's calls.
inline void Log(const char16_t* key, const std::u16string& line) {
  std::u16string calls = Text(key, u"Calls");
  SetText(key, u"Calls", calls + line + u"\n");
}
// The calls recorded so far, one a line; Forget clears them.
inline std::u16string Calls(const char16_t* key) { return Text(key, u"Calls"); }
inline void Forget(const char16_t* key) { Remove(key, u"Calls"); }

inline std::u16string Decimal(ULONG_PTR value) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value);
  return digits;
}
inline std::u16string Widen(const char* text) {
  std::u16string wide;
  for (; text && *text; ++text) wide += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return wide;
}

}  // namespace device_tool_stand_ins

#endif
