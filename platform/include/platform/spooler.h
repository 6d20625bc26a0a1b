// Platform-only services of the spooler: file ports, the engine's way into a job, and a wait for
// a job's output that tests use instead of sleeping.
#ifndef VELMAR_PLATFORM_SPOOLER_H
#define VELMAR_PLATFORM_SPOOLER_H

#include <windows.h>

#ifndef RC_INVOKED
#include <string>
#include <string_view>

namespace platform {

// Adds (or points elsewhere) a file port: jobs printed on it are written to the host file
// `hostPath`, each job replacing what the file held. ERROR_INVALID_NAME for an empty port name
// or a host path that is not absolute.
DWORD AddFilePort(std::u16string_view portName, const std::string& hostPath);

// The host file a port writes; empty when there is no such port.
std::string FilePortHostPath(std::u16string_view portName);

// Writes job data to the printer handle's current job, as WritePrinter does; the engine's
// EngWritePrinter comes here.
BOOL WriteJobData(HANDLE printer, const void* data, DWORD size, DWORD* written);

// Waits until `bytes` bytes of a job have reached its port or output file, or the job has ended
// without them, or `timeoutMs` passed. Works for jobs of any process on the root. True when the
// bytes arrived.
bool WaitForJobOutput(DWORD jobId, ULONGLONG bytes, DWORD timeoutMs);

// The name of the printer behind a printer handle; false with the last error
// ERROR_INVALID_HANDLE when the handle is no printer's.
bool PrinterNameOfHandle(HANDLE printer, std::u16string* name);

// The printer interface DLL of a printer's driver, loaded (FreeLibrary releases it); null with
// the last error when the printer or its driver is unknown or the DLL does not load.
HMODULE LoadPrinterInterfaceDll(std::u16string_view printerName);

// Whether the root lets the user administer a printer.
bool UserAdministersPrinter(std::u16string_view printerName);

// Tells a printer's interface DLL (DrvPrinterEvent) of the events the platform never raises by
// itself, having no printer connections or client caches: PRINTER_EVENT_ADD_CONNECTION and
// PRINTER_EVENT_CACHE_REFRESH. False with the last error for another event
// (ERROR_INVALID_PARAMETER) or a printer that does not exist; the DLL's answer is not kept.
bool RaiseClientPrinterEvent(std::u16string_view printerName, int event);

}  // namespace platform
#endif  // RC_INVOKED

#endif
