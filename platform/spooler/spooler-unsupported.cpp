// The spooler calls that the spooler-side module hands on in its function table but that the
// driver set never makes: forms, jobs added for a file of their own, reading from a printer and
// waiting for changes. They exist with their signatures and report ERROR_CALL_NOT_IMPLEMENTED.
#include "spooler/spooler-private.h"

using namespace platform::spooler;

namespace {

BOOL NotImplemented(HANDLE hPrinter) {
  if (!ResolvePrinter(hPrinter)) return FALSE;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

}  // namespace

extern "C" BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) {
  return NotImplemented(hPrinter);
}

extern "C" BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) {
  return NotImplemented(hPrinter);
}

extern "C" BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm,
                                DWORD cbBuf, LPDWORD pcbNeeded) {
  return NotImplemented(hPrinter);
}

extern "C" BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm) {
  return NotImplemented(hPrinter);
}

extern "C" BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                                  LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (pcReturned) *pcReturned = 0;
  return NotImplemented(hPrinter);
}

extern "C" BOOL WINAPI AddJobW(HANDLE hPrinter, DWORD Level, LPBYTE pData, DWORD cbBuf,
                               LPDWORD pcbNeeded) {
  return NotImplemented(hPrinter);
}

extern "C" BOOL WINAPI ScheduleJob(HANDLE hPrinter, DWORD JobId) {
  return NotImplemented(hPrinter);
}

extern "C" BOOL WINAPI ReadPrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf,
                                   LPDWORD pNoBytesRead) {
  if (pNoBytesRead) *pNoBytesRead = 0;
  return NotImplemented(hPrinter);
}

extern "C" DWORD WINAPI WaitForPrinterChange(HANDLE hPrinter, DWORD Flags) {
  NotImplemented(hPrinter);
  return 0;
}
