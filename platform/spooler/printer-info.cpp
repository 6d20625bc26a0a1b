// Printer and driver information: GetPrinterW, SetPrinterW, EnumPrintersW, GetPrinterDriverW,
// EnumPrinterDriversW and GetPrinterDriverDirectoryW, each packing its records, strings and
// DEVMODEs into the caller's buffer in the two-call pattern.
#include <winddi.h>

#include <cstddef>
#include <cstring>

#include <platform/root.h>

#include "base/base-internal.h"
#include "spooler/spooler-private.h"

namespace platform::spooler {

// Reserves the next aligned stretch of the buffer and copies the data there. Without a buffer it
// only counts, so the same fill code can measure and write. With one, the buffer must have room,
// since no limit is checked here. Starting at used_ 45, 10 bytes aligned to 2 go to offset 46 and
// leave used_ at 56.
void* InfoPacker::Place(const void* data, size_t size, size_t alignment) {
  // Rounds the offset, not the address, so a place is only as well aligned as the start of the
  // buffer.
  used_ = (used_ + alignment - 1) / alignment * alignment;
  // Null while measuring: callers may store the result in a record but must not follow it.
  void* place = buffer_ ? buffer_ + used_ : nullptr;
  if (place) memcpy(place, data, size);
  used_ += size;
  return place;
}

// A null text takes no space and gives a null field; an empty one takes two bytes and gives a
// pointer to its terminator.
LPWSTR InfoPacker::String(const std::u16string* text) {
  if (!text) return nullptr;
  return static_cast<LPWSTR>(
      Place(text->c_str(), (text->size() + 1) * sizeof(char16_t), alignof(char16_t)));
}

// Packs the texts one after another, each with its terminator, and one more to end the list: "a"
// and "b" take 2 + 2 + 1 = 5 characters, 10 bytes. An empty list is a lone terminator, not a null
// pointer.
LPWSTR InfoPacker::StringList(const std::vector<std::u16string>& texts) {
  std::u16string list;
  for (const std::u16string& text : texts) list += text + u'\0';
  return static_cast<LPWSTR>(
      Place(list.c_str(), (list.size() + 1) * sizeof(char16_t), alignof(char16_t)));
}

// Empty bytes give a null pointer, which is how a printer without a DEVMODE shows up in its
// record. Others get the strictest standard alignment, because the bytes hold a structure.
void* InfoPacker::Bytes(const std::string& bytes) {
  if (bytes.empty()) return nullptr;
  return Place(bytes.data(), bytes.size(), alignof(std::max_align_t));
}

namespace {

// Size of a record's fixed part, and the distance between records in an enumeration. Callers take
// 0 as an unknown level, so a level added here needs its branch in FillPrinterInfo too.
size_t PrinterInfoSize(DWORD level) {
  switch (level) {
    case 1:
      return sizeof(PRINTER_INFO_1W);
    case 2:
      return sizeof(PRINTER_INFO_2W);
    case 4:
      return sizeof(PRINTER_INFO_4W);
    default:
      return 0;
  }
}

// Fills one record of a level PrinterInfoSize knows.
void FillPrinterInfo(InfoPacker& packer, LPBYTE record, DWORD level, const PrinterRecord& printer,
                     DWORD jobs) {
  static const std::u16string kEmpty;
  if (level == 1) {
    auto* info = reinterpret_cast<PRINTER_INFO_1W*>(record);
    info->Flags = PRINTER_ENUM_ICON8;
    // Name, driver and location joined by commas. AddPrinterW refuses a name with a comma, so the
    // first comma ends the name. An empty location leaves a trailing comma.
    info->pDescription =
        packer.String(printer.name + u"," + printer.driver + u"," + printer.location);
    info->pName = packer.String(printer.name);
    info->pComment = packer.String(printer.comment);
  } else if (level == 2) {
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(record);
    // Level 2 has fields that are not set below, such as the security descriptor and the times.
    // Clearing them keeps old bytes of the caller's buffer from passing as values. The other
    // levels set each of their fields.
    memset(info, 0, sizeof *info);
    // The DEVMODE first, where any record may be aligned.
    info->pDevMode = static_cast<LPDEVMODEW>(packer.Bytes(printer.devMode));
    info->pServerName = nullptr;  // a local printer
    info->pPrinterName = packer.String(printer.name);
    info->pShareName = packer.String(kEmpty);
    info->pPortName = packer.String(printer.port);
    info->pDriverName = packer.String(printer.driver);
    info->pComment = packer.String(printer.comment);
    info->pLocation = packer.String(printer.location);
    info->pSepFile = packer.String(kEmpty);
    info->pPrintProcessor = packer.String(printer.printProcessor);
    info->pDatatype = packer.String(printer.datatype);
    info->pParameters = packer.String(kEmpty);
    info->Attributes = printer.attributes;
    info->Priority = printer.priority;
    info->cJobs = jobs;
  } else {
    // Level 4 is what remains, as callers turn away other levels through PrinterInfoSize.
    auto* info = reinterpret_cast<PRINTER_INFO_4W*>(record);
    info->pPrinterName = packer.String(printer.name);
    info->pServerName = nullptr;
    info->Attributes = printer.attributes;
  }
}

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

// The handle supplies only the name; the settings come from the store, so changes made since it
// was opened are seen. No particular right is asked of the handle.
extern "C" BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                                   LPDWORD pcbNeeded) {
  auto handle = ResolvePrinter(hPrinter);
  if (!handle) return FALSE;
  size_t recordSize = PrinterInfoSize(Level);
  if (!recordSize) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  PrinterRecord printer;
  // Fails with ERROR_INVALID_PRINTER_NAME when the printer was deleted while the handle stayed
  // open.
  if (DWORD error = ReadPrinterRecord(handle->name, &printer)) return Fail(error);
  // A printer without a DEVMODE gets its driver's default, and keeps it.
  if (Level == 2 && printer.devMode.empty())
    printer.devMode = StoreDriverDevMode(printer.name, printer.devMode);
  // Counted only for level 2, the one level here with a field for it.
  DWORD jobs = Level == 2 ? ActiveJobCount(printer.name) : 0;
  // All that the lambda reads was fetched beforehand, so a measuring run and a writing run need
  // the same space.
  return PackInfo(pPrinter, cbBuf, pcbNeeded, recordSize, 1,
                  [&](InfoPacker& packer, LPBYTE record) {
                    FillPrinterInfo(packer, record, Level, printer, jobs);
                  });
}

extern "C" BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  auto handle = ResolvePrinter(hPrinter);
  // Both checks set the last error themselves, so a plain FALSE is enough.
  if (!handle || !MayAdminister(*handle)) return FALSE;
  if (Level != 2) return Fail(ERROR_INVALID_LEVEL);
  // A nonzero Command asks for an action on the printer rather than new settings, and is refused.
  if (!pPrinter || Command) return Fail(ERROR_INVALID_PARAMETER);
  // Level 2 sets the printer's DEVMODE, and its driver and port when the record names them.
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(pPrinter);
  // UpdatePrinterRecord merges this into the stored record and takes an empty driver, port or
  // DEVMODE as unchanged. Comment, location and the other fields of the caller's record are not
  // carried over.
  PrinterRecord update;
  // The name comes from the handle, not from pPrinterName, so the call cannot rename the printer
  // or reach another one.
  update.name = handle->name;
  if (info->pDriverName) update.driver = info->pDriverName;
  if (info->pPortName) update.port = info->pPortName;
  if (info->pDevMode && !DevModeBytes(info->pDevMode, &update.devMode))
    return Fail(ERROR_INVALID_PARAMETER);
  // Runs in one transaction: an unknown driver or port fails the call and leaves the printer as it
  // was, even if the other settings were good.
  DWORD error = UpdatePrinterRecord(update);
  if (error) return Fail(error);
  // The new DEVMODE is stored as given, then in the form of the printer's (possibly new) driver.
  if (!update.devMode.empty()) StoreDriverDevMode(handle->name, update.devMode);
  return TRUE;
}

extern "C" BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum,
                                     DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  size_t recordSize = PrinterInfoSize(Level);
  if (!recordSize) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  std::vector<PrinterRecord> printers;
  // Every printer of the machine is local; a server name other than none is not served.
  if ((Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS | PRINTER_ENUM_NAME)) &&
      (!Name || !*Name)) {
    for (const std::u16string& name : PrinterNames()) {
      PrinterRecord printer;
      // Names and records are read separately, so a printer deleted in between is left out instead
      // of failing the call.
      if (ReadPrinterRecord(name, &printer) == ERROR_SUCCESS) printers.push_back(printer);
    }
  }
  // Runs parallel to printers: jobs[i] belongs to printers[i]. Counting before packing keeps the
  // numbers the same however often the records are filled.
  std::vector<DWORD> jobs;
  for (const PrinterRecord& printer : printers)
    jobs.push_back(Level == 2 ? ActiveJobCount(printer.name) : 0);
  bool packed =
      PackInfo(pPrinterEnum, cbBuf, pcbNeeded, recordSize, printers.size(),
               [&](InfoPacker& packer, LPBYTE records) {
                 for (size_t i = 0; i < printers.size(); ++i)
                   FillPrinterInfo(packer, records + i * recordSize, Level, printers[i], jobs[i]);
               });
  // On failure the count stays at the 0 set above, so a caller does not walk records that were not
  // written.
  if (packed) *pcReturned = static_cast<DWORD>(printers.size());
  return packed;
}

namespace {

size_t DriverInfoSize(DWORD level) {
  return level == 1   ? sizeof(DRIVER_INFO_1W)
         : level == 2 ? sizeof(DRIVER_INFO_2W)
         : level == 3 ? sizeof(DRIVER_INFO_3W)
                      : 0;
}

// One driver's record of `level` (1 to 3), its files as paths in the driver directory.
void FillDriverInfo(InfoPacker& packer, LPBYTE record, DWORD level, const DriverRecord& driver) {
  // A level 1 record holds the name alone; going on would write past its end.
  if (level == 1) {
    reinterpret_cast<DRIVER_INFO_1W*>(record)->pName = packer.String(driver.name);
    return;
  }
  // A level 3 record begins with the fields of level 2.
  auto* info = reinterpret_cast<DRIVER_INFO_3W*>(record);
  // StoreDriver writes this same version for each driver, so it is not read back.
  info->cVersion = kDriverVersion;
  info->pName = packer.String(driver.name);
  info->pEnvironment = packer.String(std::u16string(kEnvironment));
  // The store keeps bare file names, and DriverFilePath puts the driver directory in front. It
  // leaves an empty name empty, so a driver without a help file reports an empty string and not
  // the directory.
  info->pDriverPath = packer.String(DriverFilePath(driver.driverFile));
  info->pDataFile = packer.String(DriverFilePath(driver.dataFile));
  info->pConfigFile = packer.String(DriverFilePath(driver.configFile));
  // A level 2 record ends at pConfigFile. Setting the later fields would overwrite the next record
  // in an enumeration.
  if (level == 2) return;
  info->pHelpFile = packer.String(DriverFilePath(driver.helpFile));
  std::vector<std::u16string> dependent;
  for (const std::u16string& file : driver.dependentFiles)
    dependent.push_back(DriverFilePath(file));
  info->pDependentFiles = packer.StringList(dependent);
  info->pMonitorName = packer.String(driver.monitor);
  info->pDefaultDataType = packer.String(driver.defaultDatatype);
}

}  // namespace

// Goes from the handle to the printer's record, and from the driver name there to the driver's
// record. Either may be missing, and each read brings its own error.
extern "C" BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level,
                                         LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded) {
  auto handle = ResolvePrinter(hPrinter);
  if (!handle) return FALSE;
  size_t recordSize = DriverInfoSize(Level);
  if (!recordSize) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  // Null and empty both mean the one environment served, and case is ignored. A mismatch is an
  // unknown driver here, whereas the two calls below report an invalid environment.
  if (pEnvironment && *pEnvironment && !platform::EqualNoCase(pEnvironment, kEnvironment))
    return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  PrinterRecord printer;
  DriverRecord driver;
  if (DWORD error = ReadPrinterRecord(handle->name, &printer)) return Fail(error);
  if (DWORD error = ReadDriverRecord(printer.driver, &driver)) return Fail(error);
  return PackInfo(pDriverInfo, cbBuf, pcbNeeded, recordSize, 1,
                  [&](InfoPacker& packer, LPBYTE record) {
                    FillDriverInfo(packer, record, Level, driver);
                  });
}

extern "C" BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                           LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded,
                                           LPDWORD pcReturned) {
  if (pName && *pName) return Fail(ERROR_INVALID_NAME);  // only the local server is served
  size_t recordSize = DriverInfoSize(Level);
  if (!recordSize) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (pEnvironment && *pEnvironment && !platform::EqualNoCase(pEnvironment, kEnvironment))
    return Fail(ERROR_INVALID_ENVIRONMENT);
  std::vector<DriverRecord> drivers;
  {
    RegistryKey key;
    std::vector<std::u16string> names;
    // Without a drivers key the list stays empty, which is no error by itself.
    if (key.Open(kDriversKey) == ERROR_SUCCESS) names = key.SubkeyNames();
    for (const std::u16string& name : names) {
      DriverRecord driver;
      // A driver that can no longer be read since the names were listed is skipped.
      if (ReadDriverRecord(name, &driver) == ERROR_SUCCESS) drivers.push_back(driver);
    }
  }
  bool packed = PackInfo(pDriverInfo, cbBuf, pcbNeeded, recordSize, drivers.size(),
                         [&](InfoPacker& packer, LPBYTE records) {
                           for (size_t i = 0; i < drivers.size(); ++i)
                             FillDriverInfo(packer, records + i * recordSize, Level, drivers[i]);
                         });
  if (packed) *pcReturned = static_cast<DWORD>(drivers.size());
  return packed;
}

// The result is a bare string rather than a record with pointers, so it is copied here without
// PackInfo.
extern "C" BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                  LPBYTE pDriverDirectory, DWORD cbBuf,
                                                  LPDWORD pcbNeeded) {
  if (pName && *pName) return Fail(ERROR_INVALID_NAME);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  if (pEnvironment && *pEnvironment && !platform::EqualNoCase(pEnvironment, kEnvironment))
    return Fail(ERROR_INVALID_ENVIRONMENT);
  // The environment's driver directory, as a string with its terminator, in the buffer; the
  // drivers themselves live in its version subdirectory ("\3", which "\2" aliases).
  std::u16string directory = platform::kPrinterDriverDirectory;
  // Cuts the last component, the version, so a path ending in "\w32x86\3" ends in "\w32x86". The
  // constant must contain a backslash, or resize would be given npos.
  directory.resize(directory.rfind(u'\\'));
  // In bytes, not characters: a directory of 40 characters needs (40 + 1) * 2 = 82.
  DWORD needed = static_cast<DWORD>((directory.size() + 1) * sizeof(char16_t));
  *pcbNeeded = needed;
  // The size is already out, so a first call with a null or short buffer learns what to allocate.
  if (!pDriverDirectory || cbBuf < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  memcpy(pDriverDirectory, directory.c_str(), needed);
  return TRUE;
}

extern "C" BOOL APIENTRY EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, LPBYTE pPrinter, DWORD cbBuf,
                                       LPDWORD pcbNeeded) {
  return GetPrinterW(hPrinter, dwLevel, pPrinter, cbBuf, pcbNeeded);
}
