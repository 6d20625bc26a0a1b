// The test for the administrator's lock editor.
#include <windows.h>
#include <winspool.h>

#include "settings/model/sheet-items.h"
#include "settings/storage.h"

namespace {

bool MutexExists() {
  // Opening, rather than creating, the mutex keeps this test from making the editor seem to run; a
  // refused open counts as absent too.
  HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kLockEditorMutexName);
  if (!mutex) return false;
  CloseHandle(mutex);
  return true;
}

bool MayAdministerPrinter(const DriverInstance* instance, const CompleteDevmode* settings) {
  if (!instance || !settings) return false;
  HANDLE record =
      reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(RuntimePartOf(instance, settings)->hPrinter));
  auto* info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(record, 2));
  if (!info) return false;
  bool administers = false;
  if (info->pPrinterName) {
    // The open itself is the test: OpenPrinterW fails when the caller lacks the access asked for
    // here.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    HANDLE printer = nullptr;
    if (OpenPrinterW(info->pPrinterName, &printer, &defaults)) {
      administers = true;
      ClosePrinter(printer);
    }
  }
  FreeGlobalBuffer(info);
  return administers;
}

}  // namespace

BOOL IsLockEditorRunning(const DriverInstance* instance, const CompleteDevmode* settings) {
  // The mutex is tried first, so without it no printer is queried or opened.
  return MutexExists() && MayAdministerPrinter(instance, settings) ? TRUE : FALSE;
}
