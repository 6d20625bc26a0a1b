// The engine's way into a printer's job: EngWritePrinter writes through the printer handle's
// current job exactly as WritePrinter does.
#include <winddi.h>

#include <platform/spooler.h>

extern "C" BOOL APIENTRY EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf,
                                         LPDWORD pcWritten) {
  DWORD written = 0;
  SetLastError(ERROR_SUCCESS);
  BOOL ok = platform::WriteJobData(hPrinter, pBuf, cbBuf, &written);
  if (pcWritten) *pcWritten = written;
  // Drivers tell a failed write from a harmless one by the last error.
  if (!ok && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
  return ok;
}
