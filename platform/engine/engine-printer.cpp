// The engine's way into a printer's job: EngWritePrinter writes through the printer handle's
// current job exactly as WritePrinter does, or to the test hook while one is set.
#include <winddi.h>

#include <mutex>

#include <platform/engine.h>
#include <platform/fault-injection.h>
#include <platform/spooler.h>

namespace {

std::mutex hookLock;
platform::engine::PrinterWriteHook& Hook() {
  static platform::engine::PrinterWriteHook hook;
  return hook;
}

}  // namespace

namespace platform::engine {

void SetPrinterWriteHook(PrinterWriteHook hook) {
  std::lock_guard<std::mutex> guard(hookLock);
  Hook() = std::move(hook);
}

}  // namespace platform::engine

extern "C" BOOL APIENTRY EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf,
                                         LPDWORD pcWritten) {
  DWORD written = 0;
  platform::engine::PrinterWriteHook hook;
  {
    std::lock_guard<std::mutex> guard(hookLock);
    hook = Hook();
  }
  if (hook) {
    // The hook stands in for the job: an injected failure is the job's failed write.
    if (platform::InjectedFault(platform::FaultSite::PrinterWrite)) {
      if (pcWritten) *pcWritten = 0;
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
    BOOL ok = hook(hPrinter, pBuf, cbBuf, &written);
    if (pcWritten) *pcWritten = written;
    return ok;
  }
  SetLastError(ERROR_SUCCESS);
  BOOL ok = platform::WriteJobData(hPrinter, pBuf, cbBuf, &written);
  if (pcWritten) *pcWritten = written;
  // Drivers tell a failed write from a harmless one by the last error.
  if (!ok && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
  return ok;
}
