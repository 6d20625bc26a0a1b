// The printer, driver and upgrade events: what VelmarU does when the spooler adds, initialises,
// connects or refreshes a printer of the driver, replaces the driver's files, or starts a
// document that has the model's status monitor to start.
#include <windows.h>
#include <processthreadsapi.h>
#include <winddiui.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "printerui/printer-event-private.h"
#include "printerui/printerui-private.h"
#include "settings/instance.h"
#include "settings/model/capabilities.h"
#include "settings/model/model-settings.h"
#include "settings/settings.h"
#include "settings/storage.h"
#include "shared/model-descriptor.h"

// Each spooler entry point looks up the driver instance for the printer's name and passes it to
// helpers; the settings and module-name helpers open and close their own printer handles. A
// printer event runs the settings step, then the module name and the printer configuration, and
// registers the COM servers last. An upgrade rewrites the stored printer part and then the module
// name, reporting failure through the return value and the last error. File names come from the
// instance's module file table, and a row without a name turns its step off or, for the spooler
// module, deletes the stored value. The status monitor has its own entry, which works on a printer
// handle the caller already holds.
static_assert(std::is_same_v<decltype(&DrvPrinterEvent), PFN_DrvPrinterEvent>);
static_assert(std::is_same_v<decltype(&DrvDriverEvent), PFN_DrvDriverEvent>);
static_assert(std::is_same_v<decltype(&DrvUpgradePrinter), PFN_DrvUpgradePrinter>);

namespace {

// VelmarL's name of the watermark list file.
constexpr LONG kWatermarkListFileString = 19049;
// The longest command line a started program gets.
constexpr size_t kCommandLineChars = 1024;
// The printer-driver directory as GetPrinterDriverDirectoryW gives it, in bytes.
constexpr DWORD kDriverDirectoryBytes = 514;
constexpr char16_t kRegisterServerExport[] = u"DllRegisterServer";
constexpr char16_t kRegisterServerArgument[] = u"/regserver";
// Takes the place of the last five characters of the registration program's path, so the letter
// before the extension goes too: "ABC.EXE" becomes "ABP.DLL".
constexpr char16_t kCompanionSuffix[] = u"P.DLL";

using RevertToPrinterSelfEntry = HANDLE(WINAPI*)();
using ImpersonatePrinterClientEntry = BOOL(WINAPI*)(HANDLE token);

bool IsSettingsEvent(int event) {
  return event == PRINTER_EVENT_INITIALIZE || event == PRINTER_EVENT_CACHE_REFRESH;
}
// These events gate the watermark clearing, the module name and the COM registration. The cache
// refresh is left out, so it does none of them.
bool IsAddEvent(int event) {
  return event == PRINTER_EVENT_ADD_CONNECTION || event == PRINTER_EVENT_INITIALIZE;
}

// The named file of a module file table row, or null.
LPCWSTR RowFile(DriverInstance* instance, int row) {
  const ModuleFileEntry* rows = GetModuleFileTable(instance);
  // A model's table may be shorter than the row asked for, which counts as no file. Only the upper
  // bound is checked, so callers must pass a row that is not negative.
  if (!rows || row >= GetModuleFileCount(instance)) return nullptr;
  LPCWSTR name = rows[row].name;
  return name && *name ? name : nullptr;
}

std::u16string SystemDirectory() {
  WCHAR directory[MAX_PATH];
  UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  // On success the length excludes the terminator; when the buffer is too small it is the size
  // needed, so MAX_PATH or more means the buffer holds no usable path.
  return length && length < MAX_PATH ? std::u16string(directory, length) : std::u16string();
}

// Nothing runs after a failed OpenPrinterW, so its last error is still there for callers that tell
// a lack of memory from other failures.
HANDLE OpenPrinterFor(LPCWSTR printerName, ACCESS_MASK access) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE printer = nullptr;
  return OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults) ? printer : nullptr;
}

bool HasQuote(const std::u16string& text) { return text.find(u'"') != std::u16string::npos; }

// Quotes inside the text are not escaped and would end the argument early, which is why names and
// paths are tested with HasQuote before a line is used.
std::u16string Quoted(const std::u16string& text) { return u"\"" + text + u"\""; }

// Starts a program and leaves it running; its handles are closed. With `wait`, returns once it
// has ended.
void StartProgram(const std::u16string& application, std::u16string commandLine,
                  const std::u16string& currentDirectory, BOOL inheritHandles, bool wait) {
  // A line of 1023 characters is the longest accepted, leaving room for the terminator within
  // 1024. A longer one is dropped without starting anything.
  if (commandLine.size() >= kCommandLineChars) return;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The line is taken by value because process creation wants a writable buffer. An empty current
  // directory is passed as null, so the program inherits this process's own.
  if (!RunProcessAsUser(application.c_str(), commandLine.data(), nullptr, nullptr, inheritHandles,
                        NORMAL_PRIORITY_CLASS, nullptr,
                        currentDirectory.empty() ? nullptr : currentDirectory.c_str(), &startup,
                        &process))
    return;
  // There is no time limit: the caller goes on only when the program has exited.
  if (wait) WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// Clears the model's section of the watermark list file, when it has any key.
void ClearWatermarkListSection(DriverInstance* instance) {
  WCHAR file[MAX_PATH] = {};
  if (!LoadModelString(instance, kWatermarkListFileString, file, MAX_PATH) || !file[0]) return;
  LPCWSTR section = instance->modelRow->name;
  WCHAR keys[4] = {};
  // A null key name asks for the list of the section's keys. Four characters are enough, since
  // only whether something came back matters; the write with a null key then removes the whole
  // section.
  if (GetPrivateProfileStringW(section, nullptr, u"", keys, 4, file) > 0)
    WritePrivateProfileStringW(section, nullptr, nullptr, file);
}

// The driver's version directory: the printer-driver directory, a backslash and "<version>\".
std::u16string VersionDirectory(DWORD driverVersion) {
  WCHAR directory[kDriverDirectoryBytes / sizeof(WCHAR)] = {};
  DWORD needed = 0;
  // Null server and environment mean the local machine and its current environment. The 514 bytes
  // make 257 characters, and a longer directory fails the call and gives an empty path.
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(directory),
                                  sizeof directory, &needed))
    return {};
  std::u16string path = directory;
  // With a directory ending in "x64" and version 3, the result ends in "x64\3\", so a file name
  // can be appended directly.
  if (path.empty() || path.back() != u'\\') path += u'\\';
  for (char c : std::to_string(driverVersion)) path += static_cast<char16_t>(c);
  return path + u'\\';
}

}  // namespace

LONG PrinterEventSettings(DriverInstance* instance, LPCWSTR printerName, int event, DWORD flags,
                          LPARAM parameter) {
  if (!IsSettingsEvent(event)) return 1;
  HMODULE spoolss = nullptr;
  RevertToPrinterSelfEntry revert = nullptr;
  ImpersonatePrinterClientEntry impersonate = nullptr;
  HANDLE token = nullptr;
  HANDLE printer;
  if (event == PRINTER_EVENT_CACHE_REFRESH) {
    // The refresh reads the printer in the spooler's own context.
    std::u16string system = SystemDirectory();
    if (!system.empty()) spoolss = LoadLibraryW((system + u"\\spoolss.dll").c_str());
    if (spoolss) {
      revert = reinterpret_cast<RevertToPrinterSelfEntry>(
          reinterpret_cast<void (*)()>(GetProcAddress(spoolss, "RevertToPrinterSelf")));
      impersonate = reinterpret_cast<ImpersonatePrinterClientEntry>(
          reinterpret_cast<void (*)()>(GetProcAddress(spoolss, "ImpersonatePrinterClient")));
    }
    // Drops the client's identity for this thread and keeps its token. Without the export the
    // token stays null, the printer is opened in the current context and nothing needs restoring
    // later.
    if (revert) token = revert();
    printer = OpenPrinterFor(printerName, 0);
  } else {
    printer = OpenPrinterFor(printerName, PRINTER_ALL_ACCESS);
  }
  if (printer) {
    std::vector<BYTE> buffer(instance->completeSize);
    auto* settings = reinterpret_cast<CompleteDevmode*>(buffer.data());
    // The defaults go in first, so the buffer is a full set of settings before the stored ones are
    // read into it.
    CopyDefaultSettings(instance, settings);
    BOOL loaded = LoadPrinterDefaultSettings(instance, printerName, settings);
    // Complete stored settings are left as they are. The part written lies between the public
    // DEVMODE and the runtime data: with devmodeSize 220 and runtimeOffset 1000 it would be 780
    // bytes.
    if (event == PRINTER_EVENT_INITIALIZE && !loaded)
      instance->writeChunkedPrinterData(
          printer, PrinterPartOf(instance, settings),
          static_cast<DWORD>(instance->runtimeOffset - instance->devmodeSize));
    ClosePrinter(printer);
  }
  // The client's identity is restored after the printer is closed and before the library is freed,
  // because the function called here lives in that library.
  if (impersonate && token) impersonate(token);
  if (spoolss) FreeLibrary(spoolss);
  // A printer that could not be opened or written still gives 1, so DrvPrinterEvent goes on to its
  // later steps.
  return 1;
}

LONG WriteSpoolerModuleName(LPCWSTR printerName, DriverInstance* instance) {
  HANDLE printer = OpenPrinterFor(printerName, PRINTER_ALL_ACCESS);
  if (!printer) return GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? -1 : 0;
  DWORD status;
  if (LPCWSTR module = RowFile(instance, kSpoolerModuleRow)) {
    // The size is in bytes and includes the terminator: a name of 10 characters is stored as 22
    // bytes.
    status = SetPrinterDataW(printer, const_cast<LPWSTR>(kSpoolerModuleValue), REG_SZ,
                             reinterpret_cast<BYTE*>(const_cast<LPWSTR>(module)),
                             static_cast<DWORD>((lstrlenW(module) + 1) * sizeof(WCHAR)));
  } else {
    status = DeletePrinterDataW(printer, const_cast<LPWSTR>(kSpoolerModuleValue));
    if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;  // nothing to delete
  }
  ClosePrinter(printer);
  if (status == ERROR_SUCCESS) return 1;
  // The printer-data calls return their error instead of setting it. It is set after ClosePrinter,
  // which could otherwise overwrite it.
  SetLastError(status);
  return -1;
}

DWORD GetInstalledDriverVersion(LPCWSTR printerName) {
  constexpr DWORD kUnknownVersion = 2;
  HANDLE printer = OpenPrinterFor(printerName, PRINTER_ACCESS_USE);
  if (!printer) return kUnknownVersion;
  DWORD needed = 0, version = kUnknownVersion;
  // This call is meant to fail and only report the block size. If it reports none, the version
  // stays 2.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed) {
    std::vector<BYTE> block(needed);
    if (GetPrinterDriverW(printer, nullptr, 2, block.data(), needed, &needed))
      version = reinterpret_cast<DRIVER_INFO_2W*>(block.data())->cVersion;
  }
  ClosePrinter(printer);
  return version;
}

BOOL RunProcessAsUser(LPCWSTR applicationName, LPWSTR commandLine,
                      LPSECURITY_ATTRIBUTES processAttributes,
                      LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                      DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                      LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation) {
  HANDLE token = nullptr;
  // These are the token rights CreateProcessAsUserW needs. By either route the program runs under
  // the process's token, not under one the calling thread is impersonating.
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY,
                       &token)) {
    BOOL started = CreateProcessAsUserW(token, applicationName, commandLine, processAttributes,
                                        threadAttributes, inheritHandles, creationFlags,
                                        environment, currentDirectory, startupInfo,
                                        processInformation);
    CloseHandle(token);
    if (started) return TRUE;
  }
  // Reached when the token could not be opened or the first attempt failed, so the last error a
  // caller sees comes from this second attempt.
  return CreateProcessW(applicationName, commandLine, processAttributes, threadAttributes,
                        inheritHandles, creationFlags, environment, currentDirectory, startupInfo,
                        processInformation);
}

void RunRegisterServer(LPCWSTR filePath) {
  WCHAR shortPath[MAX_PATH];
  DWORD length = GetShortPathNameW(filePath, shortPath, MAX_PATH);
  // Zero also covers a file that does not exist, so an absent DLL is skipped here. The short form
  // matters because the path goes into the RUNDLL32 line without quotes.
  if (!length || length >= MAX_PATH) return;
  std::u16string system = SystemDirectory();
  if (system.empty()) return;
  std::u16string program = system + u"\\RUNDLL32.EXE";
  std::u16string path = shortPath;
  if (HasQuote(path)) return;
  StartProgram(program, Quoted(program) + u" " + path + u"," + kRegisterServerExport, system, FALSE,
               false);
}

void RegisterComServers(DWORD driverVersion, DriverInstance* instance) {
  std::u16string directory = VersionDirectory(driverVersion);
  if (directory.empty()) return;
  if (LPCWSTR file = RowFile(instance, kFirstComServerRow))
    RunRegisterServer((directory + file).c_str());
  if (LPCWSTR file = RowFile(instance, kRegisterServerProgramRow)) {
    std::u16string program = directory + file;
    const size_t suffix = std::char_traits<char16_t>::length(kCompanionSuffix);
    if (program.size() >= suffix)
      RunRegisterServer((program.substr(0, program.size() - suffix) + kCompanionSuffix).c_str());
    // Only this program is waited for, so the second COM server's registration starts after it has
    // ended. The RUNDLL32 runs may still be going when this method returns.
    if (!HasQuote(program))
      StartProgram(program, Quoted(program) + u" " + kRegisterServerArgument, {}, TRUE, true);
  }
  if (LPCWSTR file = RowFile(instance, kSecondComServerRow))
    RunRegisterServer((directory + file).c_str());
}

LONG UpgradeStoredSettings(DriverInstance* instance, DWORD level, const BYTE* upgradeInfo) {
  if (level != 1) return 0;
  LPCWSTR printerName = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(upgradeInfo)->pPrinterName;
  HANDLE printer = OpenPrinterFor(printerName, PRINTER_ALL_ACCESS);
  // A printer this caller may not change keeps its settings; one that could not be opened for
  // want of memory is a failed upgrade.
  if (!printer) return GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? 0 : 1;
  std::vector<BYTE> buffer(instance->completeSize);
  auto* settings = reinterpret_cast<CompleteDevmode*>(buffer.data());
  CopyDefaultSettings(instance, settings);
  const DWORD partSize = static_cast<DWORD>(instance->runtimeOffset - instance->devmodeSize);
  DWORD storedSize = 0;
  // The first call, with no buffer, asks only for the size. With nothing stored, the model's
  // defaults are written as they stand.
  if (instance->readChunkedPrinterData(printer, &storedSize, nullptr, 0) && storedSize) {
    std::vector<BYTE> stored(storedSize);
    if (instance->readChunkedPrinterData(printer, &storedSize, stored.data(), storedSize)) {
      // With a part of 780 bytes, 700 stored bytes leave the last 80 at their defaults, and of 900
      // stored bytes the last 120 are dropped.
      memcpy(PrinterPartOf(instance, settings), stored.data(), std::min(storedSize, partSize));
    } else if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY) {
      // The stored part is there but could not be read now: writing the defaults over it would
      // lose it. (A damaged one is replaced by the defaults.)
      ClosePrinter(printer);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
  }
  // A part that could not be stored is reported: the store keeps the old one whole.
  BOOL written =
      instance->writeChunkedPrinterData(printer, PrinterPartOf(instance, settings), partSize);
  // Saved before ClosePrinter, which may change it, and put back only when the write failed.
  DWORD error = GetLastError();
  ClosePrinter(printer);
  if (written) return 1;
  SetLastError(error);
  return 0;
}

std::u16string StatusMonitorCommandLine(const std::u16string& program,
                                        const PRINTER_INFO_2W& printer) {
  if (!printer.pPrinterName) return {};
  std::u16string printerName = printer.pPrinterName;
  std::u16string line = Quoted(program);
  if (printer.pServerName && *printer.pServerName) {
    std::u16string server = printer.pServerName;
    if (server.compare(0, 2, u"\\\\") == 0) server.erase(0, 2);
    // The printer's name without the server part: what follows "\\server\".
    size_t start = printerName.compare(0, 2, u"\\\\") == 0 ? printerName.find(u'\\', 2) : 0;
    if (start != std::u16string::npos && start) printerName.erase(0, start + 1);
    if (HasQuote(server)) return {};
    // Server "\\SRV" and printer "\\SRV\Laser" give `"<program>" /SSRV /A "Laser"`. The server
    // stands unquoted.
    line += u" /S" + server;
  }
  if (HasQuote(program) || HasQuote(printerName)) return {};
  line += u" /A " + Quoted(printerName);
  return line.size() < kCommandLineChars ? line : std::u16string();
}

LONG StartStatusMonitor(HANDLE printer, DriverInstance* instance) {
  LPCWSTR monitor = RowFile(instance, kStatusMonitorRow);
  if (!monitor) return 0;
  // Level 2 supplies both the printer and the server name. The block belongs to this method, so
  // each path after this check must reach FreeGlobalBuffer.
  auto* info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
  if (!info) return 0;
  DWORD autorun = 1, type = 0, needed = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(kStatusMonitorValue), &type,
                      reinterpret_cast<BYTE*>(&autorun), sizeof autorun,
                      &needed) != ERROR_SUCCESS) {
    // Created where the handle may write; otherwise the monitor just runs.
    autorun = 1;
    SetPrinterDataW(printer, const_cast<LPWSTR>(kStatusMonitorValue), REG_DWORD,
                    reinterpret_cast<BYTE*>(&autorun), sizeof autorun);
  }
  WCHAR directory[kDriverDirectoryChars];
  if (autorun && GetDriverDirectory(directory)) {
    // The two are joined without a separator, so this relies on the directory ending in a
    // backslash.
    std::u16string program = std::u16string(directory) + monitor;
    std::u16string line = StatusMonitorCommandLine(program, *info);
    if (!line.empty()) StartProgram(program, line, {}, FALSE, false);
  }
  FreeGlobalBuffer(info);
  return 0;
}

extern "C" BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags,
                                       LPARAM lParam) {
  if (!pPrinterName) return FALSE;
  DriverInstance* instance = GetDriverInstance(pPrinterName, nullptr, nullptr);
  if (!instance) return FALSE;
  if (IsAddEvent(DriverEvent)) ClearWatermarkListSection(instance);
  LONG result = PrinterEventSettings(instance, pPrinterName, DriverEvent, Flags, lParam);
  if (result) {
    // The result is ignored, so a module name that cannot be written does not fail the event,
    // unlike in DrvUpgradePrinter.
    if (IsAddEvent(DriverEvent)) WriteSpoolerModuleName(pPrinterName, instance);
    result = ConfigurePrinterAtEvent(instance, pPrinterName, DriverEvent);
  }
  // Stands outside the result check, so the registration runs whatever the earlier steps returned.
  if (IsAddEvent(DriverEvent))
    RegisterComServers(GetInstalledDriverVersion(pPrinterName), instance);
  return result ? TRUE : FALSE;
}

extern "C" BOOL WINAPI DrvUpgradePrinter(DWORD dwLevel, LPBYTE pDriverUpgradeInfo) {
  if (!pDriverUpgradeInfo) return TRUE;
  LPCWSTR printerName =
      reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(pDriverUpgradeInfo)->pPrinterName;
  // Clears any older error, so that a null instance is taken for a lack of memory only if the
  // lookup itself reported it. A null printer name therefore returns TRUE.
  SetLastError(ERROR_SUCCESS);
  DriverInstance* instance = printerName ? GetDriverInstance(printerName, nullptr, nullptr)
                                         : nullptr;
  // A printer of another driver has nothing to upgrade; one whose model could not be looked at
  // for want of memory is an upgrade that did not happen.
  if (!instance) return GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? FALSE : TRUE;
  LONG result = UpgradeStoredSettings(instance, dwLevel, pDriverUpgradeInfo);
  // At level 1 the module name is written even when the settings step failed; at other levels it
  // is skipped and the result is FALSE.
  if (result || dwLevel == 1) {
    // The module's name not written fails the upgrade as the settings not written do.
    DWORD error = GetLastError();
    // Only -1 fails the upgrade; 0, a printer that could not be opened with full access, does not.
    // When just the settings failed, their saved error is restored, since this call may have
    // replaced it.
    if (WriteSpoolerModuleName(printerName, instance) < 0)
      result = 0;
    else if (!result)
      SetLastError(error);
  }
  return result ? TRUE : FALSE;
}

// Reports success for each driver event without doing any work; per-printer work is done in
// DrvPrinterEvent and DrvUpgradePrinter.
extern "C" BOOL WINAPI DrvDriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo,
                                      LPARAM lParam) {
  return TRUE;
}
