// The spooler's calls of a printer's interface DLL: loading it (the driver record's configuration
// file in the driver directory) and asking its DrvConvertDevMode for the driver's default DEVMODE
// or for a DEVMODE in the driver's current form.
#include <winddiui.h>

#include <algorithm>
#include <cstddef>

#include <platform/root.h>

#include "base/base-internal.h"
#include "base/root-database-internal.h"
#include "spooler/spooler-private.h"

namespace platform::spooler {
namespace {

// The printers whose interface DLL this thread is asking for a DEVMODE. The driver reads the
// printer while it answers; GetPrinterW then must not ask it again for the same printer.
thread_local std::vector<std::u16string> conversionsInProgress;

// Marks a printer's conversion as running for the life of the object, and keeps the caller's
// last error: the driver's calls are the spooler's own business.
class ConversionScope {
 public:
  explicit ConversionScope(std::u16string_view printerName) : error_(GetLastError()) {
    conversionsInProgress.emplace_back(printerName);
  }
  ~ConversionScope() {
    conversionsInProgress.pop_back();
    SetLastError(error_);
  }
  ConversionScope(const ConversionScope&) = delete;
  ConversionScope& operator=(const ConversionScope&) = delete;

  static bool Running(std::u16string_view printerName) {
    return std::any_of(conversionsInProgress.begin(), conversionsInProgress.end(),
                       [&](const std::u16string& name) { return EqualNoCase(name, printerName); });
  }

 private:
  DWORD error_;
};

// The interface DLL of a printer and its conversion export, released with the object.
class Converter {
 public:
  explicit Converter(std::u16string_view printerName)
      : printerName_(printerName), module_(LoadInterfaceDll(printerName)) {
    if (module_)
      convert_ = reinterpret_cast<PFN_DrvConvertDevMode>(
          reinterpret_cast<void (*)()>(GetProcAddress(module_, "DrvConvertDevMode")));
  }
  ~Converter() {
    if (module_) FreeLibrary(module_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  explicit operator bool() const { return convert_ != nullptr; }

  // One call into `output` (whose size is the byte count); the driver's DEVMODE when the call
  // succeeds and the DEVMODE it wrote fits the buffer, else empty. `needed` gets the byte count
  // the driver left.
  std::string Call(std::string* input, std::string output, DWORD mode, LONG* needed) {
    *needed = static_cast<LONG>(output.size());
    if (!convert_(printerName_.data(), input ? reinterpret_cast<DEVMODEW*>(input->data()) : nullptr,
                  output.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(output.data()), needed,
                  mode))
      return {};
    return DevModeIn(output);
  }

 private:
  // The DEVMODE at the start of `buffer` when its sizes are a DEVMODE's and it fits the buffer.
  static std::string DevModeIn(const std::string& buffer) {
    std::string devMode;
    if (buffer.size() < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) return {};
    auto record = reinterpret_cast<const DEVMODEW*>(buffer.data());
    if (size_t{record->dmSize} + record->dmDriverExtra > buffer.size() ||
        !DevModeBytes(record, &devMode))
      return {};
    return devMode;
  }

  std::u16string printerName_;
  HMODULE module_;
  PFN_DrvConvertDevMode convert_ = nullptr;
};

std::string DefaultFrom(Converter& converter) {
  LONG needed = 0;
  converter.Call(nullptr, std::string(), CDM_DRIVER_DEFAULT, &needed);
  // The size query answers with the size; a driver whose printer needs more says so once more.
  for (int attempt = 0; attempt < 2 && needed > 0; ++attempt) {
    LONG size = needed;
    std::string devMode =
        converter.Call(nullptr, std::string(size_t(size), '\0'), CDM_DRIVER_DEFAULT, &needed);
    if (!devMode.empty()) return devMode;
    if (needed <= size) break;
  }
  return {};
}

const DEVMODEW& AsDevMode(const std::string& bytes) {
  return *reinterpret_cast<const DEVMODEW*>(bytes.data());
}

}  // namespace

HMODULE LoadInterfaceDll(std::u16string_view printerName) {
  PrinterRecord record;
  DWORD error = ReadPrinterRecord(printerName, &record);
  DriverRecord driver;
  if (!error) error = ReadDriverRecord(record.driver, &driver);
  if (!error && driver.configFile.empty()) error = ERROR_UNKNOWN_PRINTER_DRIVER;
  if (error) {
    SetLastError(error);
    return nullptr;
  }
  return LoadLibraryW(DriverFilePath(driver.configFile).c_str());
}

namespace {

// An export of a DLL of the driver directory, released with the object; the caller's last error
// survives it.
template <class Function>
class DriverExport {
 public:
  DriverExport(HMODULE module, const char* name) : error_(GetLastError()), module_(module) {
    if (module_)
      function_ =
          reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
  }
  ~DriverExport() {
    if (module_) FreeLibrary(module_);
    SetLastError(error_);
  }
  DriverExport(const DriverExport&) = delete;
  DriverExport& operator=(const DriverExport&) = delete;

  Function get() const { return function_; }

 private:
  DWORD error_;
  HMODULE module_;
  Function function_ = nullptr;
};

HMODULE LoadConfigFile(const DriverRecord& driver) {
  return driver.configFile.empty() ? nullptr
                                   : LoadLibraryW(DriverFilePath(driver.configFile).c_str());
}

}  // namespace

void RaisePrinterEvent(std::u16string_view printerName, int event) {
  DWORD error = GetLastError();
  DriverExport<PFN_DrvPrinterEvent> raise(LoadInterfaceDll(printerName), "DrvPrinterEvent");
  SetLastError(error);
  std::u16string name(printerName);
  if (raise.get()) raise.get()(name.data(), event, 0, 0);
}

void RaiseDriverEvent(const DriverRecord& driver, DWORD event, DWORD level, LPBYTE driverInfo) {
  DriverExport<PFN_DrvDriverEvent> raise(LoadConfigFile(driver), "DrvDriverEvent");
  if (raise.get()) raise.get()(event, level, driverInfo, 0);
}

void UpgradeDriverPrinters(const DriverRecord& driver, DWORD version) {
  DriverExport<PFN_DrvUpgradePrinter> upgrade(LoadConfigFile(driver), "DrvUpgradePrinter");
  if (!upgrade.get()) return;
  std::u16string directory(platform::kPrinterDriverDirectory);
  std::u16string environment(kEnvironment);
  std::u16string driverPath = DriverFilePath(driver.driverFile);
  std::u16string dataPath = DriverFilePath(driver.dataFile);
  std::u16string configPath = DriverFilePath(driver.configFile);
  for (std::u16string printer : PrinterNames()) {
    PrinterRecord record;
    if (ReadPrinterRecord(printer, &record) != ERROR_SUCCESS ||
        !EqualNoCase(record.driver, driver.name))
      continue;
    std::u16string name = driver.name;
    DRIVER_UPGRADE_INFO_2 second{};
    second.pPrinterName = printer.data();
    second.pOldDriverDirectory = directory.data();
    second.cVersion = version;
    second.pName = name.data();
    second.pEnvironment = environment.data();
    second.pDriverPath = driverPath.data();
    second.pDataFile = dataPath.data();
    second.pConfigFile = configPath.data();
    // The driver rewrites the printer's stored settings as one change of the store: a process
    // reading them meanwhile, on this root, sees the old settings or the new ones, never none.
    InRootTransaction([&](sqlite3*) {
      if (!upgrade.get()(2, reinterpret_cast<LPBYTE>(&second))) {
        DRIVER_UPGRADE_INFO_1 first{printer.data(), directory.data()};
        upgrade.get()(1, reinterpret_cast<LPBYTE>(&first));
      }
      return true;
    });
  }
}

std::string DriverDefaultDevMode(std::u16string_view printerName) {
  if (ConversionScope::Running(printerName)) return {};
  ConversionScope scope(printerName);
  Converter converter(printerName);
  return converter ? DefaultFrom(converter) : std::string();
}

std::string CurrentDriverDevMode(std::u16string_view printerName, std::string devMode) {
  if (ConversionScope::Running(printerName)) return devMode;
  ConversionScope scope(printerName);
  Converter converter(printerName);
  if (!converter) return devMode;
  std::string current = DefaultFrom(converter);
  if (current.empty()) return devMode;
  const DEVMODEW& given = AsDevMode(devMode);
  const DEVMODEW& driver = AsDevMode(current);
  if (given.dmSize == driver.dmSize && given.dmDriverExtra == driver.dmDriverExtra &&
      given.dmDriverVersion == driver.dmDriverVersion)
    return devMode;
  // The driver converts into its own default DEVMODE, as the spooler hands it over on Windows.
  LONG needed = 0;
  std::string converted = converter.Call(&devMode, current, CDM_CONVERT, &needed);
  return converted.empty() ? devMode : converted;
}

std::string StoreDriverDevMode(std::u16string_view printerName, const std::string& devMode) {
  std::string current = devMode.empty() ? DriverDefaultDevMode(printerName)
                                        : CurrentDriverDevMode(printerName, devMode);
  if (current.empty() || current == devMode) return devMode;
  PrinterRecord update;
  update.name = printerName;
  update.devMode = current;
  return UpdatePrinterRecord(update) == ERROR_SUCCESS ? current : devMode;
}

}  // namespace platform::spooler

namespace platform {

bool RaiseClientPrinterEvent(std::u16string_view printerName, int event) {
  if (event != PRINTER_EVENT_ADD_CONNECTION && event != PRINTER_EVENT_CACHE_REFRESH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  spooler::PrinterRecord record;
  if (DWORD error = spooler::ReadPrinterRecord(printerName, &record)) {
    SetLastError(error);
    return false;
  }
  spooler::RaisePrinterEvent(record.name, event);
  return true;
}

}  // namespace platform
