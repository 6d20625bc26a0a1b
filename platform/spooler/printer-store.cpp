// The printer store: printers, printer drivers and file ports as keys of the registry, each
// added or deleted in one transaction of the root's database, so that an add is all or nothing
// and every process on the root sees it.
#include <cstddef>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

#include <winddiui.h>

#include <platform/root.h>
#include <platform/spooler.h>

#include "base/base-internal.h"
#include "base/root-database-internal.h"
#include "registry/registry-internal.h"
#include "spooler/spooler-private.h"

namespace platform::spooler {
namespace {

constexpr DWORD kMaxPrinterNameLength = 220;
constexpr char16_t kPortHostPathValue[] = u"HostPath";

std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// The file name of a path: what follows its last backslash.
std::u16string FileNameOf(LPCWSTR path) {
  std::u16string text = Text(path);
  size_t slash = text.rfind(u'\\');
  return slash == std::u16string::npos ? text : text.substr(slash + 1);
}

std::vector<std::u16string> FileNameList(LPCWSTR list) {
  std::vector<std::u16string> names;
  for (LPCWSTR entry = list; entry && *entry;
       entry += std::char_traits<char16_t>::length(entry) + 1)
    names.push_back(FileNameOf(entry));
  return names;
}

bool IsValidPrinterName(LPCWSTR name) {
  if (!name || !*name) return false;
  size_t length = std::char_traits<char16_t>::length(name);
  return length <= kMaxPrinterNameLength &&
         std::u16string_view(name).find(u',') == std::u16string_view::npos;
}

// A driver's files must be named: by a file name, or by a path into the driver directory.
bool IsDriverFileName(LPCWSTR path) {
  std::u16string text = Text(path);
  if (text.empty()) return false;
  size_t slash = text.rfind(u'\\');
  if (slash == std::u16string::npos) return true;
  std::u16string directory, expected;
  DWORD error;
  return NormalizeWindowsPath(text.substr(0, slash), &directory, &error) &&
         NormalizeWindowsPath(kPrinterDriverDirectory, &expected, &error) &&
         (EqualNoCase(directory, expected) ||
          EqualNoCase(directory, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2"));
}

// The registry values of a printer's and of a driver's key, field by field.
template <class Record>
struct TextField {
  const char16_t* value;
  std::u16string Record::*field;
};
template <class Record>
struct NumberField {
  const char16_t* value;
  DWORD Record::*field;
};

constexpr TextField<PrinterRecord> kPrinterTexts[] = {
    {u"Name", &PrinterRecord::name},         {u"Printer Driver", &PrinterRecord::driver},
    {u"Port", &PrinterRecord::port},         {u"Description", &PrinterRecord::comment},
    {u"Location", &PrinterRecord::location}, {u"Print Processor", &PrinterRecord::printProcessor},
    {u"Datatype", &PrinterRecord::datatype},
};
constexpr NumberField<PrinterRecord> kPrinterNumbers[] = {
    {u"Attributes", &PrinterRecord::attributes},
    {u"Priority", &PrinterRecord::priority},
};
constexpr char16_t kDevModeValue[] = u"Default DevMode";

constexpr TextField<DriverRecord> kDriverTexts[] = {
    {u"Driver", &DriverRecord::driverFile},
    {u"Data File", &DriverRecord::dataFile},
    {u"Configuration File", &DriverRecord::configFile},
    {u"Help File", &DriverRecord::helpFile},
    {u"Monitor", &DriverRecord::monitor},
    {u"Datatype", &DriverRecord::defaultDatatype},
};
constexpr char16_t kDependentFilesValue[] = u"Dependent Files";

DWORD StoreDriver(const DriverRecord& driver) {
  RegistryKey key;
  LSTATUS result = key.Create(std::u16string(kDriversKey) + u"\\" + driver.name);
  if (!result) result = key.SetNumber(u"Version", kDriverVersion);
  for (const auto& text : kDriverTexts)
    if (!result) result = key.SetString(text.value, driver.*text.field);
  if (!result) result = key.SetStringList(kDependentFilesValue, driver.dependentFiles);
  return result;
}

DWORD StorePrinter(const PrinterRecord& printer) {
  RegistryKey key;
  LSTATUS result = key.Create(PrinterKeyPath(printer.name));
  for (const auto& text : kPrinterTexts)
    if (!result) result = key.SetString(text.value, printer.*text.field);
  for (const auto& number : kPrinterNumbers)
    if (!result) result = key.SetNumber(number.value, printer.*number.field);
  if (!result && !printer.devMode.empty()) result = key.SetBytes(kDevModeValue, printer.devMode);
  RegistryKey data;
  if (!result) result = data.Create(PrinterDataKeyPath(printer.name));
  return result;
}

// Runs `body` in one transaction of the root's database; its error, or ERROR_REGISTRY_IO_FAILED
// when the transaction could not be committed.
template <class Body>
DWORD InOneTransaction(Body body) {
  DWORD error = ERROR_SUCCESS;
  bool committed = InRootTransaction([&](sqlite3*) {
    error = body();
    return error == ERROR_SUCCESS;
  });
  if (error == ERROR_SUCCESS && !committed) error = ERROR_REGISTRY_IO_FAILED;
  return error;
}

// Runs `body`, which only reads, in one read transaction of the root's database: what it reads
// is one state of the store, and its values are read without a transaction each. `unreachable`
// when the database cannot be reached.
template <class Body>
DWORD InOneRead(DWORD unreachable, Body body) {
  DWORD error = unreachable;
  InRootRead([&](sqlite3*) {
    error = body();
    return true;  // a read has nothing to undo
  });
  return error;
}

// Where the store stood when a record was read: equal marks mean no process committed a change
// of the database in between and this one wrote nothing to the registry (its other commits, the
// spooler's jobs, leave the printers and drivers as they were). Not `known` inside a transaction,
// whose writes may yet be undone, nor without a database.
struct StoreMark {
  bool known = false;
  std::string root;
  std::uint64_t registryWrites = 0;
  RootStamp stamp;
  bool operator==(const StoreMark& other) const {
    return known && other.known && root == other.root && registryWrites == other.registryWrites &&
           stamp.connection == other.stamp.connection &&
           stamp.dataVersion == other.stamp.dataVersion;
  }
};

StoreMark MarkNow() {
  StoreMark mark;
  mark.root = RootDirectory();
  // Counted before the stamp is read, so that a write under way shows in one or the other.
  mark.registryWrites = registry::RegistryWritesOfProcess();
  mark.known = ReadRootStamp(&mark.stamp);
  return mark;
}

// The printers and drivers this process read last, by the name it asked for, kept while the
// store's mark stays where it was when they were read: every device context reads its printer's
// and its driver's records several times, each value a statement of its own.
template <class Record>
class KeptRecords {
 public:
  // Reads the record through `read` (an error, or ERROR_SUCCESS with the record) unless the one
  // kept for `name` is still the store's.
  template <class Read>
  DWORD Get(std::u16string_view name, Record* record, Read read) {
    StoreMark mark = MarkNow();
    {
      std::lock_guard<std::mutex> guard(lock_);
      auto found = records_.find(name);
      if (found != records_.end() && found->second.mark == mark) {
        *record = found->second.record;
        return ERROR_SUCCESS;
      }
    }
    DWORD error = read(record);
    if (error || !mark.known) return error;
    std::lock_guard<std::mutex> guard(lock_);
    // A process that reads many printers keeps the last few hundred.
    if (records_.size() >= 256) records_.clear();
    records_[std::u16string(name)] = Entry{mark, *record};
    return ERROR_SUCCESS;
  }

 private:
  struct Entry {
    StoreMark mark;
    Record record;
  };
  std::mutex lock_;
  std::map<std::u16string, Entry, std::less<>> records_;
};

KeptRecords<PrinterRecord>& KeptPrinters() {
  static auto* kept = new KeptRecords<PrinterRecord>;  // never destroyed: used by exit-time code
  return *kept;
}

KeptRecords<DriverRecord>& KeptDrivers() {
  static auto* kept = new KeptRecords<DriverRecord>;
  return *kept;
}

}  // namespace

std::u16string PrinterKeyPath(std::u16string_view printerName) {
  std::u16string path;
  path.reserve(std::size(kPrintersKey) + printerName.size());
  path.append(kPrintersKey).append(u"\\");
  for (char16_t c : printerName) path.push_back(c == u'\\' ? u',' : c);
  return path;
}

std::u16string PrinterDataKeyPath(std::u16string_view printerName) {
  return PrinterKeyPath(printerName) + u"\\" + kPrinterDataKey;
}

std::u16string DriverFilePath(std::u16string_view fileName) {
  if (fileName.empty()) return {};
  return std::u16string(kPrinterDriverDirectory) + u"\\" + std::u16string(fileName);
}

DWORD OpenPrinterKey(std::u16string_view printerName, RegistryKey* key) {
  if (printerName.empty() || printerName.find(u',') != std::u16string_view::npos ||
      key->Open(PrinterKeyPath(printerName)) != ERROR_SUCCESS)
    return ERROR_INVALID_PRINTER_NAME;
  return ERROR_SUCCESS;
}

DWORD ReadPrinterRecord(std::u16string_view printerName, PrinterRecord* printer) {
  return KeptPrinters().Get(printerName, printer, [&](PrinterRecord* read) {
    return InOneRead(ERROR_INVALID_PRINTER_NAME, [&]() -> DWORD {
      RegistryKey key;
      if (DWORD error = OpenPrinterKey(printerName, &key)) return error;
      KeyValues values(key);
      for (const auto& text : kPrinterTexts) read->*text.field = values.String(text.value);
      for (const auto& number : kPrinterNumbers) read->*number.field = values.Number(number.value);
      if (read->name.empty()) read->name = printerName;
      if (!values.Bytes(kDevModeValue, &read->devMode)) read->devMode.clear();
      return ERROR_SUCCESS;
    });
  });
}

DWORD ReadDriverRecord(std::u16string_view driverName, DriverRecord* driver) {
  return KeptDrivers().Get(driverName, driver, [&](DriverRecord* read) {
    return InOneRead(ERROR_UNKNOWN_PRINTER_DRIVER, [&]() -> DWORD {
      RegistryKey key;
      if (driverName.empty() || key.Open(std::u16string(kDriversKey) + u"\\" +
                                         std::u16string(driverName)) != ERROR_SUCCESS)
        return ERROR_UNKNOWN_PRINTER_DRIVER;
      read->name = driverName;
      KeyValues values(key);
      for (const auto& text : kDriverTexts) read->*text.field = values.String(text.value);
      read->dependentFiles = key.StringList(kDependentFilesValue);
      return ERROR_SUCCESS;
    });
  });
}

std::vector<std::u16string> PrinterNames() {
  std::vector<std::u16string> names;
  RegistryKey key;
  if (key.Open(kPrintersKey, KEY_READ) != ERROR_SUCCESS) return names;
  for (const std::u16string& keyName : key.SubkeyNames()) {
    PrinterRecord printer;
    if (ReadPrinterRecord(keyName, &printer) == ERROR_SUCCESS) names.push_back(printer.name);
  }
  return names;
}

DWORD UpdatePrinterRecord(const PrinterRecord& printer) {
  return InOneTransaction([&]() -> DWORD {
    PrinterRecord stored;
    if (DWORD error = ReadPrinterRecord(printer.name, &stored)) return error;
    if (!printer.driver.empty()) {
      DriverRecord driver;
      if (DWORD error = ReadDriverRecord(printer.driver, &driver)) return error;
      stored.driver = printer.driver;
    }
    if (!printer.port.empty()) {
      if (FilePortHostPath(printer.port).empty()) return ERROR_UNKNOWN_PORT;
      stored.port = printer.port;
    }
    if (!printer.devMode.empty()) stored.devMode = printer.devMode;
    return StorePrinter(stored);
  });
}

bool DevModeBytes(const DEVMODEW* devMode, std::string* bytes) {
  if (devMode->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) ||
      devMode->dmSize > sizeof(DEVMODEW))
    return false;
  bytes->assign(reinterpret_cast<const char*>(devMode), devMode->dmSize + devMode->dmDriverExtra);
  return true;
}

}  // namespace platform::spooler

namespace platform {

DWORD AddFilePort(std::u16string_view portName, const std::string& hostPath) {
  if (portName.empty() || portName.find(u'\\') != std::u16string_view::npos || hostPath.empty() ||
      hostPath[0] != '/')
    return ERROR_INVALID_NAME;
  return spooler::InOneTransaction([&]() -> DWORD {
    spooler::RegistryKey key;
    LSTATUS result =
        key.Create(std::u16string(spooler::kPortsKey) + u"\\" + std::u16string(portName));
    return result ? result : key.SetString(spooler::kPortHostPathValue, Utf8ToUtf16(hostPath));
  });
}

std::string FilePortHostPath(std::u16string_view portName) {
  spooler::RegistryKey key;
  if (portName.empty() || portName.find(u'\\') != std::u16string_view::npos ||
      key.Open(std::u16string(spooler::kPortsKey) + u"\\" + std::u16string(portName)) !=
          ERROR_SUCCESS)
    return {};
  return Utf16ToUtf8(key.String(spooler::kPortHostPathValue));
}

}  // namespace platform

using namespace platform::spooler;

extern "C" BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  if (pName && *pName) return Fail(ERROR_INVALID_NAME);  // only the local server is served
  if (Level != 2 && Level != 3) return Fail(ERROR_INVALID_LEVEL);
  if (!pDriverInfo) return Fail(ERROR_INVALID_PARAMETER);
  // A level 3 record begins with the fields of level 2.
  auto* info = reinterpret_cast<DRIVER_INFO_3W*>(pDriverInfo);
  if (info->cVersion != kDriverVersion && info->cVersion != 2) return Fail(ERROR_INVALID_PARAMETER);
  if (info->pEnvironment && *info->pEnvironment &&
      !platform::EqualNoCase(info->pEnvironment, kEnvironment))
    return Fail(ERROR_INVALID_ENVIRONMENT);
  if (!info->pName || !*info->pName ||
      std::u16string_view(info->pName).find(u'\\') != std::u16string_view::npos)
    return Fail(ERROR_INVALID_PARAMETER);
  if (!IsDriverFileName(info->pDriverPath) || !IsDriverFileName(info->pDataFile) ||
      !IsDriverFileName(info->pConfigFile))
    return Fail(ERROR_INVALID_PARAMETER);

  DriverRecord driver;
  driver.name = info->pName;
  driver.driverFile = FileNameOf(info->pDriverPath);
  driver.dataFile = FileNameOf(info->pDataFile);
  driver.configFile = FileNameOf(info->pConfigFile);
  if (Level == 3) {
    if ((info->pHelpFile && *info->pHelpFile && !IsDriverFileName(info->pHelpFile)))
      return Fail(ERROR_INVALID_PARAMETER);
    for (LPCWSTR entry = info->pDependentFiles; entry && *entry;
         entry += std::char_traits<char16_t>::length(entry) + 1)
      if (!IsDriverFileName(entry)) return Fail(ERROR_INVALID_PARAMETER);
    driver.helpFile = FileNameOf(info->pHelpFile);
    driver.dependentFiles = FileNameList(info->pDependentFiles);
    driver.monitor = Text(info->pMonitorName);
    driver.defaultDatatype = Text(info->pDefaultDataType);
  }
  // Adding a driver of a name that exists replaces it: a new version of the driver.
  DriverRecord existing;
  bool replaced = ReadDriverRecord(driver.name, &existing) == ERROR_SUCCESS;
  DWORD error = InOneTransaction([&] {
    DeleteKeyTree(std::u16string(kDriversKey) + u"\\" + driver.name);
    return StoreDriver(driver);
  });
  if (error) return Fail(error);
  // The driver hears of its installation, and each of its printers of the new files.
  RaiseDriverEvent(driver, DRIVER_EVENT_INITIALIZE, Level, pDriverInfo);
  if (replaced) UpgradeDriverPrinters(driver, info->cVersion);
  return TRUE;
}

extern "C" HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
  if (pName && *pName) return Fail(ERROR_INVALID_NAME), nullptr;
  if (Level != 2) return Fail(ERROR_INVALID_LEVEL), nullptr;
  if (!pPrinter) return Fail(ERROR_INVALID_PARAMETER), nullptr;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(pPrinter);
  if (!IsValidPrinterName(info->pPrinterName)) return Fail(ERROR_INVALID_PRINTER_NAME), nullptr;
  PrinterRecord printer;
  printer.name = info->pPrinterName;
  printer.driver = Text(info->pDriverName);
  printer.port = Text(info->pPortName);
  printer.comment = Text(info->pComment);
  printer.location = Text(info->pLocation);
  printer.printProcessor = info->pPrintProcessor ? Text(info->pPrintProcessor) : u"WinPrint";
  printer.datatype = info->pDatatype && *info->pDatatype ? Text(info->pDatatype) : kRawDatatype;
  printer.attributes = (info->Attributes & ~PRINTER_ATTRIBUTE_NETWORK) | PRINTER_ATTRIBUTE_LOCAL;
  printer.priority = info->Priority;
  if (info->pDevMode && !DevModeBytes(info->pDevMode, &printer.devMode))
    return Fail(ERROR_INVALID_PARAMETER), nullptr;

  DWORD error = InOneTransaction([&]() -> DWORD {
    PrinterRecord existing;
    if (ReadPrinterRecord(printer.name, &existing) == ERROR_SUCCESS)
      return ERROR_PRINTER_ALREADY_EXISTS;
    DriverRecord driver;
    if (DWORD missing = ReadDriverRecord(printer.driver, &driver)) return missing;
    if (platform::FilePortHostPath(printer.port).empty()) return ERROR_UNKNOWN_PORT;
    return StorePrinter(printer);
  });
  if (error) return Fail(error), nullptr;
  // A new printer gets its driver's default DEVMODE, or the caller's in the driver's form.
  StoreDriverDevMode(printer.name, printer.devMode);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(info->pPrinterName, &handle, &defaults)) {
    defaults.DesiredAccess = PRINTER_ACCESS_USE;
    if (!OpenPrinterW(info->pPrinterName, &handle, &defaults)) return nullptr;
  }
  // The driver initialises its new printer before the caller has it.
  RaisePrinterEvent(printer.name, PRINTER_EVENT_INITIALIZE);
  return handle;
}

extern "C" BOOL WINAPI DeletePrinter(HANDLE hPrinter) {
  auto printer = ResolvePrinter(hPrinter);
  if (!printer || !MayAdminister(*printer)) return FALSE;
  RaisePrinterEvent(printer->name, PRINTER_EVENT_DELETE);
  DWORD error = InOneTransaction([&] {
    LSTATUS result = DeleteKeyTree(PrinterKeyPath(printer->name));
    return result == ERROR_FILE_NOT_FOUND ? DWORD(ERROR_INVALID_PRINTER_NAME) : DWORD(result);
  });
  return error ? Fail(error) : TRUE;
}

extern "C" BOOL WINAPI AddPortW(LPWSTR pName, HWND hWnd, LPWSTR pMonitorName) {
  // Adding a port asks the monitor's dialog for its name; file ports are added with
  // platform::AddFilePort instead.
  return Fail(ERROR_NOT_SUPPORTED);
}

extern "C" BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf,
                                  LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (pName && *pName) return Fail(ERROR_INVALID_NAME);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  std::vector<std::u16string> ports;
  {
    RegistryKey key;
    if (key.Open(kPortsKey) == ERROR_SUCCESS) ports = key.SubkeyNames();
  }
  if (pcReturned) *pcReturned = 0;
  bool packed = PackInfo(pPort, cbBuf, pcbNeeded, sizeof(PORT_INFO_1W), ports.size(),
                         [&](InfoPacker& packer, LPBYTE records) {
                           auto* infos = reinterpret_cast<PORT_INFO_1W*>(records);
                           for (size_t i = 0; i < ports.size(); ++i)
                             infos[i].pName = packer.String(ports[i]);
                         });
  if (packed && pcReturned) *pcReturned = static_cast<DWORD>(ports.size());
  return packed;
}
