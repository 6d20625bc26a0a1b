// The printer's values kept by the job-control module (authentication user name, password and
// network key): the module is loaded from the spooler's driver directory for each call, bound by
// its two entries, and released again.
#include <windows.h>
#include <winspool.h>

#include <vector>

#include "printerui/printerui-private.h"
#include "shared/job-control.h"

namespace {

// The module and its interface for the length of one call; everything is released at the end.
class JobControlModule {
 public:
  // Each step that fails returns early and leaves table_ null, so callers need to test only
  // table(). Whatever was acquired up to then is released by the destructor.
  JobControlModule() {
    WCHAR system[MAX_PATH + 1] = {};
    UINT length = GetSystemDirectoryW(system, MAX_PATH + 1);
    // GetSystemDirectoryW returns 0 on failure and the size it needs when the buffer is too small.
    // In both cases the buffer holds no usable path.
    if (length == 0 || length > MAX_PATH) return;
    WCHAR path[2 * MAX_PATH] = {};
    // The buffer has twice the room of an accepted path, so the length can be judged after
    // formatting.
    if (wsprintfW(path, u"%s\\spool\\drivers\\w32x86\\2\\%s", system, kJobControlModuleName) >=
        MAX_PATH)
      return;
    module_ = LoadLibraryW(path);
    if (!module_) return;
    auto get = reinterpret_cast<JobControlGetInterface>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, "JCGetInterface")));
    dispose_ = reinterpret_cast<JobControlDisposeInterface>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, "JCDisposeInterface")));
    // An interface is not even asked for unless it can be given back. The loaded module is still
    // freed by the destructor.
    if (!get || !dispose_) return;
    JobControlInterface* table = nullptr;
    // table_ is set only when the call succeeded, so the destructor never disposes a pointer from
    // a failed one.
    if (get(kJobControlInterfaceVersion, &table) == 0) table_ = table;
  }
  // The order matters: dispose_ points to code inside the module, so it has to run before
  // FreeLibrary unloads it.
  ~JobControlModule() {
    if (table_) dispose_(table_);
    if (module_) FreeLibrary(module_);
  }
  // A copy would dispose the interface and free the module a second time.
  JobControlModule(const JobControlModule&) = delete;
  JobControlModule& operator=(const JobControlModule&) = delete;

  const JobControlInterface* table() const { return table_; }

 private:
  HMODULE module_ = nullptr;
  JobControlDisposeInterface dispose_ = nullptr;
  JobControlInterface* table_ = nullptr;
};

}  // namespace

// Nothing is reported back: a missing module, a missing entry or a failed open simply leaves the
// value unwritten. The printer is selected before it is opened.
void SetJobControlValue(LPCWSTR text, DWORD valueId, LPCWSTR printerName) {
  if (!text || !printerName) return;
  JobControlModule module;
  const JobControlInterface* jc = module.table();
  if (!jc || !jc->selectPrinter || !jc->open) return;
  jc->selectPrinter(printerName);
  HANDLE handle = nullptr;
  if (jc->open(printerName, &handle) != 0) return;
  // The length is given in characters and counts the terminator, so "abc" is written as 4.
  if (jc->writeValue)
    jc->writeValue(handle, valueId, kJobControlTextValue, text,
                   static_cast<DWORD>(lstrlenW(text) + 1));
  if (jc->close) jc->close(handle);
}

// The destination is written only on success; on FALSE it keeps what it held. A value too long for
// it is cut to chars - 1 characters and still returns TRUE.
BOOL GetJobControlValue(LPWSTR destination, size_t chars, DWORD valueId, LPCWSTR printerName) {
  if (!destination || chars == 0 || !printerName) return FALSE;
  JobControlModule module;
  const JobControlInterface* jc = module.table();
  if (!jc || !jc->open) return FALSE;
  HANDLE handle = nullptr;
  if (jc->open(printerName, &handle) != 0) return FALSE;
  BOOL got = FALSE;
  DWORD prepared = 0;
  DWORD needed = 0;
  if (jc->prepareValue && jc->readValue) {
    jc->prepareValue(handle, valueId, &prepared);
    // The first read passes no buffer and only asks for the size in bytes. A size of 0 counts as
    // no value.
    if (jc->readValue(handle, valueId, kJobControlTextValue, nullptr, 0, &needed) == 0 &&
        needed != 0) {
      // Whole characters and a terminator, whatever size the module gave.
      std::vector<WCHAR> buffer(needed / sizeof(WCHAR) + 1, 0);
      DWORD size = needed;
      if (jc->readValue(handle, valueId, kJobControlTextValue, buffer.data(), needed, &size) == 0) {
        // The copy ends at the first of three limits: the destination's last place, the whole
        // characters received, or a null. With 10 bytes given and a destination of 4 characters, 3
        // are copied and the fourth is the terminator.
        size_t length = 0;
        while (length + 1 < chars && length < buffer.size() - 1 && buffer[length]) ++length;
        memcpy(destination, buffer.data(), length * sizeof(WCHAR));
        destination[length] = 0;
        got = TRUE;
      }
      // The value may be a password, so the buffer is zeroed before the vector frees it, also when
      // the second read failed after filling part of it.
      ZeroSecret(buffer.data(), buffer.size() * sizeof(WCHAR));
    }
  }
  if (jc->close) jc->close(handle);
  return got;
}

// Selecting the printer is all that is done here; no handle is opened, so there is none to close.
void RegisterPrinterWithJobControl(LPCWSTR printerName) {
  if (!printerName) return;
  JobControlModule module;
  const JobControlInterface* jc = module.table();
  if (jc && jc->selectPrinter) jc->selectPrinter(printerName);
}

// name must have room for kPrinterNameChars characters. It is emptied first, so it is a valid text
// on every FALSE.
BOOL RecordPrinterName(const DriverInstance* instance, const CompleteDevmode* settings,
                       LPWSTR name) {
  name[0] = 0;
  HANDLE printer =
      reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(RuntimePartOf(instance, settings)->hPrinter));
  if (!printer) return FALSE;
  DWORD needed = 0;
  // This call is expected to fail and only supplies the size, so its result is ignored. If it
  // gives no size, needed stays 0 and the next check ends the function.
  GetPrinterW(printer, 4, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_4W)) return FALSE;
  std::vector<BYTE> info(needed);
  if (!GetPrinterW(printer, 4, info.data(), needed, &needed)) return FALSE;
  LPCWSTR printerName = reinterpret_cast<const PRINTER_INFO_4W*>(info.data())->pPrinterName;
  // A name of exactly kPrinterNameChars characters is refused too, because its terminator would
  // not fit. The pointer leads into info, so the name is copied before that vector is gone.
  if (!printerName || lstrlenW(printerName) >= static_cast<int>(kPrinterNameChars)) return FALSE;
  lstrcpyW(name, printerName);
  return name[0] != 0;
}
