// The spooler's own interface between its parts: where printers, drivers and ports live in the
// registry, the printer handles, the packing of information records, and the jobs.
#ifndef VELMAR_PLATFORM_SPOOLER_PRIVATE_H
#define VELMAR_PLATFORM_SPOOLER_PRIVATE_H

#include <windows.h>
#include <winspool.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <platform/handle-table.h>

#include "registry/registry-internal.h"
#include "spooler/spooler-internal.h"

namespace platform::spooler {

// Sets the last error and gives false, for the calls that report failure that way.
inline bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// Registry keys below HKEY_LOCAL_MACHINE.
inline constexpr char16_t kPrintersKey[] = u"System\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr char16_t kDriversKey[] =
    u"System\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\Version-3";
inline constexpr char16_t kPortsKey[] =
    u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Local Port\\Ports";
inline constexpr char16_t kPrinterDataKey[] = u"PrinterDriverData";
inline constexpr char16_t kEnvironment[] = u"Windows NT x86";
inline constexpr char16_t kSpoolDirectory[] = u"C:\\WINDOWS\\system32\\spool\\PRINTERS";
inline constexpr DWORD kDriverVersion = 3;
inline constexpr char16_t kRawDatatype[] = u"RAW";

// An open registry key below HKEY_LOCAL_MACHINE, closed with the object.
class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  LSTATUS Open(const std::u16string& path, REGSAM access = KEY_READ);
  LSTATUS Create(const std::u16string& path);
  // A subkey of an open key, by its path from there.
  LSTATUS Open(const RegistryKey& parent, const char16_t* subkey, REGSAM access);
  LSTATUS Create(const RegistryKey& parent, const char16_t* subkey);
  HKEY get() const { return key_; }

  // A REG_SZ value without its terminator; empty when it is missing.
  std::u16string String(const char16_t* name) const;
  // A REG_MULTI_SZ value's strings.
  std::vector<std::u16string> StringList(const char16_t* name) const;
  DWORD Number(const char16_t* name, DWORD fallback = 0) const;
  // A value's bytes; false when it is missing.
  bool Bytes(const char16_t* name, std::string* bytes) const;
  std::vector<std::u16string> SubkeyNames() const;

  LSTATUS SetString(const char16_t* name, const std::u16string& value);
  LSTATUS SetStringList(const char16_t* name, const std::vector<std::u16string>& values);
  LSTATUS SetNumber(const char16_t* name, DWORD value);
  LSTATUS SetBytes(const char16_t* name, const std::string& bytes);

 private:
  HKEY key_ = nullptr;
};

// The values of an open key read at once, in one statement, and looked up by name (in any case)
// as RegistryKey reads them one by one.
class KeyValues {
 public:
  // Empty when the values cannot be read.
  explicit KeyValues(const RegistryKey& key);

  std::u16string String(const char16_t* name) const;
  DWORD Number(const char16_t* name, DWORD fallback = 0) const;
  bool Bytes(const char16_t* name, std::string* bytes) const;

 private:
  const std::string* Find(const char16_t* name) const;

  std::vector<registry::StoredValue> values_;
};

// Deletes a key below HKEY_LOCAL_MACHINE with every key below it.
LSTATUS DeleteKeyTree(std::u16string_view path);

// A printer as the store keeps it.
struct PrinterRecord {
  std::u16string name;
  std::u16string driver;
  std::u16string port;
  std::u16string comment;
  std::u16string location;
  std::u16string printProcessor;
  std::u16string datatype;
  std::string devMode;  // the stored DEVMODE, public and private part; empty when none
  DWORD attributes = 0;
  DWORD priority = 0;
};

// A printer driver as the store keeps it; file names without their directory.
struct DriverRecord {
  std::u16string name;
  std::u16string driverFile;
  std::u16string dataFile;
  std::u16string configFile;
  std::u16string helpFile;
  std::vector<std::u16string> dependentFiles;
  std::u16string monitor;
  std::u16string defaultDatatype;
};

// The printer's key below HKEY_LOCAL_MACHINE: its name with '\' replaced by ','.
std::u16string PrinterKeyPath(std::u16string_view printerName);
std::u16string PrinterDataKeyPath(std::u16string_view printerName);

// The printer's key opened for reading; ERROR_INVALID_PRINTER_NAME when there is no such printer.
DWORD OpenPrinterKey(std::u16string_view printerName, RegistryKey* key);
// ERROR_INVALID_PRINTER_NAME when there is no such printer.
DWORD ReadPrinterRecord(std::u16string_view printerName, PrinterRecord* printer);
// ERROR_UNKNOWN_PRINTER_DRIVER when there is no such driver.
DWORD ReadDriverRecord(std::u16string_view driverName, DriverRecord* driver);
// The names of every printer, in the registry's order.
std::vector<std::u16string> PrinterNames();
// Stores the DEVMODE, the port and the driver of a printer (empty ones are left as they are).
DWORD UpdatePrinterRecord(const PrinterRecord& printer);
// The Windows path of a file in the driver directory.
std::u16string DriverFilePath(std::u16string_view fileName);

// The printer interface DLL of a printer's driver (the driver record's configuration file in the
// driver directory), loaded; null with the last error when the printer or its driver is unknown,
// the driver names no such file or it does not load.
HMODULE LoadInterfaceDll(std::u16string_view printerName);
// The printer interface DLL's events: DrvPrinterEvent of a printer's DLL; DrvDriverEvent of a
// driver's configuration file; and, for a driver whose files were replaced, DrvUpgradePrinter
// for each of its printers (level 2, then level 1 when that answers FALSE). A DLL without the
// export is not asked; the caller's last error is kept.
void RaisePrinterEvent(std::u16string_view printerName, int event);
void RaiseDriverEvent(const DriverRecord& driver, DWORD event, DWORD level, LPBYTE driverInfo);
void UpgradeDriverPrinters(const DriverRecord& driver, DWORD version);

// The driver's default DEVMODE for a printer, from its interface DLL's DrvConvertDevMode
// (CDM_DRIVER_DEFAULT, after the size query); empty when the DLL has no such export, the call
// fails, or this thread is already asking the driver about the printer.
std::string DriverDefaultDevMode(std::u16string_view printerName);
// A caller's DEVMODE (as DevModeBytes gives it) in the driver's current form: one whose dmSize,
// dmDriverExtra or dmDriverVersion differ from the driver's default is converted (CDM_CONVERT
// into the default); it is kept as given when they match or the driver cannot convert it.
std::string CurrentDriverDevMode(std::u16string_view printerName, std::string devMode);

// Gives a printer the driver's form of a DEVMODE: its driver's default for none, else
// `devMode` as CurrentDriverDevMode leaves it; stored when that differs from `devMode`. The
// DEVMODE the printer has afterwards (`devMode` when the driver gives nothing or the store
// refuses).
std::string StoreDriverDevMode(std::u16string_view printerName, const std::string& devMode);

// A print job as the root's database keeps it, for every process on the root.
struct JobRow {
  DWORD id = 0;
  std::u16string printer;
  std::u16string document;
  std::u16string datatype;
  std::u16string user;
  std::u16string machine;
  DWORD status = 0;  // JOB_STATUS_* bits
  DWORD pages = 0;
  DWORD pagesPrinted = 0;
  ULONGLONG bytesSpooled = 0;
  ULONGLONG bytesPrinted = 0;
  ULONGLONG submitted = 0;  // a FILETIME
};

// Adds a job; its id in row->id. False when the database cannot be written.
bool InsertJobRow(JobRow* row);
bool ReadJobRow(DWORD id, JobRow* row);
// The jobs of a printer, oldest first.
std::vector<JobRow> PrinterJobRows(std::u16string_view printerName);
// Adds and removes status bits; false when the job is missing. With `unlessStatus`, a job that
// has any of those bits keeps its status.
bool ChangeJobStatus(DWORD id, DWORD add, DWORD remove, DWORD unlessStatus = 0);
// Ends a job: printed (every page with it), or deleted when it was cancelled or aborted.
bool FinishJobRow(DWORD id, bool printed);
bool SetJobCounts(DWORD id, const DWORD* pages, const ULONGLONG* spooled, const ULONGLONG* printed);

// Whether a job has been cancelled (from any process) or is gone.
bool IsJobCancelled(DWORD id);
// Tells this process's jobs that one of them may have been cancelled, so that each reads its
// row at its next check.
void NoteJobCancel();

// Where a page begins or ends in a job's spooled data, so that the print processor tells the
// printer's spooler-side module of the page when the page's data reaches it.
struct PageMark {
  ULONGLONG offset;  // the bytes spooled before the mark
  bool start;        // StartPagePrinter, else EndPagePrinter
};

// A job of this process: its spool file, where its data goes, and how far the print processor,
// a thread of the job, has sent it.
class Job : public std::enable_shared_from_this<Job> {
 public:
  DWORD id = 0;
  std::u16string printer;
  ACCESS_MASK access = 0;  // the rights of the handle the document was started on
  std::string spoolPath;
  int spoolFile = -1;   // written by the document calls
  int outputFile = -1;  // the port's host file or the document's output file
  std::thread processor;

  std::mutex lock;
  std::condition_variable changed;
  ULONGLONG spooled = 0;           // guarded by lock
  ULONGLONG delivered = 0;         // guarded by lock
  std::deque<PageMark> pageMarks;  // guarded by lock: the marks the print processor has not reached
  bool ended = false;              // guarded by lock: the document is complete
  bool stopped = false;            // guarded by lock: cancelled or aborted
  bool failed = false;             // guarded by lock: the port or the module refused the data
  DWORD error = 0;                 // guarded by lock: why it failed, when not the port's fault
  bool pageOpen = false;           // guarded by lock: the writer has a page open
  DWORD pages = 0;
  // The counts the job's row holds, written per page, every kCountStep bytes and at the end
  // rather than per write.
  ULONGLONG spooledCounted = 0;    // guarded by lock
  ULONGLONG deliveredCounted = 0;  // the print processor's own

  // Whether the job has been cancelled from outside (SetJobW, in any process). Its row is read
  // at most every kCancelReadCalls checks or kCancelReadInterval, and at the first check after
  // a cancel in this process; in between the answer is the one last read.
  bool IsCancelled();

 private:
  std::mutex cancelLock_;
  bool cancelled_ = false;  // guarded by cancelLock_
  unsigned checksSinceRead_ = 0;
  uint64_t cancelsNoted_ = 0;
  std::chrono::steady_clock::time_point readAt_{};
  bool read_ = false;
};

// The job counts' step, in bytes: a row's byte counts lag the job by at most this much while
// it runs.
constexpr ULONGLONG kCountStep = 64 * 1024;

// The print processor, a job's thread: takes the port, then sends what has been spooled through
// the printer's spooler-side module (or unchanged without one) until the document is complete or
// the job is stopped.
void ProcessJob(Job* job);

// Writes straight to a job's port, as WritePrinter does on the handle the spooler-side module
// gets. False with ERROR_PRINT_CANCELLED once the job is stopped, ERROR_WRITE_FAULT when the port
// does not take the data.
bool WriteToPort(Job& job, const BYTE* data, size_t size);

// Writes all the bytes to a host file; false when it takes fewer.
bool WriteHostFile(int file, const BYTE* data, size_t size);

// An open printer: the printer's name, the rights the handle holds, the datatype it was opened
// with, and its current job. The handle the print processor gives a spooler-side module writes
// to its job's port instead (`portOf`): WritePrinter goes straight to the port and the printer's
// information and data calls serve as on any handle, but no document is started on it.
class PrinterHandle final : public HandleObject {
 public:
  PrinterHandle(std::u16string name, ACCESS_MASK access, std::u16string datatype,
                std::shared_ptr<Job> portOf = nullptr)
      : HandleObject(HandleKind::Printer),
        name(std::move(name)),
        access(access),
        datatype(std::move(datatype)),
        portOf(std::move(portOf)) {}

  const std::u16string name;
  const ACCESS_MASK access;
  const std::u16string datatype;
  const std::shared_ptr<Job> portOf;  // the job whose port the handle writes; null for others
  std::mutex jobLock;
  std::shared_ptr<Job> job;  // the document started on this handle, guarded by jobLock
};

// Ends the document open on a handle, if any, as EndDocPrinter does.
void EndOpenDocument(PrinterHandle& printer);
// The jobs of a printer that are spooling or printing, in every process on the root.
DWORD ActiveJobCount(std::u16string_view printerName);
// Its query: the status test is written as the root's index of active jobs has it, so that the
// count reads that index alone, not every job the printer ever printed.
inline constexpr char kActiveJobCountQuery[] =
    "SELECT count(*) FROM spool_jobs WHERE lookup_printer = ?1 AND (status & 384) = 0";
static_assert((JOB_STATUS_PRINTED | JOB_STATUS_DELETED) == 384);

// The printer behind a handle; null with the last error ERROR_INVALID_HANDLE when it is none.
std::shared_ptr<PrinterHandle> ResolvePrinter(HANDLE handle);
// Whether the root lets the user administer a printer (its setting "AdministeredPrinters").
bool UserAdministers(std::u16string_view printerName);
// Whether a handle may administer its printer; false with ERROR_ACCESS_DENIED when not. For the
// printer-data calls that return their error, `error` gets it instead of the last error.
bool MayAdminister(const PrinterHandle& printer, DWORD* error = nullptr);

// Packs records and what they point to into a caller's buffer: the records first, then the
// DEVMODEs and strings, each aligned for its type. A first pass without a buffer measures.
class InfoPacker {
 public:
  // `buffer` null measures only.
  InfoPacker(LPBYTE buffer, size_t recordsSize) : buffer_(buffer), used_(recordsSize) {}
  // A copy of the string in the buffer; null for a null string.
  LPWSTR String(const std::u16string* text);
  LPWSTR String(const std::u16string& text) { return String(&text); }
  // A copy of a list of strings, each ended by a zero and the list by a second zero.
  LPWSTR StringList(const std::vector<std::u16string>& texts);
  // A copy of bytes aligned for any record; null for no bytes.
  void* Bytes(const std::string& bytes);
  size_t Size() const { return used_; }

 private:
  void* Place(const void* data, size_t size, size_t alignment);

  LPBYTE buffer_;
  size_t used_;
};

// Fills a caller's buffer in the two-call pattern: `fill(packer, records)` writes `count` records
// of `recordSize` bytes into `records` (scratch records when measuring). Sets *pcbNeeded; false
// with ERROR_INSUFFICIENT_BUFFER when the buffer is too small.
template <class Fill>
bool PackInfo(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, size_t recordSize, size_t count,
              Fill fill) {
  std::vector<BYTE> scratch(recordSize * count + 1);
  InfoPacker measure(nullptr, recordSize * count);
  fill(measure, scratch.data());
  size_t needed = measure.Size();
  if (pcbNeeded) *pcbNeeded = static_cast<DWORD>(needed);
  if (!buffer || needed > cbBuf) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  InfoPacker packer(buffer, recordSize * count);
  fill(packer, buffer);
  return true;
}

}  // namespace platform::spooler

#endif
