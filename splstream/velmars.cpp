// VelmarS, the spooler-side module: its stream hooks, its module record and its DLL entry.
#include <windows.h>
#include <winddiui.h>

#include <platform/module.h>

#include <type_traits>

#include "splstream/splstream-private.h"

namespace {

// The module record: a null-terminated table of 8-bit texts; the About box shows the first two.
const char* const kModuleRecord[] = {
    "Module: User Mode Printer Driver",
    "Version: Ostrin PCL5 DDK: ER 3.7.3.48  User Mode Render DLL: ER 3.0.0.3 Time Stamp: "
    "15:27:04 May 18 2005",
    nullptr,
};

// Callers get the static table itself, so they must not free it, and they read up to the null
// entry.
const char* const* WINAPI ModuleInfo() { return kModuleRecord; }

// Process attach keeps the module, whose string table names the UI DLL; process detach releases
// the UI DLL.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) AttachSpoolerModule(module);
  if (reason == DLL_PROCESS_DETACH) DetachSpoolerModule();
  return TRUE;
}

}  // namespace

// The handle returned here is what the other hooks take as hDriver.
HANDLE WINAPI DrvSplStartDoc(HANDLE hPrinter, DWORD JobId) { return StartJob(hPrinter, JobId); }

BOOL WINAPI DrvSplWritePrinter(HANDLE hDriver, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  // Cleared before any check, so a refused call reports no bytes taken.
  if (pcWritten) *pcWritten = 0;
  SplJob* job = JobOfHandle(hDriver);
  // A null buffer is accepted when the count is zero. ERROR_INVALID_PARAMETER is set only when the
  // job is good and the buffer is not; for a bad handle the error already set is left in place.
  if (!job || (!pBuf && cbBuf)) {
    if (job) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD processed = 0;
  BOOL ok = ReadJobData(job, static_cast<const BYTE*>(pBuf), cbBuf, &processed);
  // The count is stored on failure too, so the caller learns how far the stream was read. With a
  // good 14-byte record followed by a broken header, the hook returns FALSE and stores 14.
  if (pcWritten) *pcWritten = processed;
  return ok;
}

BOOL WINAPI DrvSplStartPage(HANDLE hDriver) {
  SplJob* job = JobOfHandle(hDriver);
  // The job test comes first, so a refused handle yields FALSE without reaching StartJobPage.
  return job && StartJobPage(job);
}

BOOL WINAPI DrvSplEndPage(HANDLE hDriver) {
  SplJob* job = JobOfHandle(hDriver);
  return job && EndJobPage(job);
}

void WINAPI DrvSplEndDoc(HANDLE hDriver) {
  if (SplJob* job = JobOfHandle(hDriver)) EndJob(job);
}

void WINAPI DrvSplAbort(HANDLE hDriver) {
  if (SplJob* job = JobOfHandle(hDriver)) AbortJob(job);
}

void WINAPI DrvSplClose(HANDLE hDriver) {
  // Unlike the other hooks, this one hands on the raw handle without looking up its job; only null
  // is stopped here.
  if (hDriver) CloseJob(hDriver);
}

// The table below pairs plain names with addresses, so callers rely on the signatures matching.
// These checks turn any drift from the winddiui.h types, calling convention included, into a build
// error.
static_assert(std::is_same_v<decltype(&DrvSplStartDoc), PFN_DrvSplStartDoc>);
static_assert(std::is_same_v<decltype(&DrvSplWritePrinter), PFN_DrvSplWritePrinter>);
static_assert(std::is_same_v<decltype(&DrvSplStartPage), PFN_DrvSplStartPage>);
static_assert(std::is_same_v<decltype(&DrvSplEndPage), PFN_DrvSplEndPage>);
static_assert(std::is_same_v<decltype(&DrvSplEndDoc), PFN_DrvSplEndDoc>);
static_assert(std::is_same_v<decltype(&DrvSplAbort), PFN_DrvSplAbort>);
static_assert(std::is_same_v<decltype(&DrvSplClose), PFN_DrvSplClose>);

// Hooks are found by these exact strings, so renaming a function must not change its entry's text.
const platform::ModuleExport kExports[] = {
    {"ModuleInfo", 0, platform::ExportAddress(&ModuleInfo)},
    {"DrvSplStartDoc", 0, platform::ExportAddress(&DrvSplStartDoc)},
    {"DrvSplWritePrinter", 0, platform::ExportAddress(&DrvSplWritePrinter)},
    {"DrvSplStartPage", 0, platform::ExportAddress(&DrvSplStartPage)},
    {"DrvSplEndPage", 0, platform::ExportAddress(&DrvSplEndPage)},
    {"DrvSplEndDoc", 0, platform::ExportAddress(&DrvSplEndDoc)},
    {"DrvSplAbort", 0, platform::ExportAddress(&DrvSplAbort)},
    {"DrvSplClose", 0, platform::ExportAddress(&DrvSplClose)},
};
VELMAR_DESCRIBE_MODULE(platform::ModuleEntryKind::DllMain, platform::ExportAddress(&DllMain),
                       kExports);
